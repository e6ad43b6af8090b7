#include "telescope/mount/linkwatch.h"

#include <algorithm>

namespace qor::telescope {

void LinkWatch::start(qint64 nowMs)
{
    m_health = LinkHealth::Waiting;
    m_seen = false;
    m_silentMs = 0;
    m_lastTickMs = nowMs;
}

void LinkWatch::positionRead(qint64 nowMs)
{
    m_seen = true;
    m_silentMs = 0;
    m_lastTickMs = nowMs;
    m_health = LinkHealth::Fresh;
}

LinkHealth LinkWatch::pollTick(qint64 nowMs, int pollMs)
{
    const qint64 interval = std::max(1, pollMs);
    if (m_lastTickMs >= 0)
        m_silentMs += std::clamp<qint64>(nowMs - m_lastTickMs, 0, 2 * interval);
    m_lastTickMs = nowMs;
    const qint64 stale = std::max(kStaleFloorMs, kStalePolls * interval);
    const qint64 lost = std::max(kLostFloorMs, kLostPolls * interval);
    if (m_silentMs >= lost)
        m_health = LinkHealth::Lost;
    else if (m_silentMs >= stale)
        m_health = LinkHealth::Stale;
    else
        m_health = m_seen ? LinkHealth::Fresh : LinkHealth::Waiting;
    return m_health;
}

void LinkHealthReport::restart()
{
    m_health = LinkHealth::Waiting;
    m_lostTold = false;
    if (m_hooks.lamp)
        m_hooks.lamp(m_health);
}

void LinkHealthReport::update(LinkHealth health)
{
    if (health == m_health)
        return;
    const LinkHealth was = m_health;
    m_health = health;
    if (m_hooks.lamp)
        m_hooks.lamp(health);
    if (health == LinkHealth::Lost) {
        if (m_hooks.eraseMarker)
            m_hooks.eraseMarker();
        if (m_hooks.message)
            m_hooks.message(kLostText);
        if (!m_lostTold) {
            m_lostTold = true;
            if (m_hooks.queueBox)
                m_hooks.queueBox(kLostText);
        }
    } else if (health == LinkHealth::Fresh && (was == LinkHealth::Stale || was == LinkHealth::Lost)) {
        if (m_hooks.message)
            m_hooks.message(kBackText);
        if (m_hooks.markerAgain)
            m_hooks.markerAgain();
    }
}

} // namespace qor::telescope
