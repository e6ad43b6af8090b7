/*
 * Carries out numbered mount commands over the serial link. A code goes through dispatch, which
 * either hands it to the Pulsar flow or has a plan built from the parameters and the present
 * facts, then acts on that plan: queue entries, an exchange, or a change of the link. Queued work
 * is answered at once, while an exchange ends in a later callback that interprets the replies,
 * emits exchangeFinished and calls the caller's function. Replies and link events update the
 * shared TelescopeState, which later plans read in turn through facts().
 */
#include "telescope/mount/serialtelescope.h"
#include "core/unwired.h"
#include <QDateTime>

#include "core/messages.h"
#include "core/uitexts.h"

#include <QTimer>

namespace qor::telescope {

namespace {
// Pads to two digits with a leading zero, so 7 gives 07.
QString two(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

CallKind callKind(int code)
{
    if (code == 301 || code == 302 || code == 306)
        return CallKind::PositionRequest;
    if ((code >= 1 && code <= 5) || code == 10 || code == 11)
        return CallKind::Pad;
    return CallKind::Ordinary;
}
} // namespace

SerialTelescope::SerialTelescope(core::ParamStore &params, core::Messages &messages, const core::UiTexts &texts,
                                 TelescopeState &state, QObject *parent)
    : QObject(parent), m_params(params), m_messages(messages), m_texts(texts), m_state(state),
      m_link(params, messages, texts, state, this)
{
    // The motion and tracking fields are set, and the Gemini query issued, before connectFinished
    // goes out, so its receivers find the state already reset for the new link. After a failed
    // open the state is left alone and only the signal is sent.
    connect(&m_link, &MountLink::opened, this, [this](bool ok) {
        if (ok) {
            m_state.AlphaMotion = 0;
            m_state.DeltaMotion = 0;
            // The Aude controller in its native mode leaves sidereal tracking to the program.
            m_state.TrackingManaged = IsAudeNative(m_params);
            // A Gemini's park state is asked as soon as the link is up.
            if (ControllerOf(m_params) == Controller::Gemini)
                command(2005, TelescopeCommandArgs{2, 0, {}});
        }
        emit connectFinished(ok);
    });
    connect(&m_link, &MountLink::closed, this, &SerialTelescope::disconnectFinished);
}

MountFacts SerialTelescope::facts() const
{
    MountFacts f;
    f.linkOpen = m_link.linkOpen();
    f.nexStar = m_link.nexStarVersion();
    // Unset (a mount driven on its own): the machine's UT (JD 2440587.5 is 1970-01-01 0h UT),
    // never a fixed date.
    f.julianDayNow = m_hooks.julianDayNow ? m_hooks.julianDayNow() : double(QDateTime::currentMSecsSinceEpoch()) / 86400000.0 + 2440587.5;
    f.alphaPadState = m_state.AlphaPadState;
    f.setValues = m_state.SetValues;
    f.zoneHours = m_hooks.zoneHours ? m_hooks.zoneHours() : 0.0;
    return f;
}

// The empty function means that nobody is called back: for an exchange, the return value only
// tells whether it started, and the outcome comes by exchangeFinished.
int SerialTelescope::command(int code, const TelescopeCommandArgs &args)
{
    std::function<void(int)> none;
    return dispatch(code, args, none);
}

void SerialTelescope::commandThen(int code, const TelescopeCommandArgs &args, std::function<void(int)> done)
{
    // `dispatch` takes `done` over when the command ends later (an exchange).
    const int result = dispatch(code, args, done);
    // Still set here means that no exchange took it over, so the result is already final. Going
    // through the event loop keeps the callback from running inside the caller's own call, and the
    // context object drops it if this object is destroyed first.
    if (done)
        QTimer::singleShot(0, this, [result, done = std::move(done)] { done(result); });
}

// Runs codes 2001 to 2099 and 703. The caller's function is taken by reference: it is emptied only
// when an exchange has started, which tells commandThen not to call it a second time.
int SerialTelescope::pulsarCommand(int code, const TelescopeCommandArgs &args, std::function<void(int)> &done)
{
    const PulsarPlan plan = BuildPulsarCommand(code, args, ControllerOf(m_params));
    if (plan.kind == PulsarPlan::Kind::Ignore)
        return 1;
    // Cleared ahead of the link test, so a request made on a closed link leaves no values from an
    // earlier reply behind. An ignored command has returned before this and clears nothing.
    ClearPulsarFields(code, m_state.Pulsar);
    m_link.traceLine(m_texts.text(8585));
    if (!m_link.linkOpen())
        return 0;
    switch (plan.kind) {
    case PulsarPlan::Kind::Ignore:
    case PulsarPlan::Kind::NoCommand: return 1;
    case PulsarPlan::Kind::Queue: m_link.queue().enqueueCall(plan.entries); return 1;
    case PulsarPlan::Kind::Exchange: {
        // The callback keeps its own copies of the code, the arguments and the function, since it
        // runs after this call has returned. The state is filled first, then the signal and the
        // function follow, so both can read the new fields.
        const bool started = m_link.exchange(
            plan.exchange, [this, code, args, done](const QStringList &replies) {
                ApplyPulsarReply(code, args, replies.value(0), m_state.Pulsar);
                emit exchangeFinished(code, 1);
                if (done)
                    done(1);
            });
        if (started)
            done = {};
        return started ? 1 : 0;
    }
    }
    return 1;
}

// Returns 1 for work done, queued or started and 0 for work that could not be. An exchange that
// does not start leaves the caller's function in place, so commandThen still delivers the 0.
int SerialTelescope::dispatch(int code, const TelescopeCommandArgs &args, std::function<void(int)> &done)
{
    if ((code >= 2001 && code <= 2099) || code == 703)
        return pulsarCommand(code, args, done);
    const SerialPlan plan = BuildSerialCommand(code, args, m_params, facts());
    switch (plan.kind) {
    case SerialPlan::Kind::Nothing: return 1;
    case SerialPlan::Kind::LinkClosed: return 0;
    case SerialPlan::Kind::Queue:
        m_link.queue().enqueueCall(plan.entries, callKind(code));
        return 1;
    case SerialPlan::Kind::Refused: m_messages.MsgRes(plan.message, -1); return 0;
    case SerialPlan::Kind::NotBuilt:
        // dispatch() hands these codes to the Pulsar flow first: reaching here is a fault of
        // the program.
        core::MsgUnwired(m_messages, m_texts.text(5178));
        return 0;
    case SerialPlan::Kind::Polling:
        // Off: the queue drains by itself and exchanges wait for it; nothing to wait for here.
        m_link.setPolling(plan.message == 1 && m_link.linkOpen());
        return 1;
    case SerialPlan::Kind::Connect:
        // A second connect request during an opening counts as handled and must not start another;
        // the opening under way will report to both callers through connectFinished.
        if (m_link.openInProgress())
            return 1;
        m_link.traceLine(m_texts.text(5186));
        if (m_hooks.showMessage)
            m_hooks.showMessage(m_texts.text(5352));
        m_link.open();
        return 1;
    case SerialPlan::Kind::Disconnect: {
        m_link.traceLine(m_texts.text(5185));
        if (m_hooks.showMessage)
            m_hooks.showMessage(m_texts.text(5290));
        // Read before closing, because the result tells whether there was an open link to close.
        const bool wasOpen = m_link.linkOpen();
        m_link.close();
        return wasOpen ? 1 : 0;
    }
    case SerialPlan::Kind::Exchange: {
        const DirectExchange ex = plan.exchange;
        const bool started = m_link.exchange(ex, [this, ex, done](const QStringList &replies) {
            const int result = finishExchange(ex, replies);
            if (done)
                done(result);
        });
        if (started)
            done = {};
        return started ? 1 : 0;
    }
    }
    return 1;
}

// Interprets the replies of a finished exchange. Only the reads 501 to 508 can give result 0; for
// the other codes a refusal or a silence is shown in a message while the result stays 1, meaning
// that the exchange ran.
int SerialTelescope::finishExchange(const DirectExchange &ex, const QStringList &replies)
{
    const Controller ctl = ControllerOf(m_params);
    const QString first = replies.value(0);
    int result = 1;
    const SetDateTime &v = m_state.SetValues;
    // Nothing came where the controller answers: said as such, not as a refusal or an
    // unknown reply (once for the two replies of the site).
    bool silenceSaid = false;
    // Called only once a reply has failed its acceptance test, to tell silence from refusal. It
    // returns true for a reply with text, so the caller shows its own message, and false for an
    // empty one after showing the silence message.
    const auto answered = [&](const QString &reply, int icon) {
        if (!reply.isEmpty())
            return true;
        if (!silenceSaid)
            m_messages.MsgRes2(5178, kNoAnswerText, icon);
        silenceSaid = true;
        return false;
    };
    switch (ex.code) {
    case 501:
    case 502:
    case 503:
    case 504:
    case 505:
    case 506:
    case 507:
    case 508: result = ApplyControllerReply(ex.code, first, ctl, m_state.Controller) ? 1 : 0; break;
    case 601:
        // Other controllers than the Astro-Physics one may take the date without a word.
        if (!SetDateAccepted(first, ctl) && answered(first, 0))
            m_messages.MsgResText(5359, two(v.Month) + QLatin1Char('/') + two(v.Day) + QLatin1Char('/') +
                                            two(v.Year % 100),
                                  0);
        break;
    case 602:
        if (!SetValueAccepted(first) && answered(first, 0))
            m_messages.MsgResText(5362, two(v.Hour) + QLatin1Char(':') + two(v.Minute) + QLatin1Char(':') + two(v.Second),
                                  0);
        break;
    case 603:
        // The two replies are judged separately. A missing second entry reads as an empty string,
        // so if neither came, one silence message stands for both; if the first is refused and the
        // second missing, the refusal and the silence are both shown.
        if (!SetValueAccepted(first) && answered(first, 0))
            m_messages.MsgRes(5365, 0);
        if (!SetValueAccepted(replies.value(1)) && answered(replies.value(1), 0))
            m_messages.MsgRes(5366, 0);
        break;
    case 604:
        if (!SetValueAccepted(first) && answered(first, 0))
            m_messages.MsgRes(5367, 0);
        break;
    case 1501:
    case 1502:
    case 1503: {
        // One row for each code from 1501, holding the texts for reply 1, reply 0 and any other
        // reply. Code 1502 takes the second row, so reply 1 shows 8725, reply 0 shows 8726, and
        // another text is shown with 8727.
        static const int kTexts[3][3] = {{8719, 8720, 8721}, {8725, 8726, 8727}, {8728, 8729, 8730}};
        const int *t = kTexts[ex.code - 1501];
        if (first == QLatin1String("1"))
            m_messages.MsgInfoRes(t[0]);
        else if (first == QLatin1String("0"))
            m_messages.MsgRes(t[1], -1);
        else if (answered(first, -1))
            m_messages.MsgResText(t[2], first, -1);
        break;
    }
    default: break;
    }
    emit exchangeFinished(ex.code, result);
    return result;
}

} // namespace qor::telescope
