// The Tycho-2 information: the 124-byte record of the star by its TYC numbers.
#include "info/catalogues/catalogueinfo.h"

#include <QStringList>

#include "core/numbertext.h"
#include "core/uitexts.h"

namespace qor::info {

// Shows a Tycho-2 record found by the three TYC numbers of the identifier and the object's place.
// A malformed identifier, a missing service and a failed look-up share one exit with a message
// pair. After that each field is tested against its own "no value" limit; those with a cell write
// line and cell, the others go through a helper that also sends the line to the other information.
// One field, the correlation, decides how the VT magnitude and its error are labelled.
CatalogueInfo BuildTycho2Information(const InfoObject &object, const CatalogueInfoServices &sv)
{
    CatalogueInfo r;
    const core::UiTexts &t = *sv.texts;
    auto num = [&](float v) { return core::NumberText(v, sv.locale); };
    auto integer = [](std::int64_t v) { return core::NumberText(v); };
    r.cell(1, t(5945), t(5945));

    // Exactly three parts between "-", each a 16-bit number.
    const QStringList parts = IdentifierText(object).split(QLatin1Char('-'));
    std::int16_t tyc[3] = {};
    bool ok = parts.size() == 3;
    for (int i = 0; ok && i < 3; ++i) {
        // toInt sets ok afresh for each part, and the loop condition then stops at the first bad
        // one. "1-70000-1" fails at its second part, because 70000 does not fit 16 bits.
        const int v = parts[i].toInt(&ok);
        ok = ok && v >= -32768 && v <= 32767;
        tyc[i] = std::int16_t(v);
    }
    vur::Tycho2Record rec{};
    // Preset so that a bad identifier or a missing service, which never reach the look-up, still
    // report a number.
    std::int32_t error = 711;
    if (!ok || !sv.infoTycho2 ||
        sv.infoTycho2(tyc[0], tyc[1], tyc[2], float(object.rightAscension), float(object.declination), rec,
                      error) != 0) {
        r.messageFirst = 710;
        r.messageSecond = error;
        return r;
    }
    // Every line without a cell also goes to the other information.
    auto lone = [&](const QString &l) {
        r.line(l);
        r.other(l);
    };
    const int kind = object.flags;
    // Kinds 0 to 2 take the consecutive texts 713 to 715, 3 and 4 have texts elsewhere, and a kind
    // above 4 gives an empty line.
    lone(kind <= 2 ? t(713 + kind) : kind == 3 ? t(5884) : kind == 4 ? t(5885) : QString());
    const QString mpy = t(718);
    // A proper motion can be negative, so its absence needs a marker far outside the real range.
    // The errors below cannot be, so there anything above -1 counts as given.
    if (rec.pmRa > vur::NoProperMotion) {
        r.line(t(716) + num(rec.pmRa) + mpy);
        r.cell(29, t(5961), num(rec.pmRa), num(rec.pmRa) + t(5965));
    }
    if (rec.pmDec > vur::NoProperMotion) {
        r.line(t(717) + num(rec.pmDec) + mpy);
        r.cell(30, t(5962), num(rec.pmDec), num(rec.pmDec) + t(5966));
    }
    if (rec.errorPmRa > -1.0f) {
        r.line(t(727) + num(rec.errorPmRa) + mpy);
        r.cell(31, t(5963), num(rec.errorPmRa), num(rec.errorPmRa) + t(5967));
    }
    if (rec.errorPmDec > -1.0f) {
        r.line(t(728) + num(rec.errorPmDec) + mpy);
        r.cell(32, t(5964), num(rec.errorPmDec), num(rec.errorPmDec) + t(5968));
    }
    const QString mas = QStringLiteral(" mas");
    // A star without mean place (flag X, Tycho-1 supplement stars) writes no mean-place
    // lines: its -1000 is no angle.
    if (rec.meanRa > -1000.0f && rec.meanDec > -1000.0f) {
        lone(t(721) + CatalogueHms(sv, double(rec.meanRa)));
        lone(t(722) + CatalogueDms(sv, double(rec.meanDec)));
    }
    if (rec.errorRa > -1)
        lone(t(725) + integer(rec.errorRa) + mas);
    if (rec.errorDec > -1)
        lone(t(726) + integer(rec.errorDec) + mas);
    if (rec.meanEpochRa > -1.0f)
        lone(t(729) + num(rec.meanEpochRa));
    if (rec.meanEpochDec > -1.0f)
        lone(t(730) + num(rec.meanEpochDec));
    // Both coordinates must be present; half a position is not written.
    if (rec.observedRa > -1000.0f && rec.observedDec > -1000.0f) {
        lone(t(723) + CatalogueHms(sv, double(rec.observedRa)));
        lone(t(724) + CatalogueDms(sv, double(rec.observedDec)));
    }
    if (rec.errorObservedRa > -1.0f) {
        r.line(t(745) + num(rec.errorObservedRa) + mas);
        r.cell(27, num(rec.errorObservedRa), num(rec.errorObservedRa) + mas);
    }
    if (rec.errorObservedDec > -1.0f) {
        r.line(t(746) + num(rec.errorObservedDec) + mas);
        r.cell(28, num(rec.errorObservedDec), num(rec.errorObservedDec) + mas);
    }
    if (rec.observedEpochRa > -1.0f)
        lone(t(747) + num(rec.observedEpochRa));
    if (rec.observedEpochDec > -1.0f)
        lone(t(748) + num(rec.observedEpochDec));
    if (rec.positions > -1)
        lone(t(731) + integer(rec.positions));
    // The exact comparison works because -1000 is stored in a float without rounding. When it
    // holds, the VT line takes another label and goes to the other information instead of cell 24.
    const bool hp = rec.correlation == -1000.0f;
    if (rec.vt > -1000.0f) {
        if (hp) {
            lone(t(5886) + num(rec.vt));
        } else {
            r.line(t(732) + num(rec.vt));
            r.cell(24, t(5957), num(rec.vt), num(rec.vt));
        }
    }
    if (rec.bt > -1000.0f) {
        r.line(t(733) + num(rec.bt));
        r.cell(25, t(5958), num(rec.bt), num(rec.bt));
    }
    if (rec.errorVt > -1.0f)
        lone((hp ? t(5887) : t(734)) + num(rec.errorVt));
    if (rec.errorBt > -1.0f)
        lone(t(735) + num(rec.errorBt));
    // Label and value stand side by side here, so a new fit value needs only a new pair.
    const std::pair<int, float> fits[] = {{736, rec.fitRa}, {737, rec.fitDec}, {738, rec.fitPmRa}, {739, rec.fitPmDec}};
    for (const auto &[label, v] : fits)
        if (v > -1.0f)
            lone(t(label) + num(v));
    if (rec.proximity > -1)
        lone(t(740) + integer(rec.proximity));
    // The value is the offset into the texts: 0 gives 741 and 1 gives 742. Other values write
    // nothing.
    if (rec.tycho1 == 0 || rec.tycho1 == 1)
        lone(t(741 + rec.tycho1));
    if (rec.hip > -1)
        lone(t(743) + integer(rec.hip));
    std::size_t n = 0;
    // Stops at a NUL or after four characters, so the field need not be terminated.
    while (n < 4 && rec.ccdm[n] != '\0')
        ++n;
    const QString ccdm = QString::fromLatin1(rec.ccdm, qsizetype(n));
    if (ccdm != QStringLiteral(" ") && ccdm != QStringLiteral("   "))
        lone(t(744) + ccdm);
    if (rec.solutionType >= 0 && rec.solutionType <= 2)
        lone(t(749 + rec.solutionType));
    // Tests the same marker as hp, so a star with the alternative VT label never has this line.
    if (rec.correlation > -1000.0f)
        lone(t(752) + num(rec.correlation));
    return r;
}

} // namespace qor::info
