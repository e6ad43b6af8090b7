// The program's fonts: the Windows and generic names of the settings and the drawing code stand
// for the DejaVu families that scripts/setup.sh installs, whatever else the machine carries; a
// family the user chose and this machine has is kept; and the font Qt then loads is the named
// family at its normal width.
#include "core/fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>
#include <gtest/gtest.h>

using namespace qor::core;

TEST(ProgramFonts, NamesStandForTheDejaVuFamilyOfTheirKind)
{
    struct Row {
        const char *requested;
        FontKind fallback;
        const char *family;
    };
    const Row rows[] = {
        {"Arial", FontKind::Sans, "DejaVu Sans"},
        {"arial", FontKind::Mono, "DejaVu Sans"},
        {" MS Sans Serif ", FontKind::Sans, "DejaVu Sans"},
        {"Small Fonts", FontKind::Sans, "DejaVu Sans"},
        {"Tahoma", FontKind::Sans, "DejaVu Sans"},
        {"Helvetica", FontKind::Sans, "DejaVu Sans"},
        {"sans-serif", FontKind::Mono, "DejaVu Sans"},
        {"Courier", FontKind::Sans, "DejaVu Sans Mono"},
        {"Courier New", FontKind::Mono, "DejaVu Sans Mono"},
        {"Consolas", FontKind::Mono, "DejaVu Sans Mono"},
        {"monospace", FontKind::Sans, "DejaVu Sans Mono"},
        {"Times New Roman", FontKind::Sans, "DejaVu Serif"},
        {"serif", FontKind::Mono, "DejaVu Serif"},
        {"", FontKind::Sans, "DejaVu Sans"},
        {"", FontKind::Mono, "DejaVu Sans Mono"},
        {"Police absente de cette machine", FontKind::Sans, "DejaVu Sans"},
        {"Police absente de cette machine", FontKind::Mono, "DejaVu Sans Mono"},
        {"Police absente de cette machine", FontKind::Serif, "DejaVu Serif"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(ProgramFontFamily(QString::fromUtf8(r.requested), r.fallback), QString::fromLatin1(r.family))
            << '"' << r.requested << '"';
}

TEST(ProgramFonts, AnInstalledFamilyChosenByTheUserIsKept)
{
    if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Serif")))
        GTEST_SKIP() << "fonts-dejavu-core is not installed (scripts/setup.sh installs it)";
    // A family of this machine, whatever its kind, is the user's choice.
    EXPECT_EQ(ProgramFontFamily(QStringLiteral("DejaVu Serif"), FontKind::Mono), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(ProgramFontFamily(QStringLiteral("DejaVu Sans Mono"), FontKind::Serif), QStringLiteral("DejaVu Sans Mono"));
    for (const QString &family : QFontDatabase::families()) {
        const QString resolved = ProgramFontFamily(family, FontKind::Serif);
        EXPECT_TRUE(resolved == family || resolved.startsWith(QLatin1String("DejaVu ")))
            << family.toStdString() << " became " << resolved.toStdString();
    }
}

TEST(ProgramFonts, QtLoadsTheNamedFamilyAtItsNormalWidth)
{
    if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")))
        GTEST_SKIP() << "fonts-dejavu-core is not installed (scripts/setup.sh installs it)";
    struct Row {
        const char *requested;
        FontKind fallback;
        bool bold;
        const char *family, *style;
    };
    const Row rows[] = {
        {"Arial", FontKind::Sans, false, "DejaVu Sans", "Book"},
        {"Arial", FontKind::Sans, true, "DejaVu Sans", "Bold"},
        {"Courier", FontKind::Mono, false, "DejaVu Sans Mono", "Book"},
        {"Courier New", FontKind::Mono, true, "DejaVu Sans Mono", "Bold"},
        {"Times New Roman", FontKind::Serif, false, "DejaVu Serif", "Book"},
    };
    for (const Row &r : rows) {
        QFont f = ProgramFont(QString::fromLatin1(r.requested), r.fallback);
        f.setPointSize(8);
        f.setBold(r.bold);
        const QFontInfo info(f);
        EXPECT_EQ(info.family(), QString::fromLatin1(r.family)) << r.requested;
        // fonts-dejavu-extra adds condensed and light faces to the same families.
        EXPECT_EQ(info.styleName(), QString::fromLatin1(r.style)) << r.requested;
    }
}
