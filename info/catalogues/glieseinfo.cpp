// The Gliese (CNS3) information: the record of a nearby star by its designation.
#include "info/catalogues/catalogueinfo.h"

#include <cmath>
#include <cstdlib>

#include "core/anglehelpers.h"
#include "core/numbertext.h"
#include "core/uitexts.h"
#include "vur/vur.h"

namespace qor::info {

namespace {

// Turns parsecs into light years: 10 pc give 32.616.
constexpr double kLightYearsPerParsec = 3.2616;

} // namespace

// Looks the star up once, then writes each value the record has. Numbers of -1000 or less and
// empty texts mean that the catalogue gives none, and their rows are mostly left out; the absolute
// magnitude is written in any case.
CatalogueInfo BuildGlieseInformation(const InfoObject &object, const CatalogueInfoServices &sv)
{
    CatalogueInfo r;
    const core::UiTexts &t = *sv.texts;
    const QLocale &loc = sv.locale;
    auto fmt = [&](double v, const char *pattern) { return core::FormatNumber(v, QString::fromLatin1(pattern), loc); };
    r.cell(1, t(7936), t(7936));
    if (!sv.infoGliese) {
        r.unwired(*sv.texts, t(7936));
        return r;
    }
    GlieseRecord g;
    std::int32_t error = 0;
    if (sv.infoGliese(IdentifierText(object), float(object.rightAscension), float(object.declination), g, error) != 0) {
        r.messageFirst = 7933;
        r.messageSecond = error;
        return r;
    }
    // Line label & value; cell with its caption and the tool tip label & value & suffix.
    auto labelled = [&](int label, const QString &value, int row, int caption, const QString &tipSuffix = {}) {
        // The suffix goes to the tool tip alone; the line and the cell do not show it.
        r.line(t(label) + value);
        r.cell(row, t(caption), value, t(label) + value + tipSuffix);
    };
    if (!g.spectralType.isEmpty())
        labelled(7939, g.spectralType, 19, 7940);
    if (g.properMotion > -1000.0f) {
        QString v = core::NumberText(g.properMotion, loc);
        if (!g.properMotionNote.isEmpty())
            v += QLatin1Char(' ') + g.properMotionNote;
        // Written out because the unit belongs in the line and the tool tip but not in the cell,
        // which labelled cannot do.
        r.line(t(7941) + v + t(7943));
        r.cell(29, t(7942), v, t(7941) + v + t(7943));
    }
    if (g.properMotionAngle > -1000.0f)
        labelled(7953, fmt(g.properMotionAngle, "0.0") + QStringLiteral("°"), 30, 7952);
    if (g.parallax > -1000.0f) {
        const QString pm = QStringLiteral(" ±");
        labelled(7945, fmt(g.parallax, "0.00") + pm + fmt(g.parallaxError, "0.00") + QStringLiteral(" mas"), 13, 7944);
        // A zero parallax has no distance: its value reads "-".
        QString pc = QStringLiteral("-"), ly = QStringLiteral("-");
        // This test also keeps the divisions below from dividing by zero.
        if (g.parallax != 0.0f) {
            const float d = 1000.0f / g.parallax;
            // The distance takes over the relative error of the parallax. A parallax of 100 ± 2
            // mas gives 1000 / 100 = 10 pc, with an error of 2 / 100 * 10 = 0.2 pc, shown in light
            // years as 32.62 ± 0.65.
            const float de = g.parallaxError / g.parallax * d;
            const double dl = double(d) * kLightYearsPerParsec, del = double(de) * kLightYearsPerParsec;
            pc = fmt(d, "0.00") + pm + fmt(de, "0.00") + QStringLiteral(" pc");
            ly = fmt(dl, "0.00") + pm + fmt(del, "0.00") + QLatin1Char(' ') + t(5955);
        }
        // The cell shows parsecs; the light years follow in parentheses in the tool tip and appear
        // once more as other information.
        labelled(7947, pc, 14, 7946, QStringLiteral(" (") + ly + QStringLiteral(")"));
        r.other(t(7963) + ly);
    }
    if (g.trigParallax > -1000.0f)
        labelled(7949, fmt(g.trigParallax, "0.00") + QStringLiteral(" ±") + fmt(g.trigParallaxError, "0.00")
                           + QStringLiteral(" mas"),
                 15, 7948);
    if (!g.distanceReliability.isEmpty()) {
        QString v = g.distanceReliability;
        // The code must match exactly. One outside these four is shown by itself, with no
        // explanation after it.
        const char *why = v == QLatin1String("s")   ? " (tplx > 0.039 pplx < 0.039)"
                          : v == QLatin1String("x") ? " (tplx > 0.039 pplx < 0.019)"
                          : v == QLatin1String("p") ? " (tplx < 0.039 pplx > 0.039)"
                          : v == QLatin1String("q") ? " (tplx < 0.039 pplx: > 0.039)"
                                                    : "";
        labelled(7951, v + QString::fromLatin1(why), 16, 7950);
    }
    if (g.radialVelocity > -1000.0f) {
        QString v = fmt(g.radialVelocity, "+0.0; -0.0") + QStringLiteral(" km/s");
        if (!g.radialVelocityNote.isEmpty())
            v += QStringLiteral(" (") + g.radialVelocityNote + QLatin1Char(')');
        labelled(7955, v, 17, 7954);
    }
    {
        // Written for every star; a catalogue line without one reads "-".
        QString v = g.absoluteMagnitude > -1000.0f ? fmt(g.absoluteMagnitude, "0.00") : QStringLiteral("-");
        // Note and quality are added even when the magnitude itself is missing, so the value can
        // read "-" followed by " / " and the note.
        if (!g.absoluteMagnitudeNote.isEmpty())
            v += QStringLiteral(" / ") + g.absoluteMagnitudeNote;
        if (!g.absoluteMagnitudeQuality.isEmpty())
            v += QStringLiteral(" / qual=") + g.absoluteMagnitudeQuality;
        // The remark in parentheses is kept out of the cell, which shows just the value.
        const QString sun = QStringLiteral(" (") + t(7958) + QLatin1Char(')');
        r.line(t(7957) + v + sun);
        r.cell(18, t(7956), v, t(7957) + v + sun);
    }
    // The label comes with a trailing blank that separates it from the value in the line; trimmed,
    // the same text serves as the cell's caption.
    auto plain = [&](const char *label, const QString &value, int row) {
        const QString l = QString::fromLatin1(label);
        r.line(l + value);
        r.cell(row, l.trimmed(), value, l + value);
    };
    if (g.hd > -1000)
        plain("HD ", core::NumberText(std::int64_t(g.hd)), 20);
    if (!g.dm.isEmpty())
        plain("DM ", g.dm, 21);
    if (!g.giclas.isEmpty())
        plain("Giclas ", g.giclas, 22);
    if (!g.lhs.isEmpty())
        plain("LHS ", g.lhs, 23);
    // The third element points to the first of two flag texts inside g, and both are appended to
    // the colour value. The pointers are good just as long as g lives.
    const std::tuple<const char *, float, const QString *, int> colours[] = {
        {"BV ", g.bv, g.bvFlags, 24}, {"UB ", g.ub, g.ubFlags, 25}, {"RI ", g.ri, g.riFlags, 26}};
    for (const auto &[label, value, flags, row] : colours)
        if (value > -1000.0f)
            plain(label, fmt(value, "+0.00; -0.00") + flags[0] + flags[1], row);
    // The three velocities are whole numbers, but they use the same -1000 mark as the other
    // values.
    const std::tuple<const char *, std::int16_t, int> velocities[] = {{"U ", g.u, 27}, {"V ", g.v, 28}, {"W ", g.w, 32}};
    for (const auto &[label, value, row] : velocities)
        if (value > -1000)
            plain(label, fmt(value, "+0; -0") + QStringLiteral(" km/s"), row);
    auto both = [&](const QString &l) {
        r.line(l);
        r.other(l);
    };
    vur::RADetails ra;
    // Angle has to be set before the call, which fills in the hours, minutes and seconds read
    // below; the declination is split the same way.
    ra.Angle = double(g.ra1950);
    vur::ComputeRADetailsLp(ra);
    both(t(7959) + fmt(ra.Hours, "00") + QStringLiteral("h ") + fmt(ra.Minutes, "00") + QStringLiteral("m ")
         + fmt(ra.Seconds, "00") + QStringLiteral("s"));
    vur::DEDetails de;
    de.Angle = double(g.de1950);
    vur::ComputeDEDetailsLp(de);
    // The degrees are shown without their sign, which is put in front separately below.
    const QString shown = fmt(std::abs(int(de.Degrees)), "00") + QStringLiteral("° ") + fmt(de.Minutes, "00") +
                          QStringLiteral("' ") + fmt(de.Seconds, "00") + QLatin1Char('"');
    // The degrees alone cannot tell the sign: a declination of -0° 30' has 0 whole degrees, so
    // Sign has to be tested as well.
    both(t(7960) + core::DmsSign(de.Sign == 1 || de.Degrees < 0, shown) + shown);
    return r;
}

} // namespace qor::info
