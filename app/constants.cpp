/*
 * Turns the screen's pixel sizes, the UI texts and the painter's palette into one ProgramConstants
 * value, returned by copy with no state kept here. The twips-per-pixel factors come first, since
 * the window sizes and metrics are products of them. The reverse path for colours, from a user's
 * list back to the painter's table, is chartColoursOf.
 */
#include "app/constants.h"

#include "chart/painter/palette.h"

namespace qor::app {

namespace {

// An initializer shorter than the array would still compile and leave the missing entries 0, which
// is black.
constexpr PlanetPositionColourArray kDefaultPlanetPositionColours = {
    rgb(0, 0, 0),       rgb(72, 72, 72),   rgb(72, 72, 72),    rgb(255, 255, 100), rgb(72, 72, 72),   rgb(255, 255, 255),
    rgb(255, 255, 100), rgb(0, 255, 0),    rgb(0, 128, 128),   rgb(255, 255, 255), rgb(192, 192, 192), rgb(0, 128, 0),
    rgb(255, 0, 0),     rgb(128, 0, 0),    rgb(255, 0, 255),   rgb(0, 255, 0),     rgb(0, 0, 255),    rgb(128, 128, 0),
};

constexpr PlanetVisibilityColourArray kDefaultPlanetVisibilityColours = {
    rgb(192, 192, 192), rgb(0, 128, 0), rgb(255, 0, 0),   rgb(128, 0, 0),
    rgb(255, 0, 255),   rgb(0, 255, 0), rgb(0, 255, 255), rgb(255, 255, 255),
};

// UI text number by object kind. Mostly 20 + index, but 15, 16 and those from 22 on lie elsewhere,
// so the run cannot be computed: index 17 gives 37, index 22 gives 7573.
constexpr int kObjectKindTexts[29] = {20,   21,   22,   23,   24,   25,   26, 27, 28, 29,   30,   31,   32,   33,  34,
                                      7571, 7572, 37,   38,   39,   40,   41, 7573, 6980, 7810, 8429, 8561, 8562, 8762};

} // namespace

float twipsPerPixel(double dotsPerInch)
{
    // A resolution of zero or less would divide by zero or give a negative size; 15 is the value
    // for 96 dpi.
    if (dotsPerInch <= 0.0)
        return 15.0f;
    return static_cast<float>(1440.0 / dotsPerInch);
}

float windowBorderAllowance(const QString &windowsVersionName)
{
    // The match is on the whole name, case included: "Windows 8.1" gets 120.
    if (windowsVersionName == QLatin1String("Windows 7") || windowsVersionName == QLatin1String("Windows Vista")
        || windowsVersionName == QLatin1String("Windows 8"))
        return 240.0f;
    return 120.0f;
}

ProgramConstants InitConstantsAndVariables(const core::UiTexts &texts, const ScreenMetrics &screen,
                                           const QString &windowsVersionName)
{
    ProgramConstants c;
    c.ScreenTwipsPerPixelX = twipsPerPixel(screen.dotsPerInchX);
    c.ScreenTwipsPerPixelY = twipsPerPixel(screen.dotsPerInchY);

    // At 1920 x 1080 and 96 dpi this is 28800 x 16200 twips, so the image view may be 21600 wide
    // and 11340 high.
    const float screenWidth = static_cast<float>(screen.widthPixels) * c.ScreenTwipsPerPixelX;
    const float screenHeight = static_cast<float>(screen.heightPixels) * c.ScreenTwipsPerPixelY;
    c.ImageViewMaxHeight = screenHeight * 0.7f;
    c.PictureWindowWidth = screenWidth * 0.3f;
    c.ImageViewMinWidth = screenWidth * 0.3f;
    c.ImageViewMaxWidth = screenWidth * 0.75f;

    for (int i = 0; i < 10; ++i)
        c.SolarSystemBodyNames[i] = texts.text(385 + i);
    for (int i = 0; i < 29; ++i)
        c.ObjectKindNames[i] = texts.text(kObjectKindTexts[i]);
    c.PlanetSatelliteNames[0] = {texts.text(6568), texts.text(6569)};
    c.PlanetSatelliteNames[1] = {texts.text(5207), texts.text(5208), texts.text(5209), texts.text(5210)};
    for (int n = 6570; n <= 6577; ++n)
        c.PlanetSatelliteNames[2].append(texts.text(n));
    for (int n = 6578; n <= 6582; ++n)
        c.PlanetSatelliteNames[3].append(texts.text(n));
    // Texts 473 to 480; starting at 1 leaves index 0 empty.
    for (int i = 1; i <= 8; ++i)
        c.CompassPointNames[i] = texts.text(472 + i);

    for (int i = 0; i < kColourPreferenceCount; ++i) {
        // The painter's colours are converted to the red-lowest order of Colour; chartColoursOf
        // converts back.
        c.DefaultColourPreferences[std::size_t(i)] = chart::winFromRgb(chart::defaultChartColours()[std::size_t(i)]);
        c.NightColourPreferences[std::size_t(i)] = chart::winFromRgb(chart::nightChartColours()[std::size_t(i)]);
    }
    c.DefaultPlanetPositionColours = kDefaultPlanetPositionColours;
    c.DefaultPlanetVisibilityColours = kDefaultPlanetVisibilityColours;

    c.RefreshIntervals = {5, 10, 15, 30, 60, 120, 300, 600, 900, 1800};

    // Already in twips, so not scaled, unlike the pixel metrics below: a 23-pixel caption at 96
    // dpi becomes 345.
    c.WindowBorderAllowance = windowBorderAllowance(windowsVersionName);
    c.WindowCaptionHeight = static_cast<float>(screen.captionHeightPixels) * c.ScreenTwipsPerPixelY;
    c.WindowFrameWidth = static_cast<float>(screen.frameWidthPixels) * c.ScreenTwipsPerPixelX;
    c.WindowFrameHeight = static_cast<float>(screen.frameHeightPixels) * c.ScreenTwipsPerPixelY;
    c.WindowMenuHeight = static_cast<float>(screen.menuHeightPixels) * c.ScreenTwipsPerPixelY;
    return c;
}

chart::ChartColourTable chartColoursOf(const ColourPreferenceArray &preferences)
{
    // Starting from the full default table means entries that are skipped, or lie beyond the
    // shorter array, still hold a usable colour. The day defaults fill in for a night list too.
    chart::ChartColourTable t = chart::defaultChartColours();
    for (std::size_t i = 0; i < t.size() && i < preferences.size(); ++i)
        if (!isSystemColour(preferences[i]))
            t[i] = chart::rgbFromWin(preferences[i]);
    return t;
}

} // namespace qor::app
