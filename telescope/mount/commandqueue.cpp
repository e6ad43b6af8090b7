/*
 * Runs telescope commands as a queue of small entries, such as send, wait a tick, read and parse.
 * enqueueCall() puts a whole call in its place by kind, and runStep() takes entries from the
 * front, going on in the same step as long as they are chained. A tag beside each entry records
 * which kind of call it belongs to and whether that call has begun, so both queues must change
 * together. OpRead stores the reply that the later check and parse entries use to update the
 * telescope state or show a message.
 */
#include "telescope/mount/commandqueue.h"

#include "core/messages.h"
#include "core/uitexts.h"

namespace qor::telescope {

namespace {
const QString kTracePrefix = QStringLiteral("TELESCOPE ****** ");
}

// The count includes the entry about to run, so the limits apply to those behind it: 16 entries
// are still green, 17 yellow, 27 orange and 52 red.
QColor QueueLampColour(int count)
{
    const int last = count - 1;
    if (last > 50)
        return QColor(255, 0, 0);
    if (last > 25)
        return QColor(255, 128, 0);
    if (last > 15)
        return QColor(255, 255, 0);
    return QColor(0, 255, 0);
}

CommandQueue::CommandQueue(QueueContext context) : m_c(std::move(context)) {}

// Without a text table the number itself stands in, so a trace line can still be told apart.
QString CommandQueue::ui(int n) const
{
    return m_c.texts ? m_c.texts->text(n) : QString::number(n);
}

// Finds where a pad call may pass a position request that is waiting for its reply. Gives the
// index of that request's tick, or -1 cast to size_t when the call must queue normally.
std::size_t CommandQueue::padSlot(const QueueEntries &entries) const
{
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    if (!m_c.params || ControllerOf(*m_c.params) == Controller::NexStar)
        return kNone;
    // A pad call that reads or parses would take the reply the position request is waiting for, so
    // only sends and ticks may pass.
    for (const QueueEntry &e : entries)
        if (e.opcode != OpSend && e.opcode != OpWaitTick)
            return kNone;
    // The position request in progress: its remaining entries, first the tick it waits.
    std::size_t j = 0;
    // Only the tick is a fitting place: the request has been sent and its read is still to come.
    // Once the tick has run, the pad call queues normally.
    while (j < m_tags.size() && !(m_tags[j].begun && m_tags[j].positionRequest))
        ++j;
    if (j == m_tags.size() || m_entries[j].opcode != OpWaitTick)
        return kNone;
    // Only pad calls may stand before it (earlier presses that passed it too), and only
    // position requests not yet begun after it: no other call is overtaken.
    for (std::size_t i = 0; i < j; ++i)
        if (!m_tags[i].pad)
            return kNone;
    // Steps over what is left of the request in progress, to check the calls behind it.
    std::size_t end = j;
    while (end < m_tags.size() && m_tags[end].begun && m_tags[end].positionRequest)
        ++end;
    for (std::size_t i = end; i < m_tags.size(); ++i)
        if (!m_tags[i].positionRequest || m_tags[i].begun)
            return kNone;
    return j;
}

// Takes a call whole or not at all. False means that it did not fit; an empty call is accepted and
// changes nothing.
bool CommandQueue::enqueueCall(const QueueEntries &entries, CallKind kind)
{
    if (m_entries.size() + entries.size() > static_cast<std::size_t>(kCapacity)) {
        // The message is shown once, then held back until reset(), so repeated calls on a full
        // queue do not repeat it.
        if (!m_overflowShown) {
            m_overflowShown = true;
            if (m_c.messages)
                m_c.messages->MsgRes(5431, -1);
        }
        return false;
    }
    if (entries.empty())
        return true;
    const bool positionRequest = kind == CallKind::PositionRequest;
    // Position requests stay at the end. For example, with 3 entries left of a begun request and 4
    // of one not begun, an ordinary call starts at 7 and steps back to 3.
    std::size_t at = m_entries.size();
    const std::size_t slot = kind == CallKind::Pad ? padSlot(entries) : static_cast<std::size_t>(-1);
    if (slot != static_cast<std::size_t>(-1)) {
        at = slot;
    } else if (!positionRequest) {
        // After the call in progress and every call queued before, ahead of the position
        // requests not yet begun.
        while (at > 0 && m_tags[at - 1].positionRequest && !m_tags[at - 1].begun)
            --at;
    }
    m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(at), entries.begin(), entries.end());
    Tag tag;
    tag.positionRequest = positionRequest;
    tag.pad = kind == CallKind::Pad;
    std::vector<Tag> tags(entries.size(), tag);
    // Marks where the call starts, which lets runStep() find where it ends even next to another
    // call of the same kind.
    tags.front().callStart = true;
    m_tags.insert(m_tags.begin() + static_cast<std::ptrdiff_t>(at), tags.begin(), tags.end());
    return true;
}

void CommandQueue::reset()
{
    m_entries.clear();
    m_tags.clear();
    // Lets a later overflow show its message again.
    m_overflowShown = false;
    m_holdUntilMs = -1;
    // A cleared queue has no lamp colour yet: the next step lights it by the new length.
    m_lamp = QColor(192, 192, 192);
    if (m_c.lamp)
        m_c.lamp(m_lamp);
}

void CommandQueue::traceLine(const QueueEntry &e, const QString &text)
{
    // Needs the entry's own trace flag, a trace handler and debug mode 1 together.
    if (e.trace && m_c.trace && m_c.params && m_c.params->get(core::IntKey::Thc_debug_mode) == 1)
        m_c.trace(kTracePrefix + text);
}

// Called from within runEntry(): the head stays, because runStep() removes it afterwards and the
// end marker then comes to the front. If there is no marker, everything behind the head is
// dropped.
void CommandQueue::skipToGotoEnd()
{
    // The head entry is the failed check; drop what follows it up to the end marker, whose
    // chain flag then runs the polling-on entry behind it.
    std::size_t end = 1;
    while (end < m_entries.size() && m_entries[end].opcode != OpGotoEnd)
        ++end;
    m_entries.erase(m_entries.begin() + 1, m_entries.begin() + static_cast<std::ptrdiff_t>(end));
    m_tags.erase(m_tags.begin() + 1, m_tags.begin() + static_cast<std::ptrdiff_t>(end));
}

// One step runs the front entry and those chained to it. It ends at an entry without the chain
// flag, at a hold still running, or when the queue is empty.
void CommandQueue::runStep()
{
    for (;;) {
        if (m_c.lamp) {
            const QColor colour = QueueLampColour(size());
            if (colour != m_lamp) {
                m_lamp = colour;
                m_c.lamp(colour);
            }
        }
        // During a hold nothing is run or removed, not even with a closed port; -1 means no hold.
        if (m_holdUntilMs >= 0) {
            if (m_c.clock->nowMs() < m_holdUntilMs)
                return;
            m_holdUntilMs = -1;
        }
        if (m_entries.empty())
            return;
        // With no open port each step drops one entry without running it, so the queue drains
        // instead of sending old commands after a reconnect.
        if (!m_c.port || !m_c.port->isOpen()) {
            m_entries.pop_front();
            m_tags.pop_front();
            return;
        }
        // A copy, because the entry's handlers may change the queue while it runs, and the chain
        // flag is still read after the entry is removed.
        const QueueEntry head = m_entries.front();
        // From here on the call has begun: only a pad call may pass its remaining entries,
        // and only while a position request waits for its reply.
        if (!m_tags.front().begun)
            for (std::size_t i = 0; i < m_tags.size() && (i == 0 || !m_tags[i].callStart); ++i)
                m_tags[i].begun = true;
        runEntry(head);
        // A handler may have emptied the queue through reset() while the entry ran.
        if (!m_entries.empty()) {
            m_entries.pop_front();
            m_tags.pop_front();
        }
        if (!head.chain)
            return;
    }
}

// Needs params and state in the context, while the handlers are optional. Opcodes without a case,
// such as OpGotoEnd, do nothing and serve as markers.
void CommandQueue::runEntry(const QueueEntry &e)
{
    const core::ParamStore &p = *m_c.params;
    const Controller ctl = ControllerOf(p);
    const bool native = IsAudeNative(p);
    TelescopeState &st = *m_c.state;
    const bool toJ2000 = p.get(core::IntKey::Thc_get_J2000) == 1;
    switch (e.opcode) {
    case OpWaitTick: traceLine(e, ui(5543)); break;
    case OpFlush:
        traceLine(e, ui(5544));
        // The input is thrown away, so that the next OpRead does not take an older answer for its
        // own.
        m_c.port->takeInput();
        break;
    case OpSend: {
        traceLine(e, e.text);
        QByteArray bytes = e.text.toLatin1();
        if (native)
            bytes.append('\r');
        m_c.port->send(bytes);
        break;
    }
    case OpRead:
        traceLine(e, ui(5545));
        // The reply stays in m_reply until the next OpRead, so several checks can use one reply
        // and their order after the read matters.
        m_reply = StripOkPrefix(QString::fromLatin1(m_c.port->takeInput()), ctl);
        traceLine(e, ui(5546) + m_reply);
        break;
    case OpParseRa: {
        traceLine(e, ui(5547) + QLatin1Char(' ') + m_reply);
        // A reply that cannot be parsed leaves the last position in place. The converted flag is
        // cleared before the handlers run, so they see the new value as not yet converted.
        if (const auto ra = ParseRaReply(m_reply, ctl, native)) {
            st.PolledRA = *ra;
            st.RaPositionConverted = false;
            if (m_c.positionParsed)
                m_c.positionParsed();
            if (toJ2000 && m_c.raParsed)
                m_c.raParsed();
        }
        break;
    }
    case OpParseDec: {
        traceLine(e, ui(5548) + QLatin1Char(' ') + m_reply);
        if (const auto dec = ParseDecReply(m_reply, ctl, native)) {
            st.PolledDec = *dec;
            st.DecPositionConverted = false;
            if (m_c.positionParsed)
                m_c.positionParsed();
            if (toJ2000 && m_c.decParsed)
                m_c.decParsed();
        }
        break;
    }
    case OpCheckGotoRa:
    case OpCheckGotoDec:
        traceLine(e, ui(e.opcode == OpCheckGotoRa ? 5553 : 5554));
        if (!native && !GotoCoordinateAccepted(m_reply)) {
            // Nothing came: the controller does not answer, which is no refusal of the value.
            if (m_c.messages)
                m_c.messages->MsgRes2(5178, m_reply.isEmpty() ? kNoAnswerText : e.opcode == OpCheckGotoRa ? 5181 : 5182,
                                      0);
            // Drops the rest of the goto even when no message can be shown, so the telescope is
            // not started on a refused coordinate.
            skipToGotoEnd();
        }
        break;
    case OpCheckGotoStart:
        traceLine(e, ui(5555));
        // 0 is no refusal; any other value is the text to show. Nothing is skipped here, and the
        // entries behind it run as usual.
        if (const int refusal = GotoStartRefusal(m_reply, ctl, native); refusal != 0 && m_c.messages)
            m_c.messages->MsgRes2(5178, refusal, 0);
        break;
    case OpCheckSyncRa:
    case OpCheckSyncDec:
        traceLine(e, ui(e.opcode == OpCheckSyncRa ? 5549 : 5550));
        if (!SyncCoordinateAccepted(m_reply) && m_c.messages)
            m_c.messages->MsgRes(e.opcode == OpCheckSyncRa ? 5333 : 5334, -1);
        break;
    case OpPollingOn:
        traceLine(e, ui(5551));
        if (m_c.setPolling)
            m_c.setPolling(true);
        break;
    case OpPollingOff:
        traceLine(e, ui(5552));
        if (m_c.setPolling)
            m_c.setPolling(false);
        break;
    case OpDateLabel: traceLine(e, ui(5556)); break;
    case OpFocuserPosition:
        traceLine(e, ui(5800));
        st.FocuserPosition = native ? static_cast<std::int32_t>(std::llround(ReplyNumber(m_reply))) : 0;
        break;
    case OpCheckSync:
        traceLine(e, ui(6719));
        if (!SyncAccepted(m_reply, ctl) && m_c.messages) {
            if (m_reply.isEmpty())
                m_c.messages->MsgRes2(5178, kNoAnswerText, -1);
            else
                m_c.messages->MsgRes(6720, -1);
        }
        break;
    case OpParseBothAxes: {
        traceLine(e, ui(7658) + QLatin1Char(' ') + m_reply);
        if (ctl != Controller::NexStar)
            break;
        const auto version = m_c.nexStarVersion ? m_c.nexStarVersion() : std::nullopt;
        // An unknown version is read in the short form, like those before 1.6; 1.6 itself takes
        // the long form.
        const bool shortForm = !version || *version < NexStarVersion{1, 6};
        if (const auto axes = ParseNexStarAxes(m_reply, shortForm)) {
            st.PolledRA = axes->first;
            st.PolledDec = axes->second;
            st.RaPositionConverted = false;
            st.DecPositionConverted = false;
            if (m_c.positionParsed)
                m_c.positionParsed();
            if (toJ2000 && m_c.raParsed)
                m_c.raParsed();
            if (toJ2000 && m_c.decParsed)
                m_c.decParsed();
        }
        break;
    }
    case OpHold: {
        if (e.trace && m_c.trace && p.get(core::IntKey::Thc_debug_mode) == 1)
            m_c.trace(QStringLiteral("TELESCOPE ****** Slew Delay: ") + e.text);
        // A hold of 0 to 3,600,000 ms; any other text holds nothing.
        const double delay = ReplyNumber(e.text);
        // "1500" holds the queue for 1500 ms from now. Text out of range gives a hold that is
        // already over at the next check.
        m_holdUntilMs = m_c.clock->nowMs() + (delay > 0.0 && delay <= 3.6e6 ? static_cast<qint64>(delay) : 0);
        break;
    }
    case OpParkState:
        traceLine(e, ui(8656) + QLatin1Char(' ') + m_reply);
        // "0" lights green, "1" red and any other state grey.
        st.ParkStatus = ParkStateReply(m_reply);
        if (m_c.parkLamp) {
            m_c.parkLamp(st.ParkStatus == QLatin1String("0")   ? QColor(0, 255, 0)
                         : st.ParkStatus == QLatin1String("1") ? QColor(255, 0, 0)
                                                               : QColor(192, 192, 192));
        }
        break;
    case OpTrackingTrace: traceLine(e, ui(8657) + QLatin1Char(' ') + m_reply); break;
    case OpTrackingReply:
        traceLine(e, ui(8657) + QLatin1Char(' ') + m_reply);
        // Nothing came: the request goes on waiting for an answer, and says at its deadline
        // that the controller does not answer.
        if (!m_reply.isEmpty())
            st.TrackingRateReply = TrackingRateReply(m_reply);
        break;
    default: break;
    }
}

} // namespace qor::telescope
