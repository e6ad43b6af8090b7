// Boxes of a run that nobody watches: questions take their default answer, or the first
// button of the box when the default is not one of its buttons.
#include "core/headlessmessages.h"

#include <gtest/gtest.h>

using qor::core::HeadlessMessageSink;
using qor::core::MessageIcon;

TEST(HeadlessMessages, QuestionsTakeTheirDefaultOrTheFirstButton)
{
    HeadlessMessageSink sink;
    EXPECT_EQ(sink.ask(MessageIcon::Warning, QStringLiteral("t"), QStringLiteral("q"), qor::core::Yes | qor::core::No,
                       qor::core::No),
              qor::core::No);
    EXPECT_EQ(sink.ask(MessageIcon::Question, QStringLiteral("t"), QStringLiteral("q"), qor::core::Yes | qor::core::No,
                       qor::core::NoButton),
              qor::core::Yes);
    EXPECT_EQ(sink.ask(MessageIcon::Question, QStringLiteral("t"), QStringLiteral("q"),
                       qor::core::Retry | qor::core::Cancel, qor::core::Yes),
              qor::core::Retry);
}
