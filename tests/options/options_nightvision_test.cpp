// Night vision's palette and colours, and the interface font of the old forms.
#include "options/windows/nightvision.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

using namespace qor::options;

namespace {

// Red in the lowest byte, green in the next, blue in the third, as the settings store colours.
constexpr std::uint32_t rgb(int r, int g, int b)
{
    return std::uint32_t(r) | (std::uint32_t(g) << 8) | (std::uint32_t(b) << 16);
}

} // namespace

TEST(NightVision, ToggleTwiceRestoresEverything)
{
    NightVision nv;
    ChartColourArray prefs{};
    prefs.fill(rgb(1, 2, 3));
    ChartColourArray night{};
    night.fill(rgb(128, 0, 0));
    std::int16_t coloured = 1;
    const QPalette day = QApplication::palette();
    const QPalette onPalette = nv.toggle(prefs, night, coloured, day);
    EXPECT_TRUE(nv.isOn());
    EXPECT_EQ(prefs[10], rgb(128, 0, 0));
    EXPECT_EQ(coloured, 0);
    EXPECT_EQ(onPalette.color(QPalette::Window), QColor(128, 0, 0));
    EXPECT_EQ(onPalette.color(QPalette::Disabled, QPalette::Text), QColor(128, 0, 0));
    const QPalette offPalette = nv.toggle(prefs, night, coloured, onPalette);
    EXPECT_FALSE(nv.isOn());
    EXPECT_EQ(prefs[10], rgb(1, 2, 3));
    EXPECT_EQ(coloured, 1);
    EXPECT_EQ(offPalette, day);
}

TEST(InterfaceFont, OldBitmapFontsAreReplacedOnlyWhenAsked)
{
    EXPECT_EQ(substitutedInterfaceFont(QStringLiteral("MS Sans Serif"), true), QStringLiteral("Helvetica"));
    EXPECT_EQ(substitutedInterfaceFont(QStringLiteral("MS Sans Serif"), false), QStringLiteral("Microsoft Sans Serif"));
    EXPECT_EQ(substitutedInterfaceFont(QStringLiteral("Small Fonts"), false), QStringLiteral("Arial"));
    EXPECT_TRUE(substitutedInterfaceFont(QStringLiteral("DejaVu Sans"), false).isEmpty());

    QWidget form;
    auto *label = new QLabel(&form);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setBold(true);
    label->setFont(f);
    auto *picture = new QWidget(&form);
    picture->setFont(QFont(QStringLiteral("MS Sans Serif")));
    ApplyInterfaceFont(&form, 0);
    EXPECT_EQ(label->font().family(), QStringLiteral("MS Sans Serif"));
    ApplyInterfaceFont(&form, 1);
    EXPECT_EQ(label->font().family(), QStringLiteral("Helvetica"));
    EXPECT_EQ(picture->font().family(), QStringLiteral("MS Sans Serif")) << "a picture keeps its font";
}

// The old Windows families of the forms show in the program's own sans-serif family, whatever
// look-alike families (Liberation, Nimbus) this machine also has.
TEST(InterfaceFont, OldFamiliesShowInTheProgramsSansSerif)
{
    if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")))
        GTEST_SKIP() << "fonts-dejavu-core is not installed (scripts/setup.sh installs it)";
    registerInterfaceFontSubstitutes();
    for (const char *family : {"MS Sans Serif", "Microsoft Sans Serif", "Small Fonts", "Arial", "Helvetica"}) {
        QFont f{QString::fromLatin1(family)};
        f.setPointSize(8);
        EXPECT_EQ(QFontInfo(f).family().toStdString(), "DejaVu Sans") << family;
    }
}
