#include "app/constants.h"

namespace qor::app {

namespace {

constexpr ColourPreferenceArray kDefaultColourPreferences = {
    rgb(0, 0, 0), rgb(16, 16, 16), rgb(0, 64, 0), rgb(0, 128, 128), rgb(0, 0, 255), rgb(255, 128, 0), rgb(128, 0, 128),
    rgb(128, 0, 0), rgb(96, 96, 96), rgb(0, 0, 0), rgb(192, 192, 192), rgb(255, 255, 100), rgb(255, 255, 0), rgb(0, 255, 0),
    rgb(255, 0, 0), rgb(0, 255, 0), rgb(192, 192, 192), rgb(192, 0, 0), rgb(0, 64, 0), rgb(192, 0, 0), rgb(192, 0, 0),
    rgb(128, 128, 0), rgb(0, 176, 0), rgb(0, 192, 192), rgb(255, 255, 0), rgb(128, 0, 0), rgb(0, 255, 0), rgb(0, 255, 0),
    rgb(255, 0, 0), rgb(128, 128, 0), rgb(255, 128, 0), rgb(255, 0, 0), rgb(0, 0, 255), rgb(128, 128, 128), rgb(0, 255, 0),
    rgb(192, 192, 192), rgb(255, 0, 0), rgb(0, 0, 128), rgb(64, 64, 64), rgb(0, 79, 117), rgb(96, 96, 96), rgb(192, 192, 192),
    rgb(0, 255, 0), rgb(255, 255, 100), rgb(128, 128, 128), rgb(128, 128, 128), rgb(128, 0, 0), rgb(128, 128, 255), rgb(128, 128, 128),
};

constexpr ColourPreferenceArray kNightColourPreferences = {
    rgb(0, 0, 0), rgb(32, 32, 32), rgb(48, 48, 48), rgb(192, 0, 0), rgb(255, 0, 0), rgb(255, 0, 0), rgb(255, 0, 0),
    rgb(255, 0, 0), rgb(192, 0, 0), rgb(0, 0, 0), rgb(192, 0, 0), rgb(192, 0, 0), rgb(192, 0, 0), rgb(192, 0, 0),
    rgb(255, 0, 0), rgb(0, 255, 0), rgb(255, 0, 0), rgb(192, 0, 0), rgb(192, 0, 0), rgb(192, 0, 0), rgb(192, 0, 0),
    rgb(128, 0, 0), rgb(128, 0, 0), rgb(255, 0, 0), rgb(192, 0, 0), rgb(192, 0, 0), rgb(255, 0, 0), rgb(192, 0, 0),
    rgb(192, 0, 0), rgb(192, 0, 0), rgb(255, 0, 0), rgb(255, 0, 0), rgb(255, 0, 0), rgb(192, 0, 0), rgb(192, 0, 0),
    rgb(192, 0, 0), rgb(192, 0, 0), rgb(192, 0, 0), rgb(64, 64, 64), rgb(64, 0, 0), rgb(96, 96, 96), rgb(96, 96, 96),
    rgb(96, 96, 96), rgb(192, 192, 192), rgb(128, 128, 128), rgb(128, 128, 128), rgb(128, 0, 0), rgb(128, 0, 0), rgb(128, 128, 128),
};

constexpr PlanetPositionColourArray kDefaultPlanetPositionColours = {
    rgb(0, 0, 0),       rgb(72, 72, 72),   rgb(72, 72, 72),    rgb(255, 255, 100), rgb(72, 72, 72),   rgb(255, 255, 255),
    rgb(255, 255, 100), rgb(0, 255, 0),    rgb(0, 128, 128),   rgb(255, 255, 255), rgb(192, 192, 192), rgb(0, 128, 0),
    rgb(255, 0, 0),     rgb(128, 0, 0),    rgb(255, 0, 255),   rgb(0, 255, 0),     rgb(0, 0, 255),    rgb(128, 128, 0),
};

constexpr PlanetVisibilityColourArray kDefaultPlanetVisibilityColours = {
    rgb(192, 192, 192), rgb(0, 128, 0), rgb(255, 0, 0),   rgb(128, 0, 0),
    rgb(255, 0, 255),   rgb(0, 255, 0), rgb(0, 255, 255), rgb(255, 255, 255),
};

// One row of the per-kind symbol tables, applied to kinds first..last.
struct KindRow {
    int first;
    int last;
    Colour kind;
    std::int16_t style;
    Colour outline;
    Colour fill;
    Colour outline2;
    Colour fill2;
};

constexpr KindRow kKindRows[] = {
    {0, 0, rgb(192, 192, 192), 0, rgb(192, 192, 192), rgb(192, 192, 192), rgb(192, 192, 192), rgb(192, 192, 192)},
    {1, 4, rgb(255, 255, 255), 0, rgb(255, 255, 255), rgb(255, 255, 255), rgb(255, 255, 255), rgb(255, 255, 255)},
    {5, 7, rgb(192, 192, 192), 0, rgb(192, 192, 192), rgb(192, 192, 192), rgb(192, 192, 192), rgb(192, 192, 192)},
    {8, 8, rgb(255, 0, 0), 0, rgb(255, 0, 0), rgb(192, 0, 0), rgb(255, 0, 0), rgb(192, 0, 0)},
    {9, 9, rgb(255, 0, 0), 2, rgb(255, 0, 0), rgb(192, 0, 0), rgb(255, 0, 0), rgb(192, 0, 0)},
    {10, 10, rgb(255, 0, 255), 2, rgb(192, 0, 192), rgb(128, 0, 128), rgb(255, 0, 255), rgb(128, 0, 128)},
    {11, 11, rgb(255, 0, 255), 0, rgb(255, 0, 255), rgb(128, 0, 128), rgb(255, 0, 255), rgb(128, 0, 128)},
    {12, 12, rgb(0, 255, 0), 2, rgb(0, 192, 0), rgb(0, 64, 0), rgb(0, 128, 0), rgb(64, 64, 64)},
    {13, 13, rgb(0, 128, 0), 2, rgb(0, 128, 0), rgb(0, 64, 0), rgb(0, 128, 0), rgb(0, 64, 0)},
    {14, 14, rgb(0, 255, 0), 0, rgb(0, 255, 0), rgb(0, 64, 0), rgb(0, 255, 0), rgb(0, 64, 0)},
    {15, 15, rgb(255, 0, 255), 2, rgb(255, 0, 255), rgb(128, 0, 128), rgb(255, 0, 255), rgb(128, 0, 128)},
    {16, 16, rgb(0, 255, 0), 0, rgb(0, 255, 0), rgb(0, 64, 0), rgb(0, 255, 0), rgb(0, 64, 0)},
    {17, 17, rgb(255, 0, 0), 0, rgb(192, 192, 192), rgb(64, 64, 64), rgb(192, 192, 192), rgb(64, 64, 64)},
    {18, 20, rgb(192, 192, 192), 0, rgb(192, 192, 192), rgb(192, 192, 192), rgb(192, 192, 192), rgb(192, 192, 192)},
    {21, 21, rgb(255, 255, 255), 0, rgb(255, 255, 255), rgb(255, 255, 255), rgb(255, 255, 255), rgb(255, 255, 255)},
    {22, 22, rgb(192, 192, 192), 0, rgb(192, 192, 192), rgb(192, 192, 192), rgb(192, 192, 192), rgb(192, 192, 192)},
    {26, 26, rgb(255, 0, 255), 0, rgb(255, 0, 255), rgb(128, 0, 128), rgb(255, 0, 255), rgb(128, 0, 128)},
    {27, 27, rgb(255, 0, 255), 2, rgb(255, 0, 255), rgb(128, 0, 128), rgb(255, 0, 255), rgb(128, 0, 128)},
};

constexpr int kObjectKindTexts[29] = {20,   21,   22,   23,   24,   25,   26, 27, 28, 29,   30,   31,   32,   33,  34,
                                      7571, 7572, 37,   38,   39,   40,   41, 7573, 6980, 7810, 8429, 8561, 8562, 8762};

} // namespace

float twipsPerPixel(double dotsPerInch)
{
    if (dotsPerInch <= 0.0)
        return 15.0f;
    return static_cast<float>(1440.0 / dotsPerInch);
}

float windowBorderAllowance(const QString &windowsVersionName)
{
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

    const float screenWidth = static_cast<float>(screen.widthPixels) * c.ScreenTwipsPerPixelX;
    const float screenHeight = static_cast<float>(screen.heightPixels) * c.ScreenTwipsPerPixelY;
    c.ImageViewMaxHeight = screenHeight * 0.7f;
    c.PictureWindowWidth = screenWidth * 0.3f;
    c.ImageViewMinWidth = screenWidth * 0.3f;
    c.ImageViewMaxWidth = screenWidth * 0.75f;

    c.StarDiscSizes.fill(0.0f);
    for (int i = 1; i <= 13; ++i)
        c.StarDiscSizes[i] = 15.0f;
    const float larger[] = {30, 40, 60, 70, 90, 100, 110, 120, 130, 140, 150, 160};
    for (int i = 0; i < 12; ++i)
        c.StarDiscSizes[14 + i] = larger[i];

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
    for (int i = 1; i <= 8; ++i)
        c.CompassPointNames[i] = texts.text(472 + i);

    c.DefaultColourPreferences = kDefaultColourPreferences;
    c.NightColourPreferences = kNightColourPreferences;
    c.DefaultPlanetPositionColours = kDefaultPlanetPositionColours;
    c.DefaultPlanetVisibilityColours = kDefaultPlanetVisibilityColours;

    // The chart is a 32-bit image: the nearest renderable colour is the colour itself.
    c.StarColours = {colours::Black,  colours::Blue,   colours::Cyan,   colours::BrightWhite,
                     colours::Cream,  colours::Lemon,  colours::Orange, colours::Red,
                     colours::Maroon, colours::Maroon, colours::Silver};
    c.StarColours[0] = 0;

    for (const KindRow &row : kKindRows) {
        for (int k = row.first; k <= row.last; ++k) {
            c.KindColours[k] = row.kind;
            c.KindLineStyles[k] = row.style;
            c.ExtendedOutlineColours[k] = row.outline;
            c.ExtendedFillColours[k] = row.fill;
            c.ExtendedOutlineColours2[k] = row.outline2;
            c.ExtendedFillColours2[k] = row.fill2;
        }
    }

    c.RefreshIntervals = {5, 10, 15, 30, 60, 120, 300, 600, 900, 1800};

    c.WindowBorderAllowance = windowBorderAllowance(windowsVersionName);
    c.WindowCaptionHeight = static_cast<float>(screen.captionHeightPixels) * c.ScreenTwipsPerPixelY;
    c.WindowFrameWidth = static_cast<float>(screen.frameWidthPixels) * c.ScreenTwipsPerPixelX;
    c.WindowFrameHeight = static_cast<float>(screen.frameHeightPixels) * c.ScreenTwipsPerPixelY;
    c.WindowMenuHeight = static_cast<float>(screen.menuHeightPixels) * c.ScreenTwipsPerPixelY;
    return c;
}

} // namespace qor::app
