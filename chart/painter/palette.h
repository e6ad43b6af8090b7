#pragma once
// Colour and size tables of the chart drawing, fixed at start-up. Colours are QRgb
// (0xAARRGGBB, alpha ignored by the chart); the user's chart colours replace the
// defaults of ChartColours when the colour list of the settings is valid.
#include <QRgb>
#include <QString>
#include <array>
#include <cstdint>

namespace qor::chart {

// Windows-style 32-bit colour (red in the low byte) to QRgb and back.
constexpr QRgb rgbFromWin(std::uint32_t c) { return qRgb(int(c & 255), int((c >> 8) & 255), int((c >> 16) & 255)); }
constexpr std::uint32_t winFromRgb(QRgb c) { return std::uint32_t(qRed(c)) | (std::uint32_t(qGreen(c)) << 8) | (std::uint32_t(qBlue(c)) << 16); }

// Named colours the chart layers use.
namespace colour {
constexpr QRgb Black = qRgb(0, 0, 0);
constexpr QRgb DarkGrey = qRgb(64, 64, 64);
constexpr QRgb Grey = qRgb(128, 128, 128);
constexpr QRgb Silver = qRgb(192, 192, 192);
constexpr QRgb White = qRgb(255, 255, 255);
constexpr QRgb Yellow = qRgb(255, 255, 0);
constexpr QRgb PaleYellow = qRgb(255, 255, 100);
constexpr QRgb Red = qRgb(255, 0, 0);
constexpr QRgb Green = qRgb(0, 128, 0);
constexpr QRgb Lime = qRgb(0, 255, 0);
constexpr QRgb Blue = qRgb(0, 0, 255);
constexpr QRgb Cyan = qRgb(0, 255, 255);
constexpr QRgb Orange = qRgb(255, 128, 0);
constexpr QRgb Maroon = qRgb(128, 0, 0);
constexpr QRgb Cream = qRgb(255, 255, 170);
constexpr QRgb Lemon = qRgb(255, 255, 30);
} // namespace colour

constexpr int ChartColourCount = 49;
using ChartColourTable = std::array<QRgb, ChartColourCount>;

// The default chart colours (index meanings: background 0, below the horizon 1, ...,
// artificial-satellite labels 48) and the night-vision set.
const ChartColourTable &defaultChartColours();
const ChartColourTable &nightChartColours();

// Parses the comma list of the chart-colour setting (Windows colour numbers). 49 values
// replace every entry; 11 to 48 values replace that many first entries; any other count,
// or a value that is not a number, leaves the defaults.
ChartColourTable chartColoursFromSetting(const QString &list);

// Star-disc radius in twips per size class 1..25 (index 0 unused).
const std::array<float, 26> &starDiscSizes();
// Star colour per colour class 1..10 (index 0 black). A true-colour picture renders each
// palette colour as it is, so these are the palette colours themselves.
const std::array<QRgb, 11> &starColours();

constexpr int KindCount = 30;
// Per object kind (0..29): symbol colour, size-circle line style (0 solid, 2 dotted),
// outline and hatch colours of extended objects drawn as symbols, and the set used by
// the extended-object pass of the painter (entry 12).
const std::array<QRgb, KindCount> &kindColours();
const std::array<std::int16_t, KindCount> &kindLineStyles();
const std::array<QRgb, KindCount> &extendedOutlineColours();
const std::array<QRgb, KindCount> &extendedFillColours();
const std::array<QRgb, KindCount> &extendedOutlineColours2();
const std::array<QRgb, KindCount> &extendedFillColours2();

} // namespace qor::chart
