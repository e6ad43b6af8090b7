#pragma once
// Five published catalogues in their layouts, a few stars each with a proper motion, for the
// tests of the searches by identifier: UCAC3 and UCAC4 (zone files "z001".. with the first
// zones complete, so that a star also has its number over the whole catalogue), URAT1 (a star
// at its own mean epoch), NOMAD (0.1-degree zones with accelerators) and the USNO-B1.0 cache
// of a work folder ("usnob", merged from a VizieR page as the remote query does: its records
// name stars whose numbers are not their places in the zone). Each star comes with its
// identifiers and the catalogue place and motion the test computes its expected places from.
#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <erfa.h>
#include <erfam.h>

#include "publishedrecords.h"
#include "vur/usnobcache.h"

namespace published_fixture {

// A UCAC4 record of what the chart and the searches read: place (degrees, J2000), model and
// aperture magnitudes (mmag), proper motions (0.1 mas/yr, RA with cos Dec), unique number.
inline std::string ucac4SearchRecord(double ra, double dec, int pmra, int pmdc, int unique)
{
    unsigned char r[78] = {};
    put32(r, std::llround(ra * 3.6e6));
    put32(r + 4, std::llround((dec + 90.0) * 3.6e6));
    put16(r + 8, 11500);
    put16(r + 10, 11600);
    put16(r + 24, pmra);
    put16(r + 26, pmdc);
    put32(r + 68, unique);
    return std::string(reinterpret_cast<const char *>(r), sizeof r);
}

// A URAT1 record: place at the record's mean epoch (degrees), that epoch (years), the URAT
// magnitude (mmag) and proper motions (0.1 mas/yr).
inline std::string urat1SearchRecord(double ra, double dec, double epoch, int pmr, int pmd)
{
    unsigned char r[80] = {};
    put32(r, std::llround(ra * 3.6e6));
    put32(r + 4, std::llround((dec + 90.0) * 3.6e6));
    put16(r + 14, int(std::lround((epoch - 2000.0) * 1000.0)));
    put16(r + 16, 11800);
    put16(r + 28, pmr);
    put16(r + 30, pmd);
    return std::string(reinterpret_cast<const char *>(r), sizeof r);
}

// One star the searches must find, with the place its catalogue gives it.
struct SearchStar {
    const char *catalogue;         // the Find window's entry ("UCAC3" ...; "USNO-B": no entry)
    std::int16_t starDatabase;     // Star_database of the catalogue
    std::vector<const char *> ids; // identifiers typed for it (lower case)
    double ra, dec;                // degrees, at `epoch`
    double pmRa, pmDec;            // mas/yr, RA with cos Dec
    double epoch;                  // Julian epoch of the place
    // How far (mas) a place carried as the chart carries it, linearly in right ascension and
    // declination, may lie from ERFA's rigorous one over a few decades: a few tens of mas at
    // a few tenths of a degree from a pole (WCSTools' scat carries them the same way, and is
    // the reference there: publishedsearch_test), well under 1 mas elsewhere.
    double carriedToleranceMas() const { return std::fabs(dec) > 80.0 ? 60.0 : 1.0; }
    // ERFA's place (radians) at Julian epoch `to`, carried by the proper motion without
    // parallax or radial velocity (eraPmsafe).
    void placeAt(double to, double &outRa, double &outDec) const
    {
        constexpr double Deg = M_PI / 180.0, MasToRad = M_PI / 180.0 / 3.6e6;
        const double d = dec * Deg;
        double pmr = 0, pmd = 0, px = 0, rv = 0;
        eraPmsafe(ra * Deg, d, pmRa * MasToRad / std::cos(d), pmDec * MasToRad, 0.0, 0.0,
                  ERFA_DJ00 + (epoch - 2000.0) * ERFA_DJY, 0.0, ERFA_DJ00 + (to - 2000.0) * ERFA_DJY, 0.0, &outRa,
                  &outDec, &pmr, &pmd, &px, &rv);
    }
};

class StarSearchFolders {
public:
    StarSearchFolders()
    {
        for (const char *sub : {"ucac3", "ucac4", "urat1", "work/usnob"})
            QDir(m_dir.path()).mkpath(QString::fromLatin1(sub));
        ucac3 = path("ucac3");
        ucac4 = path("ucac4");
        urat1 = path("urat1");
        nomad = m_nomadDir.path().toStdString();
        work = path("work");
        usnob = path("work/usnob");

        // UCAC3 (0.5-degree zones, pm -123.4 and +56.7 mas/yr as ucac3Record writes them): zones 1
        // to 3 complete, then zone 5 (zone 4 missing) and zone 181 near Orion's belt.
        zone3(1, {{10.0, -89.8}, {200.0, -89.7}});
        zone3(2, {{30.0, -89.2}, {250.0, -89.1}});
        zone3(3, {{45.0, -88.7}});
        zone3(5, {{60.0, -87.7}});
        zone3(181, {{83.5, 0.2}, {83.9, 0.3}});
        stars.push_back({"UCAC3", 22, {"5", "3-1", "003-000001"}, 45.0, -88.7, -123.4, 56.7, 2000.0});
        stars.push_back({"UCAC3", 22, {"181-2", "181-000002"}, 83.9, 0.3, -123.4, 56.7, 2000.0});

        // UCAC4 (0.2-degree zones): zones 1 and 2 complete, zone 451.
        zone4(1, {ucac4SearchRecord(5.0, -89.9, 0, 0, 11), ucac4SearchRecord(95.0, -89.85, 0, 0, 12)});
        zone4(2, {ucac4SearchRecord(15.0, -89.7, 3000, -2000, 13)});
        zone4(451, {ucac4SearchRecord(84.0, 0.1, 0, 0, 14), ucac4SearchRecord(84.2, 0.15, 1520, -2410, 15)});
        stars.push_back({"UCAC4", 28, {"3", "2-1", "002-000001"}, 15.0, -89.7, 300.0, -200.0, 2000.0});
        stars.push_back({"UCAC4", 28, {"451-2", "451-000002"}, 84.2, 0.15, 152.0, -241.0, 2000.0});

        // URAT1 (0.2-degree zones, places at each record's mean epoch).
        writeZoneFile(urat1, 451, urat1SearchRecord(84.05, 0.12, 2013.456, -870, 1320) +
                                      urat1SearchRecord(84.25, 0.17, 2014.2, 0, 0));
        stars.push_back({"URAT1", 33, {"451-1", "451-000001"}, 84.05, 0.12, -87.0, 132.0, 2013.456});

        // NOMAD (0.1-degree zones, pm -12.3 and +45.6 mas/yr as nomadRecord writes them).
        writeCatalogue(m_nomadDir, 'm', {{84.3, 0.05}, {84.4, 0.06}});
        stars.push_back({"NOMAD", 18, {"900-2", "0900-0000002"}, 84.4, 0.06, -12.3, 45.6, 2000.0});

        // The USNO-B1.0 cache: stars 3 and 7 of zone 900 only, as VizieR answered them.
        const std::string page = m_dir.filePath(QStringLiteral("page.txt")).toStdString();
        std::ofstream(page, std::ios::binary)
            << "USNO-B1.0    RAJ2000    DEJ2000    R1mag B1mag Epoch  pmRA   pmDE\n"
               "             deg        deg        mag   mag   yr     mas/yr mas/yr\n"
               "------------ ---------- ---------- ----- ----- ------ ------ ------\n"
               "0900-0000003 084.500000 +00.070000 12.34 13.50 1983.5    -12     24\n"
               "0900-0000007 084.600000 +00.080000 11.00 11.50 1990.0    246   -118\n"
               "\n";
        std::int32_t transferred = 0, added = 0;
        cacheResult = vur::ProcessUsnoBfile(page, usnob, transferred, added);
        stars.push_back({"USNO-B", 16, {"900-7", "0900-0000007"}, 84.6, 0.08, 246.0, -118.0, 2000.0});
    }

    // Names these folders in a chart request (the cache as the USNO-B1.0 folder).
    template <typename Request> void nameIn(Request &r) const
    {
        r.Ucac3_path = ucac3;
        r.Ucac4_path = ucac4;
        r.Urat1_path = urat1;
        r.Nomad_path = nomad;
        r.UsnobPath = usnob;
    }

    const SearchStar &star(const char *catalogue, int which = 0) const
    {
        for (const SearchStar &s : stars)
            if (std::string(s.catalogue) == catalogue && which-- == 0)
                return s;
        return stars.front();
    }

    std::string ucac3, ucac4, urat1, nomad, work, usnob;
    std::vector<SearchStar> stars;
    std::int16_t cacheResult = -1;

private:
    std::string path(const char *sub) const { return m_dir.filePath(QString::fromLatin1(sub)).toStdString(); }
    static void writeZoneFile(const std::string &folder, int zone, const std::string &bytes)
    {
        char name[8];
        std::snprintf(name, sizeof name, "z%03d", zone);
        writeBytes(folder + "/" + name, bytes);
    }
    void zone3(int zone, std::vector<std::pair<double, double>> places)
    {
        std::string bytes;
        for (const auto &[ra, dec] : places)
            bytes += ucac3Record(ra, dec);
        writeZoneFile(ucac3, zone, bytes);
    }
    void zone4(int zone, const std::vector<std::string> &records)
    {
        std::string bytes;
        for (const std::string &r : records)
            bytes += r;
        writeZoneFile(ucac4, zone, bytes);
    }
    QTemporaryDir m_dir, m_nomadDir;
};

} // namespace published_fixture
