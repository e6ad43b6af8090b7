// The UCAC1 information: the record of a star by its number; every value is shown.
#include "info/catalogues/catalogueinfo.h"

#include "core/numbertext.h"
#include "core/uitexts.h"

namespace qor::info {

// Shows a UCAC1 record found by star number and place. A missing service is reported through
// unwired, whereas a bad number or a failed look-up leaves just the name cell. Once found, the
// values are written without any "no value" test: those with a cell get line and cell, the rest go
// to the lines and the other information.
CatalogueInfo BuildUcac1Information(const InfoObject &object, const CatalogueInfoServices &sv)
{
    CatalogueInfo r;
    const core::UiTexts &t = *sv.texts;
    auto num = [&](float v) { return core::NumberText(v, sv.locale); };
    auto integer = [](std::int64_t v) { return core::NumberText(v); };
    r.cell(1, t(5946), t(5946));
    if (!sv.infoUcac1) {
        r.unwired(*sv.texts, t(5946));
        return r;
    }
    // The catalogue reports no failure: an identifier that is no number ends as silently.
    bool ok = false;
    const std::int32_t number = IdentifierText(object).toInt(&ok);
    Ucac1Record u;
    std::int32_t error = 0;
    if (!ok || sv.infoUcac1(number, float(object.rightAscension), float(object.declination), u, error) != 0)
        return r;
    auto both = [&](const QString &l) {
        r.line(l);
        r.other(l);
    };
    // The angles are handed on as they stand, with no conversion from degrees.
    both(t(5005) + CatalogueHms(sv, u.ra));
    both(t(5007) + CatalogueDms(sv, u.dec));
    const QString masYear = t(718), mas = QStringLiteral(" mas");
    // Columns are label, value, cell row, caption and the unit text for the tip; the line takes
    // its unit from masYear instead.
    const std::tuple<int, float, int, int, int> motions[] = {{5008, u.pmRa, 29, 5961, 5965},
                                                             {5009, u.pmDec, 30, 5962, 5966},
                                                             {5010, u.pmRaError, 31, 5963, 5967},
                                                             {5011, u.pmDecError, 32, 5964, 5968}};
    for (const auto &[label, value, row, caption, tip] : motions) {
        r.line(t(label) + num(value) + masYear);
        r.cell(row, t(caption), num(value), num(value) + t(tip));
    }
    // These two cells have no caption, so the shorter form of cell is used.
    for (const auto &[label, value, row] : {std::tuple{5012, u.raError, 27}, std::tuple{5013, u.decError, 28}}) {
        r.line(t(label) + integer(value) + mas);
        r.cell(row, integer(value), integer(value) + mas);
    }
    both(t(5014) + num(u.epoch));
    both(t(5015) + integer(u.observations));
    both(t(5016) + integer(u.positions));
    return r;
}

} // namespace qor::info
