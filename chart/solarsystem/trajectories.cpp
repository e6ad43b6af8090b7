/*
 * Computes the paths of the selected solar-system bodies over a span of dates and draws them on
 * the chart as lines, marks and labels. Settings from the parameter store yield a list of Julian
 * days; one ephemeris request then fills right ascension and declination per body and date,
 * shifted for the observer's parallax when asked. TrajectoryLayer::update keeps that result and
 * recomputes it when its inputs change, so draw only projects stored places and needs no new
 * ephemeris work. Until update has run, draw paints nothing. Date texts are made while drawing and
 * kept beside the dates.
 */
#include "chart/solarsystem/trajectories.h"

#include "core/anglehelpers.h"
#include "core/settings/paramstore.h"
#include "vur/vur.h"

#include <QStringList>
#include <cmath>

namespace qor::chart {

using core::DblKey;
using core::IntKey;
using core::SngKey;
using core::StrKey;

namespace {

constexpr double kPi = 3.14159265359;
// Dates within this much after the last day still count as on it: the dates are made by
// adding whole steps to the first day, which rounds by some 1e-10 day at today's dates.
constexpr double kDateTolerance = 1e-9;

QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

} // namespace

// Units 5 and 6 are fixed lengths, not calendar steps: 12 steps of unit 5 make 364.92 days, and
// unit 6 slips a day against the calendar over a leap day. An unknown unit gives 0, a step that
// does not advance.
double TrajectoryStepDays(std::int16_t n, std::int16_t unit)
{
    switch (unit) {
    case 0: return n / 86400.0;
    case 1: return n / 1440.0;
    case 2: return n / 24.0;
    case 3: return n;
    case 4: return n * 7.0;
    case 5: return n * 30.41;
    case 6: return n * 365.0;
    default: return 0.0;
    }
}

// Accepts a comma-separated list with exactly one field per body, in body order. A list of another
// length selects nothing at all, and a field counts as selected only when it reads as the number
// 1, blanks around it allowed.
std::array<bool, SolarBodyCount> TrajectorySelection(const QString &objects)
{
    std::array<bool, SolarBodyCount> s{};
    const QStringList parts = objects.split(QLatin1Char(','));
    if (parts.size() != SolarBodyCount)
        return s;
    for (int i = 0; i < SolarBodyCount; ++i) {
        bool ok = false;
        const int v = parts[i].trimmed().toInt(&ok);
        s[std::size_t(i)] = ok && v == 1;
    }
    return s;
}

TrajectorySettings TrajectorySettings::fromStore(const core::ParamStore &p)
{
    TrajectorySettings s;
    s.selected = TrajectorySelection(p.get(StrKey::Sstraj_objects));
    s.from = p.get(DblKey::Sstraj_from);
    s.to = p.get(DblKey::Sstraj_to);
    s.step = p.get(IntKey::Sstraj_step);
    s.stepType = p.get(IntKey::Sstraj_step_type);
    s.topocentric = p.get(IntKey::Solsys_topo) == 1;
    // Frame 0 means places of date and 1 means J2000; a stored value other than 1 leads to J2000.
    s.frame = p.get(IntKey::Solsys_equinox_date) != 1 ? 1 : 0;
    s.labelDates = p.get(IntKey::Solsys_label_dates) == 1;
    s.dateSteps = p.get(IntKey::Solsys_traj_date_steps);
    s.labelNames = p.get(IntKey::Solsys_label_names) == 1;
    s.font = {p.get(StrKey::Font_objects_name), p.get(SngKey::Font_objects_size),
              p.get(IntKey::Font_objects_bold) == 1, p.get(IntKey::Font_objects_italic) == 1};
    s.dateFormat = p.get(IntKey::Date_format);
    return s;
}

std::vector<double> TrajectorySettings::dates() const
{
    std::vector<double> d;
    if (!valid())
        return d;
    const double h = TrajectoryStepDays(step, stepType);
    d.reserve(TrajectoryMaxPositions);
    for (int k = 0; k < TrajectoryMaxPositions; ++k) {
        // Multiplying from the first day, instead of adding to the previous date, keeps rounding
        // errors from piling up. From 2460000.5 to 2460001.5 by 6 hours, k = 0 to 4 gives five
        // dates, the last day included. A span longer than TrajectoryMaxPositions steps is cut
        // short there, and a last day before the first gives an empty list.
        const double jd = from + h * k;
        if (jd > to + kDateTolerance)
            break;
        d.push_back(jd);
    }
    return d;
}

// The result holds only the selected bodies, in ascending body number, each with arrays parallel
// to julianDays. With no body selected or no dates it comes back empty, before the ephemeris is
// asked for anything.
TrajectoryPaths ComputeTrajectoryPaths(const TrajectorySettings &s, const BodyEphemeris &ephemeris,
                                       const vur::ObserverSite &site)
{
    TrajectoryPaths t;
    bool any = false;
    for (bool b : s.selected)
        any = any || b;
    if (!any)
        return t;
    t.julianDays = s.dates();
    const std::size_t n = t.julianDays.size();
    if (n == 0)
        return t;
    for (int i = 0; i < SolarBodyCount; ++i)
        if (s.selected[std::size_t(i)]) {
            TrajectoryPaths::Body b;
            b.index = i;
            b.ra.assign(n, 0.0);
            b.de.assign(n, 0.0);
            // A date stays marked as missing until a place is written, so the zeros filled in
            // above are never taken for a real position at right ascension 0.
            b.ok.assign(n, 0);
            t.bodies.push_back(std::move(b));
        }
    SiderealFrameTrack track;
    if (s.topocentric)
        // The zenith only turns the small parallax: 5" off moves the Moon by 0.1".
        track = SiderealFrameTrack(t.julianDays.front(), t.julianDays.back(), s.frame, site.Longitude, 9);
    std::vector<BodyPlaces> places;
    std::vector<std::uint8_t> placed;
    // All dates go in one call. A date whose placed flag stays 0 is skipped for every body below
    // and later breaks their lines.
    ephemeris.placesAtDates(t.julianDays, s.frame, places, placed);
    for (std::size_t k = 0; k < n; ++k) {
        const double jd = t.julianDays[k];
        if (!placed[k])
            continue;
        const BodyPlaces &p = places[k];
        // The observer's zenith of this date, in the frame of the places (J2000 or of date),
        // and the site's position there, shared by the bodies (vur::Parallax in two halves).
        vur::ObserverSite here = site;
        double lst = 0.0, observer[3] = {0, 0, 0};
        bool observed = false;
        if (s.topocentric) {
            // Overwrites here.Latitude with the zenith's value in the chosen frame, which is why
            // each date starts from a fresh copy of the site.
            track.zenith(jd, site.Latitude, lst, here.Latitude);
            // If this half fails, observed stays false and the date keeps its places without
            // parallax instead of being dropped.
            observed = vur::ParallaxObserver(here, lst, observer) == 0;
        }
        for (TrajectoryPaths::Body &b : t.bodies) {
            // The place arrays are indexed by body number, not by position in the list of selected
            // bodies.
            const std::size_t i = std::size_t(b.index);
            double ra = p.RightAscension[i], de = p.Declination[i];
            if (observed)
                vur::ParallaxFromObserver(observer, p.DistanceAU[i], ra, de, ra, de);
            b.ra[k] = ra;
            b.de[k] = de;
            b.ok[k] = 1;
        }
    }
    return t;
}

TrajectoryDrawStyle ScreenTrajectoryStyle(const ChartColourTable &colours)
{
    TrajectoryDrawStyle s;
    s.nameColour = colours[24];
    s.lineColour = colours[25];
    s.markColour = colours[26];
    s.dateColour = colours[29];
    return s;
}

// Black-and-white printing takes precedence over automatic colours. Only the four colours are set
// here; picture size, names and the picture callback are left for the caller to fill in.
TrajectoryDrawStyle PaperTrajectoryStyle(const ChartColourTable &colours, const PaperStyle &paper)
{
    TrajectoryDrawStyle s;
    const QRgb black = qRgb(0, 0, 0);
    if (!paper.colourPrinting) {
        s.nameColour = s.lineColour = s.markColour = s.dateColour = black;
    } else if (paper.autoColour) {
        s.lineColour = colours[25];
        s.nameColour = qRgb(72, 72, 72);
        s.dateColour = black;
        s.markColour = qRgb(0, 128, 0);
    } else {
        s.lineColour = colours[25];
        s.nameColour = colours[24];
        s.markColour = colours[26];
        s.dateColour = colours[29];
    }
    return s;
}

float TrajectoryMarkRadius(float fieldWidth, float fieldHeight, int n)
{
    // Rows: both field sides above 60, 30, 10 and 1 degrees, then the rest; columns: up to
    // 20 drawn positions, 21..49, 50..100, over 100. 0 stands for the body's picture.
    static constexpr float table[5][4] = {
        {1.0f, 0.5f, 0.5f, 0.2f}, {1.5f, 1.0f, 1.0f, 0.5f}, {2.0f, 1.5f, 1.5f, 1.0f},
        {0.0f, 2.0f, 2.0f, 1.5f}, {0.0f, 0.0f, 2.0f, 1.5f}};
    static const float limits[4] = {float(kPi / 3), float(kPi / 6), float(kPi / 18), float(kPi / 180)};
    int row = 4;
    // Both sides must exceed a limit, so the smaller side decides: a field of 40 by 5 degrees
    // fails the first three limits and lands in row 3. With 30 drawn positions that is column 1,
    // radius 2. A side exactly on a limit falls to the next row.
    for (int r = 0; r < 4; ++r)
        if (fieldWidth > limits[r] && fieldHeight > limits[r]) {
            row = r;
            break;
        }
    const int column = n <= 20 ? 0 : n <= 49 ? 1 : n <= 100 ? 2 : 3;
    return table[row][column];
}

bool TrajectoryLayer::Key::operator==(const Key &o) const
{
    return s.selected == o.s.selected && s.from == o.s.from && s.to == o.s.to && s.step == o.s.step
           && s.stepType == o.s.stepType && s.topocentric == o.s.topocentric && s.frame == o.s.frame
           && site.Latitude == o.site.Latitude && site.Longitude == o.site.Longitude
           && site.Altitude == o.site.Altitude && ephemeris == o.ephemeris;
}

bool TrajectoryLayer::update(const TrajectorySettings &settings, const BodyEphemeris &ephemeris,
                             const vur::ObserverSite &site)
{
    Key key{settings, site, ephemeris.key()};
    // Nothing is recomputed while the selection, dates, frame, observer's site and ephemeris key
    // all match the stored ones; the return value tells the caller whether the paths are new.
    if (m_valid && key == m_key)
        return false;
    m_paths = ComputeTrajectoryPaths(settings, ephemeris, site);
    m_key = key;
    m_valid = true;
    ++m_computations;
    // The texts are indexed by date, so a new date list makes the old ones invalid. They are
    // emptied here and refilled by makeLabels when first drawn.
    m_dateTexts.assign(m_paths.julianDays.size(), QStaticText());
    m_timeTexts.assign(m_paths.julianDays.size(), QStaticText());
    return true;
}

// Fills the texts of date i on first use. An empty date text means not made yet, so a change of
// format only has to empty the date texts; the time is then rewritten together with its date.
void TrajectoryLayer::makeLabels(std::size_t i, std::int16_t format)
{
    if (format != m_dateTextFormat) {
        for (QStaticText &t : m_dateTexts)
            t.setText(QString());
        m_dateTextFormat = format;
    }
    if (!m_dateTexts[i].text().isEmpty())
        return;
    // The whole second nearest the date, carried into the minute, hour and day.
    vur::DateRecord d;
    vur::JulianDay2Date(std::round(m_paths.julianDays[i] * 86400.0) / 86400.0, 1, d);
    m_dateTexts[i].setText(core::FormatDate(d.Day, d.Month, d.Year, format));
    const QString time = twoDigits(d.Hour) + QLatin1Char(':') + twoDigits(d.Minute) + QLatin1Char(':')
                         + twoDigits(int(std::lround(d.Second)));
    // Midnight leaves the time blank and draw prints no second line, so daily steps starting at 0h
    // show dates alone. The check above looks at the date text, so a blank time does not cause the
    // label to be rebuilt.
    m_timeTexts[i].setText(time == QLatin1String("00:00:00") ? QString() : time);
}

bool TrajectoryLayer::draw(LayerContext &c, const PageProjection &page, const TrajectoryDrawStyle &style,
                           TrajectoryPointTable *table)
{
    ChartSurface &s = c.surface;
    const ChartView &v = c.view;
    const TrajectorySettings &set = m_key.s;
    bool overflow = false;
    // Reset before the early return, so that points of an earlier drawing cannot be found when
    // there is nothing to draw.
    if (table)
        table->count = 0;
    if (!m_valid || m_paths.bodies.empty())
        return false;

    if (set.labelNames)
        s.setFont(set.font.name, set.font.size, set.font.bold, set.font.italic);
    s.setFillColour(style.markColour);
    s.setFillStyle(FillStyle::Transparent);
    s.setDrawStyle(DrawStyle::Solid);
    // Label spacing is measured on this sample, so it stays the same whatever the date format or
    // the actual text.
    const QString probe = QStringLiteral("xx/xx/xxxx");
    const float probeWidth = s.textWidth(probe), lineHeight = s.textHeight();
    const float W = style.pictureWidth, H = style.pictureHeight;

    auto flushRun = [&] {
        // A lone visible position between two gaps gets no line, only its mark.
        if (m_run.size() >= 2)
            s.polyline(m_run.data(), int(m_run.size()), style.lineColour);
        m_run.clear();
    };

    for (const TrajectoryPaths::Body &body : m_paths.bodies) {
        // Projection, lines and the identification table.
        m_drawn.clear();
        m_run.clear();
        for (std::size_t k = 0; k < m_paths.julianDays.size(); ++k) {
            if (!body.ok[k]) {
                flushRun();
                continue;
            }
            const PlanePoint p = c.projection.toPlane(body.ra[k], body.de[k]);
            // A position off the chart ends the current line, so the path is not joined across the
            // part outside; a position exactly on the edge is kept.
            if (std::fabs(p.x) > v.AspectX || std::fabs(p.y) > v.AspectY) {
                flushRun();
                continue;
            }
            const float X = page.x(p.x), Y = page.y(p.y);
            m_run.emplace_back(X, Y);
            m_drawn.push_back({X, Y, k});
            if (table) {
                const int n = table->count;
                if (n < TrajectoryPointTable::Capacity) {
                    TrajectoryPoint &e = table->entries[std::size_t(n)];
                    e.Body = std::int16_t(body.index);
                    e.JulianDay = m_paths.julianDays[k];
                    e.RightAscension = float(body.ra[k]);
                    e.Declination = float(body.de[k]);
                    e.X = float(p.x);
                    e.Y = float(p.y);
                    table->count = std::int16_t(n + 1);
                } else if (n == TrajectoryPointTable::Capacity) {
                    // One past Capacity marks the table as overflowed, while the valid entries
                    // still end at Capacity. Further points match neither branch: they are drawn
                    // but not recorded.
                    table->count = TrajectoryPointTable::Capacity + 1;
                    overflow = true;
                }
            }
        }
        flushRun();

        // Date and name labels.
        if (set.labelDates || set.labelNames) {
            int counter = -1;
            float lastX = 0, lastY = 0;
            bool labelled = false;
            for (std::size_t i = 0; i < m_drawn.size(); ++i) {
                const Drawn &d = m_drawn[i];
                if (set.labelDates) {
                    bool label = false;
                    if (set.dateSteps != 0) {
                        // The counter runs over visible positions, not dates, so panning can
                        // change which dates are labelled. With dateSteps 3 the counter starts at
                        // -1, labels position 0 and becomes 1, reaches 3 after position 2, and
                        // labels position 3.
                        if (counter >= set.dateSteps || counter < 0) {
                            label = true;
                            counter = 1;
                        } else {
                            ++counter;
                        }
                    } else {
                        // Distance is taken from the last labelled position, not the previous one,
                        // so slow motion adds up until the next label has room.
                        label = !labelled || std::fabs(d.x - lastX) > 1.5f * probeWidth
                                || std::fabs(d.y - lastY) > 2.0f * lineHeight;
                    }
                    if (label) {
                        labelled = true;
                        lastX = d.x;
                        lastY = d.y;
                        makeLabels(d.date, set.dateFormat);
                        s.setForeColour(style.dateColour);
                        s.setCurrentPosition(d.x + W / 2, d.y - H / 2);
                        s.printStatic(m_dateTexts[d.date]);
                        if (!m_timeTexts[d.date].text().isEmpty()) {
                            s.setCurrentPosition(d.x + W, d.y - H / 2 + lineHeight);
                            s.printStatic(m_timeTexts[d.date]);
                        }
                    }
                }
                // The name goes to the first position visible on the chart, whichever date that
                // is.
                if (set.labelNames && i == 0) {
                    const QString &name = style.names[std::size_t(body.index)];
                    s.setForeColour(style.nameColour);
                    // Moved down two text lines when dates are shown, leaving room for the date
                    // and time.
                    s.setCurrentPosition(d.x + W, d.y - H / 2 + (set.labelDates ? 2 * lineHeight : 0.0f));
                    // Cuts the name at an embedded null character; without one, indexOf gives -1
                    // and left returns the whole name.
                    s.print(name.left(name.indexOf(QChar(0))));
                }
            }
        }

        // Marks.
        const float radius = TrajectoryMarkRadius(v.FieldWidth, v.FieldHeight, int(m_drawn.size()));
        if (radius == 0.0f && style.picture) {
            for (const Drawn &d : m_drawn)
                style.picture(s, body.index, d.x, d.y);
        } else if (DrawSurface *picture = c.picture()) {
            // Radius 0 reaches this point only when no picture callback is set, and a radius of 2
            // stands in for it. The shape is fetched once and reused for all marks of the body.
            const DiscShape &shape =
                m_discs.shape((radius == 0.0f ? 2.0f : radius) * style.unitsPerPixelX, s.twipsPerPixelX(),
                              s.twipsPerPixelY());
            for (const Drawn &d : m_drawn)
                StarDiscWriter::writeRim(*picture, s.toPixelX(d.x), s.toPixelY(d.y), shape, style.markColour);
        } else {
            const float r = (radius == 0.0f ? 2.0f : radius) * style.unitsPerPixelX;
            s.setFillStyle(FillStyle::Transparent);
            s.setDrawStyle(DrawStyle::Solid);
            for (const Drawn &d : m_drawn)
                s.circle(d.x, d.y, r, style.markColour);
        }
    }
    return overflow;
}

} // namespace qor::chart
