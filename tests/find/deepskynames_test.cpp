// The deep-sky common names of the default data: the best-known French names are found
// and lead to their object, whatever the deep-sky catalogue shown; every name is
// readable (no "?" of a letter the file could not hold).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cmath>

#include "find/quicksearch.h"
#include "info/deepskynames.h"
#include "support/testsupport.h"
#include "vur/catalogstore.h"

namespace {

constexpr double Deg = M_PI / 180.0;

TEST(DeepSkyNamesOfTheData, TheBestKnownFrenchNamesFindTheirObject)
{
    const QString data = qor::test::dataDir();
    ASSERT_TRUE(QFile::exists(data + QStringLiteral("/dsonames.txt"))) << "no data folder";
    vur::catalog::libraryStore().setFolder(QDir(data).absolutePath().toStdString());
    qor::info::DeepSkyNames names;
    names.LoadDeepSkyNames(data + QStringLiteral("/dsonames.txt"));
    EXPECT_LE(names.DeepSkyNameTable().size(), 512u);
    const struct {
        const char *typed;
        int contained;       // -1: contained, 0: the whole name
        const char *id;
        double ra, dec;      // degrees, J2000
    } rows[] = {
        {"Pléiades", 0, "Messier 45", 56.75, 24.12},
        {"pléiades", -1, "Messier 45", 56.75, 24.12},
        {"Lagune", -1, "NGC 6523", 270.92, -24.38},
        {"Tête de Cheval", -1, "IC 434", 85.25, -2.46},
        {"Dentelles du Cygne", -1, "NGC 6960", 311.43, 30.72},
        {"Omega Centauri", -1, "NGC 5139", 201.70, -47.48},
        {"Galaxie d'Andromède", 0, "NGC 224", 10.68, 41.27},
        {"Nébuleuse d'Orion", -1, "NGC 1976", 83.82, -5.39},
        {"Amérique du Nord", -1, "NGC 7000", 314.68, 44.53},
    };
    for (const auto &row : rows) {
        const QString id = names.FindDeepSkyIdByName(QString::fromUtf8(row.typed), row.contained);
        EXPECT_EQ(id, QString::fromLatin1(row.id)) << row.typed;
        for (const std::int16_t database : {std::int16_t(11), std::int16_t(6)}) {
            double ra = 0, dec = 0;
            ASSERT_TRUE(qor::find::SearchDeepSkyIdentifier(id, database, ra, dec)) << row.typed << " " << database;
            const double off = std::acos(std::sin(dec) * std::sin(row.dec * Deg) +
                                         std::cos(dec) * std::cos(row.dec * Deg) * std::cos(ra - row.ra * Deg)) /
                               Deg;
            EXPECT_LT(off, 0.5) << row.typed << " " << database;
        }
    }
    // The chart's designation of the Pleiades (an object without NGC number) has it too.
    EXPECT_EQ(names.GetDeepSkyName(QStringLiteral("M 45")), QStringLiteral("Pléiades"));
    EXPECT_EQ(names.GetDeepSkyName(QStringLiteral("NGC 5139")), QStringLiteral("Omega Centauri"));
    for (const qor::info::DeepSkyNameEntry &e : names.DeepSkyNameTable()) {
        EXPECT_FALSE(e.Name.contains(QLatin1Char('?'))) << e.Id.toStdString() << " " << e.Name.toStdString();
        EXPECT_FALSE(e.Name.isEmpty()) << e.Id.toStdString();
    }
}

} // namespace
