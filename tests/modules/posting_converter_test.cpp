// Posting mode's F10 against a fake post page: which forum types convert, the order of the steps for each
// picture, and pictures handed to file inputs whole.
#include "modules/posting_converter.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QToolBar>
#include <QVariantMap>

#include "local_http_server.h"
#include "modules/module_runner.h"
#include "modules/picture_download.h"
#include "runner_test_support.h"
#include "scripted_dialogs.h"

namespace qg::modules::testing {
namespace {

using qg::testing::FakePage;
using qg::testing::LocalHttpServer;
using shell::ScriptOutcome;
using shell::ScriptResult;

// Joins each JSON argument's string form with '|'. For example, ["discuz", 0] becomes "discuz|0",
// the form the expected log entries use.
QString argumentTexts(const QJsonArray& arguments) {
    QStringList texts;
    for (const QJsonValue& value : arguments) {
        texts << value.toVariant().toString();
    }
    return texts.join(u'|');
}

// Drives F10 against a FakePage standing in for the right-hand browser. Every posting-script call
// is answered from the fixture's fields and written to one RunLog. The clipboard, key input and
// page paste are logged there too, so the test can compare the whole sequence in order.
class PostingTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.currentUrl = QUrl(QStringLiteral("http://127.0.0.1/post.html"));
        pages.right = &form;
        // Events from the page are logged under the name "form", as in the "form paste" entries.
        log.watch(form, QStringLiteral("form"));
        // Every call of the posting module is logged; the page's answers come from the test's fields.
        for (const char* function : {"runDiscuzPreparation", "focusAttachmentInput", "selectPicture",
                                     "deleteSelection", "clickInsertLink", "attachToFocusedInput"}) {
            const QString name = QString::fromLatin1(function);
            form.answers.insert(QStringLiteral("posting.") + name, [this, name](const QJsonArray& arguments) {
                // Argument 0 is the picture's base64 data, so only the file name and content type
                // are logged. The whole arguments are kept in attached for checking.
                if (name == QLatin1String("attachToFocusedInput")) {
                    attached << arguments;
                    log.add(name + u' ' + arguments.at(1).toString() + u'|' + arguments.at(2).toString());
                } else {
                    log.add(name + u' ' + argumentTexts(arguments));
                }
                // focusAttachmentInput reports one input, marked as a file input when fileInputs
                // is set. Every other call just succeeds.
                const QVariant answer = name == QLatin1String("focusAttachmentInput")
                                            ? QVariant(QVariantMap{{"count", 1}, {"file", fileInputs}})
                                            : QVariant(true);
                return ScriptResult{ScriptOutcome::Value, answer, {}};
            });
        }
        form.answers.insert(QStringLiteral("posting.pictureCount"), [this](const QJsonArray& arguments) {
            log.add(QStringLiteral("pictureCount ") + argumentTexts(arguments));
            // -1 signals a page without an editor. It is only returned when there are also no
            // pictures, so any pictures win over hasEditor.
            return ScriptResult{
                ScriptOutcome::Value, pictures.size() > 0 || hasEditor ? pictures.size() : -1, {}};
        });
        // The field shows whichever address was pasted at once.
        form.answers.insert(QStringLiteral("posting.focusedValue"), [this](const QJsonArray&) {
            return ScriptResult{ScriptOutcome::Value, pictures.join(u' '), {}};
        });
        // Out-of-range indexes give an empty QVariant through QStringList::value.
        form.answers.insert(QStringLiteral("posting.pictureSource"), [this](const QJsonArray& arguments) {
            return ScriptResult{ScriptOutcome::Value, pictures.value(arguments.at(1).toInt()), {}};
        });
        // Built after all answers are installed. Its clipboard and input write into the same log
        // as the page calls.
        runner =
            std::make_unique<ModuleRunner>(context(), module, RunnerTools{clipboard, input, nullptr, {}, {}});
    }

    shell::ShellContext context() {
        return {pages, dialogs, nullptr, menu, toolbar, &accountToolbar, status, hotKeys, settings};
    }

    // Sets a module that holds only "1" and the forum type, then presses F10 through the hot-key
    // dispatcher, the way a user would.
    void convert(const QString& forumType) {
        module.setModule(FormModule{{}, QStringLiteral("1"), forumType, {}});
        hotKeys.dispatch(shell::HotKey::F10);
    }

    qg::testing::FakePageProvider pages;
    FakePage form;
    qg::testing::ScriptedDialogs dialogs;
    shell::MainMenu menu;
    shell::ToolbarActions toolbar;
    QToolBar accountToolbar;
    shell::HotKeyDispatcher hotKeys{dialogs, nullptr};
    platform::QuillgateSettings settings;
    // Discards status text; the tests only check the log and messages.
    struct Status final : shell::StatusLine {
        void showStatusText(const QString&) override {}
    } status;
    RunLog log;
    LoggedClipboard clipboard{log};
    LoggedInput input{log};
    CurrentModule module;
    std::unique_ptr<ModuleRunner> runner;

    // The default page holds two picture addresses, turned into two rounds of steps.
    QStringList pictures{"http://127.0.0.1/a.png", "http://127.0.0.1/b.gif"};
    bool hasEditor = true;
    bool fileInputs = false;
    QList<QJsonArray> attached;
};

// What one picture's address leaves in the log, from the focus of its input to its insert link.
QStringList addressSteps(const char* forum, const char* input, const char* link, int n, const char* address,
                         bool deletes) {
    // Expands one picture into its log lines. For discuz, n=1: focus "attach_1", clipboard the
    // address, paste, wait 3000, tab, pause 100, tab, "selectPicture discuz|0" (zero-based), then
    // "clickInsertLink [插入]|1" (one-based).
    const QString number = QString::number(n);
    QStringList steps{
        QStringLiteral("focusAttachmentInput ") + QString::fromUtf8(input) + number,
        QStringLiteral("clipboard text ") + QString::fromUtf8(address),
        "form paste",
        "wait 3000 held",
        "tab",
        "pause 100",
        "tab",
        QStringLiteral("selectPicture ") + QString::fromUtf8(forum) + u'|' + QString::number(n - 1)};
    if (deletes) {
        steps << QStringLiteral("deleteSelection ") + QString::fromUtf8(forum);
    }
    steps << QStringLiteral("clickInsertLink ") + QString::fromUtf8(link) + u'|' + number;
    return steps;
}

struct ForumCase {
    const char* name;
    const char* forumType;
    int pictureCount;  // -1: no editor
    QStringList expectedLog;
    QStringList expectedMessages;
};

// Lets gtest name the failing case in its output instead of dumping the struct's bytes.
void PrintTo(const ForumCase& c, std::ostream* out) {
    *out << c.name;
}

class ForumTypeTest : public PostingTest, public ::testing::WithParamInterface<ForumCase> {};

TEST_P(ForumTypeTest, F10ConvertsByTheModulesForumType) {
    const ForumCase& c = GetParam();
    // Pictures are cut to the case's count, with -1 clamped to 0 and mapped to no editor.
    hasEditor = c.pictureCount >= 0;
    pictures = pictures.mid(0, qMax(0, c.pictureCount));
    convert(QString::fromUtf8(c.forumType));
    EXPECT_EQ(log.entries(), c.expectedLog);
    EXPECT_EQ(dialogs.messageTexts(), c.expectedMessages);
}

INSTANTIATE_TEST_SUITE_P(
    Forums, ForumTypeTest,
    ::testing::Values(
        ForumCase{"NotSupported", "不支持", 2, {}, {"未选择支持网站类型"}},
        ForumCase{"NoForumType", "", 2, {}, {}}, ForumCase{"AnotherText", "discuz", 2, {}, {}},
        ForumCase{"DiscuzTwoPictures",
                  "discuz论坛",
                  2,
                  QStringList{"pictureCount discuz", "runDiscuzPreparation "} +
                      addressSteps("discuz", "attach_", "[插入]", 1, "http://127.0.0.1/a.png", false) +
                      QStringList{"runDiscuzPreparation "} +
                      addressSteps("discuz", "attach_", "[插入]", 2, "http://127.0.0.1/b.gif", false),
                  {}},
        ForumCase{"PhpwindDeletesEachPictureBeforeItsLink",
                  "phpwind论坛",
                  2,
                  QStringList{"pictureCount phpwind"} +
                      addressSteps("phpwind", "attachment_", "插入", 1, "http://127.0.0.1/a.png", true) +
                      addressSteps("phpwind", "attachment_", "插入", 2, "http://127.0.0.1/b.gif", true),
                  {}},
        ForumCase{"DiscuzWithoutAnEditor", "discuz论坛", -1, {"pictureCount discuz"}, {}},
        ForumCase{"PhpwindWithoutPictures", "phpwind论坛", 0, {"pictureCount phpwind"}, {}}),
    [](const ::testing::TestParamInfo<ForumCase>& info) { return std::string(info.param.name); });

TEST_F(PostingTest, WithoutADocumentInTheRightHandBrowserNothingHappens) {
    // An empty URL means the right-hand browser has no document, so F10 does nothing.
    form.currentUrl = QUrl();
    convert(QStringLiteral("discuz论坛"));
    EXPECT_EQ(log.entries(), QStringList());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(PostingTest, AFileInputGetsThePictureItselfFetchedWithThePagesCookies) {
    LocalHttpServer server;
    ASSERT_TRUE(server.start());
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
    server.route("/pictures/a.png", {200, "OK", {{"Content-Type", "image/png"}}, png});
    // One byte over kPictureMaxBytes, so this download is refused as too large.
    server.route("/pictures/big", {200, "OK", {}, QByteArray(kPictureMaxBytes + 1, 'x')});
    form.cookieStore.setCookie(QNetworkCookie("sid", "42"), QUrl(server.baseUrl()));
    // Four pictures: one that downloads, one with no route on the server, one over the size limit,
    // and one data URL that needs no download.
    pictures = QStringList{server.baseUrl() + "/pictures/a.png", server.baseUrl() + "/pictures/missing.png",
                           server.baseUrl() + "/pictures/big",
                           "data:image/png;base64," + QString::fromLatin1(png.toBase64())};
    fileInputs = true;
    convert(QStringLiteral("discuz论坛"));
    ASSERT_EQ(attached.size(), 2);
    EXPECT_EQ(QByteArray::fromBase64(attached.at(0).at(0).toString().toLatin1()), png);
    // A fetched picture keeps its file name from the address and its type from the response's
    // Content-Type.
    EXPECT_EQ(attached.at(0).at(1).toString(), QStringLiteral("a.png"));
    EXPECT_EQ(attached.at(0).at(2).toString(), QStringLiteral("image/png"));
    EXPECT_EQ(QByteArray::fromBase64(attached.at(1).at(0).toString().toLatin1()), png);
    // The data URL has no file name, so one is made from its position, the fourth picture, and its
    // type.
    EXPECT_EQ(attached.at(1).at(1).toString(), QStringLiteral("picture4.png"));
    const QList<qg::testing::RecordedRequest> requests = server.requests();
    ASSERT_FALSE(requests.isEmpty());
    // The page's cookie for the server is sent with the download.
    EXPECT_EQ(requests.first().header("Cookie"), QByteArray("sid=42"));
    // No address is pasted into a file input; every picture still gets its Tab presses and its link.
    const QStringList entries = log.entries();
    EXPECT_TRUE(entries.filter(QStringLiteral("clipboard")).isEmpty());
    EXPECT_EQ(entries.filter(QStringLiteral("clickInsertLink")).size(), 4);
    // The two that could not be fetched are named in one message.
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString message = dialogs.messageTexts().first();
    // Both failures appear in the single message, and the size failure states the 8 MB limit.
    EXPECT_TRUE(message.contains(QStringLiteral("第2张")) && message.contains(QStringLiteral("第3张")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("大于8 MB"))) << message.toStdString();
}

}  // namespace
}  // namespace qg::modules::testing
