// The start-up check that the GBK/GB18030 codecs, through which every file is written, are there.
#include <gtest/gtest.h>

#include "platform/text_codecs.h"
#include "scripted_dialogs.h"

namespace {

using namespace qg::platform;

// codecAvailable answers for a codec name; an unknown or empty name gives false, and
// gbkTextAvailable needs both GBK and GB18030.
TEST(TextCodecsTest, KnowsWhichCodecsThisQtHas) {
    EXPECT_TRUE(codecAvailable("GB18030"));
    EXPECT_TRUE(codecAvailable("GBK"));
    EXPECT_FALSE(codecAvailable("x-quillgate-no-such-codec"));
    EXPECT_FALSE(codecAvailable(""));
    EXPECT_TRUE(gbkTextAvailable());
}

// With no second argument the real codecs are checked; a true second argument reports them
// present. Either way start-up shows nothing.
TEST(TextCodecsTest, StartUpGoesOnQuietlyWhenTheCodecsAreThere) {
    qg::testing::ScriptedDialogs dialogs;
    EXPECT_TRUE(confirmGbkTextAvailable(dialogs));
    EXPECT_TRUE(confirmGbkTextAvailable(dialogs, true));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// A false second argument acts as if the codecs were missing: exactly one critical message with
// only an Ok button, naming GB18030 and ICU.
TEST(TextCodecsTest, MissingCodecsStopTheStartWithAClearMessage) {
    qg::testing::ScriptedDialogs dialogs;
    EXPECT_FALSE(confirmGbkTextAvailable(dialogs, false));
    ASSERT_EQ(dialogs.messages.size(), 1);
    const MessageRequest& message = dialogs.messages.first();
    EXPECT_EQ(message.text, missingCodecsMessage());
    EXPECT_EQ(message.icon, MessageIcon::Critical);
    EXPECT_EQ(message.buttons, MessageButtons::Ok);
    EXPECT_TRUE(message.text.contains(QStringLiteral("GB18030")));
    EXPECT_TRUE(message.text.contains(QStringLiteral("ICU")));
}

}  // namespace
