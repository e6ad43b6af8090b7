// Boxes asked for during a hold wait for the event loop, each once.
#include "core/messagequeue.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using qor::core::MessageIcon;
using qor::core::MessageQueue;
using qor::core::RecordingMessageSink;

TEST(MessageQueue, HeldBoxesWaitForTheEventLoopOnceEach)
{
    RecordingMessageSink target;
    MessageQueue queue(target);
    queue.show(MessageIcon::Error, QStringLiteral("Qor"), QStringLiteral("now"));
    ASSERT_EQ(target.boxes().size(), 1u) << "no hold: shown at once";
    {
        // Holds nest: the end of inner leaves outer in force, so "a" is not delivered at the inner
        // brace and "b" still joins the queue behind it. Only the end of the outermost hold lets
        // the queue empty.
        MessageQueue::Hold outer(&queue);
        {
            MessageQueue::Hold inner(&queue);
            queue.show(MessageIcon::Error, QStringLiteral("Qor"), QStringLiteral("a"));
            queue.show(MessageIcon::Error, QStringLiteral("Qor"), QStringLiteral("a"));
        }
        queue.show(MessageIcon::Warning, QStringLiteral("Qor"), QStringLiteral("b"));
        EXPECT_EQ(queue.pendingCount(), 2) << "the same box waits once";
    }
    EXPECT_EQ(target.boxes().size(), 1u) << "not from inside the handler that ends";
    // One round of the event loop delivers both waiting boxes in the order they were asked for, so
    // "a" and "b" follow the "now" that was shown directly.
    QCoreApplication::processEvents();
    ASSERT_EQ(target.boxes().size(), 3u);
    EXPECT_EQ(target.boxes()[1].text, QStringLiteral("a"));
    EXPECT_EQ(target.boxes()[2].text, QStringLiteral("b"));
    EXPECT_EQ(target.boxes()[2].icon, MessageIcon::Warning);
    EXPECT_EQ(queue.pendingCount(), 0);
}
