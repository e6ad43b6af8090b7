/*
 * Serves the chart's fixed tables as references to function-local statics, so a caller may hold
 * such a reference while the program runs. chartColoursFromSetting differs: it lays the user's
 * list over a copy of the default table and returns that copy by value, leaving the shared
 * defaults untouched. The per-kind tables are built through perKind, which spreads 18 values over
 * the 30 object kinds. Entries are found by position alone, so inserting or dropping one shifts
 * the meaning of those after it.
 */
#include "chart/painter/palette.h"

#include <QStringList>

namespace qor::chart {

namespace {
constexpr QRgb c(int r, int g, int b) { return qRgb(r, g, b); }
} // namespace

const ChartColourTable &defaultChartColours()
{
    // A std::array accepts too short a list and fills the tail with 0, so a dropped entry still
    // compiles and leaves index 48 black with alpha 0.
    static const ChartColourTable t = {
        c(0, 0, 0), c(16, 16, 16), c(0, 64, 0), c(0, 128, 128), c(0, 0, 255),          // 0-4
        c(255, 128, 0), c(128, 0, 128), c(128, 0, 0), c(96, 96, 96), c(0, 0, 0),       // 5-9
        c(192, 192, 192), c(255, 255, 100), c(255, 255, 0), c(0, 255, 0), c(255, 0, 0), // 10-14
        c(0, 255, 0), c(192, 192, 192), c(192, 0, 0), c(0, 64, 0), c(192, 0, 0),       // 15-19
        c(192, 0, 0), c(128, 128, 0), c(0, 176, 0), c(0, 192, 192), c(255, 255, 0),    // 20-24
        c(128, 0, 0), c(0, 255, 0), c(0, 255, 0), c(255, 0, 0), c(128, 128, 0),        // 25-29
        c(255, 128, 0), c(255, 0, 0), c(0, 0, 255), c(128, 128, 128), c(0, 255, 0),    // 30-34
        c(192, 192, 192), c(255, 0, 0), c(0, 0, 128), c(64, 64, 64), c(0, 79, 117),    // 35-39
        c(96, 96, 96), c(192, 192, 192), c(0, 255, 0), c(255, 255, 100), c(128, 128, 128), // 40-44
        c(128, 128, 128), c(128, 0, 0), c(128, 128, 255), c(128, 128, 128)};           // 45-48
    return t;
}

const ChartColourTable &nightChartColours()
{
    // Keeps the same 49 positions as the default table. A user's list is never laid over this one.
    static const ChartColourTable t = {
        c(0, 0, 0), c(32, 32, 32), c(48, 48, 48), c(192, 0, 0), c(255, 0, 0),
        c(255, 0, 0), c(255, 0, 0), c(255, 0, 0), c(192, 0, 0), c(0, 0, 0),
        c(192, 0, 0), c(192, 0, 0), c(192, 0, 0), c(192, 0, 0), c(255, 0, 0),
        c(0, 255, 0), c(255, 0, 0), c(192, 0, 0), c(192, 0, 0), c(192, 0, 0),
        c(192, 0, 0), c(128, 0, 0), c(128, 0, 0), c(255, 0, 0), c(192, 0, 0),
        c(192, 0, 0), c(255, 0, 0), c(192, 0, 0), c(192, 0, 0), c(192, 0, 0),
        c(255, 0, 0), c(255, 0, 0), c(255, 0, 0), c(192, 0, 0), c(192, 0, 0),
        c(192, 0, 0), c(192, 0, 0), c(192, 0, 0), c(64, 64, 64), c(64, 0, 0),
        c(96, 96, 96), c(96, 96, 96), c(96, 96, 96), c(192, 192, 192), c(128, 128, 128),
        c(128, 128, 128), c(128, 0, 0), c(128, 0, 0), c(128, 128, 128)};
    return t;
}

ChartColourTable chartColoursFromSetting(const QString &list)
{
    ChartColourTable t = defaultChartColours();
    if (list.trimmed().isEmpty())
        return t;
    // Empty parts are kept, so a trailing comma adds an entry that fails the number test and
    // rejects the whole list.
    const QStringList parts = list.split(QLatin1Char(','));
    const int n = int(parts.size());
    if (n < 11 || n > ChartColourCount)
        return t;
    // Values go into a second copy, so that a bad one, even the last, returns t with nothing of
    // the list applied.
    ChartColourTable read = t;
    for (int i = 0; i < n; ++i) {
        bool ok = false;
        const qlonglong v = parts[i].trimmed().toLongLong(&ok);
        // The text is read in base 10, so hexadecimal digits fail here too.
        if (!ok || v < 0 || v > 0xFFFFFF)
            return t;
        // Red is the low byte: 255 becomes qRgb(255, 0, 0) and 16711680 (0xFF0000) becomes qRgb(0,
        // 0, 255).
        read[std::size_t(i)] = rgbFromWin(std::uint32_t(v));
    }
    return read;
}

const std::array<float, 26> &starDiscSizes()
{
    // Classes 1 to 13 share 15 twips, one pixel at 96 dpi; growth starts at class 14 with 30 and
    // ends at class 25 with 160.
    static const std::array<float, 26> t = {0, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
                                            30, 40, 60, 70, 90, 100, 110, 120, 130, 140, 150, 160};
    return t;
}

const std::array<QRgb, 11> &starColours()
{
    static const std::array<QRgb, 11> t = {colour::Black, colour::Blue, colour::Cyan, colour::White,
                                           colour::Cream, colour::Lemon, colour::Orange, colour::Red,
                                           colour::Maroon, colour::Maroon, colour::Silver};
    return t;
}

namespace {
// Kinds 23, 24, 25, 28 and 29 have no parameter and keep the 0 of the value-initialised array:
// black with alpha 0 as a colour, solid as a line style.
template <typename T>
std::array<T, KindCount> perKind(T k0, T k1to4, T k5to7, T k8, T k9, T k10, T k11, T k12, T k13, T k14, T k15,
                                 T k16, T k17, T k18to20, T k21, T k22, T k26, T k27)
{
    std::array<T, KindCount> t{};
    t[0] = k0;
    for (int i = 1; i <= 4; ++i) t[std::size_t(i)] = k1to4;
    for (int i = 5; i <= 7; ++i) t[std::size_t(i)] = k5to7;
    t[8] = k8; t[9] = k9; t[10] = k10; t[11] = k11; t[12] = k12; t[13] = k13; t[14] = k14;
    t[15] = k15; t[16] = k16; t[17] = k17;
    for (int i = 18; i <= 20; ++i) t[std::size_t(i)] = k18to20;
    t[21] = k21; t[22] = k22; t[26] = k26; t[27] = k27;
    return t;
}
constexpr QRgb S = qRgb(192, 192, 192), W = qRgb(255, 255, 255), R = qRgb(255, 0, 0), M = qRgb(255, 0, 255),
               L = qRgb(0, 255, 0), G = qRgb(0, 128, 0);
} // namespace

const std::array<QRgb, KindCount> &kindColours()
{
    static const auto t = perKind<QRgb>(S, W, S, R, R, M, M, L, G, L, M, L, R, S, W, S, M, M);
    return t;
}

const std::array<std::int16_t, KindCount> &kindLineStyles()
{
    // The 2s fall on kinds 9, 10, 12, 13, 15 and 27. The explicit int16_t is needed: from these
    // literals T would be deduced as int, and the array would not match the return type.
    static const auto t = perKind<std::int16_t>(0, 0, 0, 0, 2, 2, 0, 2, 2, 0, 2, 0, 0, 0, 0, 0, 0, 2);
    return t;
}

const std::array<QRgb, KindCount> &extendedOutlineColours()
{
    // Differs from kindColours only at kinds 10, 12 and 17.
    static const auto t = perKind<QRgb>(S, W, S, R, R, qRgb(192, 0, 192), M, qRgb(0, 192, 0), G, L, M, L, S, S, W,
                                        S, M, M);
    return t;
}

const std::array<QRgb, KindCount> &extendedFillColours()
{
    const QRgb dr = qRgb(192, 0, 0), pu = qRgb(128, 0, 128), dg = qRgb(0, 64, 0);
    static const auto t = perKind<QRgb>(S, W, S, dr, dr, pu, pu, dg, dg, dg, pu, dg, qRgb(64, 64, 64), S, W, S,
                                        pu, pu);
    return t;
}

const std::array<QRgb, KindCount> &extendedOutlineColours2()
{
    // Differs from extendedOutlineColours only at kinds 10 and 12.
    static const auto t = perKind<QRgb>(S, W, S, R, R, M, M, G, G, L, M, L, S, S, W, S, M, M);
    return t;
}

const std::array<QRgb, KindCount> &extendedFillColours2()
{
    const QRgb dr = qRgb(192, 0, 0), pu = qRgb(128, 0, 128), dg = qRgb(0, 64, 0), gy = qRgb(64, 64, 64);
    // Differs from extendedFillColours only at kind 12, dark grey here instead of dark green.
    static const auto t = perKind<QRgb>(S, W, S, dr, dr, pu, pu, gy, dg, dg, pu, dg, gy, S, W, S, pu, pu);
    return t;
}

} // namespace qor::chart
