// The UCAC2 information (UCAC2 and its bright-star supplement): the record of the star
// by its catalogue number.
#include "info/catalogues/catalogueinfo.h"

#include <cmath>

#include "core/numbertext.h"
#include "core/uitexts.h"

namespace qor::info {

namespace {

// Shows a UCAC2 or supplement record found by star number and place. A bad identifier and a failed
// look-up both set the same first message and differ in the second. The sign of the catalogue
// field then decides which labels are used and which values are left out. Values with a cell are
// written as line and cell, the others to the lines and the other information.
constexpr int CellText = 5947;     // "UCAC2"
constexpr int FailureText = 6743;
// Second message for an identifier that is no number, so it reads like a failed search although
// none was made.
constexpr std::int32_t NotFound = 5684;

} // namespace

CatalogueInfo BuildUcac2Information(const InfoObject &object, const CatalogueInfoServices &sv)
{
    CatalogueInfo r;
    const core::UiTexts &t = *sv.texts;
    const QLocale &loc = sv.locale;
    auto num = [&](float v) { return core::NumberText(v, loc); };
    auto integer = [](std::int64_t v) { return core::NumberText(v); };
    r.cell(1, t(CellText), t(CellText));

    bool ok = false;
    // Blanks around the number are dropped; anything else that is no digit or sign makes the
    // conversion fail.
    const std::int32_t number = IdentifierText(object).trimmed().toInt(&ok);
    if (!ok) {
        r.messageFirst = FailureText;
        r.messageSecond = NotFound;
        return r;
    }
    vur::catalog::Ucac2Star s;
    std::int32_t error = 0;
    if (!sv.infoUcac2 ||
        sv.infoUcac2(number, float(object.rightAscension), float(object.declination), s, error) != 0) {
        r.messageFirst = FailureText;
        // Without the service error would still be 0, so 5679 takes its place.
        r.messageSecond = sv.infoUcac2 ? error : 5679;
        return r;
    }

    auto both = [&](const QString &l) {
        r.line(l);
        r.other(l);
    };
    // A negative catalogue identifier marks a star of the bright-star supplement.
    const bool supplement = s.catalogues < 0;
    // The record holds degrees and the formatters get radians: 90 becomes about 1.5708.
    both(t(5005) + CatalogueHms(sv, s.ra * M_PI / 180.0));
    both(t(5007) + CatalogueDms(sv, s.dec * M_PI / 180.0));
    both(t(supplement ? 5704 : 5686) + num(s.magnitude));
    const QString mas = QStringLiteral(" mas");
    r.line(t(5687) + integer(s.raError) + mas);
    r.cell(27, integer(s.raError), integer(s.raError) + mas);
    r.line(t(5013) + integer(s.decError) + mas);
    r.cell(28, integer(s.decError), integer(s.decError) + mas);
    both(t(supplement ? 5706 : 5015) + integer(s.observations));
    // A supplement star gets neither of these two lines.
    if (!supplement) {
        both(t(5688) + integer(s.observationError) + mas);
        both(t(5016) + integer(s.positions));
    }
    // The same field that marks the supplement, written with its sign.
    both(t(5689) + integer(s.catalogues));
    both(t(5690) + num(s.epochRa));
    both(t(5691) + num(s.epochDec));
    const QString masYear = t(718);
    // Columns are label, cell row, caption, tip unit and value; the names in the binding must keep
    // this order.
    for (const auto &[label, row, caption, tipUnit, value] :
         {std::tuple{5692, 29, 5961, 5965, s.pmRa}, std::tuple{5009, 30, 5962, 5966, s.pmDec},
          std::tuple{5693, 31, 5963, 5967, s.pmRaError}, std::tuple{5011, 32, 5964, 5968, s.pmDecError}}) {
        r.line(t(label) + num(value) + masYear);
        r.cell(row, t(caption), num(value), num(value) + t(tipUnit));
    }
    both(t(5694) + num(s.pmRaQuality));
    both(t(5695) + num(s.pmDecQuality));
    both(t(5696) + integer(s.twoMassId));
    both(t(5697) + num(s.j));
    both(t(5698) + num(s.h));
    both(t(5699) + num(s.k));
    both(t(5700) + integer(s.phQuality));
    both(t(5701) + integer(s.ccFlag));
    return r;
}

} // namespace qor::info
