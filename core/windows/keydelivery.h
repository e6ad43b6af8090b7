#pragma once
// Which delivery of a key press is its first, for the filters that see a window's keys before
// its controls (a window's key preview).
//
// Qt hands a key that a widget leaves unused to the widget's parent, then to the parent's
// parent, up to the window; each step passes through the application's event filters, and
// through every widget's own filters, with the same event object. A preview that acts on a key
// must act at its first delivery only. The event's address alone does not say which key it is:
// while a widget has the key in hand its command may open a modal box whose keys (Enter,
// Escape, Space, Alt and the accelerator's letter) pass through the same filters, and a later
// key is often built at the very address of an earlier one. So every key on its way is
// remembered with where it stands and what it is; keys typed inside a box end before the key
// that opened the box moves on.
#include <QPointer>
#include <QString>
#include <Qt>

#include <cstdint>
#include <vector>

class QKeyEvent;
class QWidget;

namespace qor::core {

class KeyDeliveries {
public:
    // Whether this delivery of `event` to `receiver` is the key's first: false when it is Qt
    // handing the same key on from the widget that left it unused to that widget's parent.
    bool isFirst(const QKeyEvent &event, QWidget *receiver);

private:
    struct OnItsWay {
        const QKeyEvent *event;
        QPointer<QWidget> at;  // the last widget the key was handed to
        int loopLevel;         // the event loop it was typed in (a modal box runs its own)
        int key;
        Qt::KeyboardModifiers modifiers;
        std::uint64_t timestamp;
        std::uint32_t scanCode;
        bool autoRepeat;
        QString text;
    };
    static bool same(const OnItsWay &k, const QKeyEvent &event);
    std::vector<OnItsWay> m_onItsWay;
};

} // namespace qor::core
