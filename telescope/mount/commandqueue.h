#pragma once
// The serial command queue: a first-in first-out list of small steps (send, wait a tick, read,
// parse, check) that a timer works off one step per tick, so the window never waits on the
// port. Port, clock, messages and polling reach it through small interfaces: tests drive it
// with a fake port and a virtual clock.
#include "telescope/mount/mountprotocol.h"
#include "telescope/mount/mountstate.h"

#include <QByteArray>
#include <QColor>
#include <deque>
#include <functional>

namespace qor::core {
class Messages;
class UiTexts;
} // namespace qor::core

namespace qor::telescope {

class MountPort {
public:
    virtual ~MountPort() = default;
    virtual bool isOpen() const = 0;
    // Everything received so far (possibly nothing); never waits.
    virtual QByteArray takeInput() = 0;
    virtual void send(const QByteArray &bytes) = 0;
};

// Milliseconds from any fixed origin, never going back.
class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;
    virtual qint64 nowMs() const = 0;
};

struct QueueContext {
    const core::ParamStore *params = nullptr;
    core::Messages *messages = nullptr;
    const core::UiTexts *texts = nullptr;
    MountPort *port = nullptr;
    const MonotonicClock *clock = nullptr;
    TelescopeState *state = nullptr;
    // The link's facts (NexStar version) at the time of the step.
    std::function<std::optional<NexStarVersion>()> nexStarVersion;
    std::function<void(bool)> setPolling;        // opcodes 12, 13
    std::function<void(const QString &)> trace;  // trace lines (already prefixed)
    std::function<void()> raParsed;              // after a right ascension was stored
    std::function<void()> decParsed;             // after a declination was stored
    std::function<void()> positionParsed;        // after any position reply was understood
    std::function<void(QColor)> lamp;            // queue lamp colour, when it changes
    std::function<void(QColor)> parkLamp;        // park lamp colour (opcode 20)
};

// Lamp colour for a queue holding `count` entries.
QColor QueueLampColour(int count);

// What a call is, for its place in the queue.
enum class CallKind {
    Ordinary,        // goto, sync, focuser reads, set-up values...
    PositionRequest, // codes 301, 302, 306: sent again at every poll
    Pad,             // the hand pad: moves, stops, rates, tracking, focuser moves
};

class CommandQueue {
public:
    static constexpr int kCapacity = 256;

    explicit CommandQueue(QueueContext context);

    // Appends the entries of one call, all or none: a call that does not fit whole is dropped
    // (a goto never loses its polling-on entry). The first overflow since the last reset
    // shows UI text 5431. False when dropped.
    // A position request waits behind the calls already queued. Any other call goes ahead of
    // the position requests not yet begun, after the call in progress and after every other
    // call queued before it: with a poll of about four ticks in every 500 ms, a pad press
    // would otherwise wait half a second for stale reads.
    // A pad call made of sends alone goes out at the next tick even while a position request
    // waits for its reply: the commands of the pad have no reply on the controllers of the
    // LX200 family, so they may pass between the request and the reading of its reply (not
    // on NexStar nor the Aude controller's native commands, whose pad calls flush the input).
    // Otherwise a press follows the end of the exchange in progress, in the tick of its read.
    bool enqueueCall(const QueueEntries &entries, CallKind kind = CallKind::Ordinary);
    // Empties the queue, clears the overflow flag and any pending hold.
    void reset();
    // One timer tick: runs the head entry and, while chain flags say so, the next ones.
    void runStep();

    int size() const { return static_cast<int>(m_entries.size()); }
    bool empty() const { return m_entries.empty(); }
    const std::deque<QueueEntry> &entries() const { return m_entries; }
    const QString &reply() const { return m_reply; }

private:
    void runEntry(const QueueEntry &e);
    void skipToGotoEnd();
    void traceLine(const QueueEntry &e, const QString &text);
    QString ui(int n) const;

    QueueContext m_c;
    std::deque<QueueEntry> m_entries;
    // Beside each entry: whether it begins its call, whether the call is a position request,
    // and whether the call has begun (its first entry ran).
    struct Tag {
        bool callStart = false;
        bool positionRequest = false;
        bool begun = false;
        bool pad = false;
    };
    std::size_t padSlot(const QueueEntries &entries) const;
    std::deque<Tag> m_tags;
    bool m_overflowShown = false;
    QString m_reply;
    qint64 m_holdUntilMs = -1;
    QColor m_lamp;
};

} // namespace qor::telescope
