// The four system-wide hot keys end to end: keys typed on the X display (by xdotool, as from any window)
// reach the main window's one dispatcher, also with NumLock or CapsLock on.
#include "shell/hot_key_dispatcher.h"
#include "shell_window_fixture.h"
#include "x11_keyboard.h"

namespace qg::shell::testing {
namespace {

using qg::testing::xdotool;

struct HotKeyCase {
    const char* name;
    const char* lock;  // a lock key switched on around the press, or empty
    const char* keys;  // as xdotool names them
    std::optional<HotKey> expected;
};

void PrintTo(const HotKeyCase& c, std::ostream* out) {
    *out << c.name;
}

class HotKeysTest : public ShellWindowTest, public ::testing::WithParamInterface<HotKeyCase> {
protected:
    void SetUp() override {
        ShellWindowTest::SetUp();
        ShellOptions options = defaultOptions();
        options.registerHotKeys = true;
        openWindow(options);
        // The function keys act only while the right-hand browser is shown.
        window->togglePostingView();
        ASSERT_TRUE(window->isSplitView());
        QObject::connect(&window->hotKeyDispatcher(), &HotKeyDispatcher::dispatched, window.get(),
                         [this](HotKey key) { received << key; });
    }

    QList<HotKey> received;
};

TEST_P(HotKeysTest, ATypedKeyReachesTheDispatcher) {
    const HotKeyCase& c = GetParam();
    for (HotKey key : {HotKey::F8, HotKey::F9, HotKey::F10, HotKey::AltF}) {
        EXPECT_NE(window->hotKeyId(key), 0);
    }
    {
        // Back to its former state when the press is over, also after a failed assertion.
        const qg::testing::ScopedLock lock(QString::fromUtf8(c.lock));
        ASSERT_TRUE(lock.isOn()) << c.lock;
        ASSERT_TRUE(xdotool({"key", QString::fromUtf8(c.keys)}));
    }
    // F9 typed afterwards closes the count: it reaches the dispatcher after whatever the keys set off.
    ASSERT_TRUE(xdotool({"key", "F9"}));
    QList<HotKey> expected;
    if (c.expected) {
        expected << *c.expected;
    }
    expected << HotKey::F9;
    EXPECT_TRUE(waitFor([&] { return received.size() >= expected.size(); }));
    EXPECT_EQ(received, expected);
    // No module is current: the function keys answer so (the last answer is the closing F9's); Alt+F goes
    // to the colour picker, which asks nothing.
    QStringList messages;
    if (c.expected && *c.expected != HotKey::AltF) {
        messages << "没有模块！";
    }
    messages << "没有模块！";
    EXPECT_EQ(dialogs.messageTexts(), messages);
}

INSTANTIATE_TEST_SUITE_P(Keys, HotKeysTest,
                         ::testing::Values(HotKeyCase{"F8", "", "F8", HotKey::F8},
                                           HotKeyCase{"F9", "", "F9", HotKey::F9},
                                           HotKeyCase{"F10", "", "F10", HotKey::F10},
                                           HotKeyCase{"AltF", "", "alt+f", HotKey::AltF},
                                           HotKeyCase{"F9WithNumLock", "Num_Lock", "F9", HotKey::F9},
                                           HotKeyCase{"AltFWithCapsLock", "Caps_Lock", "alt+f", HotKey::AltF},
                                           HotKeyCase{"F8WithNumLock", "Num_Lock", "F8", HotKey::F8},
                                           HotKeyCase{"ControlF8IsNotOne", "", "ctrl+F8", std::nullopt},
                                           HotKeyCase{"FAloneIsNotOne", "", "f", std::nullopt}),
                         [](const ::testing::TestParamInfo<HotKeyCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace qg::shell::testing
