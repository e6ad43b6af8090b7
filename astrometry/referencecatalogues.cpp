#include "astrometry/referencecatalogues.h"

#include "catalogues/dynamiccatalogues.h"
#include "core/fileio.h"
#include "core/settings/paramstore.h"
#include "vur/acczones.h"
#include "vur/gsc.h"
#include "vur/publishedstars.h"
#include "vur/tycho2text.h"
#include "vur/ucac23.h"
#include "vur/usnoa.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace qor::astrometry {

namespace {

constexpr double kDeg = M_PI / 180.0;
constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
// The published catalogues' "no magnitude" (-1000) and absurd values read as none.
float magnitudeOrNone(double m) { return (m > -5.0 && m < 30.0 && m != 0.0) ? float(m) : kNone; }

std::string local(const QString &path) { return QFile::encodeName(path).toStdString(); }

double separationDeg(double ra1, double de1, double ra2, double de2)
{
    // Haversine: exact for the few arc seconds that matter here.
    const double a = std::sin((de2 - de1) * kDeg / 2), b = std::sin((ra2 - ra1) * kDeg / 2);
    const double h = a * a + std::cos(de1 * kDeg) * std::cos(de2 * kDeg) * b * b;
    return 2.0 * std::asin(std::min(1.0, std::sqrt(h))) / kDeg;
}

// The band and right-ascension interval of a cone (degrees; raMin > raMax runs through 0h).
struct Bounds {
    double raMin, raMax, decMin, decMax;
};
Bounds boundsOf(double raDeg, double decDeg, double radiusDeg)
{
    Bounds b{};
    vur::detail::fieldBounds(raDeg * kDeg, decDeg * kDeg, radiusDeg * kDeg, b.raMin, b.raMax, b.decMin, b.decMax);
    return b;
}

// Keeps the stars of the cone only (the readers give the enclosing box).
struct ConeFilter {
    double ra, dec, radius;
    bool inside(double r, double d) const { return separationDeg(ra, dec, r, d) <= radius; }
};

ReferenceStatus readZoned(const vur::catalog::ZoneLayout &layout, bool ucac2, const QString &folder,
                          const Bounds &b, const ConeFilter &cone, ReferenceStars &out, QString &detail)
{
    detail = QDir::toNativeSeparators(folder);
    vur::catalog::SystemFileLayer files;
    vur::catalog::ZonedCatalogue cat(files, layout);
    if (folder.isEmpty() || !cat.open(local(folder)))
        return ReferenceStatus::Unreadable;
    const std::int16_t r = cat.readRaw(b.decMin, b.decMax, b.raMin, b.raMax,
                                       [&](const unsigned char *p, int zone, int number) {
                                           ReferenceStar s;
                                           if (ucac2) {
                                               vur::catalog::Ucac2Star u;
                                               vur::catalog::decodeUcac2(p, u);
                                               if (!cone.inside(u.ra, u.dec))
                                                   return;
                                               s.ra = u.ra;
                                               s.dec = u.dec;
                                               // UCAC2's running number over the zone files.
                                               const std::int64_t before = cat.recordsBefore(zone);
                                               s.name = before >= 0 ? QStringLiteral("2UCAC %1").arg(before + number, 8, 10, QLatin1Char('0'))
                                                                    : QString();
                                               const float m = magnitudeOrNone(u.magnitude);
                                               // One magnitude, between V and R.
                                               s.bands = BandMagnitudes(kNone, m, m, kNone, m);
                                           } else {
                                               vur::catalog::Ucac3Star u;
                                               vur::catalog::decodeUcac3(p, u);
                                               if (!cone.inside(u.ra, u.dec))
                                                   return;
                                               s.ra = u.ra;
                                               s.dec = u.dec;
                                               s.name = QStringLiteral("3UC%1-%2")
                                                            .arg(zone, 3, 10, QLatin1Char('0'))
                                                            .arg(number, 6, 10, QLatin1Char('0'));
                                               float own = magnitudeOrNone(u.modelMagnitude);
                                               if (std::isnan(own))
                                                   own = magnitudeOrNone(u.apertureMagnitude);
                                               // SuperCOSMOS B, R2, I beside the UCAC magnitude.
                                               s.bands = BandMagnitudes(magnitudeOrNone(u.superCosmos[0]), own,
                                                                        magnitudeOrNone(u.superCosmos[1]),
                                                                        magnitudeOrNone(u.superCosmos[2]), own);
                                           }
                                           if (!s.name.isEmpty())
                                               out.stars.push_back(std::move(s));
                                       });
    return r == 0 ? ReferenceStatus::Read : ReferenceStatus::Unreadable;
}

ReferenceStatus readUsnoB(const QString &folder, const Bounds &b, const ConeFilter &cone, ReferenceStars &out,
                          QString &detail)
{
    detail = QDir::toNativeSeparators(folder);
    vur::catalog::SystemFileLayer files;
    vur::catalog::AccZoneCatalogue cat(files, vur::catalog::UsnoBLayout, vur::catalog::UsnoBErrors);
    if (folder.isEmpty() || !cat.open(local(folder)))
        return ReferenceStatus::Unreadable;
    vur::catalog::UsnoBStar u;
    const std::int16_t r = cat.readRaw(b.decMin, b.decMax, b.raMin, b.raMax,
                                       [&](const unsigned char *p, int zone, int number) {
                                           vur::catalog::decodeUsnoB(p, u);
                                           if (!cone.inside(u.ra, u.dec))
                                               return;
                                           // A cached zone keeps the star's number, minus, in its last word.
                                           if (u.words[19] < 0)
                                               number = -u.words[19];
                                           ReferenceStar s;
                                           s.ra = u.ra;
                                           s.dec = u.dec;
                                           s.name = QStringLiteral("USNO-B1.0 %1-%2")
                                                        .arg(zone, 4, 10, QLatin1Char('0'))
                                                        .arg(number, 7, 10, QLatin1Char('0'));
                                           // B1, R1, B2, R2, I: the second epoch when it has one.
                                           const float b1 = magnitudeOrNone(u.magnitudes[0]), r1 = magnitudeOrNone(u.magnitudes[1]),
                                                       b2 = magnitudeOrNone(u.magnitudes[2]), r2 = magnitudeOrNone(u.magnitudes[3]),
                                                       i = magnitudeOrNone(u.magnitudes[4]);
                                           const float bb = std::isnan(b2) ? b1 : b2, rr = std::isnan(r2) ? r1 : r2;
                                           s.bands = BandMagnitudes(bb, kNone, rr, i, rr);
                                           out.stars.push_back(std::move(s));
                                       });
    return r == 0 ? ReferenceStatus::Read : ReferenceStatus::Unreadable;
}

// USNO-SA2.0 or USNO-A2.0 (`name` before the zone and number) from the zone files of its
// folder; a zone of the cone that the folder lacks leaves the catalogue not at hand.
ReferenceStatus readUsnoA(const QString &folder, const char *name, const Bounds &b, const ConeFilter &cone,
                          ReferenceStars &out, QString &detail)
{
    std::string why;
    const std::int16_t r = vur::ReadUsnoAStars(
        {local(folder)}, b.decMin, b.decMax, b.raMin, b.raMax,
        [&](const vur::catalog::UsnoAStar &u) {
            if (!cone.inside(u.ra, u.dec))
                return;
            ReferenceStar s;
            s.ra = u.ra;
            s.dec = u.dec;
            s.name = QStringLiteral("%1 %2-%3")
                         .arg(QLatin1String(name))
                         .arg(u.zone, 4, 10, QLatin1Char('0'))
                         .arg(u.number, 8, 10, QLatin1Char('0'));
            // The blue (O or J plates) and red (E or F plates) magnitudes; the red is its own.
            const float blue = magnitudeOrNone(u.blue), red = magnitudeOrNone(u.red);
            s.bands = BandMagnitudes(blue, kNone, red, kNone, red);
            out.stars.push_back(std::move(s));
        },
        why);
    if (r == 0)
        return ReferenceStatus::Read;
    // The folder, the damaged file, or the missing zone's file in the folder.
    const QString file = QString::fromStdString(why);
    detail = QDir::toNativeSeparators(file.isEmpty() || why == local(folder) ? folder
                                      : file.contains(QLatin1Char('/'))       ? file
                                                                              : QDir(folder).filePath(file));
    return ReferenceStatus::Unreadable;
}

// The Guide Star Catalog 1.1 or GSC-ACT discs: the regions of the cone, every object once
// (its latest plate's entry), stars and non-stellar objects alike, named "GSC rrrr-nnnn".
ReferenceStatus readGsc(const QString &folder, const Bounds &b, const ConeFilter &cone, ReferenceStars &out,
                        QString &detail)
{
    detail = QDir::toNativeSeparators(folder);
    vur::catalog::SystemFileLayer files;
    vur::catalog::GscCatalogue cat(files);
    std::int16_t error = 0;
    std::string why;
    if (folder.isEmpty() || !cat.open(local(folder), error, why)) {
        if (!why.empty())
            detail = QDir::toNativeSeparators(QFile::decodeName(why.c_str()));
        return ReferenceStatus::Unreadable;
    }
    vur::catalog::GscCatalogue::Selection selection;
    selection.latestOnly = true;
    const std::int16_t r = cat.readField(
        b.decMin, b.decMax, b.raMin, b.raMax, selection,
        [&](const vur::catalog::GscEntry &e) {
            if (!cone.inside(e.ra, e.dec))
                return;
            ReferenceStar s;
            s.ra = e.ra;
            s.dec = e.dec;
            s.name = QStringLiteral("GSC %1-%2").arg(e.region, 4, 10, QLatin1Char('0')).arg(e.number, 4, 10, QLatin1Char('0'));
            // One photographic magnitude, in the plate's band.
            const float m = magnitudeOrNone(e.magnitude);
            switch (vur::catalog::gscBandColour(e.band)) {
            case 0: s.bands = BandMagnitudes(m, kNone, kNone, kNone, m); break;
            case 2: s.bands = BandMagnitudes(kNone, kNone, m, kNone, m); break;
            default: s.bands = BandMagnitudes(kNone, m, kNone, kNone, m); break;
            }
            out.stars.push_back(std::move(s));
        },
        why);
    if (r != 0) {
        detail = QDir::toNativeSeparators(QFile::decodeName(why.c_str()));
        return ReferenceStatus::Unreadable;
    }
    return ReferenceStatus::Read;
}

// Tycho-2 as published: index.dat gives, per GSC region, its first lines in tyc2.dat and
// suppl_1.dat and its box (RAmin, RAmax, DEmin, DEmax in degrees); only the regions that
// touch the cone are read.
std::size_t lineStride(vur::catalog::FileLayer &files, const std::string &path, std::int64_t size)
{
    char head[320] = {};
    const std::size_t n = std::size_t(std::min<std::int64_t>(size, std::int64_t(sizeof head)));
    if (n == 0 || !files.read(path, 0, head, n))
        return 0;
    const void *lf = std::memchr(head, '\n', n);
    return lf ? std::size_t(static_cast<const char *>(lf) - head) + 1 : 0;
}

std::vector<std::string> splitBars(const std::string &line)
{
    std::vector<std::string> f;
    std::size_t from = 0;
    for (;;) {
        const std::size_t bar = line.find('|', from);
        f.push_back(line.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
        if (bar == std::string::npos)
            return f;
        from = bar + 1;
    }
}

bool readNumber(const std::string &s, double &v)
{
    char *end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end != s.c_str() && std::isfinite(v);
}

bool rangesMeet(double a0, double a1, const Bounds &b)
{
    // The region's interval never runs through 0h; the cone's may.
    if (b.raMin <= b.raMax)
        return a0 <= b.raMax && a1 >= b.raMin;
    return a1 >= b.raMin || a0 <= b.raMax;
}

bool readTychoLines(vur::catalog::FileLayer &files, const std::string &path, long first, long last, bool supplement,
                    const ConeFilter &cone, ReferenceStars &out)
{
    if (last <= first)
        return true;
    const std::int64_t size = files.size(path);
    const std::size_t stride = size > 0 ? lineStride(files, path, size) : 0;
    if (stride == 0 || std::int64_t(last - 1) * std::int64_t(stride) > size || last - first > 200000)
        return false;
    std::string block(std::size_t(last - first) * stride, '\0');
    if (!files.read(path, std::uint64_t(first - 1) * stride, block.data(), block.size()))
        return false;
    for (long i = 0; i < last - first; ++i) {
        const std::string line = block.substr(std::size_t(i) * stride, stride);
        int t1 = 0, t2 = 0, t3 = 0;
        if (std::sscanf(line.c_str(), "%d %d %d", &t1, &t2, &t3) != 3)
            continue;
        vur::Tycho2Record r;
        if (!vur::parseTycho2Line(line, supplement, t1, t2, t3, r))
            continue;
        // The mean place at J2000, else the observed one (within an arc second of it).
        const bool mean = r.meanRa > -1000.0f && r.meanDec > -1000.0f;
        const double ra = (mean ? r.meanRa : r.observedRa) / kDeg, dec = (mean ? r.meanDec : r.observedDec) / kDeg;
        if (!(mean || (r.observedRa > -1000.0f && r.observedDec > -1000.0f)) || !cone.inside(ra, dec))
            continue;
        ReferenceStar s;
        s.ra = ra;
        s.dec = dec;
        s.name = QStringLiteral("TYC %1-%2-%3").arg(t1).arg(t2).arg(t3);
        const float bt = magnitudeOrNone(r.bt), vt = magnitudeOrNone(r.vt);
        s.bands = BandMagnitudes(bt, vt, kNone, kNone, vt);
        out.stars.push_back(std::move(s));
    }
    return true;
}

ReferenceStatus readTycho2(const QString &path, const Bounds &b, const ConeFilter &cone, ReferenceStars &out,
                           QString &detail)
{
    // The folder, or a file of it (tyc2.dat) as the options may name it.
    QString folder = path;
    if (QFileInfo(path).isFile())
        folder = QFileInfo(path).absolutePath();
    detail = QDir::toNativeSeparators(folder);
    if (folder.isEmpty())
        return ReferenceStatus::Unreadable;
    vur::catalog::SystemFileLayer files;
    const std::string dir = local(folder), index = dir + "/index.dat", main = dir + "/tyc2.dat",
                      supplement = dir + "/suppl_1.dat";
    const std::int64_t size = files.size(index);
    const std::size_t stride = size > 0 ? lineStride(files, index, size) : 0;
    if (stride == 0 || stride > 200 || files.size(main) < 0)
        return ReferenceStatus::Unreadable;
    std::string text(std::size_t(size), '\0');
    if (!files.read(index, 0, text.data(), text.size()))
        return ReferenceStatus::Unreadable;
    const bool withSupplement = files.size(supplement) >= 0;
    const std::size_t lines = text.size() / stride;
    for (std::size_t n = 0; n + 1 < lines; ++n) {
        const auto f = splitBars(text.substr(n * stride, stride));
        const auto next = splitBars(text.substr((n + 1) * stride, stride));
        double m0, s0, m1, s1, ra0, ra1, de0, de1;
        if (f.size() < 6 || next.size() < 2 || !readNumber(f[0], m0) || !readNumber(f[1], s0) ||
            !readNumber(next[0], m1) || !readNumber(next[1], s1) || !readNumber(f[2], ra0) ||
            !readNumber(f[3], ra1) || !readNumber(f[4], de0) || !readNumber(f[5], de1))
            return ReferenceStatus::Unreadable;
        if (de1 < b.decMin || de0 > b.decMax || !rangesMeet(ra0, ra1, b))
            continue;
        if (!readTychoLines(files, main, long(m0), long(m1), false, cone, out) ||
            (withSupplement && !readTychoLines(files, supplement, long(s0), long(s1), true, cone, out))) {
            detail = QDir::toNativeSeparators(QString::fromStdString(main));
            return ReferenceStatus::Unreadable;
        }
    }
    return ReferenceStatus::Read;
}

QString sixDecimals(double v) { return QString::number(v, 'f', 6); }

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool cellNumber(std::string_view s, double &v)
{
    s = trimmed(s);
    if (s.empty() || s.size() > 40)
        return false;
    const std::string text(s);
    char *end = nullptr;
    v = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(v);
}

} // namespace

std::array<float, 6> BandMagnitudes(float b, float v, float r, float i, float own)
{
    // Each band, then the nearest bands in wavelength.
    const auto first = [](std::initializer_list<float> l) {
        for (float m : l)
            if (!std::isnan(m))
                return m;
        return kNone;
    };
    return {first({b, v, r, i}), first({b, v, r, i}), first({v, r, b, i}),
            first({r, v, i, b}), first({i, r, v, b}), first({own, v, r, b, i})};
}

const ReferenceStar *ReferenceStars::nearest(double raDeg, double decDeg, double radiusArcsec) const
{
    const ReferenceStar *best = nullptr;
    double d = radiusArcsec / 3600.0;
    for (const ReferenceStar &s : stars)
        if (std::abs(s.dec - decDeg) <= d) {
            const double e = separationDeg(raDeg, decDeg, s.ra, s.dec);
            if (e <= d) {
                d = e;
                best = &s;
            }
        }
    return best;
}

ReferenceSources ReferenceSourcesFromSettings(const core::ParamStore &params, const QString &workFolder)
{
    ReferenceSources s;
    s.tycho2 = params.get(core::StrKey::FITS_path_tycho2);
    s.ucac2 = params.get(core::StrKey::FITS_path_ucac2);
    s.usnoB = params.get(core::StrKey::FITS_path_usno_b_1_0);
    s.ucac3 = params.get(core::StrKey::FITS_path_ucac3);
    s.guideStar11 = params.get(core::StrKey::FITS_path_guide_star_1_1);
    s.guideStarAct = params.get(core::StrKey::FITS_path_guide_star_act);
    s.usnoSA = params.get(core::StrKey::FITS_path_usno_sa_2_0);
    s.usnoA = params.get(core::StrKey::FITS_path_usno_a_2_0);
    s.vizierServer = catalogues::VizierServerFromSettings(params);
    s.workFolder = workFolder;
    return s;
}

bool HasReferenceReader(int code) { return code >= 1 && code <= 10; }

QString ReferenceConeUrl(const QString &server, int code, double raDeg, double decDeg, double radiusDeg)
{
    QString base = server.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString de = decDeg < 0 ? sixDecimals(decDeg) : QStringLiteral("%2b") + sixDecimals(decDeg);
    const QString columns = code == 9 ? QStringLiteral("&-source=I/297/out&-out=NOMAD1&-out=RAJ2000&-out=DEJ2000"
                                                       "&-out=Bmag&-out=Vmag&-out=Rmag")
                                      : QStringLiteral("&-source=I/284/out&-out=USNO-B1.0&-out=RAJ2000&-out=DEJ2000"
                                                       "&-out=B1mag&-out=R1mag&-out=B2mag&-out=R2mag&-out=Imag");
    return base + QStringLiteral("/viz-bin/VizieR?-c=") + sixDecimals(raDeg) + de + QStringLiteral("&-c.r=") +
           QString::number(static_cast<long long>(std::ceil(radiusDeg * 3600.0))) +
           QStringLiteral("&-c.eq=J2000&-c.u=arcsec&-oc.form=dec&-out.form=ascii&-out.max=u") + columns;
}

int ParseReferencePage(std::string_view page, int code, std::vector<ReferenceStar> &stars)
{
    stars.clear();
    // VizieR's plain text: "#" lines, then the column names, their units and a line of
    // dashes whose runs give each column's place; one fixed-width row a star up to the
    // first empty or "#" line.
    std::vector<std::string_view> lines;
    for (std::size_t from = 0; from < page.size();) {
        std::size_t end = page.find('\n', from);
        if (end == std::string_view::npos)
            end = page.size();
        std::string_view l = page.substr(from, end - from);
        if (!l.empty() && l.back() == '\r')
            l.remove_suffix(1);
        lines.push_back(l);
        from = end + 1;
    }
    std::size_t i = 0;
    while (i < lines.size() && (lines[i].empty() || lines[i].front() == '#' || trimmed(lines[i]).empty()))
        ++i;
    if (i + 2 >= lines.size())
        return -4;
    struct Column {
        std::size_t start, width;
    };
    std::vector<Column> columns;
    const std::string_view names = lines[i], dashes = lines[i + 2];
    for (std::size_t k = 0; k < dashes.size();) {
        if (dashes[k] == ' ' || dashes[k] == '\t') {
            ++k;
            continue;
        }
        if (dashes[k] != '-')
            return -5;
        const std::size_t start = k;
        while (k < dashes.size() && dashes[k] == '-')
            ++k;
        columns.push_back({start, k - start});
    }
    auto find = [&](std::string_view name) -> int {
        for (std::size_t c = 0; c < columns.size(); ++c)
            if (columns[c].start < names.size() && trimmed(names.substr(columns[c].start, columns[c].width)) == name)
                return int(c);
        return -1;
    };
    const bool nomad = code == 9;
    const int cId = find(nomad ? "NOMAD1" : "USNO-B1.0"), cRa = find("RAJ2000"), cDe = find("DEJ2000");
    if (cId < 0 || cRa < 0 || cDe < 0)
        return -5;
    std::vector<int> mags;
    for (const char *m : nomad ? std::vector<const char *>{"Bmag", "Vmag", "Rmag"}
                               : std::vector<const char *>{"B1mag", "R1mag", "B2mag", "R2mag", "Imag"})
        mags.push_back(find(m));
    for (std::size_t r = i + 3; r < lines.size(); ++r) {
        const std::string_view row = lines[r];
        if (trimmed(row).empty() || row.front() == '#')
            break;
        auto cell = [&](int c) -> std::string_view {
            if (c < 0 || columns[std::size_t(c)].start >= row.size())
                return {};
            return trimmed(row.substr(columns[std::size_t(c)].start, columns[std::size_t(c)].width));
        };
        ReferenceStar s;
        const std::string_view id = cell(cId);
        if (id.empty() || id.size() > 20 || !cellNumber(cell(cRa), s.ra) || !cellNumber(cell(cDe), s.dec) ||
            s.ra < 0 || s.ra >= 360 || s.dec < -90 || s.dec > 90)
            continue;
        s.name = QString::fromLatin1(nomad ? "NOMAD1 " : "USNO-B1.0 ") + QString::fromLatin1(id.data(), qsizetype(id.size()));
        float m[5];
        for (std::size_t k = 0; k < mags.size(); ++k) {
            double v = 0;
            m[k] = cellNumber(cell(mags[k]), v) ? magnitudeOrNone(v) : kNone;
        }
        if (nomad) {
            s.bands = BandMagnitudes(m[0], m[1], m[2], kNone, m[1]);
        } else {
            const float bb = std::isnan(m[2]) ? m[0] : m[2], rr = std::isnan(m[3]) ? m[1] : m[3];
            s.bands = BandMagnitudes(bb, kNone, rr, m[4], rr);
        }
        stars.push_back(std::move(s));
    }
    return stars.empty() ? -4 : 0;
}

ReferenceStatus ReadReferenceStars(int code, const ReferenceSources &sources, double raDeg, double decDeg,
                                   double radiusDeg, ReferenceStars &out, QString &detail,
                                   const std::atomic<bool> *cancel)
{
    out.stars.clear();
    detail.clear();
    const Bounds b = boundsOf(raDeg, decDeg, radiusDeg);
    const ConeFilter cone{raDeg, decDeg, radiusDeg};
    switch (code) {
    case 1: return readGsc(sources.guideStar11, b, cone, out, detail);
    case 2: return readUsnoA(sources.usnoSA, "USNO-SA2.0", b, cone, out, detail);
    case 3: return readGsc(sources.guideStarAct, b, cone, out, detail);
    case 4: return readTycho2(sources.tycho2, b, cone, out, detail);
    case 5: return readUsnoA(sources.usnoA, "USNO-A2.0", b, cone, out, detail);
    case 6: return readZoned(vur::catalog::Ucac2Layout, true, sources.ucac2, b, cone, out, detail);
    case 7: return readUsnoB(sources.usnoB, b, cone, out, detail);
    case 10: return readZoned(vur::catalog::Ucac3Layout, false, sources.ucac3, b, cone, out, detail);
    case 8:
    case 9: break;
    default: return ReferenceStatus::Unreadable;
    }
    // One cone query for the whole field.
    core::TransferRequest r(core::Durability::Scratch);
    r.url = ReferenceConeUrl(sources.vizierServer, code, raDeg, decDeg, radiusDeg);
    r.target = QDir(sources.workFolder).filePath(QStringLiteral("_Qorw_tmp_ref.txt"));
    r.connectSeconds = 20;
    r.stallSeconds = 30;
    r.limitSeconds = 120;
    r.maxBytes = 64 << 20;
    QFile::remove(r.target);
    const core::TransferResult t = sources.transfer ? sources.transfer(r, cancel) : core::TransferToFile(r, cancel);
    if (t.state == core::TransferState::Cancelled || (cancel && *cancel))
        return ReferenceStatus::Stopped;
    if (t.state != core::TransferState::Complete) {
        detail = t.state == core::TransferState::BadStatus
                     ? QStringLiteral("HTTP %1 %2").arg(t.status).arg(t.error).trimmed()
                 : t.error.isEmpty()                       ? r.url
                                                           : t.error;
        return ReferenceStatus::NotReceived;
    }
    QByteArray page;
    core::ReadRegularFile(r.target, page, r.maxBytes);
    QFile::remove(r.target);
    const int parsed = ParseReferencePage(std::string_view(page.constData(), std::size_t(page.size())), code, out.stars);
    // A page without rows is a field without stars of the catalogue only when it has the
    // column block; anything else (an HTML error page) does not read.
    if (parsed == -4 && page.contains("#RESOURCE"))
        return ReferenceStatus::Read;
    if (parsed != 0) {
        detail = r.url;
        return ReferenceStatus::Unreadable;
    }
    return ReferenceStatus::Read;
}

} // namespace qor::astrometry
