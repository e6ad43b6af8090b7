#include "options/colours.h"

#include "chart/painter/palette.h"
#include "core/texthelpers.h"

namespace qor::options {

ColourItems ChartColourItems(const chart::ColourLookupTable &lookup, const core::UiTexts &texts)
{
    ColourItems items;
    for (const chart::ColourLookupEntry &e : lookup) {
        items.captions << texts.text(e.CaptionText);
        items.entries.push_back(e.ColourIndex);
    }
    return items;
}

ColourItems PlanetColourItems(int mode, const core::UiTexts &texts)
{
    static const int positions[] = {1523, 1524, 1525, 1526, 1527, 1528, 1539, 1540, 1529,
                                    1530, 1531, 1532, 1533, 1534, 1535, 1536, 1537, 1538};
    static const int visibility[] = {7070, 7071, 7072, 7073, 7074, 7075, 7076, 7077};
    ColourItems items;
    const int *numbers = mode == 2 ? positions : visibility;
    const int count = mode == 2 ? 18 : 8;
    for (int i = 0; i < count; ++i) {
        items.captions << texts.text(numbers[i]);
        items.entries.push_back(i);
    }
    return items;
}

std::array<std::uint32_t, 49> ChartColourDefaults()
{
    std::array<std::uint32_t, 49> out{};
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = chart::winFromRgb(chart::defaultChartColours()[i]);
    return out;
}

QString ColourText(std::uint32_t colour)
{
    return QStringLiteral("%1/%2/%3").arg(colour & 0xff).arg((colour >> 8) & 0xff).arg((colour >> 16) & 0xff);
}

namespace {

// An integer text's value, or -1 when it does not fit in 0..511 (however long it is).
int indexValue(const QString &text)
{
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    return ok && v >= 0 && v <= 511 ? static_cast<int>(v) : -1;
}

} // namespace

SkyBackgroundIndexes CheckSkyBackgroundIndexes(const QString &night, const QString &day)
{
    SkyBackgroundIndexes r;
    if (night.isEmpty() || day.isEmpty()) {
        r.message = 1861;
        return r;
    }
    if (!core::IsSignedInteger(night) || !core::IsSignedInteger(day)) {
        r.message = 1862;
        return r;
    }
    r.night = indexValue(night);
    r.day = indexValue(day);
    if (r.night < 0 || r.day < 0) {
        r.message = 1863;
        return r;
    }
    r.store = true;
    if (r.night > r.day) {
        std::swap(r.night, r.day);
        r.message = 1864;
    }
    return r;
}

} // namespace qor::options
