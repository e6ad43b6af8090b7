// The searches by identifier of the published catalogues (UCAC3, UCAC4, URAT1, NOMAD, the
// USNO-B1.0 cache) on zone files written in their layouts: the places against WCSTools' scat
// reading the same files and against ERFA, the drawn star selected by the found place, one
// record read per star, and the errors of missing and damaged files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>

#include "publishedfixture.h"
#include "starsearchfolders.h"
#include "vur/computeobjects.h"
#include "vur/findsearch.h"
#include "vur/publishedstars.h"

namespace {

using namespace published_fixture;
constexpr double MasPerRad = 180.0 / M_PI * 3.6e6;

// A chart computed (epoch 2026.0) with the folders in its request: the library keeps them,
// and the epoch, for the searches.
struct Searches {
    StarSearchFolders folders;
    ChartRun chart;
    vur::ChartRequest request = smallField(dataFolder(), 84.2, 0.1, 0.5);
    bool ready = false;
    Searches()
    {
        folders.nameIn(request);
        ready = folders.cacheResult == 0 && chart.run(request) >= 0;
    }
};

// Sky distance in milliarcseconds.
double mas(double ra1, double dec1, double ra2, double dec2)
{
    return std::hypot(std::remainder(ra1 - ra2, 2 * M_PI) * std::cos(dec2), dec1 - dec2) * MasPerRad;
}

// scat's first output line for `arguments` with the catalogue folder in `environment`
// ("UCAC3_PATH=..."); empty when it printed none.
std::string scat(const std::string &environment, const std::string &arguments)
{
    const std::string command = "env " + environment + " scat " + arguments + " 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::string first;
    char line[512];
    while (std::fgets(line, sizeof line, pipe))
        if (first.empty() && line[0] != '\n')
            first = line;
    pclose(pipe);
    return first;
}

bool scatInstalled() { return std::system("command -v scat >/dev/null 2>&1") == 0; }

// Number, right ascension and declination (degrees) of a scat line in degrees (-d).
bool scatStar(const std::string &line, std::string &number, double &ra, double &dec)
{
    std::istringstream in(line);
    return bool(in >> number >> ra >> dec);
}

// WCSTools' scat reads UCAC3 (by zone and number), UCAC4 (the star nearest a place: its
// number must be the identifier searched) and USNO-B1.0 (by zone and number) and moves the
// stars to 2026.0 by their proper motions (-y): the searches give the same places, the
// running number over UCAC3 too, and the cache of the remote query gives the place of the
// published file's star of the same number.
TEST(PublishedSearch, ScatReadsTheSameStarsAtTheChartEpoch)
{
    ASSERT_TRUE(scatInstalled()) << "wcstools (scripts/setup.sh) gives the reference";
    Searches s;
    ASSERT_TRUE(s.ready);
    double ra = 0, dec = 0;
    std::int32_t error = 0;
    std::string number;
    double refRa = 0, refDec = 0;

    // UCAC3: star 1 of zone 3, also the 5th of the catalogue.
    ASSERT_TRUE(scatStar(scat("UCAC3_PATH=" + s.folders.ucac3, "-c ucac3 -d -y 2026.0 003.000001"), number, refRa,
                         refDec));
    for (const auto &[form, zone, n] : {std::tuple{1, 3, 1}, std::tuple{0, 0, 5}}) {
        ASSERT_EQ(vur::SearchUCAC3ByID(std::int16_t(form), std::int16_t(zone), n, 1, ra, dec, error), 0) << form;
        EXPECT_LT(mas(ra, dec, refRa * Deg, refDec * Deg), 1.0) << "UCAC3 form " << form;
    }

    // UCAC4: scat finds the star at the catalogue place of 451-2 and names it so.
    const SearchStar &u4 = s.folders.star("UCAC4", 1);
    char where[64];
    std::snprintf(where, sizeof where, "%.7f %.7f", u4.ra, u4.dec);
    ASSERT_TRUE(scatStar(scat("UCAC4_PATH=" + s.folders.ucac4,
                              std::string("-c ucac4 -d -y 2026.0 -r 60 ") + where + " J2000"),
                         number, refRa, refDec));
    EXPECT_EQ(number, "451.000002");
    ASSERT_EQ(vur::SearchUCAC4ByID(1, 451, 2, 1, ra, dec, error), 0);
    EXPECT_LT(mas(ra, dec, refRa * Deg, refDec * Deg), 1.0) << "UCAC4";
    // And a star 0.3 degree from the south pole moving by 0.36"/yr, where carrying the place
    // linearly in right ascension and declination departs from the rigorous carriage: the
    // search carries it as scat and the chart do, by its zone and number and as the 3rd star of
    // the catalogue.
    const SearchStar &polar = s.folders.star("UCAC4", 0);
    std::snprintf(where, sizeof where, "%.7f %.7f", polar.ra, polar.dec);
    ASSERT_TRUE(scatStar(scat("UCAC4_PATH=" + s.folders.ucac4,
                              std::string("-c ucac4 -d -y 2026.0 -r 60 ") + where + " J2000"),
                         number, refRa, refDec));
    EXPECT_EQ(number, "002.000001");
    for (const auto &[form, zone, n] : {std::tuple{1, 2, 1}, std::tuple{0, 0, 3}}) {
        ASSERT_EQ(vur::SearchUCAC4ByID(std::int16_t(form), std::int16_t(zone), n, 1, ra, dec, error), 0) << form;
        EXPECT_LT(mas(ra, dec, refRa * Deg, refDec * Deg), 1.0) << "UCAC4 near the pole, form " << form;
    }

    // USNO-B1.0: published zone 900 (five stars, pm -10 and +20 mas/yr as usnoBRecord writes
    // them), and a cache holding stars 2 and 5 only.
    QTemporaryDir published;
    writeCatalogue(published, 'b', {{84.10, 0.01}, {84.12, 0.02}, {84.14, 0.03}, {84.16, 0.04}, {84.18, 0.05}});
    ASSERT_TRUE(scatStar(scat("UB1_PATH=" + published.path().toStdString(), "-c ub1 -d -y 2026.0 0900.0000005"),
                         number, refRa, refDec));
    ASSERT_EQ(vur::SearchUsnoB(published.path().toUtf8().constData(), 900, 5, ra, dec, error), 0);
    EXPECT_LT(mas(ra, dec, refRa * Deg, refDec * Deg), 1.0) << "USNO-B1.0 published";
    QTemporaryDir work;
    const std::string page = work.filePath(QStringLiteral("page.txt")).toStdString(),
                      cache = work.filePath(QStringLiteral("usnob")).toStdString();
    QDir().mkpath(QString::fromStdString(cache));
    writeBytes(page, "USNO-B1.0    RAJ2000    DEJ2000    pmRA   pmDE\n"
                     "             deg        deg        mas/yr mas/yr\n"
                     "------------ ---------- ---------- ------ ------\n"
                     "0900-0000002 084.120000 +00.020000    -10     20\n"
                     "0900-0000005 084.180000 +00.050000    -10     20\n\n");
    std::int32_t transferred = 0, added = 0;
    ASSERT_EQ(vur::ProcessUsnoBfile(page, cache, transferred, added), 0);
    ASSERT_EQ(vur::SearchUsnoB(cache.c_str(), 900, 5, ra, dec, error), 0);
    EXPECT_LT(mas(ra, dec, refRa * Deg, refDec * Deg), 1.0) << "USNO-B1.0 cache";
    EXPECT_EQ(vur::SearchUsnoB(cache.c_str(), 900, 4, ra, dec, error), -1) << "not cached";
    EXPECT_EQ(error, 0);
}

// Every catalogue against ERFA's proper-motion carriage to the chart's epoch (eraPmsafe),
// and with its proper-motion option off, the catalogue's place (URAT1: at its mean epoch).
TEST(PublishedSearch, PlacesAgainstErfaWithAndWithoutProperMotion)
{
    Searches s;
    ASSERT_TRUE(s.ready);
    for (const SearchStar &star : s.folders.stars) {
        for (const std::int16_t pm : {std::int16_t(1), std::int16_t(0)}) {
            double ra = 0, dec = 0;
            std::int32_t error = -1;
            std::int16_t r = -1;
            const std::string c = star.catalogue;
            if (c == "UCAC3")
                r = vur::SearchUCAC3ByID(1, star.ra > 80 ? 181 : 3, star.ra > 80 ? 2 : 1, pm, ra, dec, error);
            else if (c == "UCAC4")
                r = vur::SearchUCAC4ByID(1, star.ra > 80 ? 451 : 2, star.ra > 80 ? 2 : 1, pm, ra, dec, error);
            else if (c == "URAT1")
                r = vur::SearchURAT1(451, 1, pm, ra, dec, error);
            else if (c == "NOMAD")
                r = vur::SearchNOMAD(pm, 900, 2, ra, dec, error);
            else
                r = vur::SearchUsnoB(s.folders.usnob.c_str(), 900, 7, ra, dec, error);
            ASSERT_EQ(r, 0) << c << " error " << error;
            EXPECT_EQ(error, 0) << c;
            double eRa = 0, eDec = 0;
            star.placeAt(pm || c == "USNO-B" ? 2026.0 : star.epoch, eRa, eDec);
            EXPECT_LT(mas(ra, dec, eRa, eDec), pm || c == "USNO-B" ? star.carriedToleranceMas() : 1.0)
                << c << " pm " << pm;
        }
    }
}

// A chart showing each catalogue around its star draws it at exactly the place the search
// gives (as singles): the information window then selects the drawn star.
TEST(PublishedSearch, TheFoundPlaceSelectsTheDrawnStar)
{
    Searches s;
    ASSERT_TRUE(s.ready);
    struct Row {
        const char *catalogue, *designation;
        std::int16_t code;
        std::int16_t vur::ChartRequest::*displayed;
        int which;  // the star of the test folders
    } rows[] = {
        {"UCAC3", "181-000002", vur::CatalogueCode::Ucac3, &vur::ChartRequest::Ucac3Displayed, 1},
        {"UCAC4", "451-000002", vur::CatalogueCode::Ucac4, &vur::ChartRequest::Ucac4Displayed, 1},
        {"URAT1", "451-000001", vur::CatalogueCode::Urat1, &vur::ChartRequest::Urat1Displayed, 0},
        {"NOMAD", "0900-0000002", vur::CatalogueCode::Nomad, &vur::ChartRequest::NomadDisplayed, 0},
        {"USNO-B", "0900-0000007", vur::CatalogueCode::UsnoB, &vur::ChartRequest::UsnobDisplayed, 0},
    };
    for (const Row &row : rows) {
        vur::ChartRequest r = s.request;
        r.*row.displayed = 1;
        const SearchStar &star = s.folders.star(row.catalogue, row.which);
        r.CentreRA = float(star.ra * Deg);
        r.CentreDE = float(star.dec * Deg);
        ChartRun run;
        ASSERT_GE(run.run(r), 0) << row.catalogue;
        const auto drawn = run.of(r, row.code);
        ASSERT_TRUE(drawn.count(row.designation)) << row.catalogue;
        const vur::ChartObject &o = *drawn.at(row.designation);
        double ra = 0, dec = 0;
        std::int32_t error = 0;
        std::int16_t result = -1;
        const std::string c = row.catalogue;
        if (c == "UCAC3")
            result = vur::SearchUCAC3ByID(1, 181, 2, 1, ra, dec, error);
        else if (c == "UCAC4")
            result = vur::SearchUCAC4ByID(1, 451, 2, 1, ra, dec, error);
        else if (c == "URAT1")
            result = vur::SearchURAT1(451, 1, 1, ra, dec, error);
        else if (c == "NOMAD")
            result = vur::SearchNOMAD(1, 900, 2, ra, dec, error);
        else
            result = vur::SearchUsnoB(s.folders.usnob.c_str(), 900, 7, ra, dec, error);
        ASSERT_EQ(result, 0) << c;
        EXPECT_EQ(float(ra), float(o.RightAscension)) << c;
        EXPECT_EQ(float(dec), float(o.Declination)) << c;
    }
}

// Once a catalogue's folder is open, a found star costs one record read (the running number
// over UCAC3: the zone files' sizes and that record); a star of the cache a bisection of its
// zone; nothing else is read.
TEST(PublishedSearch, OneRecordReadPerStar)
{
    Searches s;
    ASSERT_TRUE(s.ready);
    CountingLayer layer;
    vur::SetPublishedFileLayer(&layer);
    struct Row {
        const char *name, *file;
        int maxReads;
        std::size_t recordSize;
        std::function<std::int16_t(double &, double &, std::int32_t &)> search;
    } rows[] = {
        {"UCAC3 zone", "z181", 1, 84, [](double &r, double &d, std::int32_t &e) { return vur::SearchUCAC3ByID(1, 181, 2, 1, r, d, e); }},
        {"UCAC3 catalogue", "z003", 1, 84, [](double &r, double &d, std::int32_t &e) { return vur::SearchUCAC3ByID(0, 0, 5, 1, r, d, e); }},
        {"UCAC4", "z451", 1, 78, [](double &r, double &d, std::int32_t &e) { return vur::SearchUCAC4ByID(1, 451, 2, 1, r, d, e); }},
        {"URAT1", "z451", 1, 80, [](double &r, double &d, std::int32_t &e) { return vur::SearchURAT1(451, 1, 1, r, d, e); }},
        {"NOMAD", "m0900.cat", 1, 88, [](double &r, double &d, std::int32_t &e) { return vur::SearchNOMAD(1, 900, 2, r, d, e); }},
        {"USNO-B cache", "b0900.cat", 3, 80, [&s](double &r, double &d, std::int32_t &e) {
             return vur::SearchUsnoB(s.folders.usnob.c_str(), 900, 7, r, d, e);
         }},
    };
    for (const Row &row : rows) {
        double ra = 0, dec = 0;
        std::int32_t error = 0;
        // The first search opens the folder (NOMAD: one accelerator tells the edition).
        ASSERT_EQ(row.search(ra, dec, error), 0) << row.name;
        layer.clear();
        ASSERT_EQ(row.search(ra, dec, error), 0) << row.name;
        int reads = 0;
        std::size_t bytes = 0;
        for (const auto &[file, n] : layer.reads) {
            reads += n;
            bytes += layer.bytes[file];
            EXPECT_EQ(file, row.file) << row.name;
        }
        EXPECT_GE(reads, 1) << row.name;
        EXPECT_LE(reads, row.maxReads) << row.name;
        EXPECT_EQ(bytes, std::size_t(reads) * row.recordSize) << row.name;
    }
    vur::SetPublishedFileLayer(nullptr);
}

// Without files the catalogue's "cannot open" text; a zone file cut in a record the reader's
// error; a star the files do not hold: not found with no error.
TEST(PublishedSearch, MissingDamagedAndAbsent)
{
    Searches s;
    ASSERT_TRUE(s.ready);
    QTemporaryDir empty, damaged;
    const std::string cut = damaged.path().toStdString();
    for (const char *name : {"z451", "z181"})
        writeBytes(cut + "/" + name, std::string(100, '\1'));
    QDir(damaged.path()).mkpath(QStringLiteral("090"));
    writeBytes(cut + "/090/m0900.cat", std::string(100, '\1'));
    writeBytes(cut + "/090/b0900.cat", std::string(100, '\1'));

    enum Folder { Empty, Damaged, Good };
    auto search = [&](const std::string &c, Folder which, std::int32_t number, std::int32_t &error) {
        vur::ChartRequest r = s.request;
        const std::string f = which == Empty ? empty.path().toStdString() : cut;
        if (which != Good) {
            r.Ucac3_path = r.Ucac4_path = r.Urat1_path = r.Nomad_path = f;
            ChartRun run;
            run.run(r);
        }
        double ra = 0, dec = 0;
        std::int16_t result = 0;
        if (c == "UCAC3")
            result = vur::SearchUCAC3ByID(1, 181, number, 1, ra, dec, error);
        else if (c == "UCAC4")
            result = vur::SearchUCAC4ByID(1, 451, number, 1, ra, dec, error);
        else if (c == "URAT1")
            result = vur::SearchURAT1(451, number, 1, ra, dec, error);
        else if (c == "NOMAD")
            result = vur::SearchNOMAD(1, 900, number, ra, dec, error);
        else
            result = vur::SearchUsnoB(which == Good ? s.folders.usnob.c_str() : f.c_str(), 900, number, ra, dec,
                                      error);
        if (which != Good) {
            ChartRun run;
            run.run(s.request);
        }
        return result;
    };
    struct Row {
        const char *catalogue;
        std::int32_t cannotOpen, damagedError;
    } rows[] = {
        {"UCAC3", vur::CannotOpenUcac3, 6727}, {"UCAC4", vur::CannotOpenUcac4, 7236},
        {"URAT1", vur::CannotOpenUrat1, 8485}, {"NOMAD", vur::CannotOpenNomad, 6234},
        {"USNO-B", vur::CannotOpenUsnoB, 6013},
    };
    for (const Row &row : rows) {
        std::int32_t error = 0;
        EXPECT_EQ(search(row.catalogue, Empty, 1, error), -1) << row.catalogue;
        EXPECT_EQ(error, row.cannotOpen) << row.catalogue;
        EXPECT_EQ(search(row.catalogue, Damaged, 1, error), -1) << row.catalogue;
        EXPECT_EQ(error, row.damagedError) << row.catalogue;
        EXPECT_EQ(search(row.catalogue, Good, 999, error), -1) << row.catalogue;
        EXPECT_EQ(error, 0) << row.catalogue;
    }
}

} // namespace
