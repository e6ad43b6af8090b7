// The Gaia information: the edition of the files decides the values shown (DR2 or EDR3),
// and an EDR3 star may show its variability record.
#include "info/catalogues/catalogueinfo.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "core/numbertext.h"
#include "core/uitexts.h"

namespace qor::info {

namespace {

// The position in the table is the meaning: bestClass counts from 1 and reads entry bestClass - 1,
// so 2 gives "ACYG" and 25 gives "GALAXY". Inserting or sorting entries would rename classes, and
// a new length needs the range test in BuildGaiaInformation changed with it.
const char *const kClassTexts[25] = {
    "ACV|CP|MCP|ROAM|ROAP|SXARI", "ACYG", "AGN", "BCEP", "BE|GCAS|SDOR|WR", "CEP", "CV", "DSCT|GDOR|SXPHE", "ECL",
    "ELL", "EP", "LPV", "MICROLENSING", "RCB", "RR", "RS", "S", "SDB", "SN", "SOLAR_LIKE", "SPB", "SYST", "WD",
    "YSO", "GALAXY"};
// Runs parallel to the record's flags, entry i naming flags[i], so the order must stay as it is.
// The loop that reads both has the count 11 written out.
const char *const kFlagWords[11] = {"rrlyrae",          "cepheid",           "planetary transit",
                                    "short time scale", "long period variable", "eclipsing binary",
                                    "rotation modulation", "ms ocillator",   "agn",
                                    "microlens",        "compact companion"};

// One table row: the caption first, then the value's line and cell when present, else
// "--" in the cell and no line.
struct Rows {
    // Both members are references, so a Rows object must not outlive the result and the texts it
    // was made from.
    CatalogueInfo &r;
    const core::UiTexts &t;
    void row(int cell, const QString &caption, bool present, const QString &label, const QString &value,
             const QString &unit)
    {
        // The value arrives already formatted even when it is absent, so the test here is what
        // keeps a meaningless number off the display.
        if (!present) {
            r.cell(cell, caption, QStringLiteral("--"), QString());
            return;
        }
        r.line(label + value + unit);
        r.cell(cell, caption, value, label + value + unit);
    }
};

// The statistics block of the variability record, nine lines joined by CR LF.
QString statisticsTable(const core::UiTexts &t, const vur::catalog::GaiaVariability &v, const QLocale &loc)
{
    // Seven-character columns: "!@@@@@@" holds six, but the table's columns are seven
    // wide (12.345 is followed by one blank), so the pattern has seven placeholders.
    auto mag = [&](std::int16_t m) {
        // The record stores magnitudes as whole thousandths, so they are divided by 1000 before
        // formatting, and three decimals show them without loss.
        return core::FormatText(core::FormatNumber(double(m) / 1000.0, QStringLiteral("0.000"), loc),
                                QStringLiteral("!@@@@@@@"));
    };
    // The label order follows the first index of v.stats: G, BP, RP. Along the second index, 0 is
    // the count, 1 and 2 are minimum and maximum, 3 is the mean and 4 the median. Labels are eight
    // characters wide to line up with the headings.
    const QString labels[3] = {QStringLiteral("mag G   "), QStringLiteral("mag BP  "), QStringLiteral("mag RP  ")};
    QStringList lines;
    lines << t(8957) << QStringLiteral("        nb   min     max");
    for (int b = 0; b < 3; ++b)
        lines << labels[b] + core::FormatText(core::NumberText(std::int64_t(v.stats[b][0])), QStringLiteral("!@@@")) +
                     QStringLiteral("  ") + mag(v.stats[b][1]) + QStringLiteral("  ") + mag(v.stats[b][2]);
    lines << QStringLiteral("        mean    median");
    for (int b = 0; b < 3; ++b)
        lines << labels[b] + mag(v.stats[b][3]) + QStringLiteral("  ") + mag(v.stats[b][4]);
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace

// Each failure sets message numbers in the result and returns at once, so what was written before
// it stays. Edition 1 is finished inside its own branch; everything after that branch applies to
// edition 2.
CatalogueInfo BuildGaiaInformation(const InfoObject &object, const CatalogueInfoServices &sv)
{
    CatalogueInfo r;
    const core::UiTexts &t = *sv.texts;
    const QLocale &loc = sv.locale;
    // A missing service counts as edition 0, which ends in message 8912 before any cell is
    // written.
    const std::int16_t edition = sv.gaiaCatalogueType ? sv.gaiaCatalogueType() : 0;
    if (edition != 1 && edition != 2) {
        r.messageFirst = 8912;
        return r;
    }
    const QString id = IdentifierText(object);
    const int cellText = edition == 1 ? 8798 : 8917;
    r.cell(1, t(cellText), t(cellText));
    if (!sv.infoGaia) {
        r.unwired(*sv.texts, t(cellText));
        return r;
    }
    vur::catalog::GaiaStar s;
    std::int32_t error = 0;
    // Any non-zero result is a failure; the library's error code is passed on as the second
    // message part, and the title cell set above is kept.
    if (sv.infoGaia(id, object.rightAscension, object.declination, s, error) != 0) {
        r.messageFirst = 8799;
        r.messageSecond = error;
        return r;
    }
    Rows rows{r, t};
    const QString masYear = t(6022), mas = t(8810);
    if (edition == 1) {
        // DR2: the library's types, proper motions as 16-bit integers, the rest single.
        auto sng = [&](double v) { return core::NumberText(float(v), loc); };
        // The clamp comes before the rounding, so the result fits 16 bits: 40000 gives 32767.
        // Halves round away from zero, so -12.5 gives -13.
        auto whole = [&](double v) { return core::NumberText(std::int64_t(std::lround(std::clamp(v, -32768.0, 32767.0)))); };
        const bool astro = s.hasAstrophysics;
        rows.row(29, t(5961), s.hasPmRa, t(6021), whole(s.pmRa), masYear);
        rows.row(30, t(5962), s.hasPmDec, t(6023), whole(s.pmDec), masYear);
        rows.row(13, t(8808), s.hasParallax, t(8809), sng(s.parallax), mas);
        // The G magnitude is written without a test in this edition, while the edition 2 rows
        // below check hasG.
        rows.row(24, t(8803), true, t(8802), sng(s.g), QString());
        rows.row(25, t(8805), s.hasBp, t(8804), sng(s.bp), QString());
        rows.row(26, t(8807), s.hasRp, t(8806), sng(s.rp), QString());
        // In these four rows zero stands for no value, so the block flag alone is not enough. The
        // test is made after narrowing to float, the same precision in which sng writes the
        // number.
        rows.row(15, t(8815), astro && float(s.radialVelocity) != 0.0f, t(8816), sng(s.radialVelocity), t(8817));
        rows.row(14, t(8818), astro && float(s.radius) != 0.0f, t(8819), sng(s.radius), t(8820));
        rows.row(16, t(8821), astro && float(s.teff) != 0.0f, t(8822), sng(s.teff), t(8823));
        rows.row(17, t(8824), astro && float(s.luminosity) != 0.0f, t(8825), sng(s.luminosity), t(8826));
        return r;
    }
    // The variability block runs before the astrometry and magnitudes. If its lookup fails, the
    // return leaves those out too, and just the title cell remains beside the message.
    if (sv.trovikVar) {
        vur::catalog::GaiaVariability v;
        std::int32_t varError = 0;
        // The status has three outcomes: negative is a failure, zero a star without a record,
        // positive a filled record. A missing service is treated as a failure with error 0.
        const std::int16_t status = sv.infoTrovikVar ? sv.infoTrovikVar(id, v, varError) : -1;
        if (status < 0) {
            r.messageFirst = 8952;
            r.messageSecond = varError;
            return r;
        }
        const QString yesNo = status == 0 ? t(8953) : t(5954);
        r.cell(22, t(8933), yesNo, yesNo);
        if (status > 0) {
            // The test guards the table access. A class number outside 1 to 25 drops the class and
            // its score together, while flags and statistics are still shown.
            if (v.bestClass >= 1 && v.bestClass <= 25) {
                const QString cls = QString::fromLatin1(kClassTexts[v.bestClass - 1]);
                // The score is stored in steps of 1/255 and shown from 0 to 1: 204 gives 0.800.
                const QString score = core::FormatNumber(double(v.score255) / 255.0, QStringLiteral("0.000"), loc);
                r.cell(18, t(8955), cls, cls);
                r.cell(23, t(8956), score, score);
                r.line(t(8955) + QStringLiteral(": ") + cls + QStringLiteral("\r\n") + t(8956) + QStringLiteral(": ") +
                       score);
            }
            // Just the value 1 counts as set. With no flag set the joined text is empty, yet its
            // cell and line are still written.
            QStringList words;
            for (int i = 0; i < 11; ++i)
                if (v.flags[i] == 1)
                    words << QString::fromLatin1(kFlagWords[i]);
            const QString joined = words.join(QStringLiteral(", "));
            r.cell(19, t(8954), joined, joined);
            r.line(t(8954) + QStringLiteral(": ") + joined);
            const QString table = statisticsTable(t, v, loc);
            r.line(table);
            r.other(table);
        }
    }
    auto dbl = [&](double v) { return core::NumberText(v, loc); };
    // Astrometry is all or nothing: if the parallax or one of the proper motions is missing, all
    // seven rows that depend on it, errors and RUWE included, show "--".
    const bool astrometry = s.hasParallax && s.hasPmRa && s.hasPmDec;
    const QString literalMas = QStringLiteral(" mas");
    rows.row(29, t(5961), astrometry, t(6021), dbl(s.pmRa), masYear);
    rows.row(30, t(5962), astrometry, t(6023), dbl(s.pmDec), masYear);
    // The two position errors do not depend on the astrometry test and are shown for each star
    // that reaches this point. Both tuples must have the same type, or the braced list would not
    // compile.
    for (const auto &[cell, label, value] :
         {std::tuple{27, 5687, s.raError}, std::tuple{28, 5013, s.decError}}) {
        const QString text = core::FormatNumber(value, QStringLiteral("0.00000"), loc);
        r.line(t(label) + text + literalMas);
        r.cell(cell, text, text + literalMas);
    }
    rows.row(31, t(5963), astrometry, t(6024), dbl(s.pmRaError), masYear);
    rows.row(32, t(5964), astrometry, t(6025), dbl(s.pmDecError), masYear);
    rows.row(13, t(8808), astrometry, t(8809), dbl(s.parallax), mas);
    rows.row(14, t(8918), astrometry, t(8919), dbl(s.parallaxError), mas);
    // Written out instead of going through Rows because the line has "RUWE: " and the tool tip
    // "RUWE " without the colon; the "--" fallback is the same.
    if (astrometry) {
        r.line(QStringLiteral("RUWE: ") + dbl(s.ruwe));
        r.cell(15, QStringLiteral("RUWE"), dbl(s.ruwe), QStringLiteral("RUWE ") + dbl(s.ruwe));
    } else {
        r.cell(15, QStringLiteral("RUWE"), QStringLiteral("--"), QString());
    }
    // Unlike the astrometry, each magnitude has its own flag, so one missing band does not hide
    // the others.
    rows.row(24, t(8803), s.hasG, t(8802), dbl(s.g), QString());
    rows.row(25, t(8805), s.hasBp, t(8804), dbl(s.bp), QString());
    rows.row(26, t(8807), s.hasRp, t(8806), dbl(s.rp), QString());
    return r;
}

} // namespace qor::info
