#pragma once
// Guide Star Catalog files written in the published layout for the tests and the benchmark:
// FITS ASCII tables (a primary header without data, then one TABLE extension, 2880-byte
// records, blank padding) for the region index (tables/regions.tbl, all 9,537 regions),
// the plate table (tables/plates.tbl) and the region files (gsc/n0000/0001.gsc ...) with
// the columns of the discs: GSC_ID I5, RA_DEG F9.5, DEC_DEG F9.5, POS_ERR F5.1, MAG F5.2,
// MAG_ERR F4.2, MAG_BAND I2, CLASS I1, PLATE_ID A4, MULTIPLE A1 (45 bytes a row).
//
// The region bounds are a partition of each 7.5-degree folder into two 3.75-degree bands
// cut into equal slices of right ascension, with the published number of regions per
// folder: the size and count of the real regions, not their exact edges.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace gsc_files {

inline constexpr int ZoneFirst[25] = {1,    594,  1178, 1729, 2259, 2781, 3246, 3652, 4014,
                                      4294, 4492, 4615, 4663, 5260, 5838, 6412, 6989, 7523,
                                      8022, 8464, 8840, 9134, 9346, 9490, 9538};
inline constexpr const char *ZoneNames[24] = {"n0000", "n0730", "n1500", "n2230", "n3000", "n3730",
                                              "n4500", "n5230", "n6000", "n6730", "n7500", "n8230",
                                              "s0000", "s0730", "s1500", "s2230", "s3000", "s3730",
                                              "s4500", "s5230", "s6000", "s6730", "s7500", "s8230"};

struct Bounds {
    double raLow, raHigh, decLow, decHigh;  // degrees
};

struct Row {
    int id = 1;
    double ra = 0, dec = 0;
    double posErr = 0.3, mag = 12.0, magErr = 0.25;
    int band = 1, cls = 0;
    std::string plate = "0DUH";
    char multiple = 'F';
};

inline int zoneOf(int region)
{
    for (int z = 0; z < 24; ++z)
        if (region >= ZoneFirst[z] && region < ZoneFirst[z + 1])
            return z;
    return -1;
}

// The bounds of every region, indexed by number (entry 0 unused).
inline std::vector<Bounds> partition()
{
    std::vector<Bounds> out(9538);
    for (int z = 0; z < 24; ++z) {
        const int n = ZoneFirst[z + 1] - ZoneFirst[z];
        const double lo = z < 12 ? 7.5 * z : -7.5 * (z - 11);
        const int counts[2] = {(n + 1) / 2, n / 2};
        int r = ZoneFirst[z];
        for (int band = 0; band < 2; ++band)
            for (int k = 0; k < counts[band]; ++k, ++r)
                out[std::size_t(r)] = {360.0 * k / counts[band], 360.0 * (k + 1) / counts[band],
                                       lo + 3.75 * band, lo + 3.75 * (band + 1)};
    }
    return out;
}

// The region whose bounds hold a place (degrees).
inline int regionAt(const std::vector<Bounds> &p, double ra, double dec)
{
    for (int r = 1; r <= 9537; ++r) {
        const Bounds &b = p[std::size_t(r)];
        if (ra >= b.raLow && ra < b.raHigh && dec >= b.decLow && dec < b.decHigh)
            return r;
    }
    return 0;
}

// Every region meeting a box (degrees; raMin > raMax runs through 0h) gets an entry in
// `regions`, empty when it had none: a disc holds a file for each of its regions.
inline void coverBox(std::map<int, std::vector<Row>> &regions, const std::vector<Bounds> &p, double raMin,
                     double raMax, double decMin, double decMax)
{
    for (int r = 1; r <= 9537; ++r) {
        const Bounds &b = p[std::size_t(r)];
        if (b.decHigh < decMin || b.decLow > decMax)
            continue;
        const bool meets = raMin <= raMax ? (b.raLow <= raMax && b.raHigh >= raMin) : (b.raHigh >= raMin || b.raLow <= raMax);
        if (meets)
            regions[r];
    }
}

inline std::string card(const std::string &key, const std::string &value)
{
    std::string c = key;
    c.resize(8, ' ');
    c += "= " + value;
    c.resize(80, ' ');
    return c;
}
inline std::string text(const std::string &key, const std::string &value)
{
    std::string v = value;
    if (v.size() < 8)
        v.resize(8, ' ');
    return card(key, "'" + v + "'");
}
inline std::string number(const std::string &key, long long v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%20lld", v);
    return card(key, b);
}
inline std::string logical(const std::string &key, bool v) { return card(key, std::string(19, ' ') + (v ? "T" : "F")); }
inline std::string header(const std::vector<std::string> &cards)
{
    std::string s;
    for (const std::string &c : cards)
        s += c;
    std::string end = "END";
    end.resize(80, ' ');
    s += end;
    s.resize((s.size() + 2879) / 2880 * 2880, ' ');
    return s;
}

struct Column {
    const char *name, *form;
    int width;
};

inline std::string table(const std::vector<Column> &columns, const std::vector<std::string> &rows)
{
    int rowBytes = 0;
    for (const Column &c : columns)
        rowBytes += c.width;
    std::vector<std::string> x = {text("XTENSION", "TABLE"), number("BITPIX", 8),
                                  number("NAXIS", 2),        number("NAXIS1", rowBytes),
                                  number("NAXIS2", (long long)rows.size()), number("PCOUNT", 0),
                                  number("GCOUNT", 1),       number("TFIELDS", (long long)columns.size())};
    int at = 1;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        x.push_back(text("TTYPE" + n, columns[i].name));
        x.push_back(number("TBCOL" + n, at));
        x.push_back(text("TFORM" + n, columns[i].form));
        at += columns[i].width;
    }
    std::string data;
    for (const std::string &r : rows)
        data += r;
    data.resize((data.size() + 2879) / 2880 * 2880, ' ');
    return header({logical("SIMPLE", true), number("BITPIX", 8), number("NAXIS", 0), logical("EXTEND", true)}) +
           header(x) + data;
}

inline const std::vector<Column> &regionColumns()
{
    static const std::vector<Column> c = {
        {"GSC_ID", "I5", 5},   {"RA_DEG", "F9.5", 9},   {"DEC_DEG", "F9.5", 9}, {"POS_ERR", "F5.1", 5},
        {"MAG", "F5.2", 5},    {"MAG_ERR", "F4.2", 4},  {"MAG_BAND", "I2", 2},  {"CLASS", "I1", 1},
        {"PLATE_ID", "A4", 4}, {"MULTIPLE", "A1", 1}};
    return c;
}

inline std::string row(const Row &r)
{
    char b[64];
    std::snprintf(b, sizeof b, "%5d%9.5f%9.5f%5.1f%5.2f%4.2f%2d%1d%-4.4s%c", r.id, r.ra, r.dec, r.posErr, r.mag,
                  r.magErr, r.band, r.cls, r.plate.c_str(), r.multiple);
    return b;
}

inline std::string regionFile(const std::vector<Row> &rows)
{
    std::vector<std::string> lines;
    for (const Row &r : rows)
        lines.push_back(row(r));
    return table(regionColumns(), lines);
}

inline std::string regionsTable(const std::vector<Bounds> &p)
{
    const std::vector<Column> c = {{"REG_NO", "I5", 5},    {"RA_H_LOW", "I3", 3},  {"RA_M_LOW", "I3", 3},
                                   {"RA_S_LOW", "F7.3", 7}, {"RA_H_HI", "I3", 3},   {"RA_M_HI", "I3", 3},
                                   {"RA_S_HI", "F7.3", 7},  {"DECSI_LOW", "A1", 1}, {"DEC_D_LOW", "I3", 3},
                                   {"DEC_M_LOW", "F6.2", 6}, {"DECSI_HI", "A1", 1}, {"DEC_D_HI", "I3", 3},
                                   {"DEC_M_HI", "F6.2", 6}};
    std::vector<std::string> lines;
    for (int r = 1; r <= 9537; ++r) {
        const Bounds &b = p[std::size_t(r)];
        auto hms = [](double deg, int &h, int &m, double &s) {
            deg = std::fmod(deg, 360.0);
            const double t = std::round(deg / 15.0 * 3600.0 * 1000.0) / 1000.0;
            h = int(t / 3600.0);
            m = int((t - h * 3600.0) / 60.0);
            s = t - h * 3600.0 - m * 60.0;
        };
        auto dm = [](double deg, char &sign, int &d, double &m) {
            sign = deg < 0 ? '-' : '+';
            const double a = std::round(std::fabs(deg) * 60.0 * 100.0) / 100.0;
            d = int(a / 60.0);
            m = a - d * 60.0;
        };
        int h0, m0, h1, m1, d0, d1;
        double s0, s1, dm0, dm1;
        char g0, g1;
        hms(b.raLow, h0, m0, s0);
        hms(b.raHigh, h1, m1, s1);
        // Southern rows give the bound nearest the equator first, as on the discs.
        const bool south = b.decHigh <= 0.0;
        dm(south ? b.decHigh : b.decLow, g0, d0, dm0);
        dm(south ? b.decLow : b.decHigh, g1, d1, dm1);
        char line[80];
        std::snprintf(line, sizeof line, "%5d%3d%3d%7.3f%3d%3d%7.3f%c%3d%6.2f%c%3d%6.2f", r, h0, m0, s0, h1, m1, s1,
                      g0, d0, dm0, g1, d1, dm1);
        lines.push_back(line);
    }
    return table(c, lines);
}

inline std::string platesTable(const std::map<std::string, double> &epochs)
{
    std::vector<std::string> lines;
    for (const auto &[id, epoch] : epochs) {
        char line[32];
        std::snprintf(line, sizeof line, "%-4.4s%9.3f", id.c_str(), epoch);
        lines.push_back(line);
    }
    return table({{"PLATE_ID", "A4", 4}, {"EPOCH", "F9.3", 9}}, lines);
}

inline void writeFile(const std::filesystem::path &p, const std::string &bytes)
{
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// The path of a region's file under a disc's root: "gsc/n0000/0001.gsc", or without the
// "gsc" level (the GSC-ACT discs), or in capitals.
inline std::filesystem::path regionPath(const std::filesystem::path &root, int region, bool gscLevel = true,
                                        bool capitals = false)
{
    std::string zone = ZoneNames[zoneOf(region)];
    char name[16];
    std::snprintf(name, sizeof name, capitals ? "%04d.GSC" : "%04d.gsc", region);
    if (capitals)
        for (char &c : zone)
            c = char(std::toupper(static_cast<unsigned char>(c)));
    std::filesystem::path p = root;
    if (gscLevel)
        p /= capitals ? "GSC" : "gsc";
    return p / zone / name;
}

// A catalogue of the given rows under root: the index, a README.TXT (as on the discs) and a
// region file for each region named (even an empty one).
inline void writeCatalogue(const std::filesystem::path &root, const std::map<int, std::vector<Row>> &regions,
                           const std::map<std::string, double> &plateEpochs = {}, bool gscLevel = true)
{
    writeFile(root / "tables" / "regions.tbl", regionsTable(partition()));
    if (!plateEpochs.empty())
        writeFile(root / "tables" / "plates.tbl", platesTable(plateEpochs));
    writeFile(root / "README.TXT", "THE GUIDE STAR CATALOG\r\n");
    for (const auto &[region, rows] : regions)
        writeFile(regionPath(root, region, gscLevel), regionFile(rows));
}

} // namespace gsc_files
