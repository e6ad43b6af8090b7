// The published catalogues end to end: records written byte by byte from each
// catalogue's own description (its ReadMe's field list, in order, with the field sizes
// and units it gives), read by the library's reader on a real chart, then turned by the
// information builder into the final French text. Chart places are checked against the
// star's catalogue place carried from its own epoch by ERFA (eraPmsafe).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <erfa.h>

#include "builderfixture.h"
#include "support/testsupport.h"
#include "info/catalogues/catalogueinfo.h"
#include "vur/computeobjects.h"
#include "vur/publishedstars.h"
#include "vur/objectinfo.h"
#include "vur/tycho2text.h"
#include "vur/wdssummary.h"

namespace {

using namespace builder_fixture;
using qor::info::CatalogueInfo;
using qor::info::CatalogueInfoServices;
using qor::info::InfoObject;

constexpr double Deg = M_PI / 180.0;
constexpr double MasToRad = M_PI / (180.0 * 3.6e6);
constexpr double DJ00 = 2451545.0; // J2000.0, Julian day
constexpr double DJY = 365.25;     // days per Julian year

// A binary record laid out as a catalogue's description lists its fields: names and
// sizes in bytes, in order; each value is written little-endian, two's complement.
class Record {
public:
    using Fields = std::vector<std::pair<const char *, int>>;
    explicit Record(const Fields &fields) : m_fields(fields)
    {
        int size = 0;
        for (const auto &f : fields) {
            m_offset[f.first] = size;
            size += f.second;
        }
        m_bytes.assign(std::size_t(size), 0);
    }
    Record &set(const char *name, std::int64_t value)
    {
        const auto it = m_offset.find(name);
        if (it == m_offset.end())
            throw std::runtime_error(std::string("no field ") + name);
        int size = 0;
        for (const auto &f : m_fields)
            if (std::string(f.first) == name)
                size = f.second;
        const auto u = std::uint64_t(value);
        for (int i = 0; i < size; ++i)
            m_bytes[std::size_t(it->second + i)] = std::uint8_t(u >> (8 * i));
        return *this;
    }
    std::string bytes() const { return std::string(m_bytes.begin(), m_bytes.end()); }
    std::size_t size() const { return m_bytes.size(); }

private:
    Fields m_fields;
    std::map<std::string, int> m_offset;
    std::vector<unsigned char> m_bytes;
};

void writeFile(const QString &path, const std::string &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes.data(), qint64(bytes.size()));
}

// ERFA's place (degrees) of a star carried by its proper motion (mas/yr, RA with cos Dec)
// from Julian epoch `from` to `to`, without parallax or radial velocity.
void erfaPlace(double raDeg, double decDeg, double pmRaCosDec, double pmDec, double from, double to, double &ra,
               double &dec)
{
    double pmr = 0, pmd = 0, px = 0, rv = 0;
    const double r = raDeg * Deg, d = decDeg * Deg;
    const int status = eraPmsafe(r, d, pmRaCosDec * MasToRad / std::cos(d), pmDec * MasToRad, 0.0, 0.0,
                                 DJ00 + (from - 2000.0) * DJY, 0.0, DJ00 + (to - 2000.0) * DJY, 0.0,
                                 &ra, &dec, &pmr, &pmd, &px, &rv);
    ASSERT_GE(status, 0);
    ra /= Deg;
    dec /= Deg;
}

// Angular distance in arcseconds.
double arcsec(double ra1, double dec1, double ra2, double dec2)
{
    return eraSepp(std::array<double, 3>{std::cos(dec1 * Deg) * std::cos(ra1 * Deg),
                                         std::cos(dec1 * Deg) * std::sin(ra1 * Deg), std::sin(dec1 * Deg)}
                       .data(),
                   std::array<double, 3>{std::cos(dec2 * Deg) * std::cos(ra2 * Deg),
                                         std::cos(dec2 * Deg) * std::sin(ra2 * Deg), std::sin(dec2 * Deg)}
                       .data()) /
           Deg * 3600.0;
}

// A chart of a small field at a Julian epoch, with the catalogue of `set`.
struct Chart {
    std::vector<vur::ChartObject> objects = std::vector<vur::ChartObject>(2000);
    std::vector<double> grid = std::vector<double>(3500), lines = std::vector<double>(2500),
                        horizon = std::vector<double>(800), milky = std::vector<double>(1400);
    vur::ChartRequest r;
    Chart(double raDeg, double decDeg, double epoch, const std::function<void(vur::ChartRequest &)> &set)
    {
        const std::string data = QDir(qor::test::dataDir()).absolutePath().toStdString();
        r.ProgramFolder = r.Catalog_path = data;
        r.CentreRA = float(raDeg * Deg);
        r.CentreDE = float(decDeg * Deg);
        r.Field = float(0.5 * Deg);
        r.AspectX = 1.0f;
        r.AspectY = 0.75f;
        r.StarMagnitudeLimit = 18.0f;
        r.DeepSkyMagnitudeLimit = 1000.0f;
        r.ObjectCapacity = 2000;
        r.GridCapacity = 3500;
        r.ConstellationLineCapacity = 2500;
        r.HorizonCapacity = 800;
        r.MilkyWayCapacity = 1400;
        r.FieldOnly = 1;
        set(r);
        vur::ObserverSite site;
        site.Latitude = 48.85 * Deg;
        status = vur::ComputeObjectsPositions(r, 1.0, epoch, site, objects.data(), grid.data(), lines.data(),
                                              horizon.data(), milky.data());
    }
    std::int16_t status = 0;
    const vur::ChartObject *find(std::int16_t catalogue, const char *designation) const
    {
        for (int i = 0; i < r.ObjectCount; ++i)
            if (objects[std::size_t(i)].Catalogue == catalogue &&
                std::string(objects[std::size_t(i)].Designation) == designation)
                return &objects[std::size_t(i)];
        return nullptr;
    }
};

CatalogueInfoServices frenchServices()
{
    CatalogueInfoServices sv;
    sv.texts = &texts();
    sv.locale = QLocale(QLocale::French, QLocale::France);
    return sv;
}

// Every line of a build that is expected, and no line that begins with a text of `absent`.
void expectLines(const CatalogueInfo &info, const std::vector<const char *> &present,
                 const std::vector<const char *> &absent, const std::string &what)
{
    EXPECT_EQ(info.messageFirst, 0) << what << " " << info.messageSecond;
    for (const char *l : present)
        EXPECT_TRUE(info.detailLines.contains(QString::fromUtf8(l))) << what << ": no line \"" << l << "\"\n"
                                                                      << dump(info);
    for (const char *l : absent)
        EXPECT_FALSE(hasLineStarting(info, QString::fromUtf8(l))) << what << ": a line \"" << l << "\"\n"
                                                                  << dump(info);
}

// ---------------------------------------------------------------- UCAC4

// UCAC4's binary record (Zacharias et al. 2013, u4 description of the 78-byte record).
const Record::Fields kUcac4 = {
    {"ra", 4},      {"spd", 4},     {"magm", 2},    {"maga", 2},    {"sigmag", 1},  {"objt", 1},
    {"cdf", 1},     {"sigra", 1},   {"sigdc", 1},   {"na1", 1},     {"nu1", 1},     {"cu1", 1},
    {"cepra", 2},   {"cepdc", 2},   {"pmrac", 2},   {"pmdc", 2},    {"sigpmr", 1},  {"sigpmd", 1},
    {"pts_key", 4}, {"j_m", 2},     {"h_m", 2},     {"k_m", 2},     {"icqflg1", 1}, {"icqflg2", 1},
    {"icqflg3", 1}, {"e2mpho1", 1}, {"e2mpho2", 1}, {"e2mpho3", 1}, {"apasm1", 2},  {"apasm2", 2},
    {"apasm3", 2},  {"apasm4", 2},  {"apasm5", 2},  {"apase1", 1},  {"apase2", 1},  {"apase3", 1},
    {"apase4", 1},  {"apase5", 1},  {"gcflg", 1},   {"icf", 4},     {"leda", 1},    {"x2m", 1},
    {"rnm", 4},     {"zn2", 2},     {"rn2", 4}};

struct Ucac4Row {
    const char *name;
    double ra, dec;            // degrees, J2000 (epoch J2000)
    int pmrac, pmdc;           // 0.1 mas/yr
    int magm, maga, sigmag;    // mmag, mmag, 0.01 mag
    int sigpmr;                // 0.1 mas/yr or a code
    int j, h, k;               // mmag, signed
    std::vector<const char *> lines, absent;
};

TEST(PublishedRecords, Ucac4RecordsToTheFrenchInformation)
{
    ASSERT_TRUE(QFile::exists(qor::test::dataDir() + QStringLiteral("/vur.hip"))) << "no data folder";
    const Ucac4Row rows[] = {
        // Sirius: 2MASS magnitudes below 0 (signed millimagnitudes), no UCAC magnitude
        // (20000) nor error (99), a proper-motion error code 253 = 37.5 mas/yr.
        {"Sirius", 101.28715533, -16.71611586, -5460, -12231, 20000, 20000, 99, 253, -1391, -1391, -1390,
         {"Magnitudes 2MASS J, H et Ks : -1,391 / -1,391 / -1,39", "Erreur mouvement propre AD : 37,5 mas/an",
          "Mouvement propre AD : -546 mas/an", "Mouvement propre DE : -1223,1 mas/an",
          "Epoque centrale pour AD moyenne : 2000,12", "Erreur standard sur RA*cos(DE) à l'époque centrale : 10 mas"},
         {"Magnitude 'Fit Model'", "Magnitude 'Aperture'", "Erreur sur la magnitude"}},
        // A faint star: magnitudes at the catalogue's precision, the other codes.
        {"faint", 101.30, -16.70, 123, -45, 9511, 9600, 3, 251, 8123, 7777, 7700,
         {"Magnitude 'Fit Model' : 9,511", "Magnitude 'Aperture' : 9,6", "Erreur sur la magnitude : 0,03",
          "Erreur mouvement propre AD : 27,5 mas/an", "Magnitudes 2MASS J, H et Ks : 8,123 / 7,777 / 7,7"},
         {}},
    };
    QTemporaryDir dir;
    std::string zone;
    for (const Ucac4Row &s : rows) {
        Record r(kUcac4);
        EXPECT_EQ(r.size(), 78u);
        r.set("ra", std::llround(s.ra * 3.6e6)).set("spd", std::llround((s.dec + 90.0) * 3.6e6));
        r.set("magm", s.magm).set("maga", s.maga).set("sigmag", s.sigmag);
        // sigra, sigdc, sigpmr, sigpmd: the value less 128 in a signed byte.
        r.set("sigra", 10 - 128).set("sigdc", 11 - 128).set("sigpmr", s.sigpmr - 128).set("sigpmd", 12 - 128);
        r.set("cepra", 10012).set("cepdc", 9950).set("pmrac", s.pmrac).set("pmdc", s.pmdc);
        r.set("j_m", s.j).set("h_m", s.h).set("k_m", s.k);
        for (const char *a : {"apasm1", "apasm2", "apasm3", "apasm4", "apasm5"})
            r.set(a, 20000);
        zone += r.bytes();
    }
    // Zone 367 holds declinations from -16.8 to -16.6 (0.2-degree zones from the pole).
    writeFile(dir.filePath(QStringLiteral("z367")), zone);
    const double epoch = 2024.0;
    for (int i = 0; i < 2; ++i) {
        const Ucac4Row &s = rows[i];
        double ra = 0, dec = 0;
        erfaPlace(s.ra, s.dec, s.pmrac / 10.0, s.pmdc / 10.0, 2000.0, epoch, ra, dec);
        const Chart chart(ra, dec, epoch, [&](vur::ChartRequest &q) {
            q.Ucac4Displayed = 1;
            q.Ucac4_path = dir.path().toStdString();
            q.Staradv_ucac4inms = 1;
        });
        ASSERT_EQ(chart.status, 0) << chart.r.ErrorNumber;
        const std::string designation = i == 0 ? "367-000001" : "367-000002";
        const vur::ChartObject *o = chart.find(vur::CatalogueCode::Ucac4, designation.c_str());
        ASSERT_NE(o, nullptr) << s.name;
        const double off = arcsec(o->RightAscension / Deg, o->Declination / Deg, ra, dec);
        EXPECT_LT(off, 0.05) << s.name << ": " << off << "\" from ERFA's place at " << epoch;
        expectLines(qor::info::BuildUcac4Information(InfoObject::from(*o), frenchServices()), s.lines, s.absent,
                    s.name);
    }
}

// ---------------------------------------------------------------- URAT1

// URAT1's binary record (Zacharias et al. 2015, the 80-byte record of its description).
const Record::Fields kUrat1 = {
    {"ra", 4},   {"spd", 4},   {"sigs", 2},  {"sigm", 2},  {"nst", 1},   {"nsu", 1},   {"epoc", 2},
    {"mmag", 2}, {"sigp", 2},  {"nsm", 1},   {"ref", 1},   {"nit", 2},   {"niu", 2},   {"ngt", 1},
    {"ngu", 1},  {"pmr", 2},   {"pmd", 2},   {"pme", 2},   {"mf2", 1},   {"mfa", 1},   {"id2", 4},
    {"jmag", 2}, {"hmag", 2},  {"kmag", 2},  {"ejmag", 2}, {"ehmag", 2}, {"ekmag", 2}, {"iccj", 1},
    {"icch", 1}, {"icck", 1},  {"phqj", 1},  {"phqh", 1},  {"phqk", 1},  {"abm", 2},   {"avm", 2},
    {"agm", 2},  {"arm", 2},   {"aim", 2},   {"ebm", 2},   {"evm", 2},   {"egm", 2},   {"erm", 2},
    {"eim", 2},  {"ann", 1},   {"ano", 1}};

TEST(PublishedRecords, Urat1PlacesAreAtEachRecordsMeanEpoch)
{
    ASSERT_TRUE(QFile::exists(qor::test::dataDir() + QStringLiteral("/vur.hip"))) << "no data folder";
    // Sirius at a URAT mean epoch of 2013.5: its J2000 place carried there by ERFA, then
    // written in mas as the record holds it.
    const double pmRa = -546.01, pmDec = -1223.07, meanEpoch = 2013.5;
    double ra0 = 0, dec0 = 0;
    erfaPlace(101.28715533, -16.71611586, pmRa, pmDec, 2000.0, meanEpoch, ra0, dec0);
    Record r(kUrat1);
    ASSERT_EQ(r.size(), 80u);
    const std::int64_t raMas = std::llround(ra0 * 3.6e6), spdMas = std::llround((dec0 + 90.0) * 3.6e6);
    r.set("ra", raMas).set("spd", spdMas).set("sigs", 14).set("sigm", 9).set("nst", 12).set("nsu", 11);
    r.set("epoc", std::llround((meanEpoch - 2000.0) * 1000.0)).set("mmag", 8350).set("sigp", 900).set("nsm", 7);
    r.set("pmr", std::llround(pmRa * 10.0)).set("pmd", std::llround(pmDec * 10.0)).set("pme", 23);
    r.set("mf2", 1).set("mfa", 11).set("jmag", -1391).set("hmag", -1391).set("kmag", -1390);
    // 2MASS errors in mmag; 9000 (9 mag) and more is none.
    r.set("ejmag", 21).set("ehmag", 30).set("ekmag", 9000);
    for (const char *a : {"abm", "avm", "agm", "arm", "aim"})
        r.set(a, 30000);
    for (const char *e : {"ebm", "evm", "egm", "erm", "eim"})
        r.set(e, 9000);
    QTemporaryDir dir;
    const int zone = int(std::floor((dec0 + 90.0) / 0.2)) + 1;
    writeFile(dir.filePath(QStringLiteral("z%1").arg(zone, 3, 10, QLatin1Char('0'))), r.bytes());

    const struct {
        double epoch;
    } epochs[] = {{2024.0}, {meanEpoch}, {2000.0}};
    for (const auto &e : epochs) {
        // The catalogue place (raMas, spdMas) at the record's epoch, carried by ERFA.
        double ra = 0, dec = 0;
        erfaPlace(double(raMas) / 3.6e6, double(spdMas) / 3.6e6 - 90.0, pmRa, pmDec, meanEpoch, e.epoch, ra, dec);
        const Chart chart(ra, dec, e.epoch, [&](vur::ChartRequest &q) {
            q.Urat1Displayed = 1;
            q.Urat1_path = dir.path().toStdString();
        });
        ASSERT_EQ(chart.status, 0) << chart.r.ErrorNumber;
        const std::string designation = QStringLiteral("%1-000001").arg(zone, 3, 10, QLatin1Char('0')).toStdString();
        const vur::ChartObject *o = chart.find(vur::CatalogueCode::Urat1, designation.c_str());
        ASSERT_NE(o, nullptr) << e.epoch;
        const double off = arcsec(o->RightAscension / Deg, o->Declination / Deg, ra, dec);
        EXPECT_LT(off, 0.05) << "chart of " << e.epoch << ": " << off << "\" from ERFA's place";
        if (e.epoch != 2024.0)
            continue;
        expectLines(qor::info::BuildUrat1Information(InfoObject::from(*o), frenchServices()),
                    {"Epoque moyenne des observ. : 2013,5", "Magnitude 'Fit Model' : 8,35",
                     "Erreurs J, H et K 2MASS : 0,021 / 0,03 / -", "Magnitudes 2MASS J, H et K : -1,391 / -1,391 / -1,39",
                     "Mouvement propre AD : -546 mas/an", "Mouvement propre DE : -1223,1 mas/an",
                     "Erreur mouvement propre : 2,3 mas/an", "Magnitudes APASS B, V, g, r et i : - / - / - / - / -"},
                    {"Erreur photométrique"}, "URAT1 Sirius");
    }
}

// Magnitudes are signed millimagnitudes: a URAT or APASS V magnitude of 0 or brighter is
// the star's own on the chart (not the chart's "none", drawn at the faint limit) and in
// the information; 30,000 is none.
TEST(PublishedRecords, Urat1BrightStarsKeepTheirMagnitudes)
{
    ASSERT_TRUE(QFile::exists(qor::test::dataDir() + QStringLiteral("/vur.hip"))) << "no data folder";
    const struct {
        const char *name;
        int mmag, apassV;
        float chart;                // the chart object's magnitude; -1000 = none
        const char *line, *absent;  // the information's magnitude line, or the one left out
    } rows[] = {
        {"brighter than 0", -1391, 30000, -1.391f, "Magnitude 'Fit Model' : -1,391", nullptr},
        {"exactly 0", 0, 30000, 0.0f, "Magnitude 'Fit Model' : 0", nullptr},
        {"URAT none, APASS V of -0.05", 30000, -50, -0.05f, nullptr, "Magnitude 'Fit Model'"},
        {"URAT none, APASS V of 0", 30000, 0, 0.0f, nullptr, "Magnitude 'Fit Model'"},
        {"neither", 30000, 30000, -1000.0f, nullptr, "Magnitude 'Fit Model'"},
        {"faint", 12345, 30000, 12.345f, "Magnitude 'Fit Model' : 12,345", nullptr},
    };
    // One star a row, a few arc seconds apart in one zone, sorted by right ascension.
    const double dec0 = 10.1, ra0 = 150.0;
    std::string zone;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        Record r(kUrat1);
        r.set("ra", std::llround((ra0 + 0.002 * double(i)) * 3.6e6)).set("spd", std::llround((dec0 + 90.0) * 3.6e6));
        r.set("epoc", 13500).set("mmag", rows[i].mmag).set("sigp", 20).set("avm", rows[i].apassV);
        for (const char *a : {"abm", "agm", "arm", "aim"})
            r.set(a, 30000);
        for (const char *e : {"ebm", "evm", "egm", "erm", "eim", "ejmag", "ehmag", "ekmag"})
            r.set(e, 9000);
        zone += r.bytes();
    }
    QTemporaryDir dir;
    const int zoneNumber = int(std::floor((dec0 + 90.0) / 0.2)) + 1;
    writeFile(dir.filePath(QStringLiteral("z%1").arg(zoneNumber, 3, 10, QLatin1Char('0'))), zone);
    const Chart chart(ra0 + 0.005, dec0, 2013.5, [&](vur::ChartRequest &q) {
        q.Urat1Displayed = 1;
        q.Urat1_path = dir.path().toStdString();
        q.Staradv_urat1inms = 1; // stars without a magnitude are drawn too
    });
    ASSERT_EQ(chart.status, 0) << chart.r.ErrorNumber;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto &row = rows[i];
        const std::string designation =
            QStringLiteral("%1-%2").arg(zoneNumber, 3, 10, QLatin1Char('0')).arg(i + 1, 6, 10, QLatin1Char('0')).toStdString();
        const vur::ChartObject *o = chart.find(vur::CatalogueCode::Urat1, designation.c_str());
        ASSERT_NE(o, nullptr) << row.name;
        EXPECT_FLOAT_EQ(o->Magnitude, row.chart) << row.name;
        const CatalogueInfo info = qor::info::BuildUrat1Information(InfoObject::from(*o), frenchServices());
        expectLines(info, row.line ? std::vector<const char *>{row.line} : std::vector<const char *>{},
                    row.absent ? std::vector<const char *>{row.absent} : std::vector<const char *>{}, row.name);
    }
}

// ---------------------------------------------------------------- NOMAD

// NOMAD's binary record (Zacharias et al. 2004): 22 four-byte integers in the order of
// its description.
const Record::Fields kNomad = {
    {"RA", 4},        {"SPD", 4},       {"sigmaRA", 4},   {"sigmaSPD", 4}, {"pmRA", 4},    {"pmSPD", 4},
    {"sigmaPmRA", 4}, {"sigmaPmSPD", 4}, {"epochRA", 4},  {"epochSPD", 4}, {"B", 4},       {"V", 4},
    {"R", 4},         {"J", 4},         {"H", 4},         {"K", 4},        {"usnob", 4},   {"twomass", 4},
    {"yb6", 4},       {"ucac2", 4},     {"tycho2", 4},    {"flags", 4}};

TEST(PublishedRecords, NomadFullRecordOfBarnardsStar)
{
    ASSERT_TRUE(QFile::exists(qor::test::dataDir() + QStringLiteral("/vur.hip"))) << "no data folder";
    // Barnard's star (Hipparcos J2000 place and proper motion).
    const double ra0 = 269.45402305, dec0 = 4.66828815, pmRa = -797.84, pmDec = 10326.93;
    Record r(kNomad);
    ASSERT_EQ(r.size(), 88u);
    r.set("RA", std::llround(ra0 * 3.6e6)).set("SPD", std::llround((dec0 + 90.0) * 3.6e6));
    r.set("sigmaRA", 2).set("sigmaSPD", 3);
    // Proper motions and their errors in 0.0001"/yr, epochs in 0.001 yr.
    r.set("pmRA", std::llround(pmRa * 10.0)).set("pmSPD", std::llround(pmDec * 10.0));
    r.set("sigmaPmRA", 15).set("sigmaPmSPD", 17).set("epochRA", 1991250).set("epochSPD", 1991310);
    r.set("B", 11240).set("V", 9511).set("R", 30000).set("J", 5244).set("H", 4830).set("K", 4524);
    r.set("usnob", 0).set("twomass", 1234567).set("tycho2", 0);
    // Sources: astrometry Hipparcos (6), blue and visual Tycho-2 (5); flag 12, astrometry
    // from Hipparcos.
    r.set("flags", 6 | 5 << 3 | 5 << 6 | 1 << (12 + 12));
    QTemporaryDir dir;
    const int zone = int(std::floor((dec0 + 90.0) * 10.0));
    writeFile(dir.filePath(QStringLiteral("%1/m%2.cat").arg(zone / 10, 3, 10, QLatin1Char('0')).arg(zone, 4, 10,
                                                                                                   QLatin1Char('0'))),
              r.bytes());
    const double epoch = 2024.0;
    double ra = 0, dec = 0;
    erfaPlace(ra0, dec0, pmRa, pmDec, 2000.0, epoch, ra, dec);
    const Chart chart(ra, dec, epoch, [&](vur::ChartRequest &q) {
        q.NomadDisplayed = 1;
        q.Nomad_path = dir.path().toStdString();
    });
    ASSERT_EQ(chart.status, 0) << chart.r.ErrorNumber;
    char designation[16];
    std::snprintf(designation, sizeof designation, "%04d-%07d", zone, 1);
    const vur::ChartObject *o = chart.find(vur::CatalogueCode::Nomad, designation);
    ASSERT_NE(o, nullptr);
    const double off = arcsec(o->RightAscension / Deg, o->Declination / Deg, ra, dec);
    EXPECT_LT(off, 0.05) << off << "\" from ERFA's place in " << epoch;
    CatalogueInfoServices sv = frenchServices();
    sv.nomadFolder = dir.path();
    expectLines(qor::info::BuildNomadInformation(InfoObject::from(*o), sv),
                {"Mvt propre AD*cos(DE) : -797,8 mas/an", "Mvt propre DE : 10326,9 mas/an",
                 "E.s. m.p. AD*cos(DE) à e.m. : 1,5 mas/an", "E.s. m.p. DE à e.m. : 1,7 mas/an",
                 "Epoque centrale RA : 1991,25", "Epoque centrale DE : 1991,31", "Mag. B : 11,24", "Mag. V : 9,511",
                 "E.s. AD*cos(DE) observé : 2 mas", "Source astrométrie : HIPPARCOS", "Source phot. Visuel : TYCHO2",
                 "Ast from Hipparcos (not Tycho2) cat", "ID 2MASS : 1234567"},
                {"Mag. R", "ID USNO-B1.0"}, "NOMAD Barnard's star");
}

// ---------------------------------------------------------------- Tycho-2

// A line of tyc2.dat or suppl_1.dat in the columns of their description (ReadMe of
// I/259): each field at its first byte, "|" between fields, the line's end CR LF.
std::string columns(int length, const std::vector<std::pair<int, std::string>> &fields, const std::vector<int> &bars)
{
    std::string line(std::size_t(length), ' ');
    for (const auto &[first, text] : fields)
        line.replace(std::size_t(first - 1), text.size(), text);
    for (int b : bars)
        line[std::size_t(b - 1)] = '|';
    return line + "\r\n";
}

// tyc2.dat: TYC 1-12, pflag 14, RAmdeg 16-27, DEmdeg 29-40, pmRA 42-48, pmDE 50-56,
// e_RAm 58-60, e_DEm 62-64, e_pmRA 66-69, e_pmDE 71-74, EpRAm 76-82, EpDEm 84-90, Num
// 92-93, q_RAm 95-97, q_DEm 99-101, q_pmRA 103-105, q_pmDE 107-109, BT 111-116, e_BT
// 118-122, VT 124-129, e_VT 131-135, prox 137-139, TYC 141, HIP 143-148, CCDM 149-151,
// RAdeg 153-164, DEdeg 166-177, EpRA 179-182, EpDE 184-187, e_RA 189-193, e_DE 195-199,
// posflg 201, corr 203-206.
std::string mainLine(int t1, int t2, int t3, bool noMean, const std::string &hip, const char *pmRa = "  -16.3",
                     const char *pmDec = "   -9.0")
{
    std::vector<std::pair<int, std::string>> f = {
        {1, "0001 00008 1"}, {111, "12.146"}, {118, "0.158"}, {124, "12.146"}, {131, "0.223"}, {137, "999"},
        {143, hip},          {153, "  2.31754222"}, {166, "  2.23186444"}, {179, "1.67"}, {184, "1.54"},
        {189, " 88.0"},      {195, "100.8"},        {203, "-0.2"}};
    char tyc[16];
    std::snprintf(tyc, sizeof tyc, "%04d %05d %d", t1, t2, t3);
    f[0].second = tyc;
    if (noMean) {
        f.push_back({14, "X"});
    } else {
        for (const auto &m : std::vector<std::pair<int, std::string>>{
                 {16, "  2.31750494"}, {29, "  2.23184345"}, {42, pmRa}, {50, pmDec}, {58, " 68"},
                 {62, " 73"}, {66, " 1.7"}, {71, " 1.8"}, {76, "1958.89"}, {84, "1951.94"}, {92, " 4"},
                 {95, "1.0"}, {99, "1.0"}, {103, "0.9"}, {107, "1.0"}})
            f.push_back(m);
    }
    return columns(206, f, {13, 15, 28, 41, 49, 57, 61, 65, 70, 75, 83, 91, 94, 98, 102, 106, 110, 117, 123, 130,
                            136, 140, 142, 152, 165, 178, 183, 188, 194, 200, 202});
}

// suppl_1.dat: TYC 1-12, flag 14, RAdeg 16-27, DEdeg 29-40 (ICRS, epoch J1991.25),
// pmRA 42-48, pmDE 50-56, e_RA 58-62, e_DE 64-68, e_pmRA 70-74, e_pmDE 76-80, mflag 82,
// BT 84-89, e_BT 91-95, VT 97-102, e_VT 104-108, prox 110-112, TYC 114, HIP 116-121,
// CCDM 122.
std::string supplementLine(int t2, char flag, double ra, double dec, const char *pmRa, const char *pmDec, char mflag,
                           const char *hip, char ccdm)
{
    char tyc[16], a[16], d[16];
    std::snprintf(tyc, sizeof tyc, "0001 %05d 1", t2);
    std::snprintf(a, sizeof a, "%12.8f", ra);
    std::snprintf(d, sizeof d, "%12.8f", dec);
    return columns(122,
                   {{1, tyc}, {14, std::string(1, flag)}, {16, a}, {29, d}, {42, pmRa}, {50, pmDec}, {58, " 12.6"},
                    {64, "  9.4"}, {70, "  1.1"}, {76, "  0.9"}, {82, std::string(1, mflag)}, {84, " 9.876"},
                    {91, "0.021"}, {97, " 9.500"}, {104, "0.018"}, {110, "999"}, {116, hip},
                    {122, std::string(1, ccdm)}},
                   {13, 15, 28, 41, 49, 57, 63, 69, 75, 81, 83, 90, 96, 103, 109, 113, 115});
}

TEST(PublishedRecords, Tycho2MainAndSupplementLinesToTheFrenchInformation)
{
    QTemporaryDir dir;
    const std::string main = mainLine(1, 8, 1, false, "       ") + mainLine(1, 9, 1, true, "  1234A  ");
    // A Hipparcos star with its Hp (mflag H), a Tycho-1 star (VT, no proper motion), a
    // Hipparcos star without HIP number given and its BT/VT.
    const std::string suppl = supplementLine(39, 'H', 1.12551889, 1.28655833, "  797.9", " 1032.9", 'H', "   364", 'A') +
                              supplementLine(40, 'T', 5.0, 3.0, "       ", "       ", 'V', "      ", ' ') +
                              supplementLine(41, 'H', 6.0, -3.0, "   -5.0", "    7.0", ' ', "      ", ' ');
    ASSERT_EQ(main.size(), 2 * 208u);
    ASSERT_EQ(suppl.size(), 3 * 124u);
    writeFile(dir.filePath(QStringLiteral("tyc2.dat")), main);
    writeFile(dir.filePath(QStringLiteral("suppl_1.dat")), suppl);
    // index.dat: the first line of each region in both files, then the end.
    writeFile(dir.filePath(QStringLiteral("index.dat")),
              "      1|     1|  0.00|  3.75|  0.00|  3.75\r\n"
              "      3|     4|  3.75|  7.50|  0.00|  3.75\r\n");
    vur::SetTycho2Folder(dir.filePath(QStringLiteral("tyc2.dat")).toStdString());

    struct Row {
        const char *name;
        const char *designation;
        std::uint8_t kind;
        std::vector<const char *> lines, absent;
    } rows[] = {
        {"main star", "1-8-1", 0,
         {"AD moyenne J2000 : 00h 09m 16,20s", "Pas d'étoile Tycho-1 dans un rayon de 0.8\"",
          "Magnitude visuelle Tycho-2 : 12,146", "Corrélation AD/DE : -0,2"},
         {"Numéro Hipparcos", "Magnitude Hp"}},
        {"main star without mean place", "1-9-1", 2,
         {"Pas de pos. moy. ni de mvt propre", "AD Tycho-2 observée : 00h 09m 16,21s", "Numéro Hipparcos : 1234",
          "Identificateur CCDM : A  "},
         {"AD moyenne J2000", "DE moyenne J2000", "E.s. AD*cos(DE) à ép. moy.", "Nombre de positions"}},
        {"Hipparcos supplement star, Hp", "1-39-1", 3,
         {"Magnitude Hp : 9,5", "E.s. sur Hp : 0,018", "Numéro Hipparcos : 364", "Identificateur CCDM : A",
          "E.s. AD*cos(DE) à ép. moy. : 13 mas", "E.s. AD*cos(DE) observé : 12,6 mas",
          "Epoque moyenne AD : 1991,25", "Epoque AD observée (1990) : 1991,25"},
         {"Magnitude visuelle Tycho-2", "Corrélation AD/DE"}},
        {"Tycho-1 supplement star, VT", "1-40-1", 4,
         {"Magnitude visuelle Tycho-2 : 9,5", "E.s. sur VT : 0,018", "AD Tycho-2 observée : 00h 20m 00,00s"},
         {"Magnitude Hp", "AD moyenne J2000", "Mvt propre", "Numéro Hipparcos", "Identificateur CCDM",
          "Corrélation AD/DE"}},
        {"Hipparcos supplement star, VT, no HIP given", "1-41-1", 3,
         {"Magnitude visuelle Tycho-2 : 9,5"}, {"Numéro Hipparcos", "Magnitude Hp"}},
    };
    CatalogueInfoServices sv = frenchServices();
    qor::info::CatalogueInfoServices real = sv;
    // The sexagesimal splits of the information (ComputeRADetailsHp, ComputeDEDetailsHp).
    real.raDetailsHp = [](double ra, std::int16_t &h, std::int16_t &m, double &s) {
        vur::RADetailsHp d;
        d.RA = ra;
        vur::ComputeRADetailsHp(d, 2);
        h = d.Hours;
        m = d.Minutes;
        s = d.Seconds;
    };
    real.deDetailsHp = [](double de, std::int16_t &sign, std::int16_t &deg, std::int16_t &m, double &s) {
        vur::DEDetailsHp d;
        d.DE = de;
        vur::ComputeDEDetailsHp(d, 2);
        sign = d.Sign;
        deg = d.Degrees;
        m = d.Minutes;
        s = d.Seconds;
    };
    for (const Row &row : rows) {
        InfoObject o = objectOf(row.designation);
        o.flags = row.kind;
        const CatalogueInfo info = qor::info::BuildTycho2Information(o, real);
        expectLines(info, row.lines, row.absent, row.name);
        for (const QString &l : info.detailLines) {
            EXPECT_FALSE(l.contains(QLatin1Char('\r')) || l.contains(QLatin1Char('\n'))) << row.name;
            EXPECT_FALSE(l.contains(QStringLiteral("--"))) << row.name << ": " << l.toStdString();
        }
    }

    // The supplement's Hipparcos star: its mean place is the J1991.25 place carried to
    // J2000 by its proper motion.
    vur::Tycho2Record rec{};
    std::int32_t error = 0;
    ASSERT_EQ(vur::InfoTycho2(1, 39, 1, 0.0f, 0.0f, rec, error), 0) << error;
    double ra = 0, dec = 0;
    erfaPlace(1.12551889, 1.28655833, 797.9, 1032.9, 1991.25, 2000.0, ra, dec);
    EXPECT_LT(arcsec(rec.meanRa / Deg, rec.meanDec / Deg, ra, dec), 0.05);
    EXPECT_LT(arcsec(rec.observedRa / Deg, rec.observedDec / Deg, 1.12551889, 1.28655833), 0.05);
}

// Stars whose proper motion reaches -1000 mas/yr or beyond in one coordinate, in the
// published columns: Arcturus and Groombridge 1830 as Hipparcos supplement stars (their
// Hipparcos places at J1991.25 and motions), and a main-catalogue star of -1000.0 and
// -1093.4 mas/yr. Their motions are shown and the supplement stars get their mean place
// at J2000, ERFA's place carried from J1991.25 (eraPmsafe).
TEST(PublishedRecords, Tycho2FastStarsKeepTheirMotions)
{
    struct Row {
        const char *name;
        int t2;
        bool supplement;
        double ra, dec;           // degrees, J1991.25 (supplement)
        const char *pmRa, *pmDec; // the file's columns, mas/yr
        std::vector<const char *> lines;
    } rows[] = {
        {"Arcturus", 50, true, 213.91811403, 19.18726997, "-1093.4", "-1999.4",
         {"Mvt propre AD*cos(DE) : -1093,4 mas/an", "Mvt propre DE : -1999,4 mas/an"}},
        {"Groombridge 1830", 51, true, 178.24401370, 37.71910574, " 4003.7", "-5813.0",
         {"Mvt propre AD*cos(DE) : 4003,7 mas/an", "Mvt propre DE : -5813 mas/an"}},
        {"main star at -1000.0", 8, false, 0, 0, "-1000.0", "-1093.4",
         {"Mvt propre AD*cos(DE) : -1000 mas/an", "Mvt propre DE : -1093,4 mas/an"}},
    };
    QTemporaryDir dir;
    std::string main, suppl;
    for (const Row &row : rows) {
        if (row.supplement)
            suppl += supplementLine(row.t2, 'H', row.ra, row.dec, row.pmRa, row.pmDec, 'H', "   364", ' ');
        else
            main += mainLine(1, row.t2, 1, false, "       ", row.pmRa, row.pmDec);
    }
    writeFile(dir.filePath(QStringLiteral("tyc2.dat")), main);
    writeFile(dir.filePath(QStringLiteral("suppl_1.dat")), suppl);
    writeFile(dir.filePath(QStringLiteral("index.dat")),
              "      1|     1|  0.00|  3.75|  0.00|  3.75\r\n"
              "      2|     3|  3.75|  7.50|  0.00|  3.75\r\n");
    vur::SetTycho2Folder(dir.filePath(QStringLiteral("tyc2.dat")).toStdString());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        vur::Tycho2Record rec{};
        std::int32_t error = 0;
        ASSERT_EQ(vur::InfoTycho2(1, std::int16_t(row.t2), 1, 0.0f, 0.0f, rec, error), 0) << error;
        InfoObject o = objectOf(QStringLiteral("1-%1-1").arg(row.t2).toLatin1().constData());
        o.flags = row.supplement ? 3 : 0;
        const CatalogueInfo info = qor::info::BuildTycho2Information(o, frenchServices());
        expectLines(info, row.lines, {}, row.name);
        ASSERT_NE(cell(info, 29), nullptr);
        ASSERT_NE(cell(info, 30), nullptr);
        if (!row.supplement)
            continue;
        // The mean place at J2000: ERFA's, to 0.03" beyond the resolution of the record's
        // 32-bit radians.
        EXPECT_TRUE(hasLineStarting(info, QStringLiteral("AD moyenne J2000 : "))) << dump(info);
        double ra = 0, dec = 0;
        erfaPlace(row.ra, row.dec, std::atof(row.pmRa), std::atof(row.pmDec), 1991.25, 2000.0, ra, dec);
        const double raStep = (std::nextafter(rec.meanRa, 10.0f) - rec.meanRa) / Deg * 3600.0;
        const double decStep = (std::nextafter(std::fabs(rec.meanDec), 10.0f) - std::fabs(rec.meanDec)) / Deg * 3600.0;
        EXPECT_NEAR(rec.meanRa / Deg * 3600.0, ra * 3600.0, 0.03 / std::cos(dec * Deg) + raStep / 2);
        EXPECT_NEAR(rec.meanDec / Deg * 3600.0, dec * 3600.0, 0.03 + decStep / 2);
    }
    vur::SetTycho2Folder("", "");
}

// ---------------------------------------------------------------- WDS

// The summary's lines in its columns (wdsweb_format.txt): a pair with its count of
// measures shows it; one whose count is blank (the data build's subset writes none)
// leaves the line out rather than show 0.
TEST(PublishedRecords, WdsCountOfMeasuresOnlyWhereTheSummaryGivesOne)
{
    QTemporaryDir dir;
    // Bytes: 1 identifier, 11 discoverer, 18 components, 24 and 29 first and last year, 34
    // measures, 39 and 43 angles, 47 and 53 separations, 59 and 65 magnitudes, 71
    // spectral type, 81 motions, 99 Durchmusterung, 108 notes, 113 place.
    writeFile(dir.filePath(QStringLiteral("wdsweb_summ.txt")),
              columns(130, {{1, "13239+5456"}, {11, "STF1744"}, {18, "AB"}, {24, "1755"}, {29, "2019"},
                            {34, " 436"}, {39, "172"}, {43, "153"}, {47, " 14.3"}, {53, " 14.5"}, {59, " 2.23"},
                            {65, " 3.88"}, {71, "A1V"}, {81, "+121-022"}, {90, "+121-022"}, {99, "+55 1598"},
                            {108, "C"}, {113, "132355.54+545531.3"}},
                      {}) +
                  columns(130, {{1, "19307+2758"}, {11, "STFA 43"}, {18, "AB"}, {43, " 54"}, {53, " 34.5"},
                                {59, " 3.05"}, {65, " 4.68"}, {113, "193043.27+275734.9"}},
                          {}));
    const std::string folder = dir.path().toStdString();
    CatalogueInfoServices sv = frenchServices();
    sv.infoWds = [&](const QString &id, float, float, qor::info::WdsRecord &out, std::int32_t &error) {
        vur::WdsPair p;
        const std::int16_t r = vur::InfoWDS(id.toStdString(), folder, p, error);
        out.measures = p.measures;
        out.lastSeparation = p.lastSeparation;
        out.components = QString::fromStdString(p.components);
        return r;
    };
    const struct {
        const char *identifier;
        std::vector<const char *> lines, absent;
    } rows[] = {
        {"13239+5456", {"Nombre de mesures : 436", "Séparation D. O. : 14,5", "Composantes : AB"}, {}},
        {"19307+2758", {"Séparation D. O. : 34,5", "Composantes : AB"}, {"Nombre de mesures"}},
    };
    for (const auto &row : rows) {
        const CatalogueInfo info = qor::info::BuildWdsInformation(objectOf(row.identifier), sv);
        expectLines(info, row.lines, row.absent, row.identifier);
        EXPECT_EQ(cell(info, 24) != nullptr, row.absent.empty()) << row.identifier;
    }
}

// ---------------------------------------------------------------- Gaia

TEST(PublishedRecords, GaiaSourcesAreFoundByTheirIdentifier)
{
    // Barnard's star in an EDR3 file (its place at ref_epoch 2016.0, Gaia EDR3 values),
    // named by the HEALPix pixel its source_id holds.
    const std::uint64_t id = 4472832130942575872ull;
    const double ra2016 = 269.44850252543836, dec2016 = 4.739420051112412, pmRa = -801.551, pmDec = 10362.394;
    QTemporaryDir dir;
    const std::int64_t pixel = std::int64_t(id >> 43);
    writeFile(dir.filePath(QStringLiteral("GaiaSource_%1-%2.csv").arg(pixel, 6, 10, QLatin1Char('0'))
                               .arg(pixel, 6, 10, QLatin1Char('0'))),
              "solution_id,designation,source_id,ref_epoch,ra,ra_error,dec,dec_error,parallax,parallax_error,pmra,"
              "pmra_error,pmdec,pmdec_error,ruwe,phot_g_mean_mag,phot_bp_mean_mag,phot_rp_mean_mag\n"
              "1,Gaia EDR3 4472832130942575872,4472832130942575872,2016.0,269.44850252543836,0.0256,"
              "4.739420051112412,0.0246,546.9759,0.0401,-801.551,0.0315,10362.394,0.0292,1.6,8.194,9.457,7.054\n");
    vur::UseGaiaFolder(dir.path().toStdString());
    ASSERT_EQ(vur::GetGaiaCatalogueType(), 2);
    // Where a chart of 2024 shows it, four minutes of arc from its J2000 place.
    double ra = 0, dec = 0;
    erfaPlace(ra2016, dec2016, pmRa, pmDec, 2016.0, 2024.0, ra, dec);
    CatalogueInfoServices sv = frenchServices();
    sv.gaiaCatalogueType = [] { return vur::GetGaiaCatalogueType(); };
    sv.infoGaia = [](const QString &i, double a, double d, vur::catalog::GaiaStar &s, std::int32_t &e) {
        return vur::InfoGaia(i.toStdString(), a, d, s, e);
    };
    InfoObject o = objectOf("4472832130942575872");
    o.rightAscension = ra * Deg;
    o.declination = dec * Deg;
    expectLines(qor::info::BuildGaiaInformation(o, sv),
                {"Magnitude G: 8,194", "Parallaxe: 546,9759 mas", "Mouvement propre DE : 10362,394 mas/an"}, {},
                "Barnard's star in 2024");
    // A source the files do not hold: the failure's second line says so, not its heading
    // again.
    InfoObject missing = objectOf("4472832130942575873");
    missing.rightAscension = o.rightAscension;
    missing.declination = o.declination;
    const CatalogueInfo failed = qor::info::BuildGaiaInformation(missing, sv);
    EXPECT_EQ(failed.messageFirst, 8799);
    EXPECT_NE(failed.messageSecond, 8799);
    EXPECT_TRUE(texts().has(failed.messageSecond)) << failed.messageSecond;
    vur::UseGaiaFolder(std::string());
}

} // namespace
