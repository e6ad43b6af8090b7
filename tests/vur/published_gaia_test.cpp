// The Gaia CSV reader: HEALPix indexing against source identifiers, the two editions'
// columns, plain and gzip files chosen by the range in their names, the chart, the
// look-up by identifier and the variability file.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <zlib.h>

#include "publishedfixture.h"
#include "vur/gaia.h"
#include "vur/publishedstars.h"

namespace {

using namespace vur::catalog;
using namespace published_fixture;

TEST(GaiaReader, HealpixNestedMatchesSourceIdentifiers)
{
    // Faces at order 0 (Gorski et al. 2005, figure 4), then Gaia sources whose identifiers
    // carry their level-12 pixel (source_id / 2^35): the level-8 pixel is source_id / 2^43.
    EXPECT_EQ(healpixNested(0, 0.0, 0.0), 4);
    EXPECT_EQ(healpixNested(0, 135.0, 0.0), 6);
    EXPECT_EQ(healpixNested(0, 45.0, 80.0), 0);
    EXPECT_EQ(healpixNested(0, 315.0, 80.0), 3);
    EXPECT_EQ(healpixNested(0, 45.0, -80.0), 8);
    const struct {
        const char *name;
        std::uint64_t id;
        double ra, dec;
    } rows[] = {
        {"Barnard's star (DR2 epoch 2015.5)", 4472832130942575872ull, 269.4485025, 4.7394201},
        {"Proxima Centauri (DR2 epoch 2015.5)", 5853498713160606720ull, 217.3923498, -62.6760746},
    };
    for (const auto &r : rows)
        EXPECT_EQ(healpixNested(8, r.ra, r.dec), std::int64_t(r.id >> 43)) << r.name;
}

const std::string kEdr3Header =
    "solution_id,designation,source_id,ref_epoch,ra,ra_error,dec,dec_error,parallax,parallax_error,pmra,pmra_error,"
    "pmdec,pmdec_error,ruwe,phot_g_mean_mag,phot_bp_mean_mag,phot_rp_mean_mag,dr2_radial_velocity\n";

std::string edr3Line(std::uint64_t id, double ra, double dec, const char *pm = "10.0", const char *g = "12.5")
{
    char b[512];
    std::snprintf(b, sizeof b, "1,\"Gaia EDR3 %llu, quoted\",%llu,2016.0,%.9f,0.0123,%.9f,0.0234,2.5,0.03,%s,0.02,-5.0,"
                  "0.02,1.01,%s,13.1,11.9,null\n",
                  static_cast<unsigned long long>(id), static_cast<unsigned long long>(id), ra, dec, pm, g);
    return b;
}

TEST(GaiaReader, QuotedFieldsAndColumnsPastTheLastOneRead)
{
    // The columns after the last one read are counted, not kept: a quoted comma there
    // belongs to its field, a missing or extra column makes the line damaged. The quotes
    // stand at several places relative to 16-byte blocks.
    const std::string header = "source_id,ra,dec,phot_g_mean_mag,ruwe,comment_one,comment_two\n";
    const std::string filler(40, 'x');
    const struct {
        const char *name;
        std::string line;
        bool reads;
    } rows[] = {
        {"plain", "7,10.0,20.0,12.5,1.0," + filler + ",b", true},
        {"quoted comma early", "7,10.0,20.0,12.5,1.0,\"a,b\",c", true},
        {"quoted comma late", "7,10.0,20.0,12.5,1.0," + filler + ",\"" + filler + "," + filler + "\"", true},
        {"quoted field read", "\"7\",\"10.0\",20.0,12.5,1.0," + filler + ",b", true},
        {"quoted comma across a block", "7,10.0,20.0,12.5,1.0,\"abcdefghijklmno,pqrstuvwxyz\"," + filler, true},
        {"one column more", "7,10.0,20.0,12.5,1.0," + filler + ",b,c", false},
        {"one column less", "7,10.0,20.0,12.5,1.0," + filler, false},
        {"an unclosed quote swallows the commas", "7,10.0,20.0,12.5,1.0,\"" + filler + ",b", false},
    };
    for (const auto &r : rows) {
        GaiaFileContent c;
        parseGaiaCsv(header + r.line + "\n", c);
        ASSERT_EQ(c.stars.size(), r.reads ? 1u : 0u) << r.name;
        EXPECT_EQ(c.damaged, r.reads ? 0u : 1u) << r.name;
        if (r.reads) {
            EXPECT_EQ(c.stars[0].sourceId, 7u) << r.name;
            EXPECT_DOUBLE_EQ(c.stars[0].g, 12.5) << r.name;
        }
    }
}

TEST(GaiaReader, ParsesBothEditions)
{
    GaiaFileContent c;
    parseGaiaCsv(kEdr3Header + edr3Line(7, 10.0, 20.0) + edr3Line(8, 10.0, 19.0, "null", "null") + "1,x,9,2016\n" +
                     edr3Line(10, 400.0, 0.0),
                 c);
    EXPECT_EQ(c.edition, 2);
    ASSERT_EQ(c.stars.size(), 2u);
    EXPECT_EQ(c.damaged, 2u);
    EXPECT_EQ(c.stars[0].sourceId, 8u) << "sorted by declination";
    EXPECT_FALSE(c.stars[0].hasPmRa);
    EXPECT_FALSE(c.stars[0].hasG);
    const GaiaStar &s = c.stars[1];
    EXPECT_TRUE(s.hasRuwe && s.hasG && s.hasBp && s.hasParallax);
    EXPECT_DOUBLE_EQ(s.parallax, 2.5);
    EXPECT_DOUBLE_EQ(s.g, 12.5);
    EXPECT_FALSE(s.hasAstrophysics);
    // Carried from 2016.0 to 2000.0: 16 years of 10 mas/yr in RA, -5 mas/yr in Dec.
    EXPECT_NEAR((s.ra - 10.0) * 3.6e6 * std::cos(20.0 * Deg), -160.0, 1e-3);
    EXPECT_NEAR((s.dec - 20.0) * 3.6e6, 80.0, 1e-3);

    parseGaiaCsv("source_id,ra,dec,parallax,pmra,pmdec,phot_g_mean_mag,radial_velocity,teff_val,radius_val,lum_val\n"
                 "5,1.0,2.0,,,,11.0,,5700.5,,\n",
                 c);
    EXPECT_EQ(c.edition, 1) << "no ruwe column: DR2";
    ASSERT_EQ(c.stars.size(), 1u);
    EXPECT_TRUE(c.stars[0].hasAstrophysics);
    EXPECT_DOUBLE_EQ(c.stars[0].teff, 5700.5);
    EXPECT_FALSE(c.stars[0].hasParallax);
    parseGaiaCsv("no header\n1,2,3\n", c);
    EXPECT_EQ(c.edition, 0);
    EXPECT_TRUE(c.stars.empty());
}

void writeGz(const std::string &path, const std::string &text)
{
    gzFile f = gzopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    gzwrite(f, text.data(), unsigned(text.size()));
    gzclose(f);
}

std::string pixelName(double ra, double dec)
{
    const std::int64_t p = healpixNested(8, ra, dec);
    char b[64];
    std::snprintf(b, sizeof b, "GaiaSource_%06lld-%06lld.csv", static_cast<long long>(p), static_cast<long long>(p));
    return b;
}

TEST(GaiaReader, FieldsReadOnlyTheFilesTheirPixelsName)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    writeBytes(folder + "/" + pixelName(83.8, -5.4), kEdr3Header + edr3Line(1, 83.8, -5.4) + edr3Line(2, 83.81, -5.41));
    writeGz(folder + "/" + pixelName(200.0, 40.0) + ".gz", kEdr3Header + edr3Line(3, 200.0, 40.0));
    writeBytes(folder + "/" + pixelName(0.01, 0.0), kEdr3Header + edr3Line(4, 0.01, 0.0));
    writeBytes(folder + "/notes.txt", "not a catalogue");
    GaiaCatalogue cat;
    ASSERT_TRUE(cat.open(folder));
    EXPECT_EQ(cat.edition(), 2);
    const struct {
        const char *name;
        double decMin, decMax, raMin, raMax;
        std::vector<std::string> files;
        std::vector<std::uint64_t> ids;
    } rows[] = {
        {"Orion", -5.5, -5.3, 83.7, 83.9, {pixelName(83.8, -5.4)}, {1, 2}},
        {"gzip file", 39.9, 40.1, 199.9, 200.1, {pixelName(200.0, 40.0) + ".gz"}, {3}},
        {"through 0h", -0.1, 0.1, 359.9, 0.1, {pixelName(0.01, 0.0)}, {4}},
        {"empty sky", 60.0, 61.0, 10.0, 11.0, {}, {}},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(cat.filesFor(r.decMin, r.decMax, r.raMin, r.raMax), r.files) << r.name;
        std::vector<std::uint64_t> ids;
        EXPECT_EQ(cat.visit(r.decMin, r.decMax, r.raMin, r.raMax, [&](const GaiaStar &s) { ids.push_back(s.sourceId); }),
                  0)
            << r.name;
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, r.ids) << r.name;
    }
    // A damaged gzip file is the catalogue's access error, the others still read.
    writeBytes(folder + "/" + pixelName(200.0, 40.0) + ".gz", std::string("\x1f\x8b\x08\0garbage", 12));
    GaiaCatalogue again;
    ASSERT_TRUE(again.open(folder));
    std::size_t seen = 0;
    EXPECT_EQ(again.visit(39.9, 40.1, 199.9, 200.1, [&](const GaiaStar &) { ++seen; }), GaiaError::CannotAccess);
    EXPECT_EQ(seen, 0u);
    GaiaCatalogue none;
    EXPECT_FALSE(none.open(folder + "/none"));
}

TEST(GaiaChart, StarsOnASmallFieldLookUpAndVariability)
{
    const std::string data = dataFolder();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(data + "/vur.hip"))) << "no data folder";
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    writeBytes(folder + "/" + pixelName(83.82, -5.44),
               kEdr3Header + edr3Line(111, 83.80, -5.45, "1.0", "11.0") + edr3Line(222, 83.82, -5.43, "1.0", "13.0") +
                   edr3Line(333, 83.84, -5.44, "1.0", "17.0"));
    writeBytes(folder + "/vari_summary_000.csv",
               "source_id,num_selected_g_fov,min_mag_g_fov,max_mag_g_fov,mean_mag_g_fov,median_mag_g_fov,"
               "in_vari_rrlyrae,in_vari_eclipsing_binary,best_class_name,best_class_score\n"
               "222,5,12.345,13.1,12.8,12.75,True,true,ECL,0.5\n");
    vur::ChartRequest r = smallField(data, 83.82, -5.44, 0.5);
    r.GaiaDisplayed = 1;
    r.Gaia_path = folder;
    ChartRun c;
    ASSERT_EQ(c.run(r), 0) << r.ErrorNumber;
    const auto seen = c.of(r, vur::CatalogueCode::Gaia);
    ASSERT_EQ(seen.size(), 2u);
    ASSERT_TRUE(seen.count("111") && seen.count("222"));
    EXPECT_EQ(vur::GetGaiaCatalogueType(), 2);

    const vur::ChartObject &o = *seen.at("222");
    GaiaStar s;
    std::int32_t error = -1;
    ASSERT_EQ(vur::InfoGaia("222", o.RightAscension, o.Declination, s, error), 0) << error;
    EXPECT_DOUBLE_EQ(s.g, 13.0);
    EXPECT_EQ(vur::InfoGaia("999", o.RightAscension, o.Declination, s, error), -1);
    EXPECT_EQ(error, GaiaError::NotFound);
    EXPECT_EQ(vur::InfoGaia("22x", o.RightAscension, o.Declination, s, error), -1);
    EXPECT_EQ(error, GaiaError::NotFound);

    GaiaVariability v;
    ASSERT_EQ(vur::InfoTrovikVar("222", v, error), 1);
    EXPECT_EQ(v.bestClass, 9);
    EXPECT_EQ(v.score255, 128);
    EXPECT_EQ(v.flags[0], 1);
    EXPECT_EQ(v.flags[5], 1);
    EXPECT_EQ(v.flags[1], 0);
    EXPECT_EQ(v.stats[0][0], 5);
    EXPECT_EQ(v.stats[0][1], 12345);
    EXPECT_EQ(vur::InfoTrovikVar("111", v, error), 0);

    r.Gaia_path = folder + "/none";
    EXPECT_EQ(c.run(r), -1);
    EXPECT_EQ(r.ErrorNumber, GaiaError::CannotAccess);
    EXPECT_EQ(vur::GetGaiaCatalogueType(), 0);
    EXPECT_EQ(vur::InfoTrovikVar("222", v, error), -1);
    EXPECT_EQ(error, GaiaError::Variability);
}

} // namespace
