// The image atlas's index vur.bti (a fixture written here in the documented layout):
// parsing line by line, the look-up by place and the atlas objects on the chart.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>

#include "vur/catalogstore.h"
#include "vur/computeobjects.h"
#include "vur/imageatlas.h"

namespace {

constexpr double Deg = M_PI / 180.0;

const char *const kIndex =
    "# The image atlas: ra|dec|kind|major|minor|inclination|messier|mag|designation|name|other|comment|image\r\n"
    "10.6848|41.2690|8|1780|700|35|31|3.4|N224|M31|NGC224|Androm. gal.|ATL00031\r\n"
    "\r\n"
    "83.8221|-5.3911|12|850|600|-1|42|4.0|N1976|M42||Orion neb.|ATL00042\n"
    "85.2500|-2.4583|13|60|45|-1|0||I434||B33|Tete cheval|\n"
    "bad line without fields\n"
    "400|0|8|1|1|1|0|1|X|n|o|c|i\n"
    "10|0|8|1|1|1|0|1|X|name too long|o|c|i\n";

void writeIndex(const QString &folder, const char *text)
{
    QFile f(QDir(folder).filePath(QStringLiteral("vur.bti")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

TEST(ImageAtlas, LinesReadOneByOne)
{
    vur::AtlasIndex index;
    vur::parseAtlasIndex(kIndex, index);
    ASSERT_EQ(index.objects.size(), 3u);
    EXPECT_EQ(index.rejected, 3u);
    const vur::AtlasObject &m31 = index.objects[0];
    EXPECT_NEAR(m31.ra / Deg, 10.6848, 1e-9);
    EXPECT_NEAR(m31.dec / Deg, 41.2690, 1e-9);
    EXPECT_EQ(m31.kind, 8);
    EXPECT_EQ(m31.major, 1780);
    EXPECT_EQ(m31.minor, 700);
    EXPECT_EQ(m31.inclination, 35);
    EXPECT_EQ(m31.messier, 31);
    EXPECT_FLOAT_EQ(m31.magnitude, 3.4f);
    EXPECT_EQ(m31.designation, "N224");
    EXPECT_EQ(m31.comment, "Androm. gal.");
    EXPECT_EQ(m31.image, "ATL00031");
    EXPECT_FLOAT_EQ(index.objects[2].magnitude, -1000.0f);
    EXPECT_EQ(index.objects[2].name, "");
}

TEST(ImageAtlas, LookUpByPlaceAndObjectsOnTheChart)
{
    QTemporaryDir dir;
    writeIndex(dir.path(), kIndex);
    const std::string folder = dir.path().toStdString();
    vur::catalog::libraryStore().setFolder(folder);
    char name[9], other[10], comment[14], image[9];
    std::int16_t number = -1;
    std::int32_t error = -1;
    // 20" from M 31's place: found; 2' away: not.
    ASSERT_EQ(vur::InfoBTinField(float(10.6848 * Deg), float((41.2690 + 20.0 / 3600.0) * Deg), 1, name, other, comment,
                                 image, number, error),
              0);
    EXPECT_STREQ(name, "M31");
    EXPECT_STREQ(other, "NGC224");
    EXPECT_STREQ(comment, "Androm. gal.");
    EXPECT_STREQ(image, "ATL00031");
    EXPECT_EQ(number, 31);
    EXPECT_EQ(vur::InfoBTinField(float(10.6848 * Deg), float((41.2690 + 2.0 / 60.0) * Deg), 1, name, other, comment,
                                 image, number, error),
              -1);
    EXPECT_EQ(error, vur::AtlasError::NotFound);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(number, 0);

    // The chart of the atlas (Deepsky_database 5).
    vur::ChartRequest r;
    r.ProgramFolder = r.Catalog_path = folder;
    r.CentreRA = float(84.5 * Deg);
    r.CentreDE = float(-4.0 * Deg);
    r.Field = float(5.0 * Deg);
    r.AspectX = 1.0f;
    r.AspectY = 0.75f;
    r.StarMagnitudeLimit = 6.0f;
    r.DeepSkyMagnitudeLimit = 1000.0f;
    r.Dsadv_inmo = 1;
    r.ImageAtlasDisplayed = 1;
    r.ObjectCapacity = 100;
    r.GridCapacity = 3500;
    r.ConstellationLineCapacity = 2500;
    r.HorizonCapacity = 800;
    r.MilkyWayCapacity = 1400;
    r.FieldOnly = 1;
    std::vector<vur::ChartObject> objects(100);
    std::vector<double> grid(3500), lines(2500), horizon(800), milky(1400);
    vur::ObserverSite site;
    vur::ComputeObjectsPositions(r, 1.0, 2024.0, site, objects.data(), grid.data(), lines.data(), horizon.data(),
                                 milky.data());
    std::map<std::string, const vur::ChartObject *> atlas;
    for (int i = 0; i < r.ObjectCount; ++i)
        if (objects[std::size_t(i)].Catalogue == vur::CatalogueCode::ImageAtlas)
            atlas[objects[std::size_t(i)].Designation] = &objects[std::size_t(i)];
    ASSERT_EQ(atlas.size(), 2u) << "M 42 and IC 434 in the field, M 31 outside";
    const vur::ChartObject &m42 = *atlas.at("N1976");
    EXPECT_EQ(m42.Kind, 12);
    EXPECT_EQ(m42.Attribute1, 850);
    EXPECT_EQ(m42.Attribute2, 600);
    EXPECT_EQ(m42.Attribute3, -1);
    EXPECT_EQ(m42.Flags, 42);
    EXPECT_FLOAT_EQ(m42.Magnitude, 4.0f);
    EXPECT_NEAR(m42.RightAscension / Deg, 83.8221, 1e-6);
    EXPECT_FLOAT_EQ(atlas.at("I434")->Magnitude, -1000.0f);

    // Without an index the atlas cannot be opened.
    QFile::remove(QDir(dir.path()).filePath(QStringLiteral("vur.bti")));
    EXPECT_EQ(vur::InfoBTinField(float(10.6848 * Deg), float(41.2690 * Deg), 1, name, other, comment, image, number,
                                 error),
              -1);
    EXPECT_EQ(error, vur::AtlasError::CannotOpen);
    vur::catalog::libraryStore().setFolder(std::string());
}

} // namespace
