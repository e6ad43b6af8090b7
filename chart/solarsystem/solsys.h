#pragma once
// Solsys: the Sun, the Moon and the planets at the chart instant. It chooses the theory
// file (vur.b98 or vur.bdl) and its range, computes the ten bodies' places, phases,
// sizes, magnitudes and distances with the Moon's age after every chart computation and
// from the timers, answers one-body questions for other windows, and switches the solar
// system off when the theory fails.
//
// Bodies are numbered as in the computation library: 0 Sun, 1 Mercury .. 8 Pluto, 9 Moon.
#include "core/chartinstant.h"
#include "vur/vurtypes.h"

#include <QRgb>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

namespace qor::core {
class ParamStore;
class Messages;
} // namespace qor::core

namespace qor::chart {

inline constexpr int SolarBodyCount = 10;

struct SolarSystemPositions {
    // Radians, J2000 or equinox of date (Solsys_equinox_date), topocentric when Solsys_topo
    // is 1, else geocentric.
    std::array<double, SolarBodyCount> RightAscension{};
    std::array<double, SolarBodyCount> Declination{};
    std::array<double, SolarBodyCount> Phase{};            // illuminated fraction 0..1, geocentric
    std::array<double, SolarBodyCount> ApparentDiameter{}; // radians
    std::array<double, SolarBodyCount> Magnitude{};
    std::array<double, SolarBodyCount> DistanceAU{};
    std::array<QString, SolarBodyCount> BodyName{};        // UI texts 385..394
    std::int16_t MoonWaxing = 0;        // -1 while the Moon's illuminated fraction grows
    std::int16_t MoonPictureIndex = 1;  // 1..16, see MoonPictureIndexFor
    double MoonAgeDays = 0.0;           // days since the last new Moon
    double SunDistanceAU = 1.0;         // 1.0 after a failure
};

struct PlanetaryTheoryRange {
    std::int16_t FirstYear = 1987;
    std::int16_t LastYear = 2009;
    double FirstJulianDay = 2446768.5;
    double LastJulianDay = 2455216.5;
    QString TheoryFileName = QStringLiteral("vur.b98");
};

// How each body is drawn at true size: the field width (radians) at or below which it is
// drawn as a disc or picture, and the disc's fill colour (the Moon's: its unlit part).
struct SolarBodyStyle {
    std::array<float, SolarBodyCount> DiscFieldLimit{};
    std::array<QRgb, SolarBodyCount> BodyColour{};
};
SolarBodyStyle defaultSolarBodyStyle();

// Where each body was last drawn on the main chart; -1000 everywhere: nothing drawn.
struct PlanetDrawCache {
    std::array<float, SolarBodyCount> SymbolX{}, SymbolY{}; // twips
    std::array<std::int32_t, SolarBodyCount> PixelX{}, PixelY{};
    PlanetDrawCache() { reset(); }
    void reset()
    {
        SymbolX.fill(-1000.0f);
        SymbolY.fill(-1000.0f);
        PixelX.fill(-1000);
        PixelY.fill(-1000);
    }
};

// Number 1..16 of the Moon-phase picture for an illuminated fraction k: 1 new Moon, 9 full
// Moon, 2..8 lit on the right (growing), 10..16 lit on the left (shrinking). The lit side
// is on the right (normal order) for a waxing Moon seen from the north or a waning one
// seen from the south.
std::int16_t MoonPictureIndexFor(double k, bool latitudeSouth, bool waxing);
// True when the lit side is on the right for that site and sense of change.
inline bool MoonLitOnRight(bool latitudeSouth, bool waxing) { return latitudeSouth != waxing; }

struct SolsysContext {
    core::ParamStore &params;
    core::Messages &messages;
    const vur::ChartInstant &instant;
    const vur::ObserverSite &site;
    // The PC clock (equinox-of-date reminder).
    const core::Clock &clock;
    // -1 while the data-folder check has not reported a missing folder itself; then the
    // theory-file and Sun-file "cannot open" boxes are not shown again. Null: -1.
    const std::int16_t *dataFolderWarningsOn = nullptr;
};

// What switching the solar system off changes outside the settings: the menu entry and
// the three tool-bar buttons, the Moon-phase picture and the delayed redraw timer.
struct SolsysHooks {
    std::function<void()> switchedOff;
    // The Sun file was read (true) or not: the options' ecliptic and equator boxes.
    std::function<void(bool)> eclipticAvailable;
};

class Solsys {
public:
    explicit Solsys(SolsysContext context);

    SolsysHooks hooks;

    // Start-up and after a change of data folder: theory, ecliptic points, styles.
    void InitSolarSystem();
    // Theory file name and its range from Solsys_planetary_pos and the file.
    void SelectPlanetaryTheory();
    void ResetPlanetPositionCache() { m_drawCache.reset(); }
    // The ten bodies at the chart instant. A second call for the same instant, site and
    // settings is free (the timers call it every second or minute).
    void ComputeSolarSystemPositions();
    // Forgets the last computation, so that the next one computes again.
    void invalidate() { m_lastKeyValid = false; }

    // One body (0..9) at a UT Julian day, geocentric, in the frame of Solsys_equinox_date.
    // Returns the library's error number, 0 when none.
    std::int16_t GetBodyEquatorialPosition(std::int16_t body, double julianDay, double &ra, double &de) const;
    std::int16_t GetBodyEphemeris(std::int16_t body, double julianDay, double &ra, double &de, double &phase,
                                  double &diameter, double &magnitude, double &distance) const;

    // Rise, transit and set of a body on the calendar day of a Julian day read as local
    // time at the site (UT Julian days, -1 when not found). Returns the status (0 found,
    // 1 above all day, -1 below).
    std::int16_t SampleRiseTransitSet(std::int16_t body, double julianDay, double &rise, double &transit,
                                      double &set) const;
    // Moon's illuminated percentage, signed by its sense of change (-1000 on failure).
    std::int16_t GetMoonIllumination(double julianDay, float &percentage, std::int16_t &waxing) const;
    double ComputeMoonAge() const;
    double GreatRedSpotOffset(double julianDay) const;

    // Path of the theory file in use, and the frame flag (1 J2000, 0 equinox of date).
    QString theoryPath() const;
    std::int16_t frameFlag() const;

    const SolarSystemPositions &positions() const { return m_positions; }
    SolarSystemPositions &positions() { return m_positions; }
    const PlanetaryTheoryRange &range() const { return m_range; }
    const SolarBodyStyle &style() const { return m_style; }
    PlanetDrawCache &drawCache() { return m_drawCache; }
    const std::vector<float> &eclipticRA() const { return m_eclipticRA; }
    const std::vector<float> &eclipticDE() const { return m_eclipticDE; }
    // -1 (or 0) when no Moon-phase picture is shown.
    std::int16_t MoonPhaseImageIndex = -1;
    // Number of full computations made (tests and benchmarks).
    int computationCount() const { return m_computations; }

    // Switches the solar system, the asteroids and comets and the trajectories off.
    void SwitchOff();

private:
    // Shows a library error once per run and number; 379 and 401 are not shown once the
    // data-folder check has reported the folder itself.
    void reportError(std::int16_t error, std::int16_t quietWhenFolderReported);
    bool folderWarningsOn() const { return !m_ctx.dataFolderWarningsOn || *m_ctx.dataFolderWarningsOn == -1; }
    void equinoxReminder();

    SolsysContext m_ctx;
    SolarSystemPositions m_positions;
    PlanetaryTheoryRange m_range;
    SolarBodyStyle m_style = defaultSolarBodyStyle();
    PlanetDrawCache m_drawCache;
    std::vector<float> m_eclipticRA, m_eclipticDE;
    std::set<std::int16_t> m_errorsShown;
    int m_computations = 0;
    // What the last successful computation was made for.
    struct Key {
        double jd = 0;
        double lst = 0;
        vur::ObserverSite site;
        QString path;
        std::int16_t theory = 0, frame = 0, topo = 0, south = 0;
        bool operator==(const Key &o) const;
    } m_lastKey;
    bool m_lastKeyValid = false;
    // The Moon's age depends on the new Moon of the instant's month: kept per month.
    struct MoonAgeCache {
        std::int16_t year = 0, month = 0;
        QString path;
        double newMoon = 0;
        bool valid = false;
    } m_moonAge;
};

} // namespace qor::chart
