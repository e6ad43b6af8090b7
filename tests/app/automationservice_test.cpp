// Boxes raised while a socket request is served: they reach standard error and questions
// take their default answer, never a person; afterwards boxes take their normal road again.
#include "app/automationservice.h"
#include "app/messagequeue.h"

#include <gtest/gtest.h>

using namespace qor::app;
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

TEST(HeadlessMessages, TheQueueDivertsEveryBoxWhileAsked)
{
    qor::core::RecordingMessageSink screen;
    qor::core::RecordingMessageSink served;
    MessageQueue queue(screen);
    queue.setDivert(&served);
    queue.show(MessageIcon::Error, QStringLiteral("Qor"), QStringLiteral("during"));
    EXPECT_EQ(queue.ask(MessageIcon::Question, QStringLiteral("Qor"), QStringLiteral("?"),
                        qor::core::Yes | qor::core::No, qor::core::Yes),
              qor::core::Yes);
    {
        MessageQueue::Hold hold(&queue); // a hold does not keep a served box waiting either
        queue.show(MessageIcon::Error, QStringLiteral("Qor"), QStringLiteral("held"));
    }
    queue.setDivert(nullptr);
    queue.show(MessageIcon::Error, QStringLiteral("Qor"), QStringLiteral("after"));
    ASSERT_EQ(served.boxes().size(), 3u);
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, QStringLiteral("after"));
    EXPECT_EQ(queue.pendingCount(), 0);
}
