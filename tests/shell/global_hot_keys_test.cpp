// The X11 hot keys of the platform layer: a combination that another program holds is refused cleanly, the
// others still work, and the grabs go with the object.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <memory>

#include "platform/global_hot_keys.h"
#include "wait_for.h"
#include "x11_keyboard.h"

// Xlib after Qt: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace qg::platform {
namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// The ids reported for one typed key. The sentinel key, typed after it, closes the count: its id arrives
// after every report of the first key (at most 10 s).
QList<int> collect(GlobalHotKeys& keys, const char* press, const char* sentinel, int sentinelId) {
    auto ids = std::make_shared<QList<int>>();
    QObject receiver;  // the connection ends with this call
    QObject::connect(&keys, &GlobalHotKeys::activated, &receiver, [ids](int id) { ids->append(id); });
    EXPECT_TRUE(qg::testing::xdotool({QStringLiteral("key"), QString::fromUtf8(press)}));
    EXPECT_TRUE(qg::testing::xdotool({QStringLiteral("key"), QString::fromUtf8(sentinel)}));
    EXPECT_TRUE(qg::testing::waitFor([&] { return ids->contains(sentinelId); }))
        << "no report of " << sentinel;
    return *ids;
}

class GlobalHotKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            GTEST_SKIP() << "needs an X11 display";
        }
    }
};

TEST_F(GlobalHotKeysTest, AKeyHeldByAnotherProgramIsRefusedAndTheOthersWork) {
    std::unique_ptr<Display, DisplayCloser> other(XOpenDisplay(nullptr));
    ASSERT_TRUE(other);
    const KeyCode f8 = XKeysymToKeycode(other.get(), XK_F8);
    XGrabKey(other.get(), f8, 0, DefaultRootWindow(other.get()), True, GrabModeAsync, GrabModeAsync);
    XSync(other.get(), False);

    GlobalHotKeys keys;
    EXPECT_EQ(keys.registerHotKey(Qt::Key_F8, Qt::NoModifier), 0);
    const int f9 = keys.registerHotKey(Qt::Key_F9, Qt::NoModifier);
    EXPECT_NE(f9, 0);
    const int f10 = keys.registerHotKey(Qt::Key_F10, Qt::NoModifier);
    EXPECT_NE(f10, 0);
    EXPECT_EQ(collect(keys, "F9", "F10", f10), QList<int>({f9, f10}));
}

TEST_F(GlobalHotKeysTest, AnUnknownKeyIsRefused) {
    GlobalHotKeys keys;
    EXPECT_EQ(keys.registerHotKey(Qt::Key_Launch0, Qt::NoModifier), 0);
}

TEST_F(GlobalHotKeysTest, TheGrabsEndWithTheObject) {
    {
        GlobalHotKeys first;
        ASSERT_NE(first.registerHotKey(Qt::Key_F10, Qt::AltModifier), 0);
    }
    // Another client can take the combination now.
    std::unique_ptr<Display, DisplayCloser> other(XOpenDisplay(nullptr));
    ASSERT_TRUE(other);
    // Were the first grab still there, this grab would fail (quietly, with the handler below) and the second
    // registration would succeed.
    const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const KeyCode f10 = XKeysymToKeycode(other.get(), XK_F10);
    XGrabKey(other.get(), f10, Mod1Mask, DefaultRootWindow(other.get()), True, GrabModeAsync, GrabModeAsync);
    XSync(other.get(), False);
    XSetErrorHandler(previous);
    GlobalHotKeys second;
    EXPECT_EQ(second.registerHotKey(Qt::Key_F10, Qt::AltModifier), 0) << "the first grab outlived its object";
}

}  // namespace
}  // namespace qg::platform
