// The point lists of the chart: coordinate grid, constellation lines and boundaries,
// horizon with the user's skyline, Milky Way outlines.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <erfa.h>

#include "vur/catalogstore.h"
#include "vur/regularfile.h"
#include "vur/computeobjects.h"
#include "vur/computeobjects_internal.h"

namespace vur::detail {

namespace {

constexpr double Deg = M_PI / 180.0;

// Copies a list into the caller's buffer; the buffer-full error when it does not fit
// (nothing is written then).
std::int16_t deliver(const std::vector<double> &list, double *out, std::int16_t capacity,
                     std::int16_t fullError, std::int16_t &count)
{
    if (list.size() > std::size_t(std::max<std::int16_t>(0, capacity))) {
        count = 0;
        return fullError;
    }
    if (!list.empty())
        std::memcpy(out, list.data(), list.size() * sizeof(double));
    count = std::int16_t(list.size());
    return 0;
}

void unit(double ra, double dec, double v[3])
{
    const double cd = std::cos(dec);
    v[0] = cd * std::cos(ra);
    v[1] = cd * std::sin(ra);
    v[2] = std::sin(dec);
}

// Sampling step along grid lines and the horizon, radians.
double sampleStep(const ChartRequest &r)
{
    const double field = r.Field > 0.0f ? double(r.Field) : M_PI;
    return std::clamp(field / 50.0, 0.02 * Deg, 2.0 * Deg);
}

// Grid spacing: the smallest of the steps that gives at most about eight lines across
// the field.
double gridSpacing(double field, const double *steps, int n)
{
    for (int i = 0; i < n; ++i)
        if (steps[i] >= field / 8.0)
            return steps[i];
    return steps[n - 1];
}

// Range of the longitude-like coordinate to sample around a centre, and of the
// latitude-like one, for a view of angular radius c; the whole circle near a pole.
void sampleRanges(double c, double lonC, double latC, double &lon0, double &lon1, double &lat0, double &lat1)
{
    lat0 = std::max(-M_PI / 2, latC - c);
    lat1 = std::min(M_PI / 2, latC + c);
    if (std::fabs(latC) + c >= 80.0 * Deg || c >= M_PI / 2) {
        lon0 = 0.0;
        lon1 = 2.0 * M_PI;
        return;
    }
    const double half = std::min(M_PI, c / std::cos(std::fabs(latC) + c) + 1.0 * Deg);
    lon0 = lonC - half;
    lon1 = lonC + half;
}

} // namespace

// Inline into each list's loop (only this file writes polylines): the frame's projection
// stays in registers from point to point.
[[gnu::always_inline]] inline void PolylineWriter::point(const double v[3])
{
    double x = 0.0, y = 0.0;
    if (!m_frame.toPlane(v, x, y)) {
        endRun();
        m_havePrev = false;
        return;
    }
    const bool nearNow = m_frame.nearView(x, y);
    // A segment crossing the view with both ends outside it gets a point where it crosses:
    // with both ends beyond the box, or, for the grid, whose drawing keeps only segments with
    // an end in the plane's unit square, beyond the view.
    double mx = 0.0, my = 0.0;
    bool crossing = false;
    if (m_havePrev) {
        if (!nearNow && !m_prevNear)
            crossing = m_frame.crossesView(m_prevX, m_prevY, x, y, mx, my);
        else if (m_endInSquare && !m_frame.inView(x, y) && !m_frame.inView(m_prevX, m_prevY))
            crossing = m_frame.crossesView(m_prevX, m_prevY, x, y, mx, my);
    }
    if (m_havePrev && (nearNow || m_prevNear || crossing)) {
        if (!m_runOpen) {
            m_out.push_back(m_prevX);
            m_out.push_back(m_prevY);
            m_lastX = m_prevX;
            m_lastY = m_prevY;
            m_runOpen = true;
            m_pending = false;
        }
        if (crossing) {
            if (m_pending) {
                m_out.push_back(m_pendX);
                m_out.push_back(m_pendY);
                m_pending = false;
            }
            m_out.push_back(mx);
            m_out.push_back(my);
            m_lastX = mx;
            m_lastY = my;
        }
        const double dx = x - m_lastX, dy = y - m_lastY;
        if (m_eps2 > 0.0 && dx * dx + dy * dy < m_eps2) {
            m_pending = true;
            m_pendX = x;
            m_pendY = y;
        } else {
            m_out.push_back(x);
            m_out.push_back(y);
            m_lastX = x;
            m_lastY = y;
            m_pending = false;
        }
    } else {
        endRun();
    }
    m_prevX = x;
    m_prevY = y;
    m_prevNear = nearNow;
    m_havePrev = true;
}

void PolylineWriter::endRun()
{
    if (!m_runOpen)
        return;
    if (m_pending) {
        m_out.push_back(m_pendX);
        m_out.push_back(m_pendY);
        m_pending = false;
    }
    if (m_pendingLabelMarker != 0.0) {
        m_out.push_back(m_pendingLabelMarker);
        m_out.push_back(m_pendingLabelValue);
    }
    m_out.push_back(PointMarker::EndOfLine);
    m_runOpen = false;
}

void PolylineWriter::beginLine(double labelMarker, double labelValue)
{
    m_pendingLabelMarker = labelMarker;
    m_pendingLabelValue = labelValue;
    m_havePrev = false;
}

void PolylineWriter::endLine()
{
    endRun();
    m_havePrev = false;
    m_pendingLabelMarker = 0.0;
}

std::int16_t computeGrid(const ChartFrame &f, const ChartRequest &r, double *out, std::int16_t &count)
{
    std::vector<double> &list = catalog::libraryStore().scratch;
    list.clear();
    const double field = r.Field > 0.0f ? double(r.Field) : M_PI;
    const double step = sampleStep(r);
    const bool azimuthal = r.Grid_type == GridType::Azimuthal;
    // Label markers between a line's points and its pen lift: hours or degrees.
    const double lonLabel = azimuthal ? -1003.0 : -1001.0;
    const double latLabel = azimuthal ? -1004.0 : -1002.0;

    static const double latSteps[] = {1 / 60.0 * Deg, 2 / 60.0 * Deg, 5 / 60.0 * Deg, 10 / 60.0 * Deg,
                                      15 / 60.0 * Deg, 30 / 60.0 * Deg, 1 * Deg, 2 * Deg, 5 * Deg,
                                      10 * Deg, 15 * Deg, 20 * Deg, 30 * Deg};
    // Right ascension steps in time (1m .. 3h); azimuth steps in degrees.
    static const double raSteps[] = {15 / 60.0 * Deg, 30 / 60.0 * Deg, 75 / 60.0 * Deg, 150 / 60.0 * Deg,
                                     225 / 60.0 * Deg, 5 * Deg, 7.5 * Deg, 15 * Deg, 30 * Deg, 45 * Deg};
    const int nLat = int(sizeof latSteps / sizeof latSteps[0]);
    const int nRa = int(sizeof raSteps / sizeof raSteps[0]);

    // Centre of the view in the grid's own coordinates.
    double lonC = f.projection.centreRA, latC = f.projection.centreDE;
    if (azimuthal) {
        double v[3];
        unit(f.projection.centreRA, f.projection.centreDE, v);
        double w[3];
        for (int i = 0; i < 3; ++i)
            w[i] = f.toDate[i][0] * v[0] + f.toDate[i][1] * v[1] + f.toDate[i][2] * v[2];
        const double ra = std::atan2(w[1], w[0]), dec = std::atan2(w[2], std::hypot(w[0], w[1]));
        double az = 0.0, alt = 0.0;
        eraHd2ae(f.siderealTime - ra, dec, f.latitude, &az, &alt);
        lonC = az;
        latC = alt;
    }
    const double latSpacing = gridSpacing(field, latSteps, nLat);
    const double cosLat = std::max(0.1, std::cos(std::min(std::fabs(latC), 80.0 * Deg)));
    const double lonSpacing = azimuthal ? gridSpacing(field / cosLat, latSteps, nLat)
                                        : gridSpacing(field / cosLat, raSteps, nRa);
    // The azimuthal grid stands in the drawn sky (its altitudes are the apparent ones, as the
    // read-outs give them): sampled about the view's drawn centre. The equatorial grid's
    // places are true ones, raised like the stars: sampled over the view's reach.
    double lon0, lon1, lat0, lat1;
    if (azimuthal)
        sampleRanges(f.cornerAngle, lonC, latC, lon0, lon1, lat0, lat1);
    else
        sampleRanges(f.reachAngle, f.reachRA, f.reachDE, lon0, lon1, lat0, lat1);

    PolylineWriter w(f, list, 0.003, true);
    // Lines of constant longitude (right ascension or azimuth), poles excluded.
    const double latEdge = 89.9 * Deg;
    double k0 = std::ceil(lon0 / lonSpacing - 1e-9), k1 = std::floor(lon1 / lonSpacing + 1e-9);
    if (lon1 - lon0 >= 2.0 * M_PI - 1e-9) {
        k0 = 0.0; // the whole circle, each line once
        k1 = std::round(2.0 * M_PI / lonSpacing) - 1.0;
    }
    // Every line of constant longitude has its points at the same latitudes: on the
    // equator's grid their cosines and sines are taken once for all lines.
    const double latA = std::max(lat0, -latEdge), latB = std::min(lat1, latEdge);
    const int latN = std::max(1, int(std::ceil((latB - latA) / step)));
    std::vector<double> &latCos = catalog::libraryStore().scratchCos;
    std::vector<double> &latSin = catalog::libraryStore().scratchSin;
    if (!azimuthal && k0 <= k1) {
        latCos.resize(std::size_t(latN) + 1);
        latSin.resize(std::size_t(latN) + 1);
        for (int i = 0; i <= latN; ++i) {
            const double lat = latA + (latB - latA) * i / latN;
            latCos[std::size_t(i)] = std::cos(lat);
            latSin[std::size_t(i)] = std::sin(lat);
        }
    }
    for (double k = k0; k <= k1; ++k) {
        double norm = std::fmod(k * lonSpacing, 2.0 * M_PI);
        if (norm < 0)
            norm += 2.0 * M_PI;
        w.beginLine(lonLabel, norm);
        if (azimuthal) {
            for (int i = 0; i <= latN; ++i) {
                double v[3];
                f.horizontalToJ2000(norm, latA + (latB - latA) * i / latN, v);
                w.point(v);
            }
        } else {
            const double cosLon = std::cos(norm), sinLon = std::sin(norm);
            for (int i = 0; i <= latN; ++i) {
                const double cd = latCos[std::size_t(i)];
                double v[3] = {cd * cosLon, cd * sinLon, latSin[std::size_t(i)]};
                f.refraction.refract(v);
                w.point(v);
            }
        }
        w.endLine();
    }
    // Circles of constant latitude (declination or altitude).
    const double j0 = std::ceil(lat0 / latSpacing - 1e-9), j1 = std::floor(lat1 / latSpacing + 1e-9);
    for (double j = j0; j <= j1; ++j) {
        const double lat = j * latSpacing;
        if (std::fabs(lat) > latEdge)
            continue;
        const bool equator = !azimuthal && std::fabs(lat) < 1e-12;
        if (equator)
            list.push_back(-1011.0);
        const double span = lon1 - lon0;
        const int n = std::max(2, int(std::ceil(span * std::cos(lat) / step)));
        w.beginLine(latLabel, lat);
        if (azimuthal) {
            for (int i = 0; i <= n; ++i) {
                double v[3];
                f.horizontalToJ2000(lon0 + span * i / n, lat, v);
                w.point(v);
            }
        } else {
            const double cd = std::cos(lat), sd = std::sin(lat);
            for (int i = 0; i <= n; ++i) {
                const double lon = lon0 + span * i / n;
                double v[3] = {cd * std::cos(lon), cd * std::sin(lon), sd};
                f.refraction.refract(v);
                w.point(v);
            }
        }
        w.endLine();
        if (equator)
            list.push_back(-1010.0);
    }
    return deliver(list, out, r.GridCapacity, ChartError::TooManyGridPoints, count);
}

namespace {

// Writes a polyline set with the detail of `eps` plane units: the level whose points
// are no closer than that near the centre, lines whose cap lies outside the view
// skipped. Closed sets repeat each line's first point; lines reduced to two points or
// fewer are left out when `dropTiny`.
void writeSet(const ChartFrame &f, const catalog::PolylineSet &set, double eps, bool closed,
              bool dropTiny, std::vector<double> &list)
{
    const double angle = eps / f.planePerRadian;
    const catalog::PolylineSet::Level *level = &set.levels[0];
    for (const auto &l : set.levels)
        if (l.step <= 2.0 * angle)
            level = &l;
    const double *axis = f.reachAxis;
    PolylineWriter w(f, list, eps);
    for (std::size_t k = 0; k < level->lines.size(); ++k) {
        const catalog::Polyline &line = level->lines[k];
        if (line.points.size() < 2)
            continue;
        const catalog::UnitVector &c = set.capCentre[k];
        const double reach = set.capRadius[k] + f.reachAngle + 0.05;
        if (reach < M_PI && axis[0] * c.x + axis[1] * c.y + axis[2] * c.z < std::cos(reach))
            continue;
        const std::size_t start = list.size();
        const std::size_t n = line.points.size() + (closed ? 1 : 0);
        w.beginLine();
        for (std::size_t i = 0; i < n; ++i) {
            const catalog::UnitVector &u = line.points[i % line.points.size()];
            double v[3] = {u.x, u.y, u.z};
            f.refraction.refract(v);
            w.point(v);
        }
        w.endLine();
        if (dropTiny) {
            std::size_t pairs = 0;
            for (std::size_t i = start; i < list.size();) {
                if (list[i] <= PointMarker::EndOfLine) {
                    ++i;
                } else {
                    ++pairs;
                    i += 2;
                }
            }
            if (pairs <= 2)
                list.resize(start);
        }
    }
}

} // namespace

std::int16_t computeConstellations(const ChartFrame &f, const ChartRequest &r, double *out,
                                   std::int16_t &count, std::string &detail)
{
    catalog::CatalogueStore &store = catalog::libraryStore();
    std::vector<double> &list = store.scratch;
    list.clear();
    count = 0;
    const auto *lines = store.constellationLines(&detail);
    const auto *bounds = lines ? store.boundaries(&detail) : nullptr;
    if (!lines || !bounds)
        return 106;
    {
        PolylineWriter w(f, list, 0.0);
        for (const catalog::Polyline &p : *lines) {
            w.beginLine();
            for (const catalog::UnitVector &u : p.points) {
                double v[3] = {u.x, u.y, u.z};
                f.refraction.refract(v);
                w.point(v);
            }
            w.endLine();
        }
    }
    list.push_back(PointMarker::CloseArea);
    const std::size_t figures = list.size();
    // Boundaries: the finest detail that fits what is left of the buffer.
    const double epsSteps[] = {0.002, 0.005, 0.01, 0.02, 0.05};
    for (double eps : epsSteps) {
        list.resize(figures);
        writeSet(f, *bounds, eps, false, false, list);
        if (list.size() <= std::size_t(std::max<std::int16_t>(0, r.ConstellationLineCapacity)))
            break;
    }
    return deliver(list, out, r.ConstellationLineCapacity, ChartError::TooManyConstellationPoints, count);
}

double UserHorizon::altitudeAt(double az) const
{
    const std::size_t n = azimuth.size();
    if (n == 0)
        return 0.0;
    if (n == 1)
        return altitude[0];
    az = std::fmod(az, 2.0 * M_PI);
    if (az < 0)
        az += 2.0 * M_PI;
    // Points are sorted by azimuth; the profile wraps round from the last to the first.
    std::size_t hi = std::size_t(std::upper_bound(azimuth.begin(), azimuth.end(), az) - azimuth.begin());
    const std::size_t i1 = hi % n, i0 = (hi + n - 1) % n;
    double a0 = azimuth[i0], a1 = azimuth[i1];
    if (a1 <= a0)
        a1 += 2.0 * M_PI;
    double a = az;
    if (a < a0)
        a += 2.0 * M_PI;
    const double t = a1 > a0 ? (a - a0) / (a1 - a0) : 0.0;
    return altitude[i0] + (altitude[i1] - altitude[i0]) * t;
}

std::int16_t readUserHorizon(const std::string &path, UserHorizon &horizon, std::string &detail,
                             std::int16_t &detailNumber)
{
    horizon.azimuth.clear();
    horizon.altitude.clear();
    // Regular files only: a FIFO in the profile's place would hold the chart computation.
    // A profile is a few hundred lines. What stood in the way goes with the error, for the
    // box to say why.
    std::string content;
    int error = 0;
    const files::ReadStatus read = files::ReadWhole(catalog::nativePath(path), content, std::uint64_t(16) << 20, &error);
    if (read != files::ReadStatus::Read) {
        detail = path;
        detailNumber = std::int16_t(files::ReadFailureNumber(read, error));
        return 6556;
    }
    std::istringstream in(content);
    // One point a line: azimuth (degrees from north through east) and altitude
    // (degrees), separated by blanks, a tab, ";" or ","; "#" starts a comment.
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t hash = line.find('#');
        std::string text = line.substr(0, hash);
        for (char &c : text)
            if (c == ';' || c == ',' || c == '\t')
                c = ' ';
        if (text.find_first_not_of(' ') == std::string::npos)
            continue;
        const char *p = text.c_str();
        char *end = nullptr;
        errno = 0;
        const double az = std::strtod(p, &end);
        const char *q = end;
        const double alt = std::strtod(q, &end);
        const bool trailing = std::string(end).find_first_not_of(' ') != std::string::npos;
        if (end == q || q == p || trailing || errno != 0) {
            detail = path + " (ligne " + std::to_string(lineNo) + ")";
            return 6557;
        }
        if (!(az >= 0.0 && az <= 360.0)) {
            detail = path + " (ligne " + std::to_string(lineNo) + ")";
            return 6558;
        }
        if (!(alt >= -90.0 && alt <= 90.0)) {
            detail = path + " (ligne " + std::to_string(lineNo) + ")";
            return 6559;
        }
        horizon.azimuth.push_back(std::fmod(az, 360.0) * Deg);
        horizon.altitude.push_back(alt * Deg);
    }
    if (horizon.azimuth.size() < 2) {
        detailNumber = std::int16_t(horizon.azimuth.size());
        detail = path;
        return 6560;
    }
    // Sort by azimuth (a profile may start anywhere).
    std::vector<std::size_t> idx(horizon.azimuth.size());
    for (std::size_t i = 0; i < idx.size(); ++i)
        idx[i] = i;
    std::stable_sort(idx.begin(), idx.end(),
                     [&](std::size_t a, std::size_t b) { return horizon.azimuth[a] < horizon.azimuth[b]; });
    UserHorizon sorted;
    for (std::size_t i : idx) {
        sorted.azimuth.push_back(horizon.azimuth[i]);
        sorted.altitude.push_back(horizon.altitude[i]);
    }
    horizon = std::move(sorted);
    return 0;
}

std::int16_t computeHorizon(const ChartFrame &f, const ChartRequest &r, double *out,
                            std::int16_t &count, std::string &detail, std::int16_t &detailNumber)
{
    std::vector<double> &list = catalog::libraryStore().scratch;
    list.clear();
    count = 0;
    UserHorizon user;
    const bool withUser = !r.User_horizon_path.empty();
    if (withUser) {
        const std::int16_t e = readUserHorizon(r.User_horizon_path, user, detail, detailNumber);
        if (e != 0)
            return e;
    }
    // Records x, y, x2, y2 along the horizon, the second point where the skyline stands
    // above it; a single -1000 between pieces.
    const double step = sampleStep(r);
    const int n = int(std::ceil(2.0 * M_PI / step));
    bool open = false;
    double prevX = 0.0, prevY = 0.0;
    bool havePrev = false, prevNear = false;
    for (int i = 0; i <= n; ++i) {
        const double az = 2.0 * M_PI * i / n;
        double v[3];
        f.horizontalToJ2000(az, 0.0, v);
        double x = 0.0, y = 0.0;
        const bool ok = f.toPlane(v, x, y);
        const bool nearNow = ok && f.nearView(x, y);
        auto record = [&](double px, double py, double pAz) {
            list.push_back(px);
            list.push_back(py);
            double x2 = PointMarker::EndOfLine, y2 = PointMarker::EndOfLine;
            if (withUser) {
                const double alt = user.altitudeAt(pAz);
                double w[3];
                f.horizontalToJ2000(pAz, alt, w);
                double qx = 0.0, qy = 0.0;
                if (alt > 0.0 && f.toPlane(w, qx, qy)) {
                    x2 = qx;
                    y2 = qy;
                }
            }
            list.push_back(x2);
            list.push_back(y2);
        };
        double mx = 0.0, my = 0.0;
        if (ok && havePrev && (nearNow || prevNear || f.crossesView(prevX, prevY, x, y, mx, my))) {
            if (!open)
                record(prevX, prevY, 2.0 * M_PI * (i - 1) / n);
            record(x, y, az);
            open = true;
        } else if (open) {
            list.push_back(PointMarker::EndOfLine);
            open = false;
        }
        havePrev = ok;
        prevNear = nearNow;
        prevX = x;
        prevY = y;
    }
    if (open)
        list.push_back(PointMarker::EndOfLine);
    return deliver(list, out, r.HorizonCapacity, ChartError::TooManyHorizonPoints, count);
}

std::int16_t computeMilkyWay(const ChartFrame &f, const ChartRequest &r, double *out, std::int16_t &count,
                             std::string &detail)
{
    catalog::CatalogueStore &store = catalog::libraryStore();
    std::vector<double> &list = store.scratch;
    list.clear();
    count = 0;
    const auto *rings = store.milkyWay(r.MilkyWayPath, &detail);
    if (!rings)
        return 106; // the chart goes on without the Milky Way; the file is reported
    // The rings have the Milky Way on their right as seen on an unmirrored chart; each
    // is closed by repeating its first point. The painter draws smooth curves through
    // the points and seeds each area's fill beside a segment of at least 10 pixels:
    // points closer together than 0.04 plane units (16 pixels on a 800-pixel chart,
    // where the picture's half side is one unit) would leave the band unfilled. Coarser
    // steps follow when the list does not fit the buffer.
    const double epsSteps[] = {0.04, 0.06, 0.09, 0.12, 0.18, 0.25};
    const std::size_t cap = std::size_t(std::max<std::int16_t>(0, r.MilkyWayCapacity));
    for (double eps : epsSteps) {
        list.clear();
        writeSet(f, *rings, eps, true, true, list);
        if (list.size() <= cap)
            break;
    }
    return deliver(list, out, r.MilkyWayCapacity, ChartError::TooManyMilkyWayPoints, count);
}

} // namespace vur::detail
