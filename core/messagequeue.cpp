/*
 * Decides whether a box goes to the diverting sink, straight to the target or into a waiting list
 * that the event loop empties later. A show during a hold or a running flush only joins the list;
 * the end of the last hold posts a single flush, which shows the boxes one after another.
 */
#include "core/messagequeue.h"

#include <QMetaObject>

namespace qor::core {

void MessageQueue::show(MessageIcon icon, const QString &title, const QString &text)
{
    if (m_divert)
        return m_divert->show(icon, title, text);
    if (m_holds == 0 && !m_flushing) {
        const Open open(this);
        m_target.show(icon, title, text);
        return;
    }
    // Only boxes still waiting are compared: one already on screen has left the list, so the same
    // text can be queued again behind it.
    for (const Box &b : m_pending)
        if (b.icon == icon && b.text == text && b.title == title)
            return;
    m_pending.push_back({icon, title, text});
    if (m_holds == 0)
        scheduleFlush();
}

MessageButton MessageQueue::ask(MessageIcon icon, const QString &title, const QString &text,
                                      int buttons, MessageButton defaultButton)
{
    if (m_divert)
        return m_divert->ask(icon, title, text, buttons, defaultButton);
    const Open open(this);
    return m_target.ask(icon, title, text, buttons, defaultButton);
}

void MessageQueue::scheduleFlush()
{
    if (m_scheduled || m_pending.empty())
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(
        &m_context,
        [this] {
            // Cleared before flushing: if a new hold makes flush() return early, the end of that
            // hold must be able to schedule again.
            m_scheduled = false;
            flush();
        },
        Qt::QueuedConnection);
}

void MessageQueue::flush()
{
    if (m_holds > 0 || m_flushing)
        return;
    m_flushing = true;
    // Boxes raised by events that run inside a shown box join the end of the queue.
    while (!m_pending.empty()) {
        // Copied and removed before it is shown, because the box's own event loop may add to the
        // list meanwhile.
        const Box b = m_pending.front();
        m_pending.pop_front();
        const Open open(this);
        m_target.show(b.icon, b.title, b.text);
    }
    m_flushing = false;
}

MessageQueue::Hold::Hold(MessageQueue *queue) : m_queue(queue)
{
    if (m_queue)
        ++m_queue->m_holds;
}

MessageQueue::Hold::~Hold()
{
    if (m_queue && --m_queue->m_holds == 0)
        m_queue->scheduleFlush();
}

} // namespace qor::core
