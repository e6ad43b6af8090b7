/*
 * Turns a plate solution and its solved stars into text, either a whole list or the clipboard text
 * of one star. StarListLines builds the plate's header values once, then writes them and one row
 * per star in the layout asked for. Both layouts and the clipboard coordinates split their angles
 * through the same two rounding helpers, so a star shows the same hundredths in each. Nothing is
 * kept between calls. The numbered labels come through the texts callback, which must be callable
 * because it is not tested first.
 */
#include "astrometry/starlistexport.h"

#include "core/anglehelpers.h"
#include "core/numbertext.h"
#include "core/texthelpers.h"
#include "vur/sexagesimal.h"
#include "vur/vur.h"

#include <cmath>
#include <functional>

namespace qor::astrometry {

namespace {

// Right ascension as bare pieces, because the two layouts join them differently: spaces in the
// columns, h and m in an "Etoile" line.
struct RaParts {
    QString h, m, s;
};
// The sign is a separate piece because the degrees cannot carry it: -0.5° has 0 whole degrees and
// 30 minutes.
struct DecParts {
    QString sign, d, m, s;
};

// The seconds of rounded parts with their hundredths, as the patterns "00.00" and ".00" show
// them: the rounding is done once, on the whole value, so 59.996 s is the next minute.
double hundredthsOf(const vur::SexagesimalParts &p)
{
    // The fraction counts hundredths, so 7 seconds with fraction 50 give 7.50.
    return p.seconds + double(p.fraction) / 100.0;
}

vur::SexagesimalParts hoursToHundredths(double hours)
{
    return vur::SplitSexagesimal(hours, vur::SexagesimalField::Second, 2, 24);
}

vur::SexagesimalParts degreesToHundredths(double degrees)
{
    return vur::SplitSexagesimal(degrees, vur::SexagesimalField::Second, 2);
}

// All three pieces come from one split and therefore agree. For 1.9999999 h the seconds are
// 59.99964, which round to 60.00 and carry, giving 02 00 00.00 rather than 01 59 60.00.
RaParts raParts(double hours, const char *secondsPattern, QChar dec)
{
    const vur::SexagesimalParts p = hoursToHundredths(hours);
    return {core::FormatNumber(double(p.whole), QStringLiteral("00"), dec), core::FormatNumber(p.minutes, QStringLiteral("00"), dec),
            core::FormatNumber(hundredthsOf(p), QString::fromLatin1(secondsPattern), dec)};
}

DecParts decParts(double degrees, const char *secondsPattern, QChar dec)
{
    const vur::SexagesimalParts p = degreesToHundredths(degrees);
    // "-" for any declination that stays negative once rounded, also one whose degrees are 0.
    return {p.negative ? QStringLiteral("-") : QStringLiteral("+"), core::FormatNumber(double(p.whole), QStringLiteral("00"), dec),
            core::FormatNumber(p.minutes, QStringLiteral("00"), dec),
            core::FormatNumber(hundredthsOf(p), QString::fromLatin1(secondsPattern), dec)};
}

// The piece starts with its own space so that callers can append it directly. It is empty for a
// star without an id, and also for a crossMatch other than 1 or 2 when the star has one.
QString crossPiece(const images::SolvedStar &s, int crossMatch)
{
    if (s.CrossId.isEmpty())
        return {};
    if (crossMatch == 1)
        return QStringLiteral(" (GCVS ") + s.CrossId + QLatin1Char(')');
    if (crossMatch == 2)
        return QStringLiteral(" (WDS ") + s.CrossId + QLatin1Char(')');
    return {};
}

QString plainInt(int v) { return QString::number(v); }

} // namespace

QStringList StarListLines(const images::PlateSolution &sol, const images::SolvedStarList &stars,
                          const StarListContext &c, bool formatted, const std::function<QString(int)> &texts)
{
    // Star rows of the star-list layout take a decimal point whatever the user's separator,
    // because commas separate the fields there. The header values below keep c.decimal in both
    // layouts.
    const QChar dec = formatted ? c.decimal : QLatin1Char('.');
    const RaParts ra = raParts(sol.CentreRA, "00.00", c.decimal);
    const DecParts de = decParts(sol.CentreDec, "00.00", c.decimal);
    QStringList head;
    head << texts(7090) + sol.CatalogueName << texts(7091) + sol.BandName
         << texts(7092) + ra.h + QLatin1Char(' ') + ra.m + QLatin1Char(' ') + ra.s
         << texts(7093) + de.sign + de.d + QLatin1Char(' ') + de.m + QLatin1Char(' ') + de.s
         << texts(7094) + core::NumberText(sol.ScaleX, c.decimal) << texts(7095) + core::NumberText(sol.ScaleY, c.decimal);
    QStringList lines;
    if (formatted) {
        // Without an observation date its line is left out, so the number of lines above the table
        // varies; the solve date is written in either case.
        if (!c.observationDate.isEmpty())
            lines << texts(7089) + c.observationDate;
        lines << QStringLiteral("Date de la résolution: ") + c.solveDate;
        lines << head;
        lines << QStringLiteral("RA           DE            Mag    C  S  X          Y          Nom");
        lines << QString(81, QLatin1Char('-'));
        for (const images::SolvedStar &s : stars) {
            const RaParts r = raParts(s.RA, "00.00", dec);
            const DecParts d = decParts(s.Dec, "00.00", dec);
            // The zero-padded patterns keep values under their headings: 12h 5m 7.5s becomes 12 05
            // 07.50. The flags hold -1 for true, and "*" stands for a flag that is off or a name
            // that is missing. The name and cross-match come last because their length varies.
            QString l = r.h + QLatin1Char(' ') + r.m + QLatin1Char(' ') + r.s + QStringLiteral("  ") + d.sign + d.d +
                        QLatin1Char(' ') + d.m + QLatin1Char(' ') + d.s + QStringLiteral("  ") +
                        core::FormatNumber(s.Magnitude, QStringLiteral("00.00"), dec) +
                        (s.CatalogueStar == -1 ? QStringLiteral("  C") : QStringLiteral("  *")) +
                        (s.Saturated == -1 ? QStringLiteral("  S") : QStringLiteral("  *")) + QStringLiteral("  ") +
                        core::FormatNumber(s.X, QStringLiteral("0000.0000"), dec) + QStringLiteral("  ") +
                        core::FormatNumber(s.Y, QStringLiteral("0000.0000"), dec) +
                        (s.Name.isEmpty() ? QStringLiteral("  *") : QStringLiteral("  ") + s.Name) + crossPiece(s, c.crossMatch);
            lines << l;
        }
        return lines;
    }
    lines << QStringLiteral("$ ") + texts(7088);
    if (!c.observationDate.isEmpty())
        lines << QStringLiteral("# ") + texts(7089) + c.observationDate;
    lines << QStringLiteral("# Date de la résolution: ") + c.solveDate;
    for (const QString &h : head)
        lines << QStringLiteral("# ") + h;
    for (const images::SolvedStar &s : stars) {
        const RaParts r = raParts(s.RA, "00.00", dec);
        const DecParts d = decParts(s.Dec, "00.00", dec);
        const bool cat = s.CatalogueStar == -1, sat = s.Saturated == -1;
        // One letter carries both flags: K for a saturated catalogue star, A for a catalogue star,
        // M for a saturated one, G for neither.
        const char *code = cat && sat ? "K" : cat ? "A" : sat ? "M" : "G";
        const char *words = cat && sat ? "Catalog Star, Saturated, " : cat ? "Catalog Star, " : sat ? "Saturated, " : "";
        QString l = QStringLiteral("Etoile, ") + r.h + QLatin1Char('h') + r.m + QLatin1Char('m') + core::CommaToDot(r.s) +
                    QStringLiteral("s, ") + d.sign + d.d + QStringLiteral("°") + d.m + QLatin1Char('\'') +
                    core::CommaToDot(d.s) + QStringLiteral("\", ") +
                    core::CommaToDot(core::FormatNumber(s.Magnitude, QStringLiteral("00.00"), dec)) + QStringLiteral(", ") +
                    QLatin1String(code) + QStringLiteral(", \"\", \"") + QLatin1String(words) + QStringLiteral("x = ") +
                    core::CommaToDot(core::FormatNumber(s.X, QStringLiteral(".0000"), dec)) + QStringLiteral(", y = ") +
                    core::CommaToDot(core::FormatNumber(s.Y, QStringLiteral(".0000"), dec));
        if (!s.Name.isEmpty())
            l += QStringLiteral(", star name = ") + s.Name;
        // Closes the quoted field opened just before words. The position, name and cross-match all
        // belong to that field, so anything added to the description has to go in ahead of this.
        l += crossPiece(s, c.crossMatch) + QStringLiteral("\";");
        lines << l;
    }
    return lines;
}

QString StarCoordinatesText(const images::SolvedStar &s, QChar dec)
{
    // Hours, degrees and minutes are not padded here, so 5 minutes read 5m where the list has 05.
    const vur::SexagesimalParts a = hoursToHundredths(s.RA), d = degreesToHundredths(s.Dec);
    return plainInt(int(a.whole)) + QLatin1Char('h') + plainInt(a.minutes) + QLatin1Char('m') +
           core::FormatNumber(hundredthsOf(a), QStringLiteral(".00"), dec) + QStringLiteral(" / ") +
           (d.negative ? QStringLiteral("-") : QStringLiteral("+")) + plainInt(int(d.whole)) + QStringLiteral("°") +
           plainInt(d.minutes) + QLatin1Char('\'') + core::FormatNumber(hundredthsOf(d), QStringLiteral(".00"), dec) +
           QLatin1Char('"');
}

QString StarMagnitudeText(const images::SolvedStar &s, QChar dec)
{
    return core::FormatNumber(s.Magnitude, QStringLiteral(".00"), dec);
}

} // namespace qor::astrometry
