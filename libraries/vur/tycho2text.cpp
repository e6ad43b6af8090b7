#include "vur/tycho2text.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vur {

namespace {

constexpr double Deg = M_PI / 180.0;
constexpr int Regions = 9537;          // GSC regions, the range of TYC1
constexpr std::size_t MaxRegionLines = 20000;

std::string &tycho2Folder()
{
    static std::string folder;
    return folder;
}

// The data folder of the last chart request, whose "tycho2" subfolder the data build's
// Tycho-2 tier fills.
std::string &tycho2DataFolder()
{
    static std::string folder;
    return folder;
}

std::vector<std::string> fields(const std::string &line)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = line.find('|', start);
        out.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return out;
}

bool blank(const std::string &s)
{
    return s.find_first_not_of(" \r\n") == std::string::npos;
}

float real(const std::string &s, float missing = -1000.0f)
{
    if (blank(s))
        return missing;
    char *end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    return end == s.c_str() || !std::isfinite(v) ? missing : float(v);
}

int integer(const std::string &s, int missing = 0)
{
    if (blank(s))
        return missing;
    char *end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    return end == s.c_str() ? missing : int(v);
}

// Length of one line of a file of fixed-length lines (LF or CR LF), from its start.
std::size_t lineStride(catalog::FileLayer &files, const std::string &path, std::int64_t size)
{
    char head[320] = {};
    const std::size_t n = std::size_t(std::min<std::int64_t>(size, std::int64_t(sizeof head)));
    if (n == 0 || !files.read(path, 0, head, n))
        return 0;
    const void *lf = std::memchr(head, '\n', n);
    return lf ? std::size_t(static_cast<const char *>(lf) - head) + 1 : 0;
}

// First lines (1-based) of region `tyc1` and of the next one in the main file and the
// supplement, from index.dat.
bool regionLines(catalog::FileLayer &files, const std::string &indexPath, int tyc1, long &main0,
                 long &main1, long &supp0, long &supp1)
{
    const std::int64_t size = files.size(indexPath);
    const std::size_t stride = size > 0 ? lineStride(files, indexPath, size) : 0;
    if (stride == 0 || stride > 200 || std::int64_t(tyc1 + 1) * std::int64_t(stride) > size)
        return false;
    std::string two(stride * 2, '\0');
    if (!files.read(indexPath, std::uint64_t(tyc1 - 1) * stride, two.data(), two.size()))
        return false;
    const auto a = fields(two.substr(0, stride)), b = fields(two.substr(stride));
    if (a.size() < 2 || b.size() < 2)
        return false;
    main0 = integer(a[0], -1);
    supp0 = integer(a[1], -1);
    main1 = integer(b[0], -1);
    supp1 = integer(b[1], -1);
    return main0 >= 1 && main1 >= main0 && supp0 >= 1 && supp1 >= supp0 &&
           std::size_t(main1 - main0) <= MaxRegionLines && std::size_t(supp1 - supp0) <= MaxRegionLines;
}

// Searches lines [first, last) of a file of fixed-length lines. -1: damaged, 0: not
// there, 1: found.
int searchLines(catalog::FileLayer &files, const std::string &path, long first, long last, bool supplement,
                int tyc1, int tyc2, int tyc3, Tycho2Record &record)
{
    if (last <= first)
        return 0;
    const std::int64_t size = files.size(path);
    const std::size_t stride = size > 0 ? lineStride(files, path, size) : 0;
    if (stride == 0 || std::int64_t(last - 1) * std::int64_t(stride) > size)
        return -1;
    std::string block(std::size_t(last - first) * stride, '\0');
    if (!files.read(path, std::uint64_t(first - 1) * stride, block.data(), block.size()))
        return -1;
    for (long i = 0; i < last - first; ++i)
        if (parseTycho2Line(block.substr(std::size_t(i) * stride, stride), supplement, tyc1, tyc2, tyc3, record))
            return 1;
    return 0;
}

std::string join(const std::string &folder, const char *name)
{
    return folder.empty() ? std::string(name) : folder + "/" + name;
}

// Carries a place (radians) by its proper motion (mas/yr, RA with cos DE) over `years`,
// along the great circle of the motion: the unit vector moves by its rate, then is
// normalised (the straight-line space motion of a star without parallax or radial
// velocity, as eraPmsafe gives it).
void carryPlace(double &ra, double &dec, double pmRa, double pmDec, double years)
{
    const double k = M_PI / (180.0 * 3.6e6);
    const double pa = pmRa * k, pd = pmDec * k;
    const double sa = std::sin(ra), ca = std::cos(ra), sd = std::sin(dec), cd = std::cos(dec);
    const double v[3] = {cd * ca + years * (-pa * sa - pd * sd * ca), cd * sa + years * (pa * ca - pd * sd * sa),
                         sd + years * pd * cd};
    ra = std::atan2(v[1], v[0]);
    if (ra < 0.0)
        ra += 2.0 * M_PI;
    dec = std::atan2(v[2], std::hypot(v[0], v[1]));
}

} // namespace

bool parseTycho2Line(const std::string &text, bool supplement, int tyc1, int tyc2, int tyc3, Tycho2Record &r)
{
    // The line without its end (LF or CR LF), so that the last field holds only data.
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    const auto f = fields(line);
    if (f.size() < (supplement ? 18u : 32u))
        return false;
    int t1 = 0, t2 = 0, t3 = 0;
    if (std::sscanf(f[0].c_str(), "%d %d %d", &t1, &t2, &t3) != 3 || t1 != tyc1 || t2 != tyc2 || t3 != tyc3)
        return false;
    std::memset(&r, 0, sizeof r);
    const float none = -1000.0f;
    auto radians = [](float deg) { return deg <= -1000.0f ? deg : float(deg * Deg); };
    // BT, its error, VT, its error, proximity, Tycho-1 flag and HIP + CCDM in seven
    // fields from `first` (both files keep this order). A blank HIP is none (-1).
    auto photometry = [&](std::size_t first) {
        r.bt = real(f[first]);
        r.errorBt = real(f[first + 1], -1.0f);
        r.vt = real(f[first + 2]);
        r.errorVt = real(f[first + 3], -1.0f);
        r.proximity = std::int16_t(integer(f[first + 4], 999));
        r.tycho1 = f[first + 5].find('T') != std::string::npos ? 1 : 0;
        const std::string &hip = f[first + 6];
        r.hip = integer(hip.substr(0, std::min<std::size_t>(6, hip.size())), -1);
        if (hip.size() > 6)
            std::memcpy(r.ccdm, hip.c_str() + 6, std::min<std::size_t>(3, hip.size() - 6));
    };
    if (!supplement) {
        r.meanRa = radians(real(f[2]));
        r.meanDec = radians(real(f[3]));
        r.pmRa = real(f[4], NoProperMotion);
        r.pmDec = real(f[5], NoProperMotion);
        r.errorRa = std::int16_t(integer(f[6], -1));
        r.errorDec = std::int16_t(integer(f[7], -1));
        r.errorPmRa = real(f[8], -1.0f);
        r.errorPmDec = real(f[9], -1.0f);
        r.meanEpochRa = real(f[10]);
        r.meanEpochDec = real(f[11]);
        r.positions = std::int16_t(integer(f[12], -1));
        r.fitRa = real(f[13]);
        r.fitDec = real(f[14]);
        r.fitPmRa = real(f[15]);
        r.fitPmDec = real(f[16]);
        photometry(17);
        r.observedRa = radians(real(f[24]));
        r.observedDec = radians(real(f[25]));
        const float epRa = real(f[26]), epDec = real(f[27]);
        r.observedEpochRa = epRa > none ? float(1990.0 + double(epRa)) : none;
        r.observedEpochDec = epDec > none ? float(1990.0 + double(epDec)) : none;
        r.errorObservedRa = real(f[28], -1.0f);
        r.errorObservedDec = real(f[29], -1.0f);
        const auto flag = f[30].find_first_not_of(' ');
        const char pf = flag == std::string::npos ? ' ' : f[30][flag];
        r.solutionType = std::int16_t(pf == 'D' ? 1 : pf == 'P' ? 2 : 0);
        // A blank correlation is none; -1001 rather than -1000, which marks an Hp.
        r.correlation = real(f[31], NoCorrelation);
    } else {
        // The supplement's places are at epoch J1991.25 (ICRS): the observed place of the
        // record. A Hipparcos star ("H") with its proper motion has its mean place at
        // J2000 carried from there; a Tycho-1 star ("T") has no proper motion and no mean
        // place. The errors (F5.1 mas) are those of the J1991.25 place.
        const auto flagAt = f[1].find_first_not_of(' ');
        const char kind = flagAt == std::string::npos ? ' ' : f[1][flagAt];
        const float ra = real(f[2]), dec = real(f[3]);
        r.observedRa = radians(ra);
        r.observedDec = radians(dec);
        r.observedEpochRa = r.observedEpochDec = ra > none ? SupplementEpoch : none;
        r.errorObservedRa = real(f[6], -1.0f);
        r.errorObservedDec = real(f[7], -1.0f);
        r.pmRa = real(f[4], NoProperMotion);
        r.pmDec = real(f[5], NoProperMotion);
        r.errorPmRa = real(f[8], -1.0f);
        r.errorPmDec = real(f[9], -1.0f);
        r.meanRa = r.meanDec = none;
        r.meanEpochRa = r.meanEpochDec = none;
        r.errorRa = r.errorDec = -1;
        if (kind == 'H' && ra > none && dec > none && r.pmRa > NoProperMotion && r.pmDec > NoProperMotion) {
            double a = double(ra) * Deg, d = double(dec) * Deg;
            carryPlace(a, d, r.pmRa, r.pmDec, 2000.0 - double(SupplementEpoch));
            r.meanRa = float(a);
            r.meanDec = float(d);
            r.meanEpochRa = r.meanEpochDec = SupplementEpoch;
            // Whole mas, rounded (the record keeps these errors as integers).
            if (r.errorObservedRa > -1.0f)
                r.errorRa = std::int16_t(std::lround(r.errorObservedRa));
            if (r.errorObservedDec > -1.0f)
                r.errorDec = std::int16_t(std::lround(r.errorObservedDec));
        }
        r.positions = -1;
        r.fitRa = r.fitDec = r.fitPmRa = r.fitPmDec = none;
        photometry(11);
        // The magnitude flag "H": the VT column holds the Hipparcos Hp, which the record
        // tells by a correlation of exactly -1000.
        const auto mflagAt = f[10].find_first_not_of(' ');
        const char mflag = mflagAt == std::string::npos ? ' ' : f[10][mflagAt];
        r.correlation = mflag == 'H' ? none : NoCorrelation;
    }
    return true;
}

void SetTycho2Folder(const std::string &tycho2Path, const std::string &dataFolder)
{
    tycho2DataFolder() = dataFolder;
    std::string p = tycho2Path;
    for (char &c : p)
        if (c == '\\')
            c = '/';
    const auto slash = p.rfind('/');
    if (p.size() > 4 && p.compare(p.size() - 4, 4, ".dat") == 0 && slash != std::string::npos)
        p = p.substr(0, slash);
    tycho2Folder() = p;
}

std::int16_t InfoTycho2(std::int16_t tyc1, std::int16_t tyc2, std::int16_t tyc3, float, float,
                        Tycho2Record &record, std::int32_t &error, const std::string &folder,
                        catalog::FileLayer *files)
{
    std::memset(&record, 0, sizeof record);
    if (tyc1 < 1 || tyc1 > Regions || tyc2 < 1 || tyc3 < 1 || tyc3 > 4) {
        error = Tycho2Error::BadReference;
        return -1;
    }
    catalog::SystemFileLayer system;
    catalog::FileLayer &fl = files ? *files : system;
    std::string dir = folder.empty() ? tycho2Folder() : folder;
    // Without an index in the folder of Tycho2_path (or with no Tycho2_path), the files
    // the data build unpacked.
    if (folder.empty() && !tycho2DataFolder().empty() && (dir.empty() || fl.size(join(dir, "index.dat")) < 0))
        dir = join(tycho2DataFolder(), Tycho2DataSubfolder);
    long main0 = 0, main1 = 0, supp0 = 0, supp1 = 0;
    if (!regionLines(fl, join(dir, "index.dat"), tyc1, main0, main1, supp0, supp1)) {
        error = Tycho2Error::CannotAccess;
        return -1;
    }
    int found = searchLines(fl, join(dir, "tyc2.dat"), main0, main1, false, tyc1, tyc2, tyc3, record);
    if (found == 0 && fl.size(join(dir, "suppl_1.dat")) >= 0)
        found = searchLines(fl, join(dir, "suppl_1.dat"), supp0, supp1, true, tyc1, tyc2, tyc3, record);
    if (found < 0) {
        error = Tycho2Error::CannotAccess;
        return -1;
    }
    if (found == 0) {
        error = Tycho2Error::NotFound;
        return -1;
    }
    error = 0;
    return 0;
}

} // namespace vur
