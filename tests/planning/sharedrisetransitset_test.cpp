// Rise, transit and set from hourly samples shared by bodies and days: every event of a long
// ten-body table, at five latitudes (circumpolar and never-rising Sun and Moon among them), equal
// to the library's own sampler called body by body and day by day.
#include "planning/ephemeris/ephemerisjob.h"
#include "planning/ephemeris/sharedrisetransitset.h"

#include "vur/solarsystem.h"
#include "vur/theoryfile.h"
#include "vur/vur.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace qor::planning;

namespace {

constexpr double kJan2024 = 2460310.5;
constexpr int kDays = 70;

const std::string &theoryFile()
{
    static QTemporaryDir dir;
    static std::string path;
    if (path.empty()) {
        path = dir.filePath(QStringLiteral("vur.b98")).toStdString();
        std::string error;
        if (!vur::theory::writeTheoryFile(path, kJan2024 - 5, kJan2024 + kDays + 5, 0, &error))
            ADD_FAILURE() << error;
    }
    return path;
}

struct Site {
    const char *name;
    double latitude, westLongitude, zone; // degrees, hours
};
// Paris; the Cape; Iceland; 80 N where the Sun never rises in January and the Moon is
// circumpolar for days; 70 S where the Sun never sets.
const Site kSites[] = {{"Paris", 48.8566, -2.3522, 1.0},
                       {"-34", -34.0, -18.5, 2.0},
                       {"+65", 65.0, 18.0, 0.0},
                       {"+80", 80.0, -15.0, 1.0},
                       {"-70", -70.0, -2.5, 0.0}};

vur::ObserverSite siteOf(const Site &s)
{
    vur::ObserverSite site;
    site.Latitude = vur::D2R(s.latitude);
    site.Longitude = vur::D2R(s.westLongitude);
    site.TimeZone = s.zone;
    return site;
}

EphemerisRequest tableRequest(const vur::ObserverSite &site)
{
    EphemerisRequest r;
    r.readNumber = [](const QString &t, double &v) {
        bool ok = false;
        v = t.toDouble(&ok);
        return ok;
    };
    r.site = site;
    r.theoryPath = QString::fromStdString(theoryFile());
    r.firstYear = 2024;
    r.lastYear = 2024;
    r.firstJd = kJan2024 - 5;
    r.lastJd = kJan2024 + kDays + 5;
    r.firstText = QString::number(kJan2024, 'f', 1);
    r.lastText = QString::number(kJan2024 + kDays - 1, 'f', 1);
    r.stepText = QStringLiteral("1");
    r.stepUnit = 3;
    r.localTime = true;
    for (int b = 0; b < 10; ++b)
        r.ticked[std::size_t(b)] = true;
    return r;
}

} // namespace

// Every rise, transit and set of the table (seventy days, ten bodies, five latitudes) is the
// library sampler's, to the bit, and so are the texts shown.
TEST(SharedRiseTransitSet, LongTableEqualsTheLibrarySamplerAtFiveLatitudes)
{
    const QByteArray path = QByteArray::fromStdString(theoryFile());
    int circumpolar = 0, neverRises = 0, moonEvents = 0;
    for (const Site &s : kSites) {
        const vur::ObserverSite site = siteOf(s);
        EphemerisJob job(tableRequest(site));
        job.runAll();
        ASSERT_EQ(job.failureMessage(), 0) << s.name;
        ASSERT_EQ(job.rowsDone(), 10 * kDays) << s.name;
        const EphemerisTable table = job.table();
        std::size_t row = 0;
        for (const EphemerisRowValues &v : job.values()) {
            while (table.rows[row].blockHeading)
                ++row;
            const EphemerisRow &shown = table.rows[row++];
            vur::DateRecord d;
            vur::JulianDay2Date(v.jd, 1, d);
            d.Hour = d.Minute = 0;
            d.Second = 0;
            std::int16_t status = 0;
            double rise = 0, transit = 0, set = 0;
            vur::SampleRiseTransitSet(std::int16_t(v.code), vur::Date2JulianDay(d), path.constData(), 1, site, status,
                                      rise, transit, set);
            const QString where = QStringLiteral("%1 body %2 day %3").arg(QLatin1String(s.name)).arg(v.code).arg(v.jd, 0, 'f', 1);
            EXPECT_EQ(v.status, status) << where.toStdString();
            EXPECT_EQ(v.rise, rise) << where.toStdString();
            EXPECT_EQ(v.transit, transit) << where.toStdString();
            EXPECT_EQ(v.set, set) << where.toStdString();
            const EventTexts texts = FormatSampledEvents(status, rise, transit, set, true, site.TimeZone);
            EXPECT_EQ(shown.cells[6], texts.rise) << where.toStdString();
            EXPECT_EQ(shown.cells[7], texts.transit) << where.toStdString();
            EXPECT_EQ(shown.cells[8], texts.set) << where.toStdString();
            circumpolar += status == 1;
            neverRises += status == -1;
            moonEvents += v.code == 9 && status == 0;
        }
    }
    // The table met the cases that matter.
    EXPECT_GT(circumpolar, 50);
    EXPECT_GT(neverRises, 50);
    EXPECT_GT(moonEvents, 100);
}

// The shared samples: one ten-body evaluation per whole hour (the last hour of a day is the
// first of the next), and a handful of single-body places per event instead of 61.
TEST(SharedRiseTransitSet, HourlySamplesAreSharedAndMinutesFoundByBisection)
{
    const vur::ObserverSite site = siteOf(kSites[0]);
    SharedRiseTransitSet shared(QByteArray::fromStdString(theoryFile()), site, 1);
    int events = 0;
    const int days = 30;
    for (int day = 0; day < days; ++day)
        for (int b = 0; b < 10; ++b) {
            const SampledEvents e = shared.events(b, kJan2024 + day);
            events += (e.rise >= 0) + (e.transit >= 0) + (e.set >= 0);
        }
    EXPECT_LE(shared.tenBodyEvaluations(), 24 * days + 1);
    EXPECT_GE(events, 10 * days * 2);
    // Bisection over 60 minutes: 2 ends and at most 6 middles an event.
    EXPECT_LE(shared.singleBodyEvaluations(), 8 * events);
    // Asking again computes nothing.
    const int before = shared.singleBodyEvaluations() + shared.tenBodyEvaluations();
    shared.events(9, kJan2024 + 3);
    EXPECT_EQ(shared.singleBodyEvaluations() + shared.tenBodyEvaluations(), before);
}

// A body outside the set the days were computed for is computed on its own, equal too; a file
// that cannot be read gives what the library gives.
TEST(SharedRiseTransitSet, BodyOutsideTheSetAndMissingFile)
{
    const vur::ObserverSite site = siteOf(kSites[3]);
    const QByteArray path = QByteArray::fromStdString(theoryFile());
    SharedRiseTransitSet shared(path, site, 1);
    std::array<bool, 10> bodies{};
    bodies[0] = true;
    shared.setBodies(bodies);
    for (int b : {0, 9, 4}) {
        const SampledEvents e = shared.events(b, kJan2024 + 12);
        std::int16_t status = 0;
        double rise = 0, transit = 0, set = 0;
        vur::SampleRiseTransitSet(std::int16_t(b), kJan2024 + 12, path.constData(), 1, site, status, rise, transit,
                                  set);
        EXPECT_EQ(e.status, status) << b;
        EXPECT_EQ(e.rise, rise) << b;
        EXPECT_EQ(e.transit, transit) << b;
        EXPECT_EQ(e.set, set) << b;
    }
    QTemporaryDir dir;
    const QByteArray missing = dir.filePath(QStringLiteral("none.b98")).toLocal8Bit();
    SharedRiseTransitSet none(missing, site, 1);
    const SampledEvents e = none.events(0, kJan2024);
    std::int16_t status = 0;
    double rise = 0, transit = 0, set = 0;
    vur::SampleRiseTransitSet(0, kJan2024, missing.constData(), 1, site, status, rise, transit, set);
    EXPECT_EQ(e.status, status);
    EXPECT_EQ(e.rise, rise);
    EXPECT_EQ(e.transit, transit);
    EXPECT_EQ(e.set, set);
}

// The Moon's events of a month as the Moon-phase calendar asks them, in both frames of places
// (J2000 precessed to the date, and apparent of date), at +65 where the Moon stays up or down
// for days.
TEST(SharedRiseTransitSet, MoonMonthInBothFrames)
{
    const vur::ObserverSite site = siteOf(kSites[2]);
    const QByteArray path = QByteArray::fromStdString(theoryFile());
    for (std::int16_t frame : {std::int16_t(1), std::int16_t(0)}) {
        auto moon = MoonEventsOfAMonth(path, site, frame);
        for (int day = 0; day < 31; ++day) {
            const double jd = kJan2024 + 31 + day;
            const SampledEvents e = moon->events(9, jd);
            std::int16_t status = 0;
            double rise = 0, transit = 0, set = 0;
            vur::SampleRiseTransitSet(9, jd, path.constData(), frame, site, status, rise, transit, set);
            EXPECT_EQ(e.status, status) << frame << ' ' << day;
            EXPECT_EQ(e.rise, rise) << frame << ' ' << day;
            EXPECT_EQ(e.transit, transit) << frame << ' ' << day;
            EXPECT_EQ(e.set, set) << frame << ' ' << day;
        }
        EXPECT_LE(moon->tenBodyEvaluations(), 24 * 31 + 1);
    }
}
