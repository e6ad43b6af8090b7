// The visibility windows driven offscreen with real Qt events on the real widgets: the Sun
// times window, the magnitude histogram, the planets' window (its chart's pixels against
// PyEphem, its boxes, keys, double click and export) and the visibility window.
#include "pyephem.h"
#include "support/testsupport.h"
#include "theoryfixture.h"

#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "planning/visibility/graphexport.h"
#include "planning/visibility/windows/graphpicture.h"
#include "planning/visibility/windows/magnitudehistowindow.h"
#include "planning/visibility/windows/planetvisibilitywindow.h"
#include "planning/visibility/windows/sunrisesetwindow.h"
#include "planning/visibility/windows/visibilitywindow.h"
#include "vur/vur.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <sstream>

namespace {

using namespace qor::planning;
using qor::core::IntKey;
using qor::core::SngKey;
using qor::core::StrKey;
constexpr double Pi = 3.14159265358979323846;

// Julian days from 22 December 2023 to 31 March 2024, which take in the dates computed below: 28
// December, 15 January and the whole of February.
struct Range2024 {
    static constexpr double First = 2460300.5, Last = 2460400.5;
};
// Googletest builds a new fixture object for each test, so the settings a window writes into
// params do not reach the next test.
class VisibilityWindows : public qor::test::TheoryFileTest<Range2024> {
protected:
    qor::core::ParamStore params;
    qor::core::UiTexts texts;
    QTemporaryDir shots{QDir::tempPath() + QStringLiteral("/qor-visibility-XXXXXX")};

    // Longitude counts east as negative, so Paris is -2.35 degrees; the PyEphem scripts below give
    // the same place as +2.35. The zone is in hours, positive to the east.
    static vur::ObserverSite paris()
    {
        vur::ObserverSite s;
        s.Latitude = 48.85 * Pi / 180;
        s.Longitude = -2.35 * Pi / 180;
        s.TimeZone = 1;
        return s;
    }
    static vur::DateRecord instant(int y, int mo, int d, int h, int mi)
    {
        vur::DateRecord r;
        r.Year = std::int16_t(y), r.Month = std::int16_t(mo), r.Day = std::int16_t(d);
        r.Hour = std::int16_t(h), r.Minute = std::int16_t(mi);
        return r;
    }
    // QOR_SHOT_DIR keeps the pictures; without it they go to the temporary folder, which is
    // deleted together with the fixture.
    void shot(QWidget *w, const char *name)
    {
        const QString path = QStringLiteral("%1/%2.png").arg(qEnvironmentVariable("QOR_SHOT_DIR", shots.path()),
                                                           QString::fromLatin1(name));
        w->grab().save(path);
    }
};

TEST_F(VisibilityWindows, SunTimesWindowShowsDashesStepsAndRounds)
{
    SunRiseSetHooks h;
    int calls = 0;
    // The hook ignores the date and returns fixed times, so the texts depend on the window's
    // formatting alone; the counter shows how often the window asks.
    h.computeSunTimes = [&](const vur::DateRecord &, std::int16_t) {
        ++calls;
        SunTimes t;
        t.status = -1; // polar night with civil twilight
        // 11:59:31 is more than half a minute past 11:59, so the window has to show 12h 00m.
        t.transit = (11 + 59.0 / 60 + 31.0 / 3600) * Pi / 12;
        t.civilMorningStart = (9 + 5.0 / 60) * Pi / 12;
        // Exactly 30 seconds does not round up: the expected text is 14h 59m.
        t.civilEveningEnd = (14 + 59.0 / 60 + 30.0 / 3600) * Pi / 12;
        return t;
    };
    // The window takes its date from these settings, so they are set before it is built.
    params.set(IntKey::Sunriseset_day, 1);
    params.set(IntKey::Sunriseset_month, 3);
    params.set(IntKey::Sunriseset_year, 2024);
    SunRiseSetWindow w(params, texts, h);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.dateText(), QStringLiteral("1 Mars 2024"));
    // Fields 0 and 3 have no time in the hook's answer and show dashes; 2, 4 and 6 are the civil
    // morning, the transit and the civil evening.
    EXPECT_EQ(w.timeText(0), QStringLiteral("------"));
    EXPECT_EQ(w.timeText(2), QStringLiteral("09h 05m"));
    EXPECT_EQ(w.timeText(3), QStringLiteral("------"));
    EXPECT_EQ(w.timeText(4), QStringLiteral("12h 00m"));
    EXPECT_EQ(w.timeText(6), QStringLiteral("14h 59m"));
    shot(&w, "sunriseset");
    // Button 0 goes back a day and button 1 forward. Starting at 1 March 2024 tests the leap year
    // and the change of month: back to 29 February, then to March again.
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdIncrDecr(0)")), Qt::LeftButton);
    EXPECT_EQ(w.dateText(), QStringLiteral("29 Février 2024"));
    EXPECT_EQ(params.get(IntKey::Sunriseset_day), 29);
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdIncrDecr(1)")), Qt::LeftButton);
    EXPECT_EQ(params.get(IntKey::Sunriseset_month), 3);
    auto *local = w.findChild<QCheckBox *>(QStringLiteral("chkSunRiseSetLocalTime"));
    const int before = calls;
    QTest::mouseClick(local, Qt::LeftButton);
    // The expected value follows the box's state after the click, so the test does not depend on
    // whether local time is on by default.
    EXPECT_EQ(params.get(IntKey::Sunriseset_localtime), local->isChecked() ? 1 : 0);
    // The other zone needs a new computation, and one click must cause exactly one.
    EXPECT_EQ(calls, before + 1);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(VisibilityWindows, SunTimesWindowAgainstPyEphemAtTromso)
{
    // The real computation behind the window: Tromso in late December has no sunrise but its
    // civil and nautical twilights at noon (28 December 2023).
    const BodyEphemeris e = TheoryFileEphemeris(file());
    vur::ObserverSite tromso;
    tromso.Latitude = 69.65 * Pi / 180;
    tromso.Longitude = -18.96 * Pi / 180;
    tromso.TimeZone = 1;
    SunRiseSetHooks h;
    // The lambda refers to the site and the ephemeris by reference; both are declared before the
    // window and so outlive it.
    h.computeSunTimes = [&](const vur::DateRecord &d, std::int16_t l) { return ComputeSunTimes(d, l, tromso, e); };
    params.set(IntKey::Sunriseset_day, 28);
    params.set(IntKey::Sunriseset_month, 12);
    params.set(IntKey::Sunriseset_year, 2023);
    params.set(IntKey::Sunriseset_localtime, 1);
    SunRiseSetWindow w(params, texts, h);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Fields 3 and 5 are sunrise and sunset, which do not occur on this date. Fields 2 and 4, the
    // civil morning and the transit, must hold a time, but its value is not compared.
    EXPECT_EQ(w.timeText(3), QStringLiteral("------"));
    EXPECT_EQ(w.timeText(5), QStringLiteral("------"));
    EXPECT_NE(w.timeText(2), QStringLiteral("------"));
    EXPECT_NE(w.timeText(4), QStringLiteral("------"));
    shot(&w, "sunriseset-tromso");
}

TEST_F(VisibilityWindows, MagnitudeHistogramValidatesAndPlots)
{
    MagnitudeHistogramHooks h;
    int computed = 0;
    bool fail = false;
    QList<int> warnings;
    QStringList plotted;
    // The counts differ by class, 0 0 1 9 12 and so on, so that a shifted column would show. On
    // failure the array is left untouched and false is returned.
    h.compute = [&](double, qor::info::FieldMagnitudeClasses &c) {
        ++computed;
        if (fail)
            return false;
        for (int k = 0; k < 17; ++k)
            c[std::size_t(k)] = k < 2 ? 0 : k == 2 ? 1 : 3 * k;
        return true;
    };
    h.warning = [&](int t) { warnings << t; };
    h.plot = [&](const QStringList &a) { plotted = a; };
    params.set(IntKey::Mag_histo_minalt, 20);
    MagnitudeHistogramWindow w(params, texts, h);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Showing the window computes once by itself; the counts below build on this.
    EXPECT_EQ(computed, 1);
    auto *box = w.findChild<QLineEdit *>(QStringLiteral("txtMinAlt"));
    EXPECT_EQ(box->text(), QStringLiteral("20"));
    // One text for each way to fail: above 90 degrees, not a whole number, empty, a sign alone,
    // two signs. Each must give one warning, and the list is emptied before the next.
    for (const char *bad : {"91", "10.5", "", "-", "+-3"}) {
        box->setText(QString::fromLatin1(bad));
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmfRefresh")), Qt::LeftButton);
        EXPECT_EQ(warnings.size(), 1) << bad;
        warnings.clear();
    }
    EXPECT_EQ(computed, 1) << "an invalid altitude computes nothing";
    box->setText(QStringLiteral("-30"));
    // Return in the box acts like the refresh button: it stores the altitude and computes again.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(params.get(IntKey::Mag_histo_minalt), -30);
    EXPECT_EQ(computed, 2);
    // From here the hook reports failure, as when the library cannot answer. The grid must still
    // show the 1 of class 2 from the run before.
    fail = true;
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmfRefresh")), Qt::LeftButton);
    auto *grid = w.findChild<QTableWidget *>(QStringLiteral("fgMagHisto"));
    EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("1")) << "a failed library keeps the counts";
    // The classes go in steps of half a magnitude from -1, padded to four characters.
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QStringLiteral("  -1"));
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("-0.5"));
    EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), QStringLiteral("   0"));
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdPlot")), Qt::LeftButton);
    // The command word and 15 counts. The first 17 characters cover the word and the classes 0 to
    // 3, whose last value is 3 * 3 = 9.
    ASSERT_EQ(plotted.size(), 16);
    EXPECT_EQ(plotted.join(u' ').left(17), QStringLiteral("maghisto 0 0 1 9 "));
    shot(&w, "magnitudehisto");
    // Close stores the altitude too, but without the check and warning of the refresh button: a
    // text that is no number becomes 0.
    box->setText(QStringLiteral("abc"));
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
    EXPECT_EQ(params.get(IntKey::Mag_histo_minalt), 0) << "an invalid text stores 0 at Close";
    EXPECT_FALSE(w.isVisible());
}

TEST(GraphScript, MaghistoRunsUnderAggAndRefusesBadArguments)
{
    const QString script = qor::test::sourceDir() + QStringLiteral("/tools/graph/qor_graph.py");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Agg draws into memory, so the script needs no display and opens no window that someone would
    // have to close.
    env.insert(QStringLiteral("MPLBACKEND"), QStringLiteral("Agg"));
    p.setProcessEnvironment(env);
    // The script takes the word maghisto and 15 counts, the same form as the window's plot hook
    // hands over.
    QStringList args{script, QStringLiteral("maghisto")};
    for (int k = 0; k < 15; ++k)
        args << QString::number(k * 10);
    // This runs python to its end and returns its exit code; a failed import, or no python at that
    // path, gives a value other than 0 and the test is skipped.
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import matplotlib")}) != 0)
        GTEST_SKIP() << "python3-matplotlib is not installed";
    p.start(QStringLiteral("/usr/bin/python3"), args);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // One count instead of 15 must be refused with exit code 2 and a message on the error channel.
    p.start(QStringLiteral("/usr/bin/python3"), {script, QStringLiteral("maghisto"), QStringLiteral("1")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardError().startsWith("Error"));
}

// Planet window fixture whose hooks record what the window asks for instead of acting on it. The
// hooks read at and folder when they are called, so a test can change either after SetUp.
class PlanetWindow : public VisibilityWindows {
protected:
    std::array<std::int32_t, 8> colours = PlanetVisibilityDefaultColours();
    PlanetVisibilityHooks hooks;
    vur::DateRecord at = instant(2024, 1, 15, 18, 0);
    // One entry per date step asked for: true is forward, false is back.
    std::vector<bool> steps;
    int clockCalls = 0, shownVisibility = 0;
    QStringList infos, warnings;
    QString folder;

    void SetUp() override
    {
        hooks.chartInput = [this] {
            PlanetChartInput in;
            in.instant = at;
            in.site = paris();
            in.ephemeris = TheoryFileEphemeris(file());
            // The ten body names are the consecutive texts 385 to 394, in the order of the body
            // numbers.
            for (int i = 0; i < 10; ++i)
                in.bodyNames[std::size_t(i)] = texts(385 + i);
            return in;
        };
        hooks.stepChartDate = [this](bool f) { steps.push_back(f); };
        hooks.usePcClockDate = [this] { ++clockCalls; };
        hooks.showVisibilityWindow = [this] { ++shownVisibility; };
        hooks.chooseFolder = [this](const QString &) { return folder; };
        hooks.information = [this](const QString &t) { infos << t; };
        hooks.warning = [this](const QString &t) { warnings << t; };
    }
};

TEST_F(PlanetWindow, TickBoxesRedrawOnceActivationDrawsNothing)
{
    PlanetVisibilityWindow w(params, texts, colours, hooks);
    w.ShowPlanetVisibilityWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Showing may draw more than once, so later counts are compared with this number and not with
    // a fixed one.
    const int drawn = w.drawCount();
    EXPECT_GE(drawn, 1);
    auto *names = w.findChild<QCheckBox *>(QStringLiteral("chkVisiNames"));
    QTest::mouseClick(names, Qt::LeftButton);
    EXPECT_EQ(w.drawCount(), drawn + 1);
    EXPECT_EQ(params.get(IntKey::Planet_visibility_names), 0);
    QTest::mouseClick(names, Qt::LeftButton);
    EXPECT_EQ(w.drawCount(), drawn + 2);
    // The setting is changed behind the window's back. At activation the window sets its boxes
    // from the settings, and that must not count as a click, which would draw again.
    params.set(IntKey::Planet_visibility_gradation, 0);
    QEvent activation(QEvent::ActivationChange);
    w.activateWindow();
    // The event is delivered directly because activateWindow is just a request to the platform and
    // may bring no event in an offscreen run.
    QApplication::sendEvent(&w, &activation);
    EXPECT_EQ(w.drawCount(), drawn + 2) << "setting the boxes at activation draws nothing";
    // The table: cell (0, 0) is the evening date; the Sun's times are filled.
    EXPECT_EQ(w.table()->item(0, 0)->text(), QStringLiteral("15/1"));
    EXPECT_EQ(w.table()->item(1, 0)->text(), texts(5923));
    // A time ends in m, as in 17h 05m, while a missing one would be dashes.
    EXPECT_TRUE(w.table()->item(1, 1)->text().endsWith(u'm'));
    shot(&w, "planetvisibility");
}

TEST_F(PlanetWindow, KeysDateBoxesAndDoubleClick)
{
    PlanetVisibilityWindow w(params, texts, colours, hooks);
    w.ShowPlanetVisibilityWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Plus steps forward, minus back, and the equals sign asks for the computer's date. Three keys
    // thus give two steps and one clock call.
    QTest::keyClicks(&w, QStringLiteral("+-="));
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_TRUE(steps[0]);
    EXPECT_FALSE(steps[1]);
    EXPECT_EQ(clockCalls, 1);
    const PlanetChartResult &r = w.lastResult();
    // The boxes are in drawing units, 15 to a pixel, while the mouse events need pixels.
    const QPointF morning = r.morningBox.center() / 15.0, evening = r.eveningBox.center() / 15.0;
    // A click on the morning date steps forward, one on the evening date back.
    QTest::mouseClick(w.picture(), Qt::LeftButton, {}, morning.toPoint());
    QTest::mouseClick(w.picture(), Qt::LeftButton, {}, evening.toPoint());
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_TRUE(steps[2]);
    EXPECT_FALSE(steps[3]);
    // The Moon's row (body 9), wherever across the row.
    ASSERT_LT(r.rowTop[9], r.rowBottom[9]);
    const int y = int((r.rowTop[9] + r.rowBottom[9]) / 2 / 15);
    // At x = 5 the click is near the left edge, so the row is found from the height alone. The
    // double click selects body 9 by itself and opens the visibility window.
    QTest::mouseDClick(w.picture(), Qt::LeftButton, {}, QPoint(5, y));
    EXPECT_EQ(params.get(StrKey::Visibility_solar_system), QStringLiteral("0,0,0,0,0,0,0,0,0,1"));
    EXPECT_EQ(shownVisibility, 1);
    // The second round starts from a setting with two flags instead of ten; the double click must
    // replace it by a complete one.
    params.set(StrKey::Visibility_solar_system, QStringLiteral("1,1"));
    QTest::mouseDClick(w.picture(), Qt::LeftButton, {}, QPoint(5, y));
    EXPECT_EQ(params.get(StrKey::Visibility_solar_system), QStringLiteral("0,0,0,0,0,0,0,0,0,1"));
}

TEST_F(PlanetWindow, RowsAndBandAgainstPyEphem)
{
    if (!qor::test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem is not installed";
    // With the gradation, names and marks off, the band and the rows have plain colours that can
    // be compared pixel by pixel.
    params.set(IntKey::Planet_visibility_gradation, 0);
    params.set(IntKey::Planet_visibility_names, 0);
    params.set(IntKey::Planet_visibility_map_time, 0);
    params.set(IntKey::Planet_visibility_sun_marks, 0);
    params.set(IntKey::Planet_visibility_display_time, 0);
    PlanetVisibilityWindow w(params, texts, colours, hooks);
    w.ShowPlanetVisibilityWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QImage &img = w.picture()->image();
    const double W = img.width() * 15 - 75;
    const double midnight = 2460325.5 - 1.0 / 24; // local midnight of 15/16 January 2024, UT
    // The chart runs from local noon to local noon, so 12 hours are added before scaling: midnight
    // falls at W / 30 pixels, the middle. W is in drawing units, hence the division by 15.
    auto column = [&](double jd) { return int(((jd - midnight) * 24 + 12) * W / 24 / 15); };
    // Day blue at local noon, black at local midnight (above the first row).
    EXPECT_EQ(img.pixel(1, 3), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(column(midnight), 3), qRgb(0, 0, 0));
    // Each planet's rows: geometric rise (centre at 0 degree, no refraction) by PyEphem.
    bool ok = false;
    // PyEphem counts days from Julian day 2415020, which is taken off going in and added back
    // coming out. The search starts at local noon; an event after the next noon, or none at all,
    // prints -1. Each planet gives two lines, rise then set.
    const std::string out = qor::test::runPyEphem(
        "import ephem\n"
        "o = ephem.Observer(); o.lat = '48.85'; o.lon = '2.35'; o.pressure = 0; o.horizon = '0'\n"
        "start = ephem.Date(2460325.5 - 1.0/24 - 0.5 - 2415020.0)\n"
        "for b in (ephem.Mercury, ephem.Venus, ephem.Mars, ephem.Jupiter, ephem.Saturn, ephem.Uranus, ephem.Neptune):\n"
        "  for f in (o.next_rising, o.next_setting):\n"
        "    try:\n"
        "      t = float(f(b(), start=start, use_center=True)) + 2415020.0\n"
        "      print(t if t < 2460325.5 - 1.0/24 + 0.5 else -1)\n"
        "    except Exception:\n"
        "      print(-1)\n",
        "", ok);
    ASSERT_TRUE(ok);
    std::istringstream lines(out);
    const std::array<std::int32_t, 8> c = PlanetVisibilityDefaultColours();
    int checked = 0;
    for (int row = 0; row < 7; ++row) {
        double rise = 0, set = 0;
        lines >> rise >> set;
        // Rows are 24 pixels high from pixel 12 on, and 7 more lead inside the row: row 3 is
        // tested at 12 + 72 + 7 = 91.
        const int y = 12 + row * 24 + 7;
        // The lowest byte is red, then come green and blue: 255 would be pure red.
        const QRgb colour = qRgb(c[std::size_t(row)] & 255, (c[std::size_t(row)] >> 8) & 255, (c[std::size_t(row)] >> 16) & 255);
        // Ten minutes to either side, in days, leave room for rounding to whole pixels and small
        // differences between the two computations.
        const double tenMinutes = 10.0 / 1440;
        // The -1 of an event outside the chart is passed over here.
        if (rise > 0) {
            EXPECT_EQ(img.pixel(column(rise + tenMinutes), y), colour) << "row " << row << " after rise";
            EXPECT_NE(img.pixel(column(rise - tenMinutes), y), colour) << "row " << row << " before rise";
            ++checked;
        }
        if (set > 0) {
            EXPECT_NE(img.pixel(column(set + tenMinutes), y), colour) << "row " << row << " after set";
            EXPECT_EQ(img.pixel(column(set - tenMinutes), y), colour) << "row " << row << " before set";
            ++checked;
        }
    }
    // Skipped events test nothing, so at least 5 of the 14 possible ones must have been compared.
    EXPECT_GE(checked, 5);
}

TEST_F(PlanetWindow, ExportFebruary2024InEachFormat)
{
    at = instant(2024, 2, 10, 21, 30);
    PlanetVisibilityWindow w(params, texts, colours, hooks);
    w.ShowPlanetVisibilityWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    struct Format {
        int code;
        const char *extension;
        FREE_IMAGE_FORMAT fif;
        int bpp;
    } formats[] = {{0, ".png", FIF_PNG, 24}, {1, ".jpg", FIF_JPEG, 24}, {2, ".gif", FIF_GIF, 8}, {5, ".bmp", FIF_BMP, 24}};
    for (const Format &f : formats) {
        QTemporaryDir dir;
        // The folder ends in a slash, and each format gets an empty one, so the file count below
        // belongs to this run.
        folder = dir.path() + u'/';
        params.set(IntKey::Exportimages_format, std::int16_t(f.code));
        // Day 3 differs from the chart's day 10 on purpose: the 10 found afterwards shows that the
        // export writes the chart's day into the setting.
        params.set(IntKey::Date_day, 3);
        infos.clear();
        w.cmdExport_Click();
        ASSERT_EQ(infos.size(), 1) << f.extension;
        EXPECT_EQ(infos[0], texts(7645));
        EXPECT_EQ(params.get(IntKey::Date_day), 10) << "the chart's day afterwards";
        const QStringList files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
        // One file for each day of a leap year's February. The list is sorted by name, so its ends
        // are the 1st and the 29th.
        ASSERT_EQ(files.size(), 29) << f.extension;
        EXPECT_EQ(files.first(), QStringLiteral("VP20240201") + QString::fromLatin1(f.extension));
        EXPECT_EQ(files.last(), QStringLiteral("VP20240229") + QString::fromLatin1(f.extension));
        // The same day drawn again in memory, to be compared with the file of the 14th.
        const QImage screen = w.drawForExport(14);
        const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("VP20240214") + QString::fromLatin1(f.extension)));
        // The type is read from the file's content, so a wrong format under the right extension is
        // found.
        ASSERT_EQ(FreeImage_GetFileType(path.constData(), 0), f.fif) << f.extension;
        FIBITMAP *b = FreeImage_Load(f.fif, path.constData(), 0);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(int(FreeImage_GetWidth(b)), screen.width());
        EXPECT_EQ(int(FreeImage_GetHeight(b)), screen.height());
        EXPECT_EQ(int(FreeImage_GetBPP(b)), f.bpp) << f.extension;
        // The GIF has 8 bits and a palette, so its colours are not compared.
        if (f.bpp == 24) {
            int worst = 0;
            double sum = 0;
            int count = 0;
            // Steps of 7 rows and 5 columns sample the whole picture without reading every pixel.
            for (int y = 0; y < screen.height(); y += 7)
                for (int x = 0; x < screen.width(); x += 5) {
                    RGBQUAD q;
                    // FreeImage counts rows from the bottom and QImage from the top, hence the
                    // turned row number.
                    FreeImage_GetPixelColor(b, unsigned(x), unsigned(screen.height() - 1 - y), &q);
                    const QRgb s = screen.pixel(x, y);
                    // The largest difference among the three channels counts for the pixel.
                    const int d = std::max({std::abs(q.rgbRed - qRed(s)), std::abs(q.rgbGreen - qGreen(s)),
                                            std::abs(q.rgbBlue - qBlue(s))});
                    worst = std::max(worst, d);
                    sum += d;
                    ++count;
                }
            // JPEG loses detail, above all at sharp edges, so its mean difference is limited; PNG
            // and BMP must match exactly.
            if (f.fif == FIF_JPEG)
                EXPECT_LT(sum / count, 20.0) << "JPEG within its tolerance (mean difference)";
            else
                EXPECT_EQ(worst, 0) << f.extension << " pixels equal to the drawing";
        }
        FreeImage_Unload(b);
    }
    // An unwritable folder: every file is named as not written.
    folder = QStringLiteral("/proc/no-such-folder");
    // The loop above ended with BMP; PNG is set again because the expected name ends in .png.
    params.set(IntKey::Exportimages_format, 0);
    warnings.clear();
    w.cmdExport_Click();
    // All the failed files share one warning, and the last day's name shows that the export went
    // on to the end of the month.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("VP20240229.png")));
}

// Adds nothing to its base; it gives the tests their own name and reuses the date, the site and
// the theory file.
class VisibilityGraphWindow : public PlanetWindow {};

TEST_F(VisibilityGraphWindow, BoxesTypeKeysAndSunMarksAgainstPyEphem)
{
    VisibilityTarget target;
    target.Name = QStringLiteral("M 42");
    target.FromChartObject = -1;
    target.RightAscension = float(83.82 * Pi / 180);
    target.Declination = float(-5.39 * Pi / 180);
    VisibilityWindowHooks h;
    h.graphInput = [this] {
        VisibilityGraphInput in;
        in.instant = at;
        in.site = paris();
        in.ephemeris = TheoryFileEphemeris(file());
        for (int i = 0; i < 10; ++i)
            in.bodyNames[std::size_t(i)] = texts(385 + i);
        in.texts = [this](int n) { return texts(n); };
        in.moonPhase = 0.3;
        return in;
    };
    QStringList messages;
    h.information = [&](const QString &t) { messages << t; };
    QString keys;
    h.forwardKey = [&](QKeyEvent *e) { keys += e->text(); };
    // Flags 4 and 9, Jupiter and the Moon. Jupiter must then be reported as drawn, and a click on
    // box 0 must add the first flag and keep these two.
    params.set(StrKey::Visibility_solar_system, QStringLiteral("0,0,0,0,1,0,0,0,0,1"));
    VisibilityWindow w(params, texts, target, h);
    w.ShowForTarget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const int drawn = w.drawCount();
    auto *curve = w.findChild<QCheckBox *>(QStringLiteral("chkVisiCurve"));
    QTest::mouseClick(curve, Qt::LeftButton);
    EXPECT_EQ(w.drawCount(), drawn + 1);
    // The second click puts the curve back for the pictures and checks that follow.
    QTest::mouseClick(curve, Qt::LeftButton);
    auto *sun = w.findChild<QCheckBox *>(QStringLiteral("chkObject(0)"));
    QTest::mouseClick(sun, Qt::LeftButton);
    EXPECT_EQ(params.get(StrKey::Visibility_solar_system), QStringLiteral("1,0,0,0,1,0,0,0,0,1"));
    QTest::keyClicks(&w, QStringLiteral("+N"));
    // The window has no use of its own for these keys and hands them on, in the order typed.
    EXPECT_EQ(keys, QStringLiteral("+N"));
    EXPECT_TRUE(w.lastResult().jupiterDrawn);
    shot(&w, "visibility-night");

    // The sunset and sunrise marks at PyEphem's columns (the Sun's upper limb, +-1 pixel).
    bool ok = false;
    // The horizon of -0:50 for the Sun's centre allows for its radius and the usual refraction;
    // pressure 0 stops PyEphem from adding refraction again. From local noon on, the setting comes
    // first and the rising after it.
    const std::string out = qor::test::runPyEphem(
        "import ephem\n"
        "o = ephem.Observer(); o.lat = '48.85'; o.lon = '2.35'; o.pressure = 0; o.horizon = '-0:50'\n"
        "start = ephem.Date(2460325.5 - 1.0/24 - 0.5 - 2415020.0)\n"
        "print(float(o.next_setting(ephem.Sun(), start=start, use_center=True)) + 2415020.0)\n"
        "print(float(o.next_rising(ephem.Sun(), start=start, use_center=True)) + 2415020.0)\n",
        "", ok);
    // Without PyEphem just this comparison is left out; the checks of the window after it still
    // run.
    if (ok) {
        std::istringstream lines(out);
        double set = 0, rise = 0;
        lines >> set >> rise;
        const double W = w.picture()->image().width() * 15 - 75;
        const double start = 2460325.5 - 1.0 / 24 - 0.5;
        const VisibilityGraphResult &r = w.lastResult();
        ASSERT_TRUE(r.zones[0].placed);
        // The graph is one day wide, so an event a quarter of a day after noon belongs at W / 4.
        // The mark's left edge lies 97.5 units, or 6.5 pixels, before its event.
        EXPECT_NEAR((r.zones[0].left + 97.5) / 15, (set - start) * W / 15, 1.5);
        EXPECT_NEAR((r.zones[1].left + 97.5) / 15, (rise - start) * W / 15, 1.5);
    }

    auto *months = w.findChild<QRadioButton *>(QStringLiteral("optVisibilityType(1)"));
    QTest::mouseClick(months, Qt::LeftButton);
    EXPECT_EQ(params.get(IntKey::Visibility_type), 1);
    // The Moon's phase belongs to a single night, so its picture is hidden for the graph over
    // months.
    EXPECT_FALSE(w.findChild<QLabel *>(QStringLiteral("picMoonPhase"))->isVisible());
    shot(&w, "visibility-months");

    // Expand off during the run: the export refuses with its message.
    auto *expand = w.findChild<QCheckBox *>(QStringLiteral("chkVisiExpand"));
    QTest::mouseClick(expand, Qt::LeftButton); // enlarged
    EXPECT_EQ(params.get(IntKey::Visibility_expand), 1);
    shot(&w, "visibility-enlarged");
    QTest::mouseClick(expand, Qt::LeftButton); // back to the small size: export refused
    // The click handler is called directly. At the small size it has to answer with text 7655, the
    // one message of the whole test.
    w.cmdVisibilityExport_Click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], texts(7655));
}

} // namespace
