#pragma once
// Runs an action when any mouse button is released over an enabled widget (the console's
// focusing buttons act on the release of any button, with the keyboard modifiers of that
// moment); and one when a window is activated from another window of the program.
#include <QApplication>
#include <QColorDialog>
#include <QErrorMessage>
#include <QEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QWidget>
#include <QWindow>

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

// Runs an action each time a window is activated from another window of the program: not
// when the user comes back to it from another program (the program had no active window in
// between), nor when a box over it closes (a message box, an input box, a file, colour or
// font dialog, a progress box). Pop-up menus, tool tips and splash screens are no windows
// here: the window active before them is kept.
class ActivationFromProgram : public QObject {
public:
    ActivationFromProgram(QWidget *window, std::function<void()> action)
        : QObject(window), m_window(window), m_action(std::move(action))
    {
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *now) { focusMoved(now); });
    }

private:
    void focusMoved(QWindow *now)
    {
        if (!now)
            return; // another program has the focus: the program's last window is kept
        if (now->type() == Qt::Popup || now->type() == Qt::ToolTip || now->type() == Qt::SplashScreen)
            return;
        const bool mine = m_window && now == m_window->windowHandle();
        if (mine && m_fromAnother && m_action)
            m_action();
        m_fromAnother = !mine && !isBox(now);
    }
    static bool isBox(QWindow *window)
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->windowHandle() != window)
                continue;
            return qobject_cast<QMessageBox *>(w) || qobject_cast<QInputDialog *>(w) || qobject_cast<QFileDialog *>(w)
                   || qobject_cast<QColorDialog *>(w) || qobject_cast<QFontDialog *>(w) || qobject_cast<QProgressDialog *>(w)
                   || qobject_cast<QErrorMessage *>(w);
        }
        return false;
    }

    QPointer<QWidget> m_window;
    std::function<void()> m_action;
    bool m_fromAnother = false; // the window active last was another window of the program
};

} // namespace qor::observatory
