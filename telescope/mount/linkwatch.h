#pragma once
// What the mount layer knows of a serial link from its position replies: a connection waits
// for its first position, a position is fresh while replies parse, stale once none has parsed
// for a while (a mount that answers garbage or stopped answering), lost after a longer
// silence. Only the time the position poll runs counts: a goto or an exchange that pauses
// the poll does not age the position.
#include <QtGlobal>

namespace qor::telescope {

enum class LinkHealth {
    Waiting, // connected, no position read yet in this connection
    Fresh,
    Stale,
    Lost,
};

class LinkWatch {
public:
    // Stale after this many poll intervals without a position (at least kStaleFloorMs), lost
    // after kLostPolls (at least kLostFloorMs).
    static constexpr int kStalePolls = 4;
    static constexpr qint64 kStaleFloorMs = 2000;
    static constexpr int kLostPolls = 20;
    static constexpr qint64 kLostFloorMs = 10000;

    // A connection opened at `nowMs` (monotonic milliseconds).
    void start(qint64 nowMs);
    // A position reply was read and understood.
    void positionRead(qint64 nowMs);
    // A tick of the position poll at `nowMs` with its interval: the health now. Gaps longer
    // than two intervals (the poll was paused) count as two intervals.
    LinkHealth pollTick(qint64 nowMs, int pollMs);
    LinkHealth health() const { return m_health; }

private:
    LinkHealth m_health = LinkHealth::Waiting;
    bool m_seen = false;
    qint64 m_silentMs = 0;
    qint64 m_lastTickMs = -1;
};

} // namespace qor::telescope
