// The WDS information: the measures of a double star by its designation.
#include "info/catalogues/catalogueinfo.h"

#include "core/numbertext.h"
#include "core/uitexts.h"

namespace qor::info {

CatalogueInfo BuildWdsInformation(const InfoObject &object, const CatalogueInfoServices &sv)
{
    CatalogueInfo r;
    const core::UiTexts &t = *sv.texts;
    auto integer = [](std::int64_t v) { return core::NumberText(v); };
    r.cell(1, t(6832), t(6832));
    if (!sv.infoWds) {
        r.unwired(*sv.texts, t(6832));
        return r;
    }
    WdsRecord w;
    std::int32_t error = 0;
    if (sv.infoWds(IdentifierText(object), float(object.rightAscension), float(object.declination), w, error) != 0) {
        r.messageFirst = 6833;
        r.messageSecond = error;
        return r;
    }
    // "BD+12 345" style: a blank after the catalogue prefix unless one is there.
    QString dm = w.durchmusterung;
    if (dm.size() >= 4 && dm.at(3) != QLatin1Char(' '))
        dm.insert(3, QLatin1Char(' '));
    // Line label & value; cell with caption; tool tip label & value & suffix.
    auto row = [&](int label, const QString &value, int cellRow, int caption, const QString &unit = {}) {
        r.line(t(label) + value + unit);
        r.cell(cellRow, t(caption), value, t(label) + value + unit);
    };
    if (w.firstYear > 0)
        row(6846, integer(w.firstYear), 13, 6847);
    if (w.lastYear > 0)
        row(6848, integer(w.lastYear), 14, 6849);
    // A pair of the summary has at least one measure: 0 is a count the source does not
    // give (the data build's subset).
    if (w.measures > 0)
        row(6850, integer(w.measures), 24, 6851);
    if (w.firstAngle >= 0)
        row(6852, integer(w.firstAngle), 25, 6853);
    if (w.lastAngle >= 0)
        row(6854, integer(w.lastAngle), 26, 6855);
    if (w.firstSeparation >= 0.0f)
        row(6856, core::NumberText(w.firstSeparation, sv.locale), 27, 6857);
    if (w.lastSeparation >= 0.0f)
        row(6858, core::NumberText(w.lastSeparation, sv.locale), 28, 6859);
    if (w.secondaryMagnitude > -10.0f)
        row(6860, core::NumberText(w.secondaryMagnitude, sv.locale), 9, 6861);
    if (!w.spectralType.isEmpty()) {
        r.line(t(6836) + w.spectralType);
        r.cell(19, t(6837), w.spectralType, w.spectralType);
    }
    const std::tuple<int, std::int16_t, int, int> motions[] = {{6838, w.pmRaPrimary, 29, 6839},
                                                               {6840, w.pmDecPrimary, 30, 6841},
                                                               {6842, w.pmRaSecondary, 31, 6843},
                                                               {6844, w.pmDecSecondary, 32, 6845}};
    for (const auto &[label, value, cellRow, caption] : motions)
        if (value > -1000)
            row(label, integer(value), cellRow, caption, t(6022));
    const std::tuple<int, const QString &, int, int> texts[] = {{6862, w.discoverer, 15, 6863},
                                                                {6864, w.components, 16, 6865},
                                                                {6866, w.notes, 17, 6867},
                                                                {6868, dm, 18, 6869}};
    for (const auto &[label, value, cellRow, caption] : texts)
        if (!value.isEmpty())
            row(label, value, cellRow, caption);
    if (w.pairs > 1) {
        const QString pairs = integer(w.pairs) + t(6933);
        r.line(pairs);
        r.other(pairs);
    }
    return r;
}

} // namespace qor::info
