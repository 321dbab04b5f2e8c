// The shell's logic without windows: layout rectangles, tab captions, search addresses, the banner list,
// the version check, script calls and the hot-key dispatcher.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "common/gbk_text.h"
#include "scripted_dialogs.h"
#include "shell/banner_rotation.h"
#include "shell/hot_key_dispatcher.h"
#include "shell/script_call.h"
#include "shell/search_address.h"
#include "shell/tab_caption.h"
#include "shell/update_check.h"
#include "shell/window_layout.h"

namespace qg::shell {
namespace {

// ---- Layout -------------------------------------------------------------------------------------------

TEST(WindowLayout, SingleViewFollowsTheClientSize) {
    // In a 1016 by 712 client the tab strip runs from y 40 and is 655 high (712 − 57), and the
    // browsers start at y 24 with 630 (655 − 25). The status bar top is 22 above the bottom (690),
    // the banner 120 from the right (896), and the status bar is 3 wider than the client (1019).
    const SingleLayout layout = computeSingleLayout(QSize(1016, 712));
    EXPECT_EQ(layout.bannerLeft, 896);
    EXPECT_EQ(layout.statusBarTop, 690);
    EXPECT_EQ(layout.statusBarWidth, 1019);
    EXPECT_EQ(layout.accountToolbarPos, QPoint(836, 692));
    EXPECT_EQ(layout.targetIndicatorLeft, 776);
    EXPECT_EQ(layout.tabStrip, QRect(0, 40, 1016, 655));
    EXPECT_EQ(layout.templateBrowser, QRect(0, 24, 1016, 630));
    // In the single layout the tab browsers take exactly the template browser's rectangle.
    EXPECT_EQ(layout.tabBrowser, layout.templateBrowser);
}

// One split case: the client size, the splitter's left, and the tab strip, browser and right-pane
// rectangles expected from them.
struct SplitCase {
    QSize client;
    int splitter;
    QRect tabStrip;
    QRect browser;
    QRect right;
};

class SplitLayoutTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLayoutTest, BrowsersEndAtTheSplitterAndTheRightPaneStartsFiveAfter) {
    const SplitCase& c = GetParam();
    // The left browsers span 0 to the splitter. The right pane starts five pixels after the
    // splitter and sits 40 lower, at y 64, with the same height.
    const SplitLayout layout = computeSplitLayout(c.client, c.splitter);
    EXPECT_EQ(layout.tabStrip, c.tabStrip);
    EXPECT_EQ(layout.templateBrowser, c.browser);
    EXPECT_EQ(layout.tabBrowser, c.browser);
    EXPECT_EQ(layout.rightBrowser, c.right);
}

// For 1024 by 707 with the splitter at 510, the right pane starts at 515 and is 509 wide (1024 −
// 515). The heights are 650 (707 − 57) and 625 (650 − 25).
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitLayoutTest,
    ::testing::Values(
        // The design: splitter at 510 in a 1024-wide client.
        SplitCase{QSize(1024, 707), 510, QRect(0, 40, 1024, 650), QRect(0, 24, 510, 625),
                  QRect(515, 64, 509, 625)},
        // A resized window: everything follows the new size.
        SplitCase{QSize(1200, 900), 300, QRect(0, 40, 1200, 843), QRect(0, 24, 300, 818),
                  QRect(305, 64, 895, 818)},
        // Splitter at the left edge: the tab browsers have no width.
        SplitCase{QSize(800, 600), 0, QRect(0, 40, 800, 543), QRect(0, 24, 0, 518), QRect(5, 64, 795, 518)},
        // Splitter past the right edge and a tiny window: no size goes negative.
        SplitCase{QSize(300, 40), 400, QRect(0, 40, 300, 0), QRect(0, 24, 400, 0), QRect(405, 64, 0, 0)}));

TEST(WindowLayout, TheReferenceRectangleLeavesTheTabRowAndOnePixel) {
    // browserRectIn drops the 24-pixel tab row and one more pixel from the height: 650 gives 625,
    // and 10 gives 0 rather than −15.
    EXPECT_EQ(browserRectIn(QSize(1024, 650)), QRect(0, 24, 1024, 625));
    EXPECT_EQ(browserRectIn(QSize(10, 10)), QRect(0, 24, 10, 0));
}

TEST(WindowLayout, ASplitterStaysWhollyInsideTheTabStrip) {
    // The left edge is clamped to the range 0 to width − 5, so the five-pixel splitter stays
    // inside. 999 in 1000 gives 995, and a strip narrower than five gives 0.
    EXPECT_EQ(clampSplitterLeft(-20, 1000), 0);
    EXPECT_EQ(clampSplitterLeft(400, 1000), 400);
    EXPECT_EQ(clampSplitterLeft(999, 1000), 995);
    EXPECT_EQ(clampSplitterLeft(50, 3), 0);
}

// ---- Captions -----------------------------------------------------------------------------------------

struct CaptionCase {
    // A title in UTF-8 and the caption it must produce.
    const char* title;
    const char* caption;
};

class CaptionTest : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(CaptionTest, KeepsTheFirstTenGbkBytesAndAddsThreeDots) {
    // The cut is measured in GBK/GB18030 bytes, falls only between characters, and three dots are
    // always added.
    EXPECT_EQ(captionForTitle(QString::fromUtf8(GetParam().title)), QString::fromUtf8(GetParam().caption));
}

// A CJK character counts two bytes, so five fit into ten. After nine ASCII letters a two-byte
// character would make eleven and is left out. The four-byte character counts four, leaving room
// for six ASCII letters.
INSTANTIATE_TEST_SUITE_P(
    Titles, CaptionTest,
    ::testing::Values(CaptionCase{"about:blank", "about:blan..."},    // how a blank tab is recognised
                      CaptionCase{"abc", "abc..."},                   // shorter titles get the dots too
                      CaptionCase{"", "..."},                         //
                      CaptionCase{"0123456789", "0123456789..."},     // exactly ten bytes
                      CaptionCase{"六个汉字标题", "六个汉字标..."},   // five characters = ten bytes
                      CaptionCase{"abcdefghi中文", "abcdefghi..."},   // never half a character
                      CaptionCase{"a中b文c字d符e", "a中b文c字d..."},  // mixed widths
                      CaptionCase{"\xF0\x9F\x98\x80xyzxyzxyz",
                                  "\xF0\x9F\x98\x80xyzxyz..."}));  // 4-byte GB18030

TEST(Caption, ABlankPageGivesTheCaptionOfABlankTab) {
    // The blank-tab caption is the one computed for about:blank, and the design tab's caption
    // differs from it, so the two tabs can be told apart by caption.
    EXPECT_EQ(captionForTitle(QStringLiteral("about:blank")), kBlankTabCaption);
    EXPECT_NE(kDesignTabCaption, kBlankTabCaption);
}

// ---- Search addresses ---------------------------------------------------------------------------------

TEST(SearchAddress, TextWithADotAnywhereOpensAsTyped) {
    // Any dot makes the text an address, even a trailing one or a decimal point. The empty string
    // and a text with only a full-width stop do not.
    EXPECT_TRUE(opensAsAddress(QStringLiteral("www.example.com")));
    EXPECT_TRUE(opensAsAddress(QStringLiteral("3.14")));  // a number with a decimal point is an address
    EXPECT_TRUE(opensAsAddress(QStringLiteral("x.")));
    EXPECT_FALSE(opensAsAddress(QStringLiteral("quillgate")));
    EXPECT_FALSE(opensAsAddress(QString()));
    EXPECT_FALSE(opensAsAddress(QStringLiteral("全角。句号")));
}

TEST(SearchAddress, TheEngineListHasItsThreeItemsInOrder) {
    const QList<SearchEngineRow>& table = searchEngineTable();
    // Exactly three rows, checked in order by their item texts.
    ASSERT_EQ(table.size(), 3);
    EXPECT_EQ(table[0].itemText, QStringLiteral("百度"));
    EXPECT_EQ(table[1].itemText, QStringLiteral("GOOGLE"));
    EXPECT_EQ(table[2].itemText, QStringLiteral("迅雷"));
}

struct SearchCase {
    int engine;
    const char* words;
    const char* address;
};

class SearchAddressTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchAddressTest, AppendsTheWordsAsGbkBytesAfterThePrefix) {
    // One host for each engine, in engine order; the second host's port appears unchanged in its
    // address.
    const SearchHosts hosts{QStringLiteral("b.test"), QStringLiteral("g.test:81"), QStringLiteral("x.test")};
    EXPECT_EQ(searchAddress(GetParam().engine, hosts, QString::fromUtf8(GetParam().words)),
              QString::fromUtf8(GetParam().address));
}

// Engines 0 to 2 each choose a host and a fixed query prefix, and the words are appended after it.
// Only bytes a URL cannot carry are percent-encoded: "你好" becomes four %XX bytes.
INSTANTIATE_TEST_SUITE_P(
    Engines, SearchAddressTest,
    ::testing::Values(
        SearchCase{0, "quillgate", "http://b.test/s?cl=3&wd=quillgate"},
        SearchCase{
            1, "quillgate",
            "http://g.test:81/search?complete=1&hl=zh-CN&btnG=Google+%E6%90%9C%E7%B4%A2&meta=&q=quillgate"},
        SearchCase{2, "quillgate", "http://x.test/search?suffix=&restype=-1&id=2&search=quillgate"},
        // Chinese words go as GBK bytes; a URL cannot carry them or the space raw.
        SearchCase{0, "你好 world", "http://b.test/s?cl=3&wd=%C4%E3%BA%C3%20world"},
        // What a URL can carry stays as typed, the query's own signs included.
        SearchCase{0, "a+b&c=d#e%41", "http://b.test/s?cl=3&wd=a+b&c=d#e%41"},
        SearchCase{0, "\"<x>\"|{}", "http://b.test/s?cl=3&wd=%22%3Cx%3E%22%7C%7B%7D"},
        // An empty text searches the bare prefix.
        SearchCase{0, "", "http://b.test/s?cl=3&wd="},
        // No engine selected: nothing to open.
        SearchCase{-1, "words", ""}, SearchCase{3, "words", ""}));

// ---- Banner list --------------------------------------------------------------------------------------

TEST(BannerList, IsTheGbkTextSplitAtEveryLineBreak) {
    // The input is GBK bytes: empty input gives an empty list, and the GBK text decodes back to
    // the same characters.
    EXPECT_TRUE(parseBannerList({}).isEmpty());
    EXPECT_EQ(parseBannerList("a.png\r\nhttp://a/\r\nb.png\r\nhttp://b/"),
              QStringList({"a.png", "http://a/", "b.png", "http://b/"}));
    EXPECT_EQ(parseBannerList(text::toGbk(QStringLiteral("图.png\r\n链接"))),
              QStringList({"图.png", "链接"}));
    // Only "\r\n" separates lines; a bare "\n" stays inside its line.
    EXPECT_EQ(parseBannerList("a\nb\r\nc"), QStringList({"a\nb", "c"}));
}

// The list is read as image and link pairs. next() walks the pairs in order and wraps back to the
// first after the last.
TEST(BannerRotation, FourLinesShowTheFirstPairTheSecondPairAndTheFirstAgain) {
    BannerRotation rotation;
    rotation.setList({"img1", "link1", "img2", "link2"});
    std::optional<Banner> banner = rotation.next();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->image, "img1");
    EXPECT_EQ(banner->link, "link1");
    banner = rotation.next();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->image, "img2");
    EXPECT_EQ(banner->link, "link2");
    banner = rotation.next();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->image, "img1");
}

TEST(BannerRotation, AnEmptyListShowsNothing) {
    BannerRotation rotation;
    // Without a list, every call to next() returns nothing.
    EXPECT_FALSE(rotation.next());
    EXPECT_FALSE(rotation.next());
}

TEST(BannerRotation, AnImageWithoutItsLinkShowsNothingAndTheRotationGoesOn) {
    BannerRotation rotation;
    // The third line is an image with no link after it. That step returns nothing but still
    // counts, and the step after it wraps to the first pair.
    rotation.setList({"img1", "link1", "img2"});
    EXPECT_TRUE(rotation.next());
    EXPECT_FALSE(rotation.next());
    std::optional<Banner> banner = rotation.next();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->image, "img1");
}

TEST(BannerRotation, ANewListStartsFromItsFirstPair) {
    BannerRotation rotation;
    // setList resets the position: after one step through the old list, next() starts with the new
    // list's first pair.
    rotation.setList({"a", "1", "b", "2"});
    rotation.next();
    rotation.setList({"c", "3"});
    EXPECT_EQ(rotation.next()->image, "c");
}

// ---- Version check ------------------------------------------------------------------------------------

TEST(UpdateCheck, RunsOnSaturdaysOnly) {
    // Only the Saturday passes; each of the six days after it fails, and an invalid date fails
    // too.
    EXPECT_TRUE(isUpdateCheckDay(QDate(2024, 6, 1)));  // a Saturday
    for (int day = 2; day <= 7; ++day) {
        EXPECT_FALSE(isUpdateCheckDay(QDate(2024, 6, day))) << day;
    }
    EXPECT_FALSE(isUpdateCheckDay(QDate()));
}

struct VersionFileCase {
    QByteArray body;
    bool announces;
};

class VersionFileTest : public ::testing::TestWithParam<VersionFileCase> {};

TEST_P(VersionFileTest, OnlyTheExactTextAnnouncesAnUpdate) {
    // Only the exact GBK bytes announce an update. A trailing CRLF, a leading space, an extra
    // character, the same text in UTF-8 and an empty body each fail. A failing body is printed in
    // hex.
    EXPECT_EQ(announcesUpdate(GetParam().body), GetParam().announces) << GetParam().body.toHex().constData();
}

INSTANTIATE_TEST_SUITE_P(Bodies, VersionFileTest,
                         ::testing::Values(VersionFileCase{text::toGbk(QStringLiteral("更新")), true},
                                           VersionFileCase{text::toGbk(QStringLiteral("更新\r\n")), false},
                                           VersionFileCase{text::toGbk(QStringLiteral(" 更新")), false},
                                           VersionFileCase{text::toGbk(QStringLiteral("更新了")), false},
                                           VersionFileCase{QByteArray("\xE6\x9B\xB4\xE6\x96\xB0"),
                                                           false},  // UTF-8
                                           VersionFileCase{QByteArray(), false}));

// ---- Script calls -------------------------------------------------------------------------------------

struct LiteralCase {
    QJsonValue value;
    const char* literal;
};

class ScriptLiteralTest : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(ScriptLiteralTest, EncodesEveryValueAsJson) {
    EXPECT_EQ(scriptLiteral(GetParam().value), QString::fromUtf8(GetParam().literal));
}

INSTANTIATE_TEST_SUITE_P(
    Values, ScriptLiteralTest,
    ::testing::Values(
        LiteralCase{QJsonValue(QStringLiteral("plain")), "\"plain\""},
        LiteralCase{QJsonValue(QStringLiteral("\"); alert(1); (\"")), "\"\\\"); alert(1); (\\\"\""},
        LiteralCase{QJsonValue(QStringLiteral("back\\slash")), "\"back\\\\slash\""},
        LiteralCase{QJsonValue(QStringLiteral("line\nbreak\ttab")), "\"line\\nbreak\\ttab\""},
        LiteralCase{QJsonValue(QStringLiteral("</script>")), "\"</script>\""},
        LiteralCase{QJsonValue(QString(QChar(0x2028)) + QChar(0x2029)), "\"\\u2028\\u2029\""},
        LiteralCase{QJsonValue(QStringLiteral("中文")), "\"中文\""},
        LiteralCase{QJsonValue(QString()), "\"\""}, LiteralCase{QJsonValue(42), "42"},
        LiteralCase{QJsonValue(-1.5), "-1.5"}, LiteralCase{QJsonValue(true), "true"},
        LiteralCase{QJsonValue(), "null"},
        LiteralCase{QJsonValue(QJsonArray{1, QStringLiteral("a")}), "[1,\"a\"]"},
        LiteralCase{QJsonValue(QJsonObject{{QStringLiteral("k"), QStringLiteral("v")}}), "{\"k\":\"v\"}"}));

// ---- Hot-key dispatcher -------------------------------------------------------------------------------

// Records what the keys asked for.
class RecordingKeyHandler final : public ModuleKeyHandler, public ColourPickerKeyHandler {
public:
    // What hasCurrentModule reports to the dispatcher.
    bool moduleIsCurrent = false;
    QStringList ran;
    // Runs inside runSteps, so a test can press another key while the first is still being
    // handled.
    std::function<void()> duringRunSteps;

    bool hasCurrentModule() const override { return moduleIsCurrent; }
    void runSteps() override {
        ran << "runSteps";
        if (duringRunSteps) {
            duringRunSteps();
        }
    }
    void refillPrevious() override { ran << "refillPrevious"; }
    void convertAttachments() override { ran << "convertAttachments"; }
    void colourPickerKey() override { ran << "colourPicker"; }
};

class HotKeyDispatcherTest : public ::testing::Test {
protected:
    testing::ScriptedDialogs dialogs;
    // Messages the dispatcher shows go to the scripted dialogs, where the tests read them back.
    HotKeyDispatcher dispatcher{dialogs, nullptr};
    RecordingKeyHandler handler;
    QStringList& ran = handler.ran;

    // Installs the one handler for both kinds of key; moduleIsCurrent decides whether F8 to F10
    // reach it.
    void fillActions(bool moduleIsCurrent) {
        handler.moduleIsCurrent = moduleIsCurrent;
        dispatcher.setModuleKeyHandler(&handler);
        dispatcher.setColourPickerKeyHandler(&handler);
    }
};

TEST_F(HotKeyDispatcherTest, WithoutAModuleTheFunctionKeysAnswerNoModule) {
    // With no handler set, each of F8, F9 and F10 shows the message once, three in all.
    for (HotKey key : {HotKey::F8, HotKey::F9, HotKey::F10}) {
        dispatcher.dispatch(key);
    }
    EXPECT_EQ(dialogs.messageTexts(), QStringList(3, QStringLiteral("没有模块！")));
    fillActions(false);
    // A handler with no current module still gets the message, a fourth one, and none of its
    // actions runs.
    dispatcher.dispatch(HotKey::F8);
    EXPECT_EQ(dialogs.messages.size(), 4);
    EXPECT_TRUE(ran.isEmpty());
}

TEST_F(HotKeyDispatcherTest, AltFGoesToTheColourPickerWithOrWithoutAModule) {
    // Alt+F skips the module check. With no handler it does nothing and shows no message; with one
    // it reaches the colour picker even without a current module.
    dispatcher.dispatch(HotKey::AltF);  // nothing there yet: nothing happens
    EXPECT_TRUE(dialogs.messages.isEmpty());
    fillActions(false);
    dispatcher.dispatch(HotKey::AltF);
    EXPECT_EQ(ran, QStringList({"colourPicker"}));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(HotKeyDispatcherTest, WithAModuleEachKeyRunsItsAction) {
    fillActions(true);
    QList<HotKey> reported;
    QObject::connect(&dispatcher, &HotKeyDispatcher::dispatched,
                     [&reported](HotKey key) { reported << key; });
    // F8, F9, F10 and Alt+F run runSteps, refillPrevious, convertAttachments and the colour
    // picker, in that order. dispatched reports each key.
    for (HotKey key : {HotKey::F8, HotKey::F9, HotKey::F10, HotKey::AltF}) {
        dispatcher.dispatch(key);
    }
    EXPECT_EQ(ran, QStringList({"runSteps", "refillPrevious", "convertAttachments", "colourPicker"}));
    EXPECT_EQ(reported, QList<HotKey>({HotKey::F8, HotKey::F9, HotKey::F10, HotKey::AltF}));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(HotKeyDispatcherTest, APressDuringTheRunOfAnotherIsDropped) {
    fillActions(true);
    handler.duringRunSteps = [this] {
        dispatcher.dispatch(HotKey::F9);  // arrives while F8 is still being handled
    };
    // The F9 pressed inside runSteps is dropped, so refillPrevious runs only once, for the F9
    // pressed after F8 finished.
    dispatcher.dispatch(HotKey::F8);
    dispatcher.dispatch(HotKey::F9);
    EXPECT_EQ(ran, QStringList({"runSteps", "refillPrevious"}));
}

}  // namespace
}  // namespace qg::shell
