#pragma once
// Program-wide constants set once at start-up: screen metrics in twips, the named colour
// palette, default and night chart colours (from the painter's palette), name tables from
// the UI texts and the refresh intervals.
#include "chart/painter/palette.h"
#include "core/uitexts.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace qor::app {

// 32-bit colour, red in the lowest byte, green in the next, blue in the third.
using Colour = std::uint32_t;

constexpr Colour rgb(int r, int g, int b)
{
    return static_cast<Colour>(r) | (static_cast<Colour>(g) << 8) | (static_cast<Colour>(b) << 16);
}
constexpr int redOf(Colour c) { return static_cast<int>(c & 0xFF); }
constexpr int greenOf(Colour c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int blueOf(Colour c) { return static_cast<int>((c >> 16) & 0xFF); }

// A colour with the high bit set names a system colour (the low byte is its element
// number) and is resolved against the application palette when drawn.
constexpr Colour kSystemColourFlag = 0x80000000u;
constexpr bool isSystemColour(Colour c) { return (c & kSystemColourFlag) != 0; }

// The named palette. Several names share one value; each stays a separate constant.
namespace colours {
inline constexpr Colour Black = rgb(0, 0, 0);
inline constexpr Colour Navy = rgb(0, 0, 128);
inline constexpr Colour NightBlue = rgb(0, 0, 32);
inline constexpr Colour SteelBlue = rgb(0, 79, 117);
inline constexpr Colour Green = rgb(0, 128, 0);
inline constexpr Colour Teal = rgb(0, 128, 128);
inline constexpr Colour Maroon = rgb(128, 0, 0);
inline constexpr Colour Purple = rgb(128, 0, 128);
inline constexpr Colour DarkMagenta = rgb(128, 0, 128);
inline constexpr Colour Violet = rgb(192, 0, 192);
inline constexpr Colour Yellow = rgb(255, 255, 0);
inline constexpr Colour Lemon = rgb(255, 255, 30);
inline constexpr Colour White = rgb(255, 255, 255);
inline constexpr Colour Grey = rgb(128, 128, 128);
inline constexpr Colour Grey16 = rgb(16, 16, 16);
inline constexpr Colour Grey32 = rgb(32, 32, 32);
inline constexpr Colour DarkGrey = rgb(64, 64, 64);
inline constexpr Colour Grey48 = rgb(48, 48, 48);
inline constexpr Colour Grey64 = rgb(64, 64, 64);
inline constexpr Colour Grey128 = rgb(128, 128, 128);
inline constexpr Colour Orange = rgb(255, 128, 0);
inline constexpr Colour PaleOrange = rgb(255, 187, 121);
inline constexpr Colour Olive = rgb(128, 128, 0);
inline constexpr Colour Blue = rgb(0, 0, 255);
inline constexpr Colour DarkCyan = rgb(0, 192, 192);
inline constexpr Colour PaleCyan = rgb(128, 255, 255);
inline constexpr Colour Lime = rgb(0, 255, 0);
inline constexpr Colour Cyan = rgb(0, 255, 255);
inline constexpr Colour Red = rgb(255, 0, 0);
inline constexpr Colour LightRed = rgb(255, 100, 100);
inline constexpr Colour Magenta = rgb(255, 0, 255);
inline constexpr Colour PaleYellow = rgb(255, 255, 100);
inline constexpr Colour Cream = rgb(255, 255, 170);
inline constexpr Colour Silver = rgb(192, 192, 192);
inline constexpr Colour Grey72 = rgb(72, 72, 72);
inline constexpr Colour Grey96 = rgb(96, 96, 96);
inline constexpr Colour Red192 = rgb(192, 0, 0);
inline constexpr Colour Red64 = rgb(64, 0, 0);
inline constexpr Colour Red128 = rgb(128, 0, 0);
inline constexpr Colour Green64 = rgb(0, 64, 0);
inline constexpr Colour Green128 = rgb(0, 128, 0);
inline constexpr Colour Green160 = rgb(0, 160, 0);
inline constexpr Colour Green176 = rgb(0, 176, 0);
inline constexpr Colour Green192 = rgb(0, 192, 0);
inline constexpr Colour BrightWhite = rgb(255, 255, 255);
inline constexpr Colour Plum = rgb(128, 0, 128);
// The window-text colour of the current palette (element 8).
inline constexpr Colour WindowText = kSystemColourFlag | 8u;
} // namespace colours

inline constexpr int kColourPreferenceCount = 49;
inline constexpr int kPlanetPositionColourCount = 18;
inline constexpr int kPlanetVisibilityColourCount = 8;
inline constexpr int kKindTableSize = 30;

using ColourPreferenceArray = std::array<Colour, kColourPreferenceCount>;

// The chart colours of the user's colour list (Windows colour numbers, day or night set);
// a system colour, which the chart cannot show, keeps the chart's default.
chart::ChartColourTable chartColoursOf(const ColourPreferenceArray &preferences);
using PlanetPositionColourArray = std::array<Colour, kPlanetPositionColourCount>;
using PlanetVisibilityColourArray = std::array<Colour, kPlanetVisibilityColourCount>;

// What the screen tells at start-up, in pixels, plus its logical resolution.
struct ScreenMetrics {
    int widthPixels = 1920;
    int heightPixels = 1080;
    double dotsPerInchX = 96.0;
    double dotsPerInchY = 96.0;
    int captionHeightPixels = 23;
    int frameWidthPixels = 4;
    int frameHeightPixels = 4;
    int menuHeightPixels = 20;
};

struct ProgramConstants {
    // Twips per pixel (1440 twips to the inch).
    float ScreenTwipsPerPixelX = 15.0f;
    float ScreenTwipsPerPixelY = 15.0f;

    // Picture-window sizes, twips.
    float ImageViewMaxHeight = 0;
    float ImageViewMaxWidth = 0;
    float ImageViewMinWidth = 0;
    float PictureWindowWidth = 0;
    float WindowBorderAllowance = 120;
    // Window metrics for the wheel handler, twips.
    float WindowCaptionHeight = 0;
    float WindowFrameWidth = 0;
    float WindowFrameHeight = 0;
    float WindowMenuHeight = 0;

    // The chart colours of the painter's palette (default and night sets) as colour numbers.
    ColourPreferenceArray DefaultColourPreferences{};
    ColourPreferenceArray NightColourPreferences{};
    PlanetPositionColourArray DefaultPlanetPositionColours{};
    PlanetVisibilityColourArray DefaultPlanetVisibilityColours{};

    // The chart's per-kind symbol tables, star disc sizes and star colours are the
    // painter's (chart/painter/palette.h).

    std::array<QString, 10> SolarSystemBodyNames;
    // Satellites of Mars, Jupiter, Saturn and Uranus.
    std::array<QStringList, 4> PlanetSatelliteNames;
    std::array<QString, 29> ObjectKindNames;
    // 1 to 8: N, NE, E, SE, S, SW, W, NW (index 0 unused).
    std::array<QString, 9> CompassPointNames;

    // Seconds, index 0 to 9.
    std::array<std::int16_t, 10> RefreshIntervals{};
};

// Twips per pixel for a logical resolution (1440 twips per inch).
float twipsPerPixel(double dotsPerInch);

// Frame allowance of the picture windows, by the system's version name.
float windowBorderAllowance(const QString &windowsVersionName);

// Builds every constant. Name tables come from the UI texts.
ProgramConstants InitConstantsAndVariables(const core::UiTexts &texts, const ScreenMetrics &screen,
                                           const QString &windowsVersionName);

} // namespace qor::app
