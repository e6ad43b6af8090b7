// The PPMXL information: the record of a star by the identifier after its "-".
#include "info/catalogues/catalogueinfo.h"

#include "core/numbertext.h"
#include "core/uitexts.h"

namespace qor::info {

// Turns one PPMXL record into lines and numbered cells with tips. The identifier, cut at its
// hyphen, goes to the look-up with the object's place, and most of the filled record is then
// written through one local helper that keeps a line and its cell in step. The name cell is
// written before anything can fail, so it also stands in a result that otherwise holds only a
// failure.
CatalogueInfo BuildPpmxlInformation(const InfoObject &object, const CatalogueInfoServices &sv)
{
    CatalogueInfo r;
    const core::UiTexts &t = *sv.texts;
    auto num = [&](float v) { return core::NumberText(v, sv.locale); };
    auto integer = [](std::int64_t v) { return core::NumberText(v); };
    r.cell(1, t(7159), t(7159));
    const QString whole = IdentifierText(object);
    const QStringList parts = whole.split(QLatin1Char('-'));
    // Only an identifier with exactly one hyphen is cut: "12-345" gives "345", while "12345" and
    // "1-2-3" are passed on whole.
    const QString id = parts.size() == 2 ? parts[1] : whole;
    if (!sv.infoPpmxl) {
        r.unwired(*sv.texts, t(7159));
        return r;
    }
    PpmxlRecord p;
    std::int32_t error = 0;
    if (sv.infoPpmxl(id, float(object.rightAscension), float(object.declination), p, error) != 0) {
        r.messageFirst = 7161;
        r.messageSecond = error;
        return r;
    }
    // Line label + value + unit; the cell's caption (0 = default), its value and the tip.
    auto row = [&](int label, const QString &value, const QString &unit, int cellRow, int caption, bool longTip) {
        r.line(t(label) + value + unit);
        // The long tip repeats the labelled line with its unit; the short one is the bare value.
        const QString tip = longTip ? t(label) + value + unit : value;
        if (caption)
            r.cell(cellRow, t(caption), value, tip);
        else
            r.cell(cellRow, value, tip);
    };
    const QString masYear = t(6022), mas = QStringLiteral(" mas");
    row(7162, num(p.epochRa), {}, 13, 7164, false);
    row(7163, num(p.epochDec), {}, 14, 7165, false);
    row(6021, num(p.pmRa), masYear, 29, 5961, true);
    row(6023, num(p.pmDec), masYear, 30, 5962, true);
    row(6024, num(p.pmRaError), masYear, 31, 5963, true);
    row(6025, num(p.pmDecError), masYear, 32, 5964, true);
    row(7166, integer(p.raError), mas, 27, 0, true);
    row(7167, integer(p.decError), mas, 28, 0, true);
    auto mags = [&](std::initializer_list<float> values) {
        QStringList l;
        // A value at or below -1000 means none. The dashes hold its place, so 12.5, -1000 and 11
        // read as "12.5 / -- / 11".
        for (float v : values)
            l << (v <= -1000.0f ? QStringLiteral("--") : num(v));
        return l.join(QStringLiteral(" / "));
    };
    // Cell 19 is filled for either kind, with five magnitudes for kind 1 and three otherwise;
    // cells 16 and 18 belong to kind 1 alone.
    if (p.recordKind == 1) {
        row(7168, mags({p.j, p.h, p.k}), {}, 16, 7169, false);
        row(7170, mags({p.jError, p.hError, p.kError}), {}, 18, 7171, false);
        row(7172, mags({p.b1, p.b2, p.r1, p.r2, p.i}), {}, 19, 7173, false);
    } else {
        row(7209, mags({p.b1, p.r1, p.i}), {}, 19, 7210, false);
    }
    row(7174, p.surveys.left(6), {}, 17, 7175, false);
    if (p.observations > -1000)
        row(7176, integer(p.observations), {}, 20, 7177, false);
    if (p.flags > -1000) {
        const QString flags = integer(p.flags);
        r.line(QStringLiteral("Flags") + flags);
        r.cell(21, QStringLiteral("Flags"), flags, flags);
    }
    return r;
}

} // namespace qor::info
