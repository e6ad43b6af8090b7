/*
 * Turns positions between radians and their written forms, and looks up a focus star for a target.
 * Radians or the chart's numbers become six box texts, which ReadSequencePosition turns back into
 * radians, while ProgramPositionMarks runs the texts of a whole program through ReadPositionText.
 * FindFocusStar needs the limits from FocusMagnitudeWindow before it can call the library. No
 * state is kept between calls; unreadable input ends as an empty optional, no star or no mark.
 */
#include "observatory/programs/positions.h"

#include "core/anglehelpers.h"
#include "core/texthelpers.h"
#include "libraries/vur/focusstar.h"
#include "libraries/vur/vur.h"

#include <QStringList>

#include <cmath>

namespace qor::observatory {

namespace {

QString two(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QChar(u'0'));
}

// Zero gives "+00", so a caller with a negative angle of 0 whole degrees has to write the "-"
// itself.
QString signedTwo(int v)
{
    return (v < 0 ? QStringLiteral("-") : QStringLiteral("+")) + two(std::abs(v));
}

} // namespace

PositionBoxes RadiansToPositionBoxes(double ra, double dec)
{
    std::int16_t h = 0, m = 0, s = 0, d = 0, am = 0, as = 0;
    core::RadiansToHmsRounded(ra, h, m, s);
    const int negativeZero = core::RadiansToDmsRounded(dec, d, am, as);
    PositionBoxes b{two(h), two(m), two(s), {}, two(am), two(as)};
    // An integer has no negative zero: for -0°30' d is 0 and signedTwo would write "+00", so the
    // sign is taken from the return value above.
    b.decD = negativeZero == 1 && d == 0 ? QStringLiteral("-") + two(0) : signedTwo(d);
    return b;
}

std::optional<std::pair<double, double>> ReadSequencePosition(const PositionBoxes &b)
{
    // At most six characters, sign included, keep toInt within the range of int; beyond that range
    // it would give 0.
    for (const QString *t : {&b.raH, &b.raM, &b.raS, &b.decD, &b.decM, &b.decS})
        if (!core::IsSignedInteger(*t) || t->size() > 6)
            return std::nullopt;
    // The sign is read from the text because "-00" converts to 0: "-00", "30", "00" give the flag
    // 1 with 0 degrees and 30 minutes.
    const bool negative = b.decD.startsWith(u'-');
    const int degrees = std::abs(b.decD.toInt());
    const double ra = vur::Hms2R(std::int16_t(b.raH.toInt()), std::int16_t(b.raM.toInt()), b.raS.toInt());
    const double dec = vur::Dms2R(negative ? 1 : 0, std::int16_t(degrees), std::int16_t(b.decM.toInt()), b.decS.toInt());
    return std::pair{ra, dec};
}

PositionBoxes ChartCentreBoxes(int raH, int raM, int raS, int deD, int deM, int deS, int deNegZero)
{
    PositionBoxes b{two(raH), two(raM), two(raS), {}, two(deM), two(deS)};
    // Tested first, since deD is 0 in this case and would otherwise end in the "+" branch.
    if (deNegZero == 1)
        b.decD = QStringLiteral("-") + two(deD);
    else if (deD < 0)
        b.decD = QStringLiteral("-") + two(-deD);
    else
        b.decD = QStringLiteral("+") + two(deD);
    return b;
}

std::pair<double, double> TestPointJ2000(const vur::ChartInstant &instant, const vur::ObserverSite &site)
{
    double raDate = 0, decDate = 0;
    // The sidereal time gives a position for the equinox of date, which the precession below
    // carries back to J2000.
    vur::Horiz2Equa(vur::D2R(314.0), vur::D2R(42.0), instant.SiderealTime, site, raDate, decDate);
    double ra = 0, dec = 0;
    vur::Precession(vur::Date2JulianDay(instant.Date), -1, raDate, decDate, ra, dec);
    return {ra, dec};
}

std::optional<std::pair<double, double>> FocusMagnitudeWindow(const QString &focusMag, float tolerance, int slot)
{
    // Empty entries are kept, so each entry stays at its slot's index: in "7,,5" slot 1 is refused
    // and slot 2 still reads 5.
    const QStringList entries = focusMag.split(u',');
    if (slot < 0 || slot >= entries.size() || !core::IsSignedInteger(entries[slot].trimmed()))
        return std::nullopt;
    // Entry 7 with a tolerance of 1 gives m = 4.5 and the window 4.0 to 5.0.
    const double m = 1 + 0.5 * entries[slot].trimmed().toInt();
    return std::pair{m - tolerance / 2.0, m + tolerance / 2.0};
}

FocusStarResult FindFocusStar(double targetRa, double targetDec, const QString &focusMag, float tolerance, int slot,
                              int southOriginAz)
{
    FocusStarResult r;
    // Without a window the library is not called and found keeps its default 1, the same result as
    // no star.
    const auto window = FocusMagnitudeWindow(focusMag, tolerance, slot);
    if (!window)
        return r;
    std::int32_t error = 0;
    // A greatest distance of half a turn leaves the whole sky open.
    r.found = vur::FocusStarSAO(targetRa, targetDec, window->first, window->second, std::int16_t(southOriginAz), M_PI,
                                r.ra, r.dec, error);
    if (r.found == vur::FocusStarFailed)
        r.errorText = error;
    return r;
}

std::optional<std::pair<double, double>> ReadPositionText(QStringView text)
{
    // hh h mm m ss s ± dd d mm ' ss "
    if (text.size() != 19 || text[2] != u'h' || text[5] != u'm' || text[8] != u's' || text[12] != u'd' ||
        text[15] != u'\'' || text[18] != u'"' || (text[9] != u'+' && text[9] != u'-'))
        return std::nullopt;
    int v[6] = {};
    const int at[6] = {0, 3, 6, 10, 13, 16};
    for (int i = 0; i < 6; ++i) {
        const QChar a = text[at[i]], b = text[at[i] + 1];
        // isDigit also accepts the digits of other scripts; the limit at '9' keeps them out, as
        // subtracting '0' would give wrong values for them.
        if (!a.isDigit() || !b.isDigit() || a.unicode() > u'9' || b.unicode() > u'9')
            return std::nullopt;
        v[i] = (a.unicode() - u'0') * 10 + (b.unicode() - u'0');
    }
    return std::pair{vur::Hms2R(std::int16_t(v[0]), std::int16_t(v[1]), v[2]),
                     vur::Dms2R(text[9] == u'-' ? 1 : 0, std::int16_t(v[3]), std::int16_t(v[4]), v[5])};
}

std::vector<ProgramPositionMark> ProgramPositionMarks(const std::vector<ObservationSequence> &sequences)
{
    std::vector<ProgramPositionMark> marks;
    int n = 0;
    for (const ObservationSequence &s : sequences) {
        // Counted even when a sequence gives no mark, so that the number stays its place in the
        // program.
        ++n;
        if (const auto p = ReadPositionText(s[SeqPosition]))
            marks.push_back({n, false, p->first, p->second});
        QStringView focus = s[SeqFocusPos];
        if (focus.startsWith(u'(') && focus.endsWith(u')'))
            focus = focus.mid(1, focus.size() - 2);
        // An entry that does not read is passed over without losing the others. Entries are not
        // trimmed: a blank after a comma makes 20 characters, which ReadPositionText refuses.
        for (QStringView one : focus.tokenize(u','))
            if (const auto p = ReadPositionText(one))
                marks.push_back({n, true, p->first, p->second});
    }
    return marks;
}

} // namespace qor::observatory
