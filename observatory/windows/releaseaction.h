#pragma once
// Runs an action when any mouse button is released over an enabled widget (the console's
// focusing buttons act on the release of any button, with the keyboard modifiers of that
// moment).
#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>

#include <functional>

namespace qor::observatory {

class ReleaseAction : public QObject {
public:
    ReleaseAction(QWidget *widget, std::function<void(Qt::KeyboardModifiers)> action)
        : QObject(widget), m_action(std::move(action))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && event->type() == QEvent::MouseButtonRelease && w->isEnabled()) {
            const auto *m = static_cast<QMouseEvent *>(event);
            if (w->rect().contains(m->position().toPoint()) && m_action)
                m_action(m->modifiers());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(Qt::KeyboardModifiers)> m_action;
};

// Runs an action on each event of a type that an object receives (window activation, …).
class EventAction : public QObject {
public:
    EventAction(QObject *watched, QEvent::Type type, std::function<void()> action)
        : QObject(watched), m_type(type), m_action(std::move(action))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == m_type && m_action)
            m_action();
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_action;
};

} // namespace qor::observatory
