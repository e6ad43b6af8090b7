#pragma once
// The ephemeris computation: the checks of a request, then the table's rows body by body,
// in slices short enough to keep the window alive.
//
// Every input is copied into the request when the user presses Apply (site, theory, chart
// view, the chosen element records), so what the program does meanwhile changes nothing.
#include "planning/ephemeris/ephemeristable.h"
#include "planning/ephemeris/sharedrisetransitset.h"
#include "vur/refraction.h"
#include "vur/solarsystem.h"
#include "vur/vurtypes.h"

#include <QString>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace qor::planning {

// The asteroid or comet of a table, copied from its element record.
struct EphemerisElementBody {
    std::int32_t record = 0; // the element record's key (OrbitalElementRecord::Key)
    std::int16_t isAsteroid = 1;
    vur::OrbitalElements elements;
    float h = -1000.0f, g = -1000.0f;
    std::int16_t magnitudeLaw = 0;
    QString name; // the list's entry text (the block heading)
};

// What the last computed row of an asteroid or comet leaves in its element record.
struct EphemerisElementPlace {
    bool valid = false;
    float magnitude = -1000.0f, ra = -1000.0f, de = -1000.0f, x = -1000.0f, y = -1000.0f;
};

struct EphemerisRequest {
    std::array<bool, 12> ticked{};                // body codes 0..11
    std::optional<EphemerisElementBody> asteroid; // code 10 counts only with one
    std::optional<EphemerisElementBody> comet;    // code 11
    QString firstText, lastText, stepText;        // Julian days and the step count as typed
    int stepUnit = 3;                             // 0 seconds .. 6 years; -1 none
    bool equinoxOfDate = false;
    bool topocentric = false;
    bool localTime = false;
    int decimalsCode = 1;
    QChar decimalSeparator = QLatin1Char(',');
    // Reads a typed number as the window does (locale); false when the text is no number.
    std::function<bool(const QString &, double &)> readNumber;

    vur::ObserverSite site;
    QString theoryPath;
    std::int16_t theory = 1;
    int firstYear = 1800, lastYear = 2200;
    double firstJd = 0, lastJd = 0;
    // Chart view of ComputeACObjectPosition's chart-plane outputs, and the refraction the
    // chart is drawn with: the element records keep where the chart shows the last row's place.
    double centreRA = 0, centreDE = 0, field = 1, rotation = 0;
    std::int16_t mirror = 0;
    vur::SkyRefraction refraction;
    double earthSunDistance = 1.0;

    std::array<QString, 10> bodyNames;                  // UI texts 385..394
    std::array<QString, EphemerisColumnCount> heading;  // row 0
};

// Step length in days of a count of units (0 s, 1 min, 2 h, 3 days, 4 weeks, 5 months of
// 30.41 days, 6 years of 365 days); 0 for an unknown unit.
double EphemerisStepDays(double count, int unit);

// The checks made before anything is computed. message/second are UI-text numbers (0: none);
// freeLine the range line of message 826.
struct EphemerisCheck {
    int message = 0, second = 0;
    QString freeLine;
    bool tooManyRows = false; // 828 then 829, the computation goes on
    double first = 0, last = 0, step = 0;
    int rowsPerBody = 0;
    int totalRows = 0; // grid rows, heading row included
    std::array<int, 12> order{};
    int bodies = 0;
    bool ok() const { return message == 0; }
};
EphemerisCheck CheckEphemerisRequest(const EphemerisRequest &request);

// The per-row numbers beside the texts (tests and the element record).
struct EphemerisRowValues {
    int code = 0;
    double jd = 0;   // row instant in the chosen time scale
    double jdUT = 0; // computation instant
    double ra = 0, de = 0, magnitude = 0, phase = 0, diameter = 0;
    double distance = 0; // from the Earth's centre, AU
    std::int16_t status = 0;
    double rise = -1, transit = -1, set = -1; // UT Julian days (codes 0..9) or UT angles (10, 11)
};

class EphemerisJob {
public:
    explicit EphemerisJob(EphemerisRequest request);

    const EphemerisCheck &check() const { return m_check; }
    // Computes rows until `budget` has passed (at least one row); true when finished (all
    // rows, a failure, or a cancel).
    bool runSlice(std::chrono::nanoseconds budget);
    // Runs to the end.
    void runAll();
    void cancel() { m_cancelled = true; }

    bool finished() const { return m_finished; }
    bool cancelled() const { return m_cancelled; }
    // 830 (planets), 865 (asteroid) or 866 (comet) after a failure; 0 otherwise.
    int failureMessage() const { return m_failure; }
    int rowsDone() const { return m_rowsDone; }
    int rowsExpected() const { return m_check.rowsPerBody * m_check.bodies; }

    // The table: heading, the rows written so far, then empty rows up to the checked total.
    EphemerisTable table() const;
    const std::vector<EphemerisRowValues> &values() const { return m_values; }
    const EphemerisElementPlace &asteroidPlace() const { return m_asteroidPlace; }
    const EphemerisElementPlace &cometPlace() const { return m_cometPlace; }

private:
    bool startBody();
    bool computeRow();
    bool planetPlaces(double jdUT);
    struct ElementPlace {
        bool ok = false;
        double ra = 0, de = 0; // topocentric J2000
    };
    struct SiteFrameAt {
        bool computed = false;
        double jd = 0, lst = 0, latitude = 0;
    };
    const SiteFrameAt &rowSiteFrameAt(double jdUT);
    std::vector<SiteFrameAt> m_siteFrames;
    const ElementPlace &elementJ2000(const EphemerisElementBody &body, double jd);

    EphemerisRequest m_req;
    EphemerisCheck m_check;
    std::vector<EphemerisRow> m_rows;
    std::vector<EphemerisRowValues> m_values;
    int m_bodyIndex = -1; // index into m_check.order
    int m_code = -1;
    double m_jd = 0;
    int m_steps = 0;
    int m_rowsDone = 0;
    bool m_bodyActive = false;
    bool m_finished = false;
    bool m_cancelled = false;
    int m_failure = 0;
    // The remembered date of the body's rise/transit/set and its texts.
    bool m_haveDate = false;
    vur::DateRecord m_date;
    EventTexts m_events;
    EphemerisRowValues m_eventValues;
    // One evaluation of the ten bodies per instant serves every body: the rows' instants are
    // the same for every body, so the places are kept by step number.
    struct TenBodies {
        bool computed = false, ok = false;
        double jd = 0;
        std::array<double, 10> ra{}, de{}, phase{}, diam{}, mag{}, dist{};
    };
    std::vector<TenBodies> m_places;
    // Rise, transit and set of the planets, Sun and Moon from samples shared by bodies and days.
    std::unique_ptr<SharedRiseTransitSet> m_events3;
    // Topocentric J2000 places of the block's asteroid or comet at the days around a date
    // (each day serves three dates); emptied at the start of each block.
    std::map<double, ElementPlace> m_elementDays;
    EphemerisElementPlace m_asteroidPlace, m_cometPlace;
};

} // namespace qor::planning
