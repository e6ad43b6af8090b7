// InfoSac and InfoPgc on the default data: an object found by Find's searches is found
// again by its place; an empty place is "not found", a missing list "cannot read".
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>

#include "support/testsupport.h"
#include "vur/catalogstore.h"
#include "vur/deepskyinfo.h"
#include "vur/findsearch.h"

namespace {

std::string dataFolder()
{
    const QString d = qor::test::dataDir();
    return d.isEmpty() ? std::string() : QDir(d).absolutePath().toStdString();
}

TEST(DeepSkyInfo, SacAndPgcRecordsByPlace)
{
    const std::string data = dataFolder();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(data + "/vur.sac"))) << "no data folder";
    vur::catalog::libraryStore().setFolder(data);
    double ra = 0.0, dec = 0.0;
    std::int32_t error = -1;
    ASSERT_EQ(vur::SearchSacObject("M 31", ra, dec, error), 0) << error;
    vur::SacRecord sac;
    ASSERT_EQ(vur::InfoSac(float(ra), float(dec), sac, error), 0) << error;
    EXPECT_GT(sac.major, 60.0f) << "Andromeda spans degrees";
    EXPECT_GT(sac.magnitude, 2.0f);
    EXPECT_LT(sac.magnitude, 5.0f);
    EXPECT_EQ(sac.uranometria, 0) << "no public list gives the atlas pages";
    EXPECT_EQ(sac.inclination, 45) << "the position angle of the Stellarium list";
    EXPECT_EQ(sac.otherDesignation, "NGC 224");

    ASSERT_EQ(vur::SearchPgc(2557, ra, dec, error), 0) << error;
    vur::PgcRecord pgc;
    ASSERT_EQ(vur::InfoPgc(float(ra), float(dec), pgc, error), 0) << error;
    EXPECT_EQ(pgc.type, 1);
    EXPECT_GT(pgc.major, 60.0f);
    ASSERT_GE(pgc.lastName, 1);
    EXPECT_EQ(pgc.names[0], "M 31");
    EXPECT_EQ(pgc.names[1], "NGC 224");
    EXPECT_FALSE(pgc.morphology.empty());

    // Twenty degrees north of Andromeda (no galaxy within an arcminute) and the south pole.
    EXPECT_EQ(vur::InfoPgc(float(ra), float(dec + 20.0 * M_PI / 180.0), pgc, error), -1);
    EXPECT_EQ(error, 255);
    EXPECT_EQ(vur::InfoSac(0.0f, float(-M_PI / 2), sac, error), -1);
    EXPECT_EQ(error, 255);

    QTemporaryDir empty;
    vur::catalog::libraryStore().setFolder(empty.path().toStdString());
    EXPECT_EQ(vur::InfoSac(float(ra), float(dec), sac, error), -1);
    EXPECT_EQ(error, 106);
    vur::catalog::libraryStore().setFolder(data);
}

} // namespace
