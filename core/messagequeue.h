#pragma once
// Boxes asked for while a window is being shown, resized or painted, or while the one-second
// timer runs, wait here and are shown once the event that raised them has finished. A modal
// box runs its own event loop: opened inside those handlers it lets the window system
// re-enter the very widget it is laying out or painting, and the program falls over when the
// handler resumes. Outside such a hold every box is shown at once, as before.
#include "core/messages.h"

#include <QObject>
#include <deque>

namespace qor::core {

class MessageQueue : public MessageSink {
public:
    explicit MessageQueue(MessageSink &target) : m_target(target) {}

    // Queued while held (a box already waiting with the same icon and text is not queued
    // twice), otherwise shown through the target.
    void show(MessageIcon icon, const QString &title, const QString &text) override;
    // A question needs its answer at once: it always goes to the target.
    MessageButton ask(MessageIcon icon, const QString &title, const QString &text, int buttons,
                            MessageButton defaultButton) override;

    // While at least one Hold lives, boxes wait. The last one to go schedules the boxes for
    // the event loop (they are never shown from inside the destructor, which still runs in
    // the handler).
    class Hold {
    public:
        explicit Hold(MessageQueue *queue);
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        MessageQueue *m_queue;
    };

    int pendingCount() const { return static_cast<int>(m_pending.size()); }
    // While set, every box and question goes to `sink` instead (a socket request that must
    // not wait on a person); nullptr restores the normal road.
    void setDivert(MessageSink *sink) { m_divert = sink; }
    // Shows the waiting boxes now, unless a hold is active or a flush is already running.
    void flush();
    // True while a box or a question shown through this queue waits for the user (its own
    // event loop runs: timers and sockets may call in meanwhile).
    bool boxOpen() const { return m_open > 0; }

private:
    struct Box {
        MessageIcon icon;
        QString title;
        QString text;
    };
    void scheduleFlush();
    struct Open {
        explicit Open(MessageQueue *q) : queue(q) { ++queue->m_open; }
        ~Open() { --queue->m_open; }
        Open(const Open &) = delete;
        Open &operator=(const Open &) = delete;
        MessageQueue *queue;
    };

    MessageSink &m_target;
    MessageSink *m_divert = nullptr;
    QObject m_context; // owns the queued flush calls: none runs after the queue is gone
    std::deque<Box> m_pending;
    int m_holds = 0;
    int m_open = 0;
    bool m_flushing = false;
    bool m_scheduled = false;
};

} // namespace qor::core
