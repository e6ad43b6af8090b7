#include "app/captions.h"
#include "app/constants.h"
#include "app/layout.h"
#include "app/smallwindows.h"
#include "chart/painter/palette.h"

#include <QSet>
#include <gtest/gtest.h>

#include <cstring>

using namespace qor::app;

namespace {
const qor::core::UiTexts &texts()
{
    static const qor::core::UiTexts t;
    return t;
}
} // namespace

TEST(Captions, EveryControlHasItsText)
{
    int translated = 0;
    QSet<QString> names;
    QSet<QString> parents = {QString::fromLatin1(kMenuBar), QString::fromLatin1(kMapContextMenu),
                             QString::fromLatin1(kDatabaseContextMenu),
                             QString::fromLatin1(kTimeIncrementContextMenu), QString()};
    for (const CaptionRow &row : captionRows()) {
        const QString name = QString::fromLatin1(row.control);
        EXPECT_FALSE(names.contains(name)) << "duplicate " << row.control;
        names.insert(name);
        EXPECT_TRUE(parents.contains(QString::fromLatin1(row.parent)))
            << row.control << " stands under " << row.parent << ", which comes later or not at all";
        if (hasChildren(row.control))
            parents.insert(name);
        if (row.text > 0) {
            ++translated;
            EXPECT_TRUE(texts().has(row.text)) << row.control << " has no UI text " << row.text;
            EXPECT_FALSE(texts().text(row.text).isEmpty()) << row.control;
        }
    }
    EXPECT_EQ(translated, 211);
    EXPECT_EQ(captionOf(captionRows()[4], texts()), QStringLiteral("Val:"));
    for (int n = kTimeIncrementFirstText; n < kTimeIncrementFirstText + 8; ++n)
        EXPECT_TRUE(texts().has(n));
}

TEST(Constants, ColoursAndTables)
{
    const ProgramConstants c = InitConstantsAndVariables(texts(), ScreenMetrics{}, QStringLiteral("Debian"));
    EXPECT_EQ(c.DefaultColourPreferences[47], rgb(128, 128, 255));
    EXPECT_EQ(c.NightColourPreferences[47], rgb(128, 0, 0));
    EXPECT_EQ(c.DefaultColourPreferences[0], colours::Black);
    // The per-kind and star tables are the painter's: one copy for the whole program.
    using namespace qor::chart;
    EXPECT_EQ(kindColours()[12], qRgb(0, 255, 0));
    EXPECT_EQ(kindLineStyles()[27], 2);
    EXPECT_EQ(kindLineStyles()[26], 0);
    EXPECT_EQ(kindColours()[23], 0u);
    EXPECT_EQ(extendedFillColours2()[12], qRgb(64, 64, 64));
    EXPECT_FLOAT_EQ(starDiscSizes()[13], 15.0f);
    EXPECT_FLOAT_EQ(starDiscSizes()[14], 30.0f);
    EXPECT_FLOAT_EQ(starDiscSizes()[25], 160.0f);
    EXPECT_EQ(winFromRgb(starColours()[6]), colours::Orange) << "a true-colour chart renders the palette colour";
    // The start-up colour lists are the painter's default and night chart colours.
    for (int i = 0; i < kColourPreferenceCount; ++i) {
        EXPECT_EQ(rgbFromWin(c.DefaultColourPreferences[std::size_t(i)]), defaultChartColours()[std::size_t(i)]);
        EXPECT_EQ(rgbFromWin(c.NightColourPreferences[std::size_t(i)]), nightChartColours()[std::size_t(i)]);
    }
    EXPECT_EQ(c.SolarSystemBodyNames[9], QStringLiteral("Lune"));
    EXPECT_EQ(c.ObjectKindNames[28], QStringLiteral("Satellite artificiel"));
    EXPECT_EQ(c.PlanetSatelliteNames[2].size(), 8);
    EXPECT_EQ(c.CompassPointNames[8], QStringLiteral("NW"));
    EXPECT_EQ(c.RefreshIntervals[9], 1800);
    EXPECT_FLOAT_EQ(c.ScreenTwipsPerPixelX, 15.0f);
    EXPECT_FLOAT_EQ(c.WindowCaptionHeight, 345.0f);
    EXPECT_FLOAT_EQ(c.WindowBorderAllowance, 120.0f);
    EXPECT_FLOAT_EQ(windowBorderAllowance(QStringLiteral("Windows 7")), 240.0f);
    EXPECT_FLOAT_EQ(windowBorderAllowance(QStringLiteral("Windows 11")), 120.0f);
}

TEST(Layout, StoredGeometryIsKeptOnScreen)
{
    const QSize screen(1920, 1080);
    struct Row {
        const char *name;
        float left, top, width, height;
        QRect expected;
    } rows[] = {
        {"narrow window", 100 * 15, 100 * 15, 150 * 15, 600 * 15, QRect(100, 100, 100, 600)},
        {"left beyond the screen", 2000 * 15, 10 * 15, 800 * 15, 600 * 15, QRect(0, 10, 800, 600)},
        {"negative top", 10 * 15, -5 * 15, 800 * 15, 150 * 15, QRect(10, 0, 800, 100)},
    };
    for (const Row &r : rows)
        EXPECT_EQ(boundedWindowGeometry(r.left, r.top, r.width, r.height, 15, 15, screen), r.expected) << r.name;
    EXPECT_FLOAT_EQ(chartPictureHeight(15, 100, true, true, 0), 465.0f);
    EXPECT_FLOAT_EQ(chartPictureHeight(15, 20, true, true, 0), 0.0f);
    EXPECT_EQ(timeIncrementSelection(9), 2);
    EXPECT_EQ(timeIncrementSelection(-1), 2);
    EXPECT_EQ(timeIncrementSelection(7), 7);
}

TEST(SmallWindows, ReleaseTextAndWelcomeSwitch)
{
    EXPECT_EQ(releaseText(2115), QStringLiteral("2.1.15"));
    EXPECT_EQ(releaseText(2105), QStringLiteral("2.1.5"));
    EXPECT_EQ(releaseText(210), QStringLiteral("2.1.0"));
    EXPECT_EQ(toggledWelcomeDisplay(toggledWelcomeDisplay(1)), 1);
    EXPECT_EQ(toggledWelcomeDisplay(5), 1);
    EXPECT_FALSE(loadingBanner().isNull()) << "the banner drawn for Qor is embedded";
}
