#pragma once
// What the mount layer knows of a serial link from its position replies: a connection waits
// for its first position, a position is fresh while replies parse, stale once none has parsed
// for a while (a mount that answers garbage or stopped answering), lost after a longer
// silence. Only the time the position poll runs counts: a goto or an exchange that pauses
// the poll does not age the position.
#include <QtGlobal>

#include <functional>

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

// What a change of the link's health does, in this order: the hand controller's lamp at
// once, the chart's marker, the line of the hand controller's message list, and for a lost
// link one box per connection, handed to the program's message queue. The box is never
// shown inside the change: the change runs in the position poll, and a modal box there
// would hold the poll (and leave the lamp amber) for as long as it waits on the user.
class LinkHealthReport {
public:
    // UI texts of the message list and the box.
    static constexpr int kLostText = 9200;
    static constexpr int kBackText = 9201;

    struct Hooks {
        std::function<void(LinkHealth)> lamp;
        std::function<void()> eraseMarker;   // the chart no longer claims where the mount points
        std::function<void()> markerAgain;   // painted anew at the next refresh, where the mount is
        std::function<void(int text)> message; // a line of the hand controller's message list
        // A box for the user, queued: it must return at once, the box being shown once the
        // event that raised it has finished.
        std::function<void(int text)> queueBox;
    };

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    LinkHealth health() const { return m_health; }
    // A new connection: waiting for its first position, its loss told again.
    void restart();
    // The health the watch found now.
    void update(LinkHealth health);

private:
    Hooks m_hooks;
    LinkHealth m_health = LinkHealth::Waiting;
    bool m_lostTold = false;
};

} // namespace qor::telescope
