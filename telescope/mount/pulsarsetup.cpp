/*
 * Turns the Pulsar set-up codes into commands for the link to carry out, and reads the
 * controller's replies back into the caller's PulsarParameterValues. One table row per code drives
 * both directions: BuildPulsarCommand takes the command text and pause from it, and
 * ApplyPulsarReply takes the layout and range by which the answer is read. Codes 2005 and 703 have
 * no row and become queue entries instead of one exchange. The code keeps no state, so the same
 * code and arguments must be given to the builder and to the reply reader. ClearPulsarFields
 * belongs before the exchange, because a reply that cannot be read leaves the fields as they are.
 */
#include "telescope/mount/pulsarsetup.h"

#include "core/texthelpers.h"

namespace qor::telescope {

namespace {

// How a code's reply is read.
enum class Form {
    Digit,      // first character, a digit within the range
    Tube,       // first two characters: "00" 0, "01" or "10" 1
    Flags,      // "r,d": each 0 or 1
    Wide,       // characters 1-4 and 6-9, each an integer within the range
    Narrow,     // characters 1 and 3, each a digit within the range
    Backlash,   // character 1 minutes, characters 3-4 seconds
    Version,    // the whole reply less a final "#"
    WriteOnly,  // tube swap now
};

struct CodeInfo {
    int code;
    const char *get;    // read command
    const char *set;    // write prefix ("" for none)
    // Used for reads only; a write waits a fixed 50 ms, set in BuildPulsarCommand.
    int pauseMs;        // after the read command
    Form form;
    // Both bounds are inclusive. Rows without a numeric value hold 0, 0.
    int lo, hi;
    int factor;         // Value = first * factor + second
};

// In each two-field row the factor is larger than the highest second value, so the packed Value
// splits in only one way: 2013 allows up to 999 with factor 10000, and 1200050 is 120 and 50.
constexpr CodeInfo kCodes[] = {
    {2001, ":YGM#", ":YSM", 50, Form::Digit, 1, 2, 1},
    {2002, ":YV#", "", 100, Form::Version, 0, 0, 1},
    {2003, ":YGH#", ":YSH", 50, Form::Digit, 0, 1, 1},
    {2004, ":YGN#", ":YSN", 50, Form::Digit, 0, 1, 1},
    {2006, "", ":YW#", 50, Form::WriteOnly, 0, 0, 1},
    {2007, ":YGQ#", ":YSQ", 50, Form::Digit, 0, 1, 1},
    {2008, ":YGW#", ":YSW", 50, Form::Tube, 0, 1, 1},
    {2009, ":YGR#", ":YSR", 50, Form::Flags, 0, 1, 10},
    {2010, ":YGS#", ":YSS", 50, Form::Digit, 0, 6, 1},
    {2011, ":YGP#", ":YSP", 50, Form::Flags, 0, 1, 10},
    {2012, ":YGA#", ":YSA", 100, Form::Wide, 1, 9, 10},
    {2013, ":YGB#", ":YSB", 100, Form::Wide, 1, 999, 10000},
    {2014, ":YGC#", ":YSC", 100, Form::Wide, 1, 999, 10000},
    {2015, ":YGD#", ":YSD", 100, Form::Wide, 1, 999, 10000},
    {2016, ":YGE#", ":YSE", 100, Form::Wide, 1, 999, 10000},
    {2017, ":YGb#", ":YSb", 100, Form::Backlash, 0, 9, 60},
    {2018, ":YGp#", ":YSp", 100, Form::Narrow, 1, 9, 10},
    {2019, ":YGe#", ":YSe", 100, Form::Wide, 100, 1000, 10000},
    {2020, ":YGm#", ":YSm", 100, Form::Wide, 100, 6000, 10000},
    {2021, ":YGr#", ":YSr", 100, Form::Wide, 100, 6000, 10000},
    {2022, ":YGt#", ":YSt", 100, Form::Wide, 0, 2000, 10000},
    {2023, ":YGs#", ":YSs", 100, Form::Wide, 0, 2000, 10000},
    {2024, ":YGg#", ":YSg", 100, Form::Wide, 0, 2000, 10000},
    {2025, ":YGn#", ":YSn", 50, Form::Flags, 0, 1, 10},
};

// Null for a code without a row, which callers must test; 2005 and 703 are among these.
const CodeInfo *infoOf(int code)
{
    for (const CodeInfo &c : kCodes)
        if (c.code == code)
            return &c;
    return nullptr;
}

// Factor 1 doubles as the mark of a one-value code, so a new two-field row needs another factor.
bool twoFields(const CodeInfo &c)
{
    return c.factor != 1;
}

QueueEntry E(std::int16_t op, bool chain, bool trace, const QString &text = {})
{
    return QueueEntry{op, text, chain, trace};
}

// An integer field of the reply (positions from 0), or nothing when its characters are no
// signed integer or the value lies outside [lo, hi].
std::optional<int> field(const QString &reply, int from, int length, int lo, int hi)
{
    const QString t = reply.mid(from, length);
    // mid() returns a shorter text when the reply ends early. The length test then rejects a
    // cut-off number: "12" where four characters are due gives nothing, not 12. An empty reply
    // fails here too.
    if (t.size() != length || !core::IsSignedInteger(t))
        return std::nullopt;
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok || v < lo || v > hi)
        return std::nullopt;
    return v;
}

} // namespace

// The pointers lead into `v` itself, so they hold only as long as it lives. ClearPulsarFields and
// ApplyPulsarReply both find their targets here, which keeps them on the same fields.
PulsarFields PulsarFieldsOf(int code, PulsarParameterValues &v)
{
    switch (code) {
    case 2001: return {&v.PulsarMountType};
    case 2003: return {&v.PulsarHemisphere};
    case 2004: return {&v.PulsarMeridian};
    case 2007: return {&v.PulsarPoleCross};
    case 2008: return {&v.PulsarSwapTube};
    case 2009: return {&v.PulsarRefractionRa, &v.PulsarRefractionDe};
    case 2010: return {&v.PulsarRaSpeedRate};
    case 2011: return {&v.PulsarPecRa, &v.PulsarPecDe};
    case 2012: return {&v.PulsarGuidingSpeedRa, &v.PulsarGuidingSpeedDe};
    case 2013: return {&v.PulsarCenterSpeedRa, &v.PulsarCenterSpeedDe};
    case 2014: return {&v.PulsarFindSpeedRa, &v.PulsarFindSpeedDe};
    case 2015: return {&v.PulsarSlewSpeedRa, &v.PulsarSlewSpeedDe};
    case 2016: return {&v.PulsarGotoSpeedRa, &v.PulsarGotoSpeedDe};
    case 2017: return {&v.PulsarBacklashMinutes, &v.PulsarBacklashSeconds};
    case 2018: return {&v.PulsarRampRa, &v.PulsarRampDe};
    case 2019: return {&v.PulsarMotorResolutionRa, &v.PulsarMotorResolutionDe};
    case 2020: return {&v.PulsarMainGearRa, &v.PulsarMainGearDe};
    case 2021: return {&v.PulsarReductionRa, &v.PulsarReductionDe};
    case 2022: return {&v.PulsarTrackCurrentRa, &v.PulsarTrackCurrentDe};
    case 2023: return {&v.PulsarStopCurrentRa, &v.PulsarStopCurrentDe};
    case 2024: return {&v.PulsarGotoCurrentRa, &v.PulsarGotoCurrentDe};
    case 2025: return {&v.PulsarRotationRa, &v.PulsarRotationDe};
    default: return {};
    }
}

PulsarRange PulsarRangeOf(int code)
{
    const CodeInfo *c = infoOf(code);
    return c ? PulsarRange{c->lo, c->hi} : PulsarRange{};
}

int PulsarValueFactor(int code)
{
    const CodeInfo *c = infoOf(code);
    return c ? c->factor : 1;
}

PulsarPlan BuildPulsarCommand(int code, const TelescopeCommandArgs &a, Controller controller)
{
    PulsarPlan plan;
    // The plan starts as Ignore, so each bare `return plan` below means that nothing is sent.
    if (controller != Controller::Gemini)
        return plan;
    if (code == 2005) {
        // The flush comes before the send, so that old input is not read as this command's answer.
        // The send is not chained and a wait follows, which gives the controller time to reply
        // before the read.
        const auto sendRead = [](const QString &command) {
            return QueueEntries{E(OpFlush, true, false), E(OpSend, false, false, command), E(OpWaitTick, false, false),
                                E(OpRead, true, false)};
        };
        switch (a.Action) {
        case 2:
            // Polling stays off from before the request until the park state is taken, so a
            // position reply cannot be mistaken for it. The final OpPollingOn must stay, or the
            // queue would leave polling stopped.
            plan.entries = {E(OpPollingOff, true, true)};
            for (const QueueEntry &e : sendRead(QStringLiteral(":YGk#")))
                plan.entries.push_back(e);
            plan.entries.push_back(E(OpParkState, true, true));
            plan.entries.push_back(E(OpWaitTick, false, false));
            plan.entries.push_back(E(OpPollingOn, true, true));
            break;
        case 1: plan.entries = sendRead(QStringLiteral(":YH#")); break;
        case 0: plan.entries = sendRead(QStringLiteral(":YL#")); break;
        case 4: plan.kind = PulsarPlan::Kind::NoCommand; return plan;
        default: return plan;
        }
        plan.kind = PulsarPlan::Kind::Queue;
        return plan;
    }
    if (code == 703) {
        if (a.Action != 2 && a.Action != 4)
            return plan;
        const bool read = a.Action == 2;
        plan.entries = {E(OpFlush, true, false), E(OpSend, false, false, read ? QStringLiteral(":YGZ#") : a.Text),
                        E(OpWaitTick, false, false), E(OpRead, true, false),
                        E(read ? OpTrackingTrace : OpTrackingReply, true, true), E(OpWaitTick, false, false)};
        // Both directions share the same send and read steps; only the text and the step that
        // handles the reply differ.
        plan.kind = PulsarPlan::Kind::Queue;
        return plan;
    }
    const CodeInfo *c = infoOf(code);
    if (!c)
        return plan;
    // 2006 has no read command, so a read of it is ignored. In the same way the empty write prefix
    // of 2002 makes a write of the firmware version ignored.
    const bool read = a.Action == 2 && c->form != Form::WriteOnly;
    const bool write = a.Action == 4 && *c->set;
    if (!read && !write)
        return plan;
    plan.kind = PulsarPlan::Kind::Exchange;
    DirectExchange &ex = plan.exchange;
    ex.code = code;
    ex.traceText = 8585;
    if (read) {
        ex.command = QString::fromLatin1(c->get);
        ex.pauseAfterMs = c->pauseMs;
        return plan;
    }
    ex.pauseAfterMs = 50;
    const QString prefix = QString::fromLatin1(c->set);
    if (c->form == Form::WriteOnly) {
        // The table text already ends in "#" and takes no value.
        ex.command = prefix;
    } else if (c->form == Form::Flags) {
        // Four fixed texts; any other value sends nothing.
        if (a.Value != 0 && a.Value != 1 && a.Value != 10 && a.Value != 11) {
            plan.kind = PulsarPlan::Kind::NoCommand;
            return plan;
        }
        // The tens digit is the first flag and the units digit the second: for 2009, Value 10
        // gives ":YSR1,0#" and Value 1 gives ":YSR0,1#".
        ex.command = prefix + QString::number(a.Value / 10) + QLatin1Char(',') + QString::number(a.Value % 10) +
                     QLatin1Char('#');
    } else if (code == 2010) {
        // The write carries a constant second field although the code has one value: Value 3 gives
        // ":YSS3,0#". This is why 2010 is tested apart from the two-field codes.
        ex.command = prefix + QString::number(a.Value) + QStringLiteral(",0#");
    } else if (twoFields(*c)) {
        // Undoes the packing: for 2017 with factor 60, Value 125 gives 2 and 5, sent as
        // ":YSb2,5#".
        const int first = a.Value / c->factor;
        const int second = a.Value - first * c->factor;
        ex.command = prefix + QString::number(first) + QLatin1Char(',') + QString::number(second) + QLatin1Char('#');
    } else {
        ex.command = prefix + QString::number(a.Value) + QLatin1Char('#');
    }
    return plan;
}

void ClearPulsarFields(int code, PulsarParameterValues &v)
{
    const PulsarFields f = PulsarFieldsOf(code, v);
    if (f.first)
        *f.first = -1;
    if (f.second)
        *f.second = -1;
}

void ApplyPulsarReply(int code, const TelescopeCommandArgs &a, const QString &reply, PulsarParameterValues &v)
{
    const CodeInfo *c = infoOf(code);
    if (!c)
        return;
    // Handled before the field lookup, which has no numeric field for 2002 and would end the
    // function. An empty reply empties the stored version.
    if (c->form == Form::Version) {
        if (a.Action == 2)
            v.PulsarMicrocodeVersion = reply.endsWith(QLatin1Char('#')) ? reply.chopped(1) : reply;
        return;
    }
    const PulsarFields f = PulsarFieldsOf(code, v);
    if (!f.first)
        return;
    // An empty optional leaves the old number in place, so a failed read shows as -1 only if the
    // fields were cleared beforehand.
    const auto set = [&](std::optional<int> x, std::int16_t *to) {
        if (x && to)
            *to = static_cast<std::int16_t>(*x);
    };
    // The reply to a write only acknowledges it, so the stored values come from the Value that was
    // sent, split as in the builder.
    if (a.Action == 4) {
        if (!reply.startsWith(QLatin1Char('1')))
            return;
        if (twoFields(*c)) {
            const int first = a.Value / c->factor;
            set(first, f.first);
            set(a.Value - first * c->factor, f.second);
        } else {
            set(a.Value, f.first);
        }
        return;
    }
    if (a.Action != 2)
        return;
    switch (c->form) {
    case Form::Digit: set(field(reply, 0, 1, c->lo, c->hi), f.first); break;
    case Form::Tube: {
        const QString t = reply.left(2);
        if (t == QLatin1String("00"))
            *f.first = 0;
        else if (t == QLatin1String("01") || t == QLatin1String("10"))
            *f.first = 1;
        break;
    }
    // Both flags are stored or neither: "1,0" gives 1 and 0, while "1,x" changes nothing.
    case Form::Flags: {
        const QString t = reply.left(3);
        if (t.size() == 3 && t[1] == QLatin1Char(',')) {
            const auto r = field(t, 0, 1, 0, 1), d = field(t, 2, 1, 0, 1);
            if (r && d) {
                set(r, f.first);
                set(d, f.second);
            }
        }
        break;
    }
    // Each half is judged alone, so one may be stored while the other is rejected. With 2013,
    // "0120,0050" gives 120 and 50; the leading zeros do not matter, as toInt reads base 10.
    case Form::Wide:
        set(field(reply, 0, 4, c->lo, c->hi), f.first);
        set(field(reply, 5, 4, c->lo, c->hi), f.second);
        break;
    case Form::Narrow:
        set(field(reply, 0, 1, c->lo, c->hi), f.first);
        set(field(reply, 2, 1, c->lo, c->hi), f.second);
        break;
    case Form::Backlash: {
        const auto m = field(reply, 0, 1, 0, 9);
        set(m, f.first);
        // Seconds are taken only with valid minutes and need two digits, such as "05". Their limit
        // of 59 is written here because the table row holds the range of the minutes.
        if (m)
            set(field(reply, 2, 2, 0, 59), f.second);
        break;
    }
    // Neither form gets this far: Version has returned above, and 2006 has no field to fill.
    case Form::Version:
    case Form::WriteOnly: break;
    }
}

} // namespace qor::telescope
