// The GCVS information: the variability record of a variable star, found by its name.
#include "info/catalogues/catalogueinfo.h"

#include <cstring>

#include "core/numbertext.h"
#include "core/uitexts.h"

namespace qor::info {

namespace {

// A NUL-padded field of the record as text, cut at its first NUL.
template <std::size_t N>
QString fieldText(const char (&field)[N])
{
    // The length is capped at N, so a field filled to its last byte, with no NUL, is not read past
    // its end.
    return core::decodeWindows1252(QByteArray(field, qsizetype(strnlen(field, N))));
}

} // namespace

// After the lookup the record is walked field by field, and each optional field has its own mark
// for "none": zero, -1000, a negative number or an empty text. A new field needs the test that
// fits its own mark.
CatalogueInfo BuildGcvsInformation(const InfoObject &object, const CatalogueInfoServices &sv)
{
    CatalogueInfo r;
    const core::UiTexts &t = *sv.texts;
    r.cell(1, t(6348), t(6348));
    if (!sv.infoGcvs) {
        r.unwired(*sv.texts, t(6348));
        return r;
    }
    vur::GcvsRecord g;
    // Clearing the record first means that fields the lookup leaves untouched read as zero or as
    // empty text.
    std::memset(&g, 0, sizeof g);
    std::int32_t error = 0;
    // The star is found by identifier and position together. On failure the result keeps just the
    // title cell and the two message numbers.
    if (sv.infoGcvs(IdentifierText(object), float(object.rightAscension), float(object.declination), g, error) != 0) {
        r.messageFirst = 6350;
        r.messageSecond = error;
        return r;
    }
    auto integer = [](std::int64_t v) { return core::NumberText(v); };
    // A line and the same text as an other-information item (the lines without a cell).
    auto item = [&](const QString &text) {
        r.line(text);
        r.other(text);
    };
    // A line "label & value" and cell `row` with its caption (tool tip = the value).
    auto withCell = [&](int label, const QString &value, int row, int caption) {
        // Caption 0 means no caption: the cell is then written with the value and its tool tip
        // alone, as for the constellation.
        r.line(t(label) + value);
        if (caption)
            r.cell(row, t(caption), value, value);
        else
            r.cell(row, value, value);
    };
    // A label-only line chosen by a code; codes outside the table add nothing.
    auto coded = [&](std::int16_t code, std::initializer_list<std::pair<int, int>> table) {
        // Compares the code with each pair's first number and writes the text of the second: a
        // maxKind of 2 gives text 6364, and 0 gives no line.
        for (const auto &[value, text] : table)
            if (code == value)
                item(t(text));
    };

    // Without the text service the constellation is empty, but its line and cell and the name line
    // that ends with it are still written.
    const QString constellation = sv.constellationText ? sv.constellationText(g.constellation) : QString();
    withCell(243, constellation, 13, 0);
    item(t(6353) + integer(g.number) + t(6354) + constellation);
    if (g.component > 0) {
        // Components 1 to 9 are shown as digits, 10 as "A" and anything higher as "B"; zero or
        // less has no line.
        const QString component = g.component <= 9   ? integer(g.component)
                                  : g.component == 10 ? QStringLiteral("A")
                                                      : QStringLiteral("B");
        item(t(6355) + component);
    }
    if (g.positionPrecision > 0)
        item(t(6356));
    r.cell(22, t(6358), QString(""));  // no tool tip: an empty, not a null, text
    withCell(6357, fieldText(g.variabilityType), 15, 6387);
    // Magnitudes may be zero or negative, so absence is marked by -1000 and not by zero.
    if (g.maxMagnitude > -1000.0f)
        withCell(6359, core::NumberText(g.maxMagnitude, sv.locale), 24, 6360);
    if (g.minMagnitude > -1000.0f)
        withCell(6361, core::NumberText(g.minMagnitude, sv.locale), 25, 6362);
    coded(g.maxKind, {{1, 6363}, {2, 6364}, {3, 6365}});
    if (g.maxFlag == 1)
        item(t(6366));
    if (g.maxAlternativeSystem == 1)
        item(t(6367));
    coded(g.minKind, {{2, 6368}, {3, 6369}});
    if (g.minFlag == 1)
        item(t(6370));
    if (const QString alt = fieldText(g.minAlternativeSystem); !alt.isEmpty())
        item(t(6371) + alt);
    if (const QString system = fieldText(g.photometricSystem); !system.isEmpty())
        withCell(6372, system, 17, 6382);
    // Here zero or less means no epoch; the same rule holds for the nova year and the period
    // below.
    if (g.epoch > 0.0)
        withCell(6373, core::NumberText(g.epoch, sv.locale), 18, 6383);
    coded(g.epochQualifier, {{1, 6374}, {2, 6375}, {3, 6376}});
    if (g.novaYear > 0)
        item(t(6377) + integer(g.novaYear));
    if (g.novaYearFlag == 1)
        item(t(6378));
    if (g.period > 0.0)
        withCell(6379, core::NumberText(g.period, sv.locale), 21, 6381);
    coded(g.periodQualifier, {{1, 6384}, {2, 6385}, {3, 6386}});
    if (g.periodUncertain == 1)
        item(t(6388));
    coded(g.periodRelation, {{1, 6389}, {2, 6390}});
    // Zero is a real value for this field and just a negative one means none, so the test differs
    // from the period's.
    if (g.riseDuration >= 0)
        withCell(6392, integer(g.riseDuration), 20, 6391);
    if (g.riseDurationUncertain == 1)
        item(t(6393));
    // All three fields are decoded up front; the loop then skips the empty ones, so a missing text
    // leaves neither a line nor a cell.
    const std::tuple<int, QString, int, int> texts[] = {{6394, fieldText(g.spectralType), 19, 6395},
                                                        {6396, fieldText(g.starReference), 14, 6397},
                                                        {6398, fieldText(g.chartReference), 16, 6399}};
    for (const auto &[label, value, row, caption] : texts)
        if (!value.isEmpty())
            withCell(label, value, row, caption);
    if (const QString other = fieldText(g.otherName); !other.isEmpty())
        item(t(6400) + other);
    return r;
}

} // namespace qor::info
