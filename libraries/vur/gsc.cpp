#include "vur/gsc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vur::catalog {

namespace {

constexpr std::size_t Block = 2880;  // FITS logical record
constexpr std::size_t Card = 80;
// A header longer than this is no header of these tables (they hold a few dozen cards).
constexpr int MaxHeaderBlocks = 64;

// First region of each of the 24 declination folders, then one past the last (Jenkner et
// al. 1990, AJ 99, 2082, table 2; the discs' README).
constexpr int ZoneFirst[25] = {1,    594,  1178, 1729, 2259, 2781, 3246, 3652, 4014,
                               4294, 4492, 4615, 4663, 5260, 5838, 6412, 6989, 7523,
                               8022, 8464, 8840, 9134, 9346, 9490, 9538};
constexpr const char *ZoneNames[24] = {"n0000", "n0730", "n1500", "n2230", "n3000", "n3730", "n4500", "n5230",
                                       "n6000", "n6730", "n7500", "n8230", "s0000", "s0730", "s1500", "s2230",
                                       "s3000", "s3730", "s4500", "s5230", "s6000", "s6730", "s7500", "s8230"};

constexpr double Pow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

std::string join(const std::string &folder, const std::string &name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string upper(std::string s)
{
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// The bytes [offset, offset + n) of a file, copied into `buffer`. A region file is read, not
// mapped: a field reads up to a hundred of them, and a mapping's pages come in by faults on
// each new mapping (the layer keeps a few dozen files open), where a copy into one buffer
// that stays costs about 10 microseconds a region from the page cache.
const unsigned char *bytesAt(FileLayer &files, const std::string &path, std::uint64_t offset, std::size_t n,
                             std::vector<unsigned char> &buffer)
{
    buffer.resize(n);
    if (n == 0)
        return buffer.data();
    return files.read(path, offset, buffer.data(), n) ? buffer.data() : nullptr;
}

struct HeaderCard {
    std::string key, value;  // value: the string without quotes, or the token before "/"
};

// The cards of one header from `offset` up to END; `next` is the first byte after its last
// block. False when the header is cut short or has no END within MaxHeaderBlocks.
bool readHeader(FileLayer &files, const std::string &path, std::int64_t fileSize, std::uint64_t offset,
                std::vector<HeaderCard> &cards, std::uint64_t &next)
{
    cards.clear();
    std::vector<unsigned char> buffer;
    for (int b = 0; b < MaxHeaderBlocks; ++b) {
        const std::uint64_t at = offset + std::uint64_t(b) * Block;
        if (fileSize < 0 || at + Block > std::uint64_t(fileSize))
            return false;
        const unsigned char *block = bytesAt(files, path, at, Block, buffer);
        if (!block)
            return false;
        for (std::size_t c = 0; c < Block; c += Card) {
            const char *card = reinterpret_cast<const char *>(block + c);
            for (std::size_t k = 0; k < Card; ++k)
                if (static_cast<unsigned char>(card[k]) < 0x20 || static_cast<unsigned char>(card[k]) > 0x7e)
                    return false;  // header cards are printable ASCII
            const std::string_view key = trim(std::string_view(card, 8));
            if (key == "END") {
                next = at + Block;
                return true;
            }
            if (card[8] != '=' || card[9] != ' ')
                continue;  // COMMENT, HISTORY, blank cards
            std::string_view rest(card + 10, Card - 10);
            std::string value;
            const std::size_t q = rest.find_first_not_of(' ');
            if (q != std::string_view::npos && rest[q] == '\'') {
                for (std::size_t k = q + 1; k < rest.size(); ++k) {
                    if (rest[k] == '\'') {
                        if (k + 1 < rest.size() && rest[k + 1] == '\'') {
                            value += '\'';
                            ++k;
                            continue;
                        }
                        break;
                    }
                    value += rest[k];
                }
                value = std::string(trim(value));
            } else {
                const std::size_t slash = rest.find('/');
                value = std::string(trim(rest.substr(0, slash)));
            }
            cards.push_back({std::string(key), std::move(value)});
        }
    }
    return false;
}

const std::string *cardValue(const std::vector<HeaderCard> &cards, std::string_view key)
{
    for (const HeaderCard &c : cards)
        if (c.key == key)
            return &c.value;
    return nullptr;
}

bool cardInteger(const std::vector<HeaderCard> &cards, std::string_view key, long long lo, long long hi,
                 long long &v)
{
    const std::string *s = cardValue(cards, key);
    if (!s || s->empty())
        return false;
    char *end = nullptr;
    v = std::strtoll(s->c_str(), &end, 10);
    return end && *end == '\0' && v >= lo && v <= hi;
}

// TFORMn of an ASCII table: Aw, Iw, Fw.d, Ew.d, Dw.d.
bool parseForm(const std::string &form, FitsAsciiColumn &c)
{
    const std::string f = upper(std::string(trim(form)));
    if (f.size() < 2 || std::strchr("AIFED", f[0]) == nullptr)
        return false;
    c.type = f[0];
    char *end = nullptr;
    const long w = std::strtol(f.c_str() + 1, &end, 10);
    if (end == f.c_str() + 1 || w <= 0 || w > 1000)
        return false;
    c.width = int(w);
    c.decimals = 0;
    if (*end == '.') {
        const char *d = end + 1;
        const long dec = std::strtol(d, &end, 10);
        if (end == d || dec < 0 || dec > 30)
            return false;
        c.decimals = int(dec);
    }
    return *end == '\0';
}

std::uint32_t plateKey(const char *p)
{
    return std::uint32_t(std::uint8_t(p[0])) | std::uint32_t(std::uint8_t(p[1])) << 8 |
           std::uint32_t(std::uint8_t(p[2])) << 16 | std::uint32_t(std::uint8_t(p[3])) << 24;
}

bool raInInterval(double ra, double raMin, double raMax)
{
    return raMin <= raMax ? (ra >= raMin && ra <= raMax) : (ra >= raMin || ra <= raMax);
}

} // namespace

bool fitsNumber(const char *p, int width, int decimals, double &value)
{
    int i = 0;
    while (i < width && p[i] == ' ')
        ++i;
    if (i == width)
        return false;
    bool negative = false;
    if (p[i] == '+' || p[i] == '-') {
        negative = p[i] == '-';
        ++i;
    }
    std::uint64_t m = 0;
    int digits = 0, fraction = -1, dropped = 0;
    bool sawDigit = false;
    for (; i < width; ++i) {
        const char c = p[i];
        if (c >= '0' && c <= '9') {
            sawDigit = true;
            if (digits < 18) {
                m = m * 10 + std::uint64_t(c - '0');
                if (fraction >= 0)
                    ++fraction;
                if (m != 0)
                    ++digits;
            } else if (fraction < 0) {
                ++dropped;  // digits beyond 18 before the point scale the value
            }
        } else if (c == '.' && fraction < 0) {
            fraction = 0;
        } else {
            break;
        }
    }
    if (!sawDigit)
        return false;  // a sign or a point alone
    int exponent = 0;
    if (i < width && (p[i] == 'E' || p[i] == 'D' || p[i] == 'e' || p[i] == 'd')) {
        ++i;
        bool eNegative = false;
        if (i < width && (p[i] == '+' || p[i] == '-')) {
            eNegative = p[i] == '-';
            ++i;
        }
        int n = 0, e = 0;
        for (; i < width && p[i] >= '0' && p[i] <= '9'; ++i, ++n)
            e = std::min(e * 10 + (p[i] - '0'), 9999);
        if (n == 0)
            return false;
        exponent = eNegative ? -e : e;
    }
    for (; i < width; ++i)
        if (p[i] != ' ')
            return false;
    const int scale = exponent + dropped - (fraction >= 0 ? fraction : decimals);
    double v = double(m);
    if (scale > 0)
        v = scale <= 22 ? v * Pow10[scale] : v * std::pow(10.0, scale);
    else if (scale < 0)
        v = -scale <= 22 ? v / Pow10[-scale] : v * std::pow(10.0, scale);
    if (!std::isfinite(v))
        return false;
    value = negative ? -v : v;
    return true;
}

int FitsAsciiTable::find(std::string_view name, bool prefix) const
{
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::string &n = columns[i].name;
        if (n == name || (prefix && n.size() >= name.size() && n.compare(0, name.size(), name) == 0))
            return int(i);
    }
    return -1;
}

bool readFitsAsciiTable(FileLayer &files, const std::string &path, std::int64_t fileSize, FitsAsciiTable &table,
                        std::string &why)
{
    table = FitsAsciiTable{};
    std::vector<HeaderCard> cards;
    std::uint64_t next = 0;
    if (!readHeader(files, path, fileSize, 0, cards, next)) {
        why = "primary header";
        return false;
    }
    const std::string *simple = cardValue(cards, "SIMPLE");
    long long naxis = 0, bitpix = 0;
    if (!simple || *simple != "T" || !cardInteger(cards, "NAXIS", 0, 999, naxis) ||
        !cardInteger(cards, "BITPIX", -64, 64, bitpix)) {
        why = "primary header";
        return false;
    }
    // The primary array, when there is one, is skipped.
    std::uint64_t primaryBytes = naxis > 0 ? std::uint64_t(bitpix < 0 ? -bitpix : bitpix) / 8 : 0;
    for (long long k = 1; k <= naxis; ++k) {
        long long n = 0;
        if (!cardInteger(cards, "NAXIS" + std::to_string(k), 0, 1LL << 40, n) ||
            (n > 0 && primaryBytes > (std::uint64_t(1) << 50) / std::uint64_t(n))) {
            why = "primary header";
            return false;
        }
        primaryBytes *= std::uint64_t(n);
    }
    const std::uint64_t extension = next + (primaryBytes + Block - 1) / Block * Block;
    if (!readHeader(files, path, fileSize, extension, cards, next)) {
        why = "table header";
        return false;
    }
    const std::string *xtension = cardValue(cards, "XTENSION");
    long long rowBytes = 0, rows = 0, fields = 0;
    if (!xtension || *xtension != "TABLE" || !cardInteger(cards, "NAXIS", 2, 2, naxis) ||
        !cardInteger(cards, "NAXIS1", 1, 100000, rowBytes) || !cardInteger(cards, "NAXIS2", 0, 1LL << 40, rows) ||
        !cardInteger(cards, "TFIELDS", 0, 999, fields)) {
        why = "table header";
        return false;
    }
    table.dataOffset = next;
    table.rowBytes = std::uint32_t(rowBytes);
    table.rows = std::uint64_t(rows);
    if (std::uint64_t(fileSize) < table.dataOffset ||
        (std::uint64_t(fileSize) - table.dataOffset) / table.rowBytes < table.rows) {
        why = "rows past the end of the file";
        return false;
    }
    for (long long k = 1; k <= fields; ++k) {
        const std::string n = std::to_string(k);
        FitsAsciiColumn c;
        long long column = 0;
        const std::string *form = cardValue(cards, "TFORM" + n);
        if (!form || !parseForm(*form, c) || !cardInteger(cards, "TBCOL" + n, 1, rowBytes, column) ||
            column - 1 + c.width > rowBytes) {
            why = "column " + n;
            return false;
        }
        c.start = int(column - 1);
        const std::string *type = cardValue(cards, "TTYPE" + n);
        c.name = type ? upper(*type) : std::string();
        table.columns.push_back(std::move(c));
    }
    return true;
}

int gscBandColour(int band)
{
    switch (band) {
    case 0: case 11: case 12: case 18: return 0;        // IIIaJ, 103aO: blue
    case 1: case 6: case 10: case 13: case 14: return 1; // IIaD, 103aG: visual
    case 8: return 2;                                     // 103aE: red
    default: return -1;
    }
}

std::string GscCatalogue::zoneFolder(int region)
{
    if (region < 1 || region > Regions)
        return {};
    const int z = int(std::upper_bound(std::begin(ZoneFirst), std::end(ZoneFirst), region) - std::begin(ZoneFirst)) - 1;
    return ZoneNames[z];
}

std::string GscCatalogue::findTable(const char *lower, const char *upperName) const
{
    for (const std::string &name : {std::string("tables/") + lower, std::string("TABLES/") + upperName}) {
        const std::string p = join(m_root, name);
        if (m_files.size(p) >= 0)
            return p;
    }
    return {};
}

bool GscCatalogue::open(const std::string &root, std::int16_t &error, std::string &detail)
{
    m_root = root;
    m_regions.clear();
    m_regionFiles.clear();
    m_plateEpochs.clear();
    m_layout = -1;
    error = 0;
    const std::string path = findTable("regions.tbl", "REGIONS.TBL");
    detail = path.empty() ? join(root, "tables/regions.tbl") : path;
    error = GscError::CannotAccess;
    if (root.empty() || path.empty())
        return false;
    FitsAsciiTable t;
    std::string why;
    const std::int64_t size = m_files.size(path);
    if (!readFitsAsciiTable(m_files, path, size, t, why))
        return false;
    const int cNo = t.find("REG_NO"), cRaH0 = t.find("RA_H_LOW"), cRaM0 = t.find("RA_M_LOW"),
              cRaS0 = t.find("RA_S_LOW"), cRaH1 = t.find("RA_H_HI"), cRaM1 = t.find("RA_M_HI"),
              cRaS1 = t.find("RA_S_HI"), cSg0 = t.find("DECSI_LO", true), cDeD0 = t.find("DEC_D_LO", true),
              cDeM0 = t.find("DEC_M_LO", true), cSg1 = t.find("DECSI_HI"), cDeD1 = t.find("DEC_D_HI"),
              cDeM1 = t.find("DEC_M_HI");
    for (int c : {cNo, cRaH0, cRaM0, cRaS0, cRaH1, cRaM1, cRaS1, cSg0, cDeD0, cDeM0, cSg1, cDeD1, cDeM1})
        if (c < 0)
            return false;
    if (t.rows > 100000)
        return false;
    const unsigned char *data = bytesAt(m_files, path, t.dataOffset, std::size_t(t.rows * t.rowBytes), m_buffer);
    if (!data)
        return false;
    auto number = [&](const unsigned char *row, int c, double &v) {
        const FitsAsciiColumn &col = t.columns[std::size_t(c)];
        return fitsNumber(reinterpret_cast<const char *>(row) + col.start, col.width, col.decimals, v);
    };
    auto negative = [&](const unsigned char *row, int c) {
        const FitsAsciiColumn &col = t.columns[std::size_t(c)];
        return std::memchr(row + col.start, '-', std::size_t(col.width)) != nullptr;
    };
    bool damaged = false;
    m_regions.reserve(std::size_t(t.rows));
    for (std::uint64_t r = 0; r < t.rows; ++r) {
        const unsigned char *row = data + r * t.rowBytes;
        double no, h0, m0, s0, h1, m1, s1, d0, dm0, d1, dm1;
        if (!number(row, cNo, no) || !number(row, cRaH0, h0) || !number(row, cRaM0, m0) || !number(row, cRaS0, s0) ||
            !number(row, cRaH1, h1) || !number(row, cRaM1, m1) || !number(row, cRaS1, s1) ||
            !number(row, cDeD0, d0) || !number(row, cDeM0, dm0) || !number(row, cDeD1, d1) ||
            !number(row, cDeM1, dm1) || no < 1 || no > Regions || no != std::floor(no)) {
            damaged = true;
            continue;
        }
        GscRegion g;
        g.number = int(no);
        g.raLow = 15.0 * (h0 + m0 / 60.0 + s0 / 3600.0);
        g.raHigh = 15.0 * (h1 + m1 / 60.0 + s1 / 3600.0);
        // An upper bound of 0h closes the circle.
        if (g.raHigh <= g.raLow)
            g.raHigh += 360.0;
        double a = d0 + dm0 / 60.0, b = d1 + dm1 / 60.0;
        if (negative(row, cSg0))
            a = -a;
        if (negative(row, cSg1))
            b = -b;
        // The southern rows give the bounds nearest the equator first.
        g.decLow = std::min(a, b);
        g.decHigh = std::max(a, b);
        if (!(g.raLow >= 0.0 && g.raHigh <= 720.0 && g.decLow >= -90.0 && g.decHigh <= 90.0)) {
            damaged = true;
            continue;
        }
        m_regions.push_back(g);
    }
    if (m_regions.empty() || damaged)
        return false;
    const std::string plates = findTable("plates.tbl", "PLATES.TBL");
    if (!plates.empty())
        readPlates(plates);
    error = 0;
    detail.clear();
    return true;
}

void GscCatalogue::readPlates(const std::string &path)
{
    // Optional: without it (or when it does not read) the epochs are unknown.
    FitsAsciiTable t;
    std::string why;
    if (!readFitsAsciiTable(m_files, path, m_files.size(path), t, why) || t.rows > 200000)
        return;
    const int cId = t.find("PLATE_ID");
    int cEpoch = -1;
    for (std::size_t i = 0; i < t.columns.size(); ++i)
        if (t.columns[i].name.find("EPOCH") != std::string::npos && t.columns[i].type != 'A')
            cEpoch = int(i);
    if (cId < 0 || cEpoch < 0 || t.columns[std::size_t(cId)].width < 4)
        return;
    const unsigned char *data = bytesAt(m_files, path, t.dataOffset, std::size_t(t.rows * t.rowBytes), m_buffer);
    if (!data)
        return;
    const FitsAsciiColumn &id = t.columns[std::size_t(cId)], &ep = t.columns[std::size_t(cEpoch)];
    for (std::uint64_t r = 0; r < t.rows; ++r) {
        const char *row = reinterpret_cast<const char *>(data + r * t.rowBytes);
        double epoch = 0.0;
        if (fitsNumber(row + ep.start, ep.width, ep.decimals, epoch) && epoch > 1000.0 && epoch < 3000.0)
            m_plateEpochs[plateKey(row + id.start)] = epoch;
    }
}

std::string GscCatalogue::regionPath(int region) { return regionPath(region, nullptr); }

std::string GscCatalogue::regionPath(int region, std::int64_t *size)
{
    if (size)
        *size = -1;
    const std::string zone = zoneFolder(region);
    if (zone.empty())
        return {};
    char name[16];
    std::snprintf(name, sizeof name, "%04d", region);
    const std::string forms[4] = {"gsc/" + zone + "/" + name + ".gsc", "GSC/" + upper(zone) + "/" + name + ".GSC",
                                  zone + "/" + name + ".gsc", upper(zone) + "/" + name + ".GSC"};
    // The form that held the last region first: the discs are all of one form.
    std::string standing;  // the first name taken by something that is not a file
    for (int k = -1; k < 4; ++k) {
        const int form = k < 0 ? m_layout : k;
        if (form < 0 || (k >= 0 && k == m_layout))
            continue;
        const std::string p = join(m_root, forms[form]);
        const std::int64_t n = m_files.size(p);
        if (n >= 0) {
            m_layout = form;
            if (size)
                *size = n;
            return p;
        }
        if (standing.empty() && m_files.present(p))
            standing = p;
    }
    if (!standing.empty()) {
        if (size)
            *size = -2;
        return standing;
    }
    return join(m_root, forms[std::max(m_layout, 0)]);
}

const GscCatalogue::RegionFile *GscCatalogue::regionFile(int region, const unsigned char *&rows, std::int16_t &error,
                                                         std::string &detail)
{
    rows = nullptr;
    std::int64_t size = -1;
    const std::string path = regionPath(region, &size);
    if (size < 0) {
        detail = path;
        // A folder or a FIFO in the region file's place: the disc is there, the file cannot
        // be read.
        if (size == -2)
            error = GscError::CannotAccess;
        else
            error = region >= FirstSouthernDiscRegion ? GscError::InsertDisc2 : GscError::InsertDisc1;
        return nullptr;
    }
    RegionFile &f = m_regionFiles[region];
    if (f.size != size) {
        f = RegionFile{};
        std::string why;
        if (!readFitsAsciiTable(m_files, path, size, f.table, why)) {
            detail = path;
            error = GscError::CannotAccess;
            return nullptr;
        }
        const FitsAsciiTable &t = f.table;
        f.id = t.find("GSC_ID");
        f.ra = t.find("RA_DEG");
        f.dec = t.find("DEC_DEG");
        f.posErr = t.find("POS_ERR");
        f.mag = t.find("MAG");
        f.magErr = t.find("MAG_ERR");
        f.band = t.find("MAG_BAND");
        f.cls = t.find("CLASS");
        f.plate = t.find("PLATE_ID");
        f.multiple = t.find("MULTIPLE");
        if (f.id < 0 || f.ra < 0 || f.dec < 0 || f.mag < 0 || (f.plate >= 0 && t.columns[std::size_t(f.plate)].width < 4)) {
            f = RegionFile{};
            detail = path;
            error = GscError::CannotAccess;
            return nullptr;
        }
        f.size = size;
    }
    const std::size_t n = std::size_t(f.table.rows * f.table.rowBytes);
    rows = bytesAt(m_files, path, f.table.dataOffset, n, m_buffer);
    if (!rows) {
        f = RegionFile{};
        detail = path;
        error = GscError::CannotAccess;
        return nullptr;
    }
    return &f;
}

bool GscCatalogue::decode(const RegionFile &f, const unsigned char *row, int region, GscEntry &e) const
{
    const char *p = reinterpret_cast<const char *>(row);
    auto column = [&](int c) -> const FitsAsciiColumn & { return f.table.columns[std::size_t(c)]; };
    auto number = [&](int c, double &v) {
        if (c < 0)
            return false;
        const FitsAsciiColumn &col = column(c);
        return fitsNumber(p + col.start, col.width, col.decimals, v);
    };
    double id = 0, ra = 0, dec = 0, v = 0;
    if (!number(f.id, id) || !number(f.ra, ra) || !number(f.dec, dec) || id < 0 || id > 2147483647.0 ||
        !(ra >= 0.0 && ra < 360.0) || !(dec >= -90.0 && dec <= 90.0))
        return false;
    e = GscEntry{};
    e.region = region;
    e.number = int(id);
    e.ra = ra;
    e.dec = dec;
    if (number(f.posErr, v) && v >= 0.0 && v < 300.0)
        e.positionError = float(v);
    if (number(f.mag, v) && v > -5.0 && v < 30.0)
        e.magnitude = float(v);
    if (number(f.magErr, v) && v >= 0.0 && v < 300.0)
        e.magnitudeError = float(v);
    if (number(f.band, v) && v >= 0.0 && v < 100.0)
        e.band = int(v);
    if (number(f.cls, v) && v >= 0.0 && v < 100.0)
        e.objectClass = int(v);
    std::memcpy(e.plate, "    ", 4);
    if (f.plate >= 0)
        std::memcpy(e.plate, p + column(f.plate).start, 4);
    for (int k = 0; k < 4; ++k)
        if (static_cast<unsigned char>(e.plate[k]) < 0x20 || static_cast<unsigned char>(e.plate[k]) > 0x7e)
            e.plate[k] = ' ';
    if (f.multiple >= 0) {
        const FitsAsciiColumn &col = column(f.multiple);
        const std::string_view m = trim(std::string_view(p + col.start, std::size_t(col.width)));
        e.multiple = m.empty() ? 'F' : m.front();
    }
    if (!m_plateEpochs.empty()) {
        const auto it = m_plateEpochs.find(plateKey(e.plate));
        if (it != m_plateEpochs.end())
            e.plateEpoch = it->second;
    }
    return true;
}

std::int16_t GscCatalogue::readRegion(int region, const Selection &sel, double decMin, double decMax, double raMin,
                                      double raMax, const Visit &visit, std::string &detail)
{
    std::int16_t error = 0;
    const unsigned char *rows = nullptr;
    const RegionFile *f = regionFile(region, rows, error, detail);
    if (!f)
        return error;
    const FitsAsciiTable &t = f->table;
    const FitsAsciiColumn &mag = t.columns[std::size_t(f->mag)];
    const FitsAsciiColumn *multiple = f->multiple >= 0 ? &t.columns[std::size_t(f->multiple)] : nullptr;
    const FitsAsciiColumn &id = t.columns[std::size_t(f->id)];
    const bool limited = sel.magnitudeLimit < 100.0f;
    // The limit written as the MAG column writes its values ("%5.2f"): a right-aligned
    // field of digits with its point in place is fainter exactly when it compares above it
    // byte by byte (blanks sort before digits), so most entries are skipped unparsed.
    char limitText[40] = {};
    const int w = mag.width;
    const int point = w - mag.decimals - 1;
    bool textual = false;
    if (limited && mag.type == 'F' && mag.decimals > 0 && point > 0 && w < int(sizeof limitText)) {
        char formatted[64];
        const int n = std::snprintf(formatted, sizeof formatted, "%*.*f", w, mag.decimals, double(sel.magnitudeLimit));
        if (n == w && sel.magnitudeLimit >= 0.0f) {
            std::memcpy(limitText, formatted, std::size_t(w));
            textual = true;
        }
    }
    auto fainterText = [&](const char *f) {
        if (std::memcmp(f, limitText, std::size_t(w)) <= 0 || f[point] != '.')
            return false;
        bool digits = false;
        for (int k = 0; k < w; ++k) {
            const char c = f[k];
            if (c >= '0' && c <= '9')
                digits = true;
            else if (k == point || (c == ' ' && !digits))
                continue;
            else
                return false;  // a sign, a blank within the number, anything else: parse it
        }
        return digits;
    };
    bool damaged = false;
    GscEntry e, best;
    auto give = [&](const GscEntry &g) {
        if (limited && !(g.magnitude > -1000.0f && g.magnitude <= sel.magnitudeLimit))
            return;
        if (!sel.nonStellar && g.objectClass != 0)
            return;
        if (g.dec < decMin || g.dec > decMax || !raInInterval(g.ra, raMin, raMax))
            return;
        visit(g);
    };
    auto isMultiple = [&](const unsigned char *row) {
        if (!multiple)
            return false;
        const std::string_view m = trim(std::string_view(reinterpret_cast<const char *>(row) + multiple->start,
                                                         std::size_t(multiple->width)));
        return !m.empty() && m.front() == 'T';
    };
    for (std::uint64_t i = 0; i < t.rows;) {
        const unsigned char *row = rows + i * t.rowBytes;
        if (sel.latestOnly && isMultiple(row)) {
            // The entries of one object follow each other: the latest plate's stands for them.
            double first = 0;
            const bool idOk = fitsNumber(reinterpret_cast<const char *>(row) + id.start, id.width, id.decimals, first);
            bool have = false;
            std::uint64_t j = i;
            for (; j < t.rows; ++j) {
                const unsigned char *r = rows + j * t.rowBytes;
                double other = 0;
                if (j > i && (!idOk || !isMultiple(r) ||
                              !fitsNumber(reinterpret_cast<const char *>(r) + id.start, id.width, id.decimals, other) ||
                              other != first))
                    break;
                if (!decode(*f, r, region, e)) {
                    damaged = true;
                    continue;
                }
                if (!have || e.plateEpoch > best.plateEpoch) {
                    best = e;
                    have = true;
                }
            }
            if (have)
                give(best);
            i = j;
            continue;
        }
        ++i;
        if (limited) {
            // Most entries of a field are fainter than its limit: the magnitude alone is read.
            const char *field = reinterpret_cast<const char *>(row) + mag.start;
            if (textual && fainterText(field))
                continue;
            double m = 0;
            if (fitsNumber(field, mag.width, mag.decimals, m) && m > sel.magnitudeLimit)
                continue;
        }
        if (!decode(*f, row, region, e)) {
            damaged = true;
            continue;
        }
        give(e);
    }
    if (damaged) {
        detail = regionPath(region);
        return GscError::CannotAccess;
    }
    return 0;
}

std::int16_t GscCatalogue::readField(double decMin, double decMax, double raMin, double raMax,
                                     const Selection &selection, const Visit &visit, std::string &detail)
{
    std::int16_t first = 0;
    std::string firstDetail;
    const bool whole = raMin <= 0.0 && raMax >= 360.0;
    for (const GscRegion &g : m_regions) {
        if (g.decHigh < decMin || g.decLow > decMax)
            continue;
        if (!whole) {
            // The region's interval [raLow, raHigh] may pass 360 (an upper bound of 0h).
            const auto meets = [&](double lo, double hi) {
                return raMin <= raMax ? (lo <= raMax && hi >= raMin) : (hi >= raMin || lo <= raMax);
            };
            if (!meets(g.raLow, std::min(g.raHigh, 360.0)) && !(g.raHigh > 360.0 && meets(0.0, g.raHigh - 360.0)))
                continue;
        }
        std::string d;
        const std::int16_t e = readRegion(g.number, selection, decMin, decMax, raMin, raMax, visit, d);
        if (e != 0 && first == 0) {
            first = e;
            firstDetail = d;
        }
    }
    if (first != 0)
        detail = firstDetail;
    return first;
}

std::int16_t GscCatalogue::lookUp(int region, int number, std::vector<GscEntry> &entries, std::string &detail)
{
    entries.clear();
    if (region < 1 || region > Regions || number < 0)
        return -1;
    std::int16_t error = 0;
    const unsigned char *rows = nullptr;
    const RegionFile *f = regionFile(region, rows, error, detail);
    if (!f)
        return error;
    const FitsAsciiColumn &id = f->table.columns[std::size_t(f->id)];
    GscEntry e;
    for (std::uint64_t i = 0; i < f->table.rows; ++i) {
        const unsigned char *row = rows + i * f->table.rowBytes;
        double v = 0;
        if (!fitsNumber(reinterpret_cast<const char *>(row) + id.start, id.width, id.decimals, v) || v != number)
            continue;
        if (decode(*f, row, region, e))
            entries.push_back(e);
    }
    return entries.empty() ? -1 : 0;
}

} // namespace vur::catalog
