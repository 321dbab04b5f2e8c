// The four system-wide hot keys end to end: keys typed on the X display (by xdotool, as from any window)
// reach the main window's one dispatcher, also with NumLock or CapsLock on.
#include "shell/hot_key_dispatcher.h"
#include "shell/system_hot_keys.h"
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

// One window for the whole table: the rows only type keys and read what reached the dispatcher.
class HotKeysTest : public ShellWindowTest {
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

const HotKeyCase hotKeyCases[] = {
    {"F8", "", "F8", HotKey::F8},
    {"F9", "", "F9", HotKey::F9},
    {"F10", "", "F10", HotKey::F10},
    {"AltF", "", "alt+f", HotKey::AltF},
    {"F9WithNumLock", "Num_Lock", "F9", HotKey::F9},
    {"AltFWithCapsLock", "Caps_Lock", "alt+f", HotKey::AltF},
    {"F8WithNumLock", "Num_Lock", "F8", HotKey::F8},
    {"ControlF8IsNotOne", "", "ctrl+F8", std::nullopt},
    {"FAloneIsNotOne", "", "f", std::nullopt},
};

TEST_F(HotKeysTest, ATypedKeyReachesTheDispatcher) {
    for (HotKey key : {HotKey::F8, HotKey::F9, HotKey::F10, HotKey::AltF}) {
        EXPECT_NE(features->systemHotKeys().id(key), 0);
    }
    for (const HotKeyCase& c : hotKeyCases) {
        SCOPED_TRACE(c.name);
        received.clear();
        dialogs.messages.clear();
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
        EXPECT_TRUE(waitFor([&] { return dialogs.messageTexts().size() >= messages.size(); }, 5000));
        EXPECT_EQ(dialogs.messageTexts(), messages);
    }
}

}  // namespace
}  // namespace qg::shell::testing
