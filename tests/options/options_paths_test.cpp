// Catalogue-folder detection on temporary trees, the paths tab's buttons and the planetary
// theory's date range.
#include "optionsfixture.h"

#include "options/folderdetection.h"
#include "options/windows/optionsdialog.h"
#include "support/testsupport.h"
#include "vur/vur.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::options;

namespace {

struct DetectionCase {
    const char *name;
    QStringList folders;
    QStringList files;
    int row;
    QString expected; // relative to the tree, "" for unchanged
};

class Detection : public ::testing::TestWithParam<DetectionCase> {};

TEST_P(Detection, RowFromTheSubFolders)
{
    const DetectionCase &c = GetParam();
    QTemporaryDir tree;
    for (const QString &f : c.folders)
        ASSERT_TRUE(QDir(tree.path()).mkpath(f));
    for (const QString &f : c.files)
        test::writeFile(tree.path() + QLatin1Char('/') + f, "x");
    std::array<QString, kPathBoxCount> paths;
    paths.fill(QStringLiteral("kept"));
    DetectCatalogueFolders(tree.path() + QLatin1Char('/'), paths);
    EXPECT_EQ(paths[c.row], c.expected.isEmpty() ? QStringLiteral("kept") : tree.path() + QLatin1Char('/') + c.expected);
    EXPECT_EQ(paths[0], QStringLiteral("kept"));
}

INSTANTIATE_TEST_SUITE_P(
    Trees, Detection,
    ::testing::Values(
        DetectionCase{"BtWinsOverBt256", {"BT256", "bt"}, {}, 1, "bt"},
        DetectionCase{"NomadWinsOverNomadShort", {"NOMAD_short", "NOMAD"}, {}, 12, "NOMAD"},
        DetectionCase{"NomadShortAlone", {"NOMAD_short"}, {}, 12, "NOMAD_short"},
        DetectionCase{"FirstOfGscAndGuideStar", {"GSC", "GuideStar"}, {}, 4, "GSC"},
        DetectionCase{"TychoFolderNamesItsFile", {"Tycho-2"}, {}, 5, "Tycho-2/Tycho-2.dat"},
        DetectionCase{"Ucac1FolderNamesItsFile", {"ucac1"}, {}, 8, "ucac1/UCAC1.DAT"},
        // The file as the folder holds it, whatever its case (a name written in another case
        // names no file on this system).
        DetectionCase{"TychoFileInLowerCase", {"tycho2"}, {"tycho2/tycho-2.dat"}, 5, "tycho2/tycho-2.dat"},
        DetectionCase{"TychoFileInCapitals", {"TYCHO-2"}, {"TYCHO-2/TYCHO-2.DAT"}, 5, "TYCHO-2/TYCHO-2.DAT"},
        DetectionCase{"TychoFileAsNamed", {"Tycho-2"}, {"Tycho-2/Tycho-2.dat"}, 5, "Tycho-2/Tycho-2.dat"},
        DetectionCase{"Ucac1FileInLowerCase", {"UCAC1"}, {"UCAC1/ucac1.dat"}, 8, "UCAC1/ucac1.dat"},
        DetectionCase{"Ucac1FolderOfThatNameIsNoFile", {"ucac1/ucac1.dat"}, {}, 8, "ucac1/UCAC1.DAT"},
        DetectionCase{"AFileNamedUcac2IsSkipped", {}, {"UCAC2"}, 9, ""},
        DetectionCase{"MesImagesInAnyCase", {"Mes Images"}, {}, 2, "Mes Images"},
        DetectionCase{"NotDeeperThanOneLevel", {"data/gaia"}, {}, 16, ""},
        DetectionCase{"Logbook", {"Mon journal"}, {}, 17, "Mon journal"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Detection, AFolderThatCannotBeListedChangesNothing)
{
    std::array<QString, kPathBoxCount> paths;
    paths.fill(QStringLiteral("kept"));
    DetectCatalogueFolders(QStringLiteral("/nonexistent/folder/"), paths);
    for (const QString &p : paths)
        EXPECT_EQ(p, QStringLiteral("kept"));
}

TEST(PathsTab, AutomaticDetectionStartsAtHomeAndClearKeepsTheDataFolder)
{
    test::OptionsFixture f;
    OptionsDialog dialog(f.state, f.context, {});
    QTemporaryDir tree;
    QDir(tree.path()).mkpath(QStringLiteral("UCAC4"));
    QString startedAt;
    dialog.hooks.pickFolder = [&](const QString &start) {
        startedAt = start;
        return tree.path();
    };
    f.state.values.paths[0] = QStringLiteral("/data");
    dialog.showValues();
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cmdDirAuto")), Qt::LeftButton);
    EXPECT_EQ(startedAt, QDir::homePath());
    EXPECT_EQ(dialog.findChild<QLineEdit *>(QStringLiteral("txtOptionsPath(11)"))->text(), tree.path() + QStringLiteral("/UCAC4"));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cmdDirClear")), Qt::LeftButton);
    dialog.readValues();
    EXPECT_EQ(f.state.values.paths[0], QStringLiteral("/data"));
    EXPECT_TRUE(f.state.values.paths[11].isEmpty());
}

TEST(TheoryRange, Bdl82IsFixed)
{
    TheoryRange r;
    ASSERT_TRUE(PlanetaryTheoryRangeOf(0, QString(), r));
    EXPECT_EQ(r.firstYear, 1987);
    EXPECT_EQ(r.lastYear, 2009);
    EXPECT_EQ(r.firstJd, 2446768.5);
    EXPECT_EQ(r.lastJd, 2455216.5);
}

TEST(TheoryRange, Slp98FromTheDataFolderLeavesOutTheBoundYears)
{
    const QString data = test::dataDir();
    if (data.isEmpty())
        GTEST_SKIP() << "no catalogue data";
    TheoryRange r;
    ASSERT_TRUE(PlanetaryTheoryRangeOf(1, data, r));
    vur::DateRecord first;
    vur::JulianDay2Date(r.firstJd, 1, first);
    EXPECT_EQ(r.firstYear, first.Year + 1);
    EXPECT_LT(r.firstYear, r.lastYear);
    EXPECT_FALSE(PlanetaryTheoryRangeOf(1, QStringLiteral("/nonexistent"), r));
}

} // namespace
