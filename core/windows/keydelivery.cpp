#include "core/windows/keydelivery.h"

#include <QKeyEvent>
#include <QThread>
#include <QWidget>

#include <algorithm>

namespace qor::core {

namespace {

// Keys remembered at most. A key that a widget takes is never said to have ended (Qt tells no
// filter); these go oldest first. Keys typed inside boxes opened one within another stay far
// below this.
constexpr std::size_t kRemembered = 16;

} // namespace

bool KeyDeliveries::same(const OnItsWay &k, const QKeyEvent &event)
{
    return k.key == event.key() && k.modifiers == event.modifiers() && k.timestamp == event.timestamp() &&
           k.scanCode == event.nativeScanCode() && k.autoRepeat == event.isAutoRepeat() && k.text == event.text();
}

bool KeyDeliveries::isFirst(const QKeyEvent &event, QWidget *receiver)
{
    const int level = QThread::currentThread()->loopLevel();
    // A step on: the same key, in the event loop it was typed in, handed from the widget that
    // left it to that widget's parent. Keys typed meanwhile (in a box its command opened) have
    // ended.
    for (auto it = m_onItsWay.end(); it != m_onItsWay.begin();) {
        --it;
        if (it->event == &event && it->loopLevel == level && it->at && !it->at->isWindow() &&
            it->at->parentWidget() == receiver && same(*it, event)) {
            it->at = receiver;
            m_onItsWay.erase(it + 1, m_onItsWay.end());
            return false;
        }
    }
    // A new key. Those typed in box loops that have ended, and those that reached their window
    // (Qt hands a key no further), are done.
    std::erase_if(m_onItsWay,
                  [level](const OnItsWay &k) { return k.loopLevel > level || !k.at || k.at->isWindow(); });
    m_onItsWay.push_back({&event, receiver, level, event.key(), event.modifiers(), event.timestamp(),
                          event.nativeScanCode(), event.isAutoRepeat(), event.text()});
    if (m_onItsWay.size() > kRemembered)
        m_onItsWay.erase(m_onItsWay.begin());
    return true;
}

} // namespace qor::core
