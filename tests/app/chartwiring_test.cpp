// The running program's chart: the real start-up on the real catalogue files draws the
// chart into the chart picture, and the commands wired so far change it.
#include "core/numbertext.h"
#include "app/application.h"
#include "chart/wiring/chartcommands.h"
#include "chart/wiring/chartdrawing.h"
#include "chart/windows/chartpicture.h"
#include "app/mainwindow.h"
#include "app/services.h"
#include "chart/painter/palette.h"
#include "chart/solarsystem/solsysdrawing.h"
#include "chart/windows/fieldmarkerdialog.h"
#include "core/settings/paramstore.h"
#include "info/windows/dialogs.h"
#include "info/windows/infowindow.h"
#include "planning/windows/moonphaseswindow.h"
#include "support/testsupport.h"
#include "vur/gscfiles.h"
#include "find/windows/findwindow.h"
#include "vur/computeobjects.h"
#include "vur/tycho2text.h"
#include "vur/vur.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTest>
#include <QWheelEvent>
#include <QLineEdit>
#include "app/chartmouse.h"
#include "chart/windows/textbuffer.h"
#include "chart/windows/magnitudebar.h"
#include "info/wiring/objectinformation.h"
#include "find/wiring/findservice.h"
#include "chart/windows/sidepanel.h"
#include <QPushButton>
#include <QSlider>
#include <QMenu>
#include <QLocale>
#include <cstring>
#include <gtest/gtest.h>

using namespace qor::app;
using qor::core::DblKey;
using qor::core::IntKey;
using qor::core::SngKey;

namespace {

void waitFor(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

// The application on the real data, Paris on 2024-01-15 at 21:00 UT, a 60-degree field
// view centred on Orion, drawn with star discs (no synthetic images).
class RunningChart : public ::testing::Test {
protected:
    void SetUp() override
    {
        data = qor::test::dataDir();
        if (!QFileInfo::exists(data + QStringLiteral("/vur.b98")))
            GTEST_SKIP() << "no catalogue data in " << data.toStdString();
        ASSERT_TRUE(dir.isValid());
        env.programFolder = dir.path();
        env.workFolder = dir.path();
        env.documentsFolder = dir.path();
        env.interactive = false;
        QFile ini(QDir(dir.path()).filePath(QStringLiteral("qor.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[qor]\r\nVersion_product=2115\r\nDisplay_welcome_window=0\r\nCatalog_path=%1\r\n"
                                 "Date_PC_time=0\r\nDate_day=15\r\nDate_month=1\r\nDate_year=2024\r\n"
                                 "Date_hours=21\r\nDate_minutes=0\r\nDate_seconds=0\r\n"
                                 "Zoom_factor=1\r\nSynthDisplay=0\r\n"
                                 "Time_increment=2\r\nTime_increment_val=1\r\n")
                          .arg(data)
                          .toUtf8()
                      + viewSettings().toUtf8());
        ini.close();
        app = std::make_unique<Application>(QStringList{QStringLiteral("qor")}, &sink, env);
        ASSERT_TRUE(app->start());
        app->mainWindow()->resize(1000, 760);
        drawn();
        for (const auto &b : sink.boxes())
            ADD_FAILURE() << "unexpected message: " << b.text.toStdString();
    }
    void TearDown() override
    {
        if (app && app->mainWindow())
            app->mainWindow()->close();
    }
    // The view of the chart, settings lines of qor.ini.
    virtual QString viewSettings() const
    {
        return QStringLiteral("Map_field=1\r\nRa_h=5\r\nRa_m=35\r\nRa_s=0\r\nDe_d=2\r\nDe_m=0\r\nDe_s=0\r\n"
                              "Field_x_d=60\r\nField_x_m=0\r\nField_x_s=0\r\nField_y_d=60\r\n"
                              "Field_y_m=0\r\nField_y_s=0\r\n");
    }

    qor::chart::ChartPicture &picture() { return *app->mainWindow()->picMap(); }
    qor::chart::ChartEngine &engine() { return app->services()->engine(); }
    // Processes events until the chart was drawn again after the present count.
    void drawn()
    {
        const int before = picture().drawingCount();
        app->RequestChartRedraw();
        waitFor([&] { return picture().drawingCount() > before && app->state().ChartRedrawPending == 0; });
        QCoreApplication::processEvents();
    }
    void runEntry(const char *name)
    {
        QAction *a = app->mainWindow()->entry(QString::fromLatin1(name));
        if (!a)
            a = app->mainWindow()->button(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        const int before = picture().drawingCount();
        a->trigger();
        waitFor([&] { return picture().drawingCount() > before; });
    }
    void typeOnChart(const QString &text)
    {
        const int before = picture().drawingCount();
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(&picture(), &key);
        waitFor([&] { return picture().drawingCount() > before; }, 1000);
    }
    const vur::ChartObject *find(const char *designation)
    {
        const auto &objects = engine().buffers().ChartObjects;
        for (std::int32_t i = 0; i < objects.count; ++i)
            if (std::strncmp(objects.records[std::size_t(i)].Designation, designation, 24) == 0)
                return &objects.records[std::size_t(i)];
        return nullptr;
    }
    QPoint pixelOf(const vur::ChartObject &o)
    {
        const qor::chart::ChartView &v = engine().view();
        const ProgramConstants &c = app->constants();
        return {int(std::floor(v.pictureX(o.X) / c.ScreenTwipsPerPixelX)),
                int(std::floor(v.pictureY(o.Y) / c.ScreenTwipsPerPixelY))};
    }
    float fieldDegrees() { return float(engine().view().FieldWidth * 180.0 / 3.14159265358979); }

    QString data;
    QTemporaryDir dir;
    AppEnvironment env;
    qor::core::RecordingMessageSink sink;
    std::unique_ptr<Application> app;
};

} // namespace

TEST_F(RunningChart, DrawsTheComputedSkyIntoThePicture)
{
    const QImage &image = picture().buffer();
    ASSERT_EQ(image.size(), picture().size());
    // Far more than the plain background: stars, lines, grid, deep sky.
    const QRgb background = qor::chart::defaultChartColours()[0];
    int drawnPixels = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            drawnPixels += (image.pixel(x, y) | 0xFF000000u) != (background | 0xFF000000u);
    EXPECT_GT(drawnPixels, image.width() * image.height() / 4 / 50);

    // Betelgeuse: its disc where the engine projects it, in its colour class.
    const vur::ChartObject *betelgeuse = find("SAO 113271");
    ASSERT_NE(betelgeuse, nullptr);
    const QPoint b = pixelOf(*betelgeuse);
    ASSERT_TRUE(image.rect().contains(b));
    ASSERT_GE(betelgeuse->Attribute2, 1);
    EXPECT_EQ(image.pixel(b) | 0xFF000000u, qor::chart::starColours()[std::size_t(betelgeuse->Attribute2)]);
    // ... up and left of the centre (5h35m +2°): east is to the left, north up.
    EXPECT_LT(b.x(), image.width() / 2);
    EXPECT_LT(b.y(), image.height() / 2);
}

TEST_F(RunningChart, ThePictureSizeFitsTheChartAtStartAndAfterAResize)
{
    auto expectFitted = [&] {
        const float tpp = app->constants().ScreenTwipsPerPixelX;
        const float W = float(picture().width()) * tpp;
        // The projection centre of the picture (W/2 - W/360, in twips).
        EXPECT_NEAR(engine().view().ScreenCentreX, W / 2 - W / 360, 1.0f);
        EXPECT_EQ(picture().buffer().size(), picture().size());
    };
    expectFitted();
    const int before = picture().drawingCount();
    app->mainWindow()->resize(700, 560);
    waitFor([&] { return picture().drawingCount() > before; });
    expectFitted();
    const vur::ChartObject *betelgeuse = find("SAO 113271");
    ASSERT_NE(betelgeuse, nullptr);
    EXPECT_EQ(picture().buffer().pixel(pixelOf(*betelgeuse)) | 0xFF000000u,
              qor::chart::starColours()[std::size_t(betelgeuse->Attribute2)]);
}

TEST_F(RunningChart, ZoomHistoryAndTimeStepsRecomputeAndRedraw)
{
    ASSERT_NEAR(fieldDegrees(), 60.0f, 1e-3);
    const vur::ChartObject *before = find("SAO 113271");
    ASSERT_NE(before, nullptr);
    const QPoint centre(picture().width() / 2, picture().height() / 2);
    const QPoint b60 = pixelOf(*before);

    // Zoom in with a zoom factor of 1: the field halves and Betelgeuse moves twice as far
    // from the centre (the stereographic scale changes little over 30 degrees).
    runEntry("ZoomInMenuItem");
    EXPECT_NEAR(fieldDegrees(), 30.0f, 1e-3);
    EXPECT_EQ(app->params().get(IntKey::Field_x_d), 30);
    const vur::ChartObject *after = find("SAO 113271");
    ASSERT_NE(after, nullptr);
    const QPoint b30 = pixelOf(*after);
    const double d60 = std::hypot(b60.x() - centre.x(), b60.y() - centre.y());
    const double d30 = std::hypot(b30.x() - centre.x(), b30.y() - centre.y());
    EXPECT_NEAR(d30 / d60, 2.0, 0.1);
    EXPECT_EQ(picture().buffer().pixel(b30) | 0xFF000000u,
              qor::chart::starColours()[std::size_t(after->Attribute2)]);

    // Back and next through the view history.
    EXPECT_TRUE(app->mainWindow()->entry(QStringLiteral("PreviousFieldMenuItem"))->isEnabled());
    runEntry("PreviousFieldMenuItem");
    EXPECT_NEAR(fieldDegrees(), 60.0f, 1e-3);
    EXPECT_TRUE(app->mainWindow()->entry(QStringLiteral("NextFieldMenuItem"))->isEnabled());
    runEntry("NextFieldMenuItem");
    EXPECT_NEAR(fieldDegrees(), 30.0f, 1e-3);

    // A field preset of the secondary tool bar.
    runEntry("10d");
    EXPECT_NEAR(fieldDegrees(), 10.0f, 1e-3);

    // "+" steps the fixed date by one hour, the tool-bar "-" steps back, "=" returns to the
    // PC clock; each recomputes for the new instant.
    typeOnChart(QStringLiteral("+"));
    EXPECT_EQ(app->params().get(IntKey::Date_hours), 22);
    EXPECT_EQ(app->instant().Date.Hour, 22);
    runEntry("incrMinus");
    EXPECT_EQ(app->params().get(IntKey::Date_hours), 21);
    EXPECT_EQ(app->instant().Date.Hour, 21);
    runEntry("incrEqual");
    EXPECT_EQ(app->params().get(IntKey::Date_PC_time), 1);
}

TEST_F(RunningChart, LegendKeyShowsTheBlockOverThePictureOnly)
{
    QFile legends(QDir(dir.path()).filePath(QStringLiteral("legends.txt")));
    ASSERT_TRUE(legends.open(QIODevice::WriteOnly));
    legends.write("Orion\nLe chasseur\n#\nSecond bloc\n");
    legends.close();

    const QImage chart = picture().buffer().copy();
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0x00B2)));
    QApplication::sendEvent(&picture(), &key);
    QCoreApplication::processEvents();
    qor::chart::ChartDrawing &drawing = app->services()->drawing();
    EXPECT_EQ(drawing.legendLines(), (QStringList{QStringLiteral("Orion"), QStringLiteral("Le chasseur")}));
    // The screen shows the text, the chart's own picture does not change.
    const QImage screen = picture().grab().toImage().convertToFormat(QImage::Format_RGB32);
    int changed = 0;
    for (int y = 30; y < 90; ++y)
        for (int x = 0; x < 200; ++x)
            changed += (screen.pixel(x, y) | 0xFF000000u) != (chart.pixel(x, y) | 0xFF000000u);
    EXPECT_GT(changed, 50);
    EXPECT_EQ(picture().buffer(), chart);
    // "&" repaints the picture without the block; "²" then shows the second block, and a
    // new drawing clears it.
    QKeyEvent repaint(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("&"));
    QApplication::sendEvent(&picture(), &repaint);
    EXPECT_TRUE(drawing.legendLines().isEmpty());
    QApplication::sendEvent(&picture(), &key);
    EXPECT_EQ(drawing.legendLines(), QStringList{QStringLiteral("Second bloc")});
    drawn();
    EXPECT_TRUE(drawing.legendLines().isEmpty());
}

TEST_F(RunningChart, FieldMarkerDialogFromCtrlROkRedraws)
{
    bool opened = false;
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<qor::chart::FieldMarkerDialog *>(w); d && d->isVisible()) {
                opened = true;
                d->accept();
            }
    });
    QAction *entry = app->mainWindow()->entry(QStringLiteral("FieldBordersMenuItem"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    const int before = picture().drawingCount();
    entry->trigger();
    EXPECT_TRUE(opened);
    waitFor([&] { return picture().drawingCount() > before; });
    EXPECT_GT(picture().drawingCount(), before) << "OK asks for a new drawing";
}

TEST_F(RunningChart, OrbitViewFromTheToolsMenuShowsTheChartDate)
{
    QAction *entry = app->mainWindow()->entry(QStringLiteral("EclipticViewMenuItem"));
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    QWidget *view = app->toolWindows().window(QStringLiteral("fmEcliptic"));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(app->toolWindows().isLoaded(QStringLiteral("fmEcliptic")));
    vur::DateRecord midnight = app->instant().Date;
    midnight.Hour = midnight.Minute = 0;
    midnight.Second = 0.0;
    EXPECT_DOUBLE_EQ(app->params().get(DblKey::Ecliptic_date_jd), vur::Date2JulianDay(midnight));
    // A second opening shows the same window.
    view->hide();
    entry->trigger();
    EXPECT_EQ(app->toolWindows().window(QStringLiteral("fmEcliptic")), view);
    EXPECT_TRUE(view->isVisible());
}

// A double click on a day of the Moon-phase calendar fixes the chart on that day at the time
// the chart shows. The chart's instant holds fractions of a second (the PC clock, a zone of
// odd seconds): rounded once, a time just below a minute, an hour or midnight is stored as the
// next whole minute, hour or day (the month and the year too), never with 60 seconds.
TEST_F(RunningChart, TheMoonCalendarSetsTheChartDayWithItsSecondsCarried)
{
    QAction *entry = app->mainWindow()->entry(QStringLiteral("MoonPhasesMenuItem"));
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    QWidget *window = app->toolWindows().window(QStringLiteral("fmMoonPhases"));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    auto *calendar = window->findChild<QWidget *>(QStringLiteral("picMoonGrid"));
    auto *chartMonth = window->findChild<QPushButton *>(QStringLiteral("cmdMapMonth"));
    ASSERT_NE(calendar, nullptr);
    ASSERT_NE(chartMonth, nullptr);
    const struct {
        const char *name;
        int day, month, year, hour, minute; // the chart's instant, the day double-clicked
        double second;
        int stored[6]; // Date_day, _month, _year, _hours, _minutes, _seconds
    } rows[] = {{"below a minute", 5, 3, 2024, 10, 41, 59.6, {5, 3, 2024, 10, 42, 0}},
                {"below an hour", 5, 3, 2024, 10, 59, 59.6, {5, 3, 2024, 11, 0, 0}},
                {"below midnight", 5, 3, 2024, 23, 59, 59.6, {6, 3, 2024, 0, 0, 0}},
                {"month end", 29, 2, 2024, 23, 59, 59.6, {1, 3, 2024, 0, 0, 0}},
                {"year end", 31, 12, 2024, 23, 59, 59.6, {1, 1, 2025, 0, 0, 0}},
                {"59.4 s stays", 31, 12, 2024, 23, 59, 59.4, {31, 12, 2024, 23, 59, 59}}};
    const IntKey keys[6] = {IntKey::Date_day,   IntKey::Date_month,   IntKey::Date_year,
                            IntKey::Date_hours, IntKey::Date_minutes, IntKey::Date_seconds};
    for (const auto &r : rows) {
        vur::DateRecord shown;
        shown.Day = std::int16_t(r.day);
        shown.Month = std::int16_t(r.month);
        shown.Year = std::int16_t(r.year);
        shown.Hour = std::int16_t(r.hour);
        shown.Minute = std::int16_t(r.minute);
        shown.Second = r.second;
        app->instant().Date = shown;
        QTest::mouseClick(chartMonth, Qt::LeftButton); // the calendar of the chart's month
        // The day's picture: seven columns of 56 pixels from x = 16, rows of 72 pixels from
        // y = 52; the top of the picture, clear of a phase caption across its middle.
        const auto &m = static_cast<qor::planning::MoonPhasesWindow *>(window)->month();
        int cell = -1;
        for (int c = 0; c < qor::planning::MoonCellCount; ++c)
            if (m.cells[std::size_t(c)].day == r.day)
                cell = c;
        ASSERT_GE(cell, 0) << r.name;
        const QPoint at(16 + 56 * (cell % 7) + 25, 52 + 72 * (cell / 7) + 6);
        app->instant().Date = shown; // as the chart shows it when the day is chosen
        QTest::mouseDClick(calendar, Qt::LeftButton, {}, at);
        EXPECT_EQ(app->params().get(IntKey::Date_PC_time), 0) << r.name;
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(app->params().get(keys[i]), r.stored[i]) << r.name << " field " << i;
    }
    window->grab().save(QDir::temp().filePath(QStringLiteral("qor-moon-calendar-chart-day.png")));
}

TEST(ChartDrawingLogic, ChartColoursFollowTheUsersListExceptSystemColours)
{
    ColourPreferenceArray prefs{};
    for (std::size_t i = 0; i < prefs.size(); ++i)
        prefs[i] = rgb(int(i), 0, 255);
    prefs[5] = kSystemColourFlag | 8u;
    const qor::chart::ChartColourTable t = chartColoursOf(prefs);
    EXPECT_EQ(t[0], qRgb(0, 0, 255));
    EXPECT_EQ(t[48], qRgb(48, 0, 255));
    EXPECT_EQ(t[5], qor::chart::defaultChartColours()[5]);
}

TEST_F(RunningChart, FoundObjectMarkerBlinksOnTheScreenAndStops)
{
    const vur::ChartObject *betelgeuse = find("SAO 113271");
    ASSERT_NE(betelgeuse, nullptr);
    const QImage chart = picture().buffer().copy();
    // Picture 0 (the object found) is painted on the chart and blinks with the 200 ms timer.
    engine().EnsureVisible(betelgeuse->RightAscension, betelgeuse->Declination, 0);
    EXPECT_TRUE(app->mainWindow()->tmrBlink().isActive());
    EXPECT_NE(picture().buffer(), chart) << "the marker is on the chart's picture";
    app->mainWindow()->tmrBlink().stop(); // the test ticks by hand
    app->mainWindow()->tmrBlink().start();
    int ticks = 0, overlays = 0;
    while (app->mainWindow()->tmrBlink().isActive() && ticks < 20) {
        app->BlinkTick();
        ++ticks;
        if (engine().markers().blinkOverlayActive()) {
            ++overlays;
            const QImage screen = picture().grab().toImage().convertToFormat(QImage::Format_RGB32);
            EXPECT_NE(screen, picture().buffer().convertToFormat(QImage::Format_RGB32))
                << "the blink shows on the screen only";
        }
    }
    EXPECT_LT(ticks, 20) << "the blink ends by itself";
    EXPECT_GT(overlays, 0);
    EXPECT_FALSE(engine().markers().blinkOverlayActive());
}

// Centring the chart on a star (chart action 3) with another star identified: once the
// moved chart is drawn, the centred point carries its marker (picture 2), and the identified
// star, still on the chart, carries none.
TEST_F(RunningChart, CentringOnAStarMarksTheCentreNotTheStarIdentifiedBefore)
{
    const vur::ChartObject *betelgeuse = find("SAO 113271");
    const vur::ChartObject *rigel = find("SAO 131907");
    ASSERT_NE(betelgeuse, nullptr);
    ASSERT_NE(rigel, nullptr);
    auto &interaction = app->services()->mouse()->interaction();
    const ProgramConstants &c = app->constants();
    const qor::chart::ChartView &v = engine().view();
    const float rigelX = v.pictureX(rigel->X), rigelY = v.pictureY(rigel->Y);
    interaction.ExecuteChartAction(1, v.pictureX(betelgeuse->X), v.pictureY(betelgeuse->Y)); // "Infos..."
    ASSERT_EQ(std::string(interaction.picker.CurrentObject.Designation), "SAO 113271");
    const int before = picture().drawingCount();
    interaction.ExecuteChartAction(3, rigelX, rigelY);
    waitFor([&] { return picture().drawingCount() > before && app->state().ChartRedrawPending == 0; });
    const qor::chart::ChartMarkers &markers = engine().markers();
    EXPECT_EQ(markers.TargetMarkerPicture, 2);
    EXPECT_NEAR(markers.TargetMarkerX / c.ScreenTwipsPerPixelX, engine().view().ScreenCentreX / c.ScreenTwipsPerPixelX, 1.0);
    EXPECT_NEAR(markers.TargetMarkerY / c.ScreenTwipsPerPixelY, engine().view().ScreenCentreY / c.ScreenTwipsPerPixelY, 1.0);
    // The moved chart still holds Betelgeuse, with no marker around it.
    const QImage centred = picture().buffer().copy();
    const vur::ChartObject *still = find("SAO 113271");
    ASSERT_NE(still, nullptr);
    const QPoint at = pixelOf(*still);
    engine().IdentificationTargetShown = 0; // the reference: the same chart with no marker
    drawn();
    const QRect around = QRect(at - QPoint(16, 16), QSize(33, 33)).intersected(centred.rect());
    ASSERT_FALSE(around.isEmpty());
    EXPECT_TRUE(centred.copy(around) == picture().buffer().copy(around)) << "a marker at Betelgeuse";
}

TEST_F(RunningChart, NightVisionRedrawsInTheNightColours)
{
    auto count = [&](QRgb colour) {
        const QImage &image = picture().buffer();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) | 0xFF000000u) == (colour | 0xFF000000u);
        return n;
    };
    const QRgb dayLines = qor::chart::defaultChartColours()[3]; // constellation lines
    ASSERT_GT(count(dayLines), 100);
    const int before = picture().drawingCount();
    app->ToggleNightVision();
    waitFor([&] { return picture().drawingCount() > before; });
    EXPECT_EQ(count(dayLines), 0);
    EXPECT_GT(count(qor::chart::nightChartColours()[3]), 100);
    app->ToggleNightVision();
    waitFor([&] { return picture().drawingCount() > before + 1; });
    EXPECT_GT(count(dayLines), 100);
}

TEST_F(RunningChart, StarLabelsReadTheStarNames)
{
    auto labelsStartingWith = [&](const QString &start) {
        int n = 0;
        for (const auto &l : app->services()->drawing().painter().labels().queued())
            n += l.text.startsWith(start);
        return n;
    };
    app->params().set(IntKey::Stars_label_names, 1);
    app->params().set(IntKey::Stars_label_type, 1);
    drawn();
    EXPECT_EQ(labelsStartingWith(QString::fromUtf8("Bételgeuse")), 1);
    EXPECT_EQ(labelsStartingWith(QStringLiteral("SAO 113271")), 0);
    // With every star labelled, Bayer letters carry the constellation's abbreviation.
    app->params().set(qor::core::LngKey::Max_labels_value, 300);
    drawn();
    EXPECT_EQ(labelsStartingWith(QStringLiteral("mu Ori")), 1);
    EXPECT_EQ(labelsStartingWith(QStringLiteral("mu Orionis")), 0);
}

TEST_F(RunningChart, BoundaryFillLeavesOnlyTheChosenConstellationUnfilled)
{
    const QRgb fill = qor::chart::defaultChartColours()[37] | 0xFF000000u;
    auto fillPixels = [&](const QRect &area) {
        const QImage &image = picture().buffer();
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += (image.pixel(x, y) | 0xFF000000u) == fill;
        return n;
    };
    const QRect whole = picture().buffer().rect();
    ASSERT_LT(fillPixels(whole), whole.width() * whole.height() / 100);

    // Orion's number as the library gives it for Betelgeuse.
    vur::SaoStarRecord record;
    char name[32] = {};
    std::int32_t hd = 0, error = 0;
    ASSERT_EQ(vur::InfoSao(113271, record, name, hd, error), 0);
    ASSERT_GE(record.ConstellationNumber, 0);
    app->params().set(IntKey::Constellation_boundaries_displayed, 1);
    app->params().set(IntKey::Constellation_fill_boundaries, 1);
    app->params().set(IntKey::Constellation_boundaries_name_index, record.ConstellationNumber);
    drawn();

    // The neighbouring constellations are filled; the sky between Betelgeuse and Rigel is not.
    EXPECT_GT(fillPixels(whole), whole.width() * whole.height() / 10);
    const vur::ChartObject *betelgeuse = find("SAO 113271");
    const vur::ChartObject *rigel = find("SAO 131907");
    ASSERT_NE(betelgeuse, nullptr);
    ASSERT_NE(rigel, nullptr);
    const QPoint mid = (pixelOf(*betelgeuse) + pixelOf(*rigel)) / 2;
    EXPECT_EQ(fillPixels(QRect(mid - QPoint(10, 10), QSize(21, 21))), 0);
}

// The whole sky around the zenith at the same instant, the bodies without their names.
class SolarSystemOnTheChart : public RunningChart {
protected:
    QString viewSettings() const override
    {
        return QStringLiteral("Map_field=0\r\nAz=3.14159265358979\r\nAlt=1.55334303427495\r\n"
                              "Field_x_d=180\r\nField_x_m=0\r\nField_x_s=0\r\nField_y_d=180\r\n"
                              "Field_y_m=0\r\nField_y_s=0\r\nFullFieldVisible=1\r\nSolsys_label_names=0\r\n");
    }
    // Pixel of a body on the chart picture.
    QPoint bodyPixel(int body)
    {
        const qor::chart::SolarSystemPositions &p = app->services()->solarSystem().solsys().positions();
        const qor::chart::ChartView &v = engine().view();
        const qor::chart::PlanePoint q = qor::chart::ViewProjection(v, vur::SkyRefraction{}).toPlane(p.RightAscension[std::size_t(body)],
                                                                             p.Declination[std::size_t(body)]);
        const ProgramConstants &c = app->constants();
        return {int(std::lround(v.pictureX(q.x) / c.ScreenTwipsPerPixelX)),
                int(std::lround(v.pictureY(q.y) / c.ScreenTwipsPerPixelY))};
    }
};

TEST_F(SolarSystemOnTheChart, BodiesAboveTheHorizonShowTheirSymbols)
{
    // Jupiter high in the south-west, the Moon low in the west, Uranus near Jupiter.
    const QImage with = picture().buffer();
    struct Row {
        const char *name;
        int body;
        QRgb fill;
    } rows[] = {{"Jupiter", vur::Jupiter, qRgb(128, 0, 0)},
                {"Moon", vur::Moon, qRgb(255, 255, 255)},
                {"Uranus", vur::Uranus, qRgb(0, 255, 0)}};
    std::vector<QPoint> at;
    for (const Row &r : rows) {
        at.push_back(bodyPixel(r.body));
        ASSERT_TRUE(with.rect().contains(at.back())) << r.name;
    }
    // The same chart without the solar system: each symbol's centre is the chart's
    // pixel turned by exclusive OR with the body's colour.
    app->params().set(IntKey::Solsys_display, 0);
    drawn();
    const QImage without = picture().buffer();
    for (std::size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ((with.pixel(at[i]) ^ without.pixel(at[i])) & 0xFFFFFFu, rows[i].fill & 0xFFFFFFu) << rows[i].name;

    // The Moon-phase picture and its tip: a crescent four days old.
    QLabel *moon = app->mainWindow()->label(QStringLiteral("picMoonPhase"));
    ASSERT_NE(moon, nullptr);
    EXPECT_TRUE(moon->toolTip().startsWith(QStringLiteral("Phase: "))) << moon->toolTip().toStdString();
    EXPECT_TRUE(moon->toolTip().contains(QStringLiteral("Age: 4 jours et "))) << moon->toolTip().toStdString();
}

TEST_F(SolarSystemOnTheChart, TheSecondTickRedrawsOnlyMovedBodies)
{
    const QImage before = picture().buffer();
    app->SecondTick();
    EXPECT_EQ(picture().buffer(), before) << "an unchanged instant draws nothing again";
    // A day later the Moon moved by some 13 degrees: its old symbol is erased, the new one
    // drawn, without a new drawing of the chart.
    const int drawings = picture().drawingCount();
    const QPoint old = bodyPixel(vur::Moon);
    app->params().set(IntKey::Date_day, 16);
    app->SecondTick();
    app->services()->solarSystem().solsys().ComputeSolarSystemPositions();
    app->services()->solarSystem().drawOnMainChart();
    const QPoint now = bodyPixel(vur::Moon);
    ASSERT_GT((now - old).manhattanLength(), 20);
    EXPECT_EQ((picture().buffer().pixel(old) ^ before.pixel(old)) & 0xFFFFFFu, 0xFFFFFFu) << "white fill XORed away";
    EXPECT_EQ((picture().buffer().pixel(now) ^ before.pixel(now)) & 0xFFFFFFu, 0xFFFFFFu) << "white fill XORed in";
    EXPECT_EQ(picture().drawingCount(), drawings);
}

TEST_F(SolarSystemOnTheChart, AFailingTheorySwitchesTheSolarSystemOffOnce)
{
    QTemporaryDir empty;
    app->params().set(qor::core::StrKey::Catalog_path, empty.path());
    QAction *button = app->mainWindow()->button(QStringLiteral("solsys"));
    ASSERT_NE(button, nullptr);
    button->setChecked(true);
    qor::chart::Solsys &solsys = app->services()->solarSystem().solsys();
    for (int second = 1; second <= 3; ++second) {
        app->params().set(IntKey::Solsys_display, 1);
        app->params().set(IntKey::Date_seconds, std::int16_t(second));
        app->SecondTick();
        solsys.ComputeSolarSystemPositions();
    }
    EXPECT_EQ(app->params().get(IntKey::Solsys_display), 0);
    EXPECT_EQ(app->params().get(IntKey::Solsys_ac), 0);
    EXPECT_EQ(app->params().get(IntKey::Solsys_paths), 0);
    EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(app->mainWindow()->tmrFastPlanet().isActive());
    QCoreApplication::processEvents();
    ASSERT_EQ(sink.boxes().size(), 1u) << "the theory file's box once per run";
    EXPECT_TRUE(sink.boxes()[0].text.startsWith(QStringLiteral("Le fichier des polynômes")));
}

// The Moon's path over the evening, hour by hour, on the horizon chart.
class TrajectoriesOnTheChart : public SolarSystemOnTheChart {
protected:
    QString viewSettings() const override
    {
        return SolarSystemOnTheChart::viewSettings()
               + QStringLiteral("Solsys_paths=1\r\nSstraj_objects=0,0,0,0,0,0,0,0,0,1\r\n"
                                "Sstraj_from=2460325.125\r\nSstraj_to=2460325.5\r\nSstraj_step=1\r\n"
                                "Sstraj_step_type=2\r\nSolsys_label_dates=0\r\n");
    }
    int pixelsOf(const QImage &image, QRgb colour)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFFu) == (colour & 0xFFFFFFu);
        return n;
    }
};

TEST_F(TrajectoriesOnTheChart, TheRunningChartShowsTheTrajectoryAndTheAnalemma)
{
    const qor::chart::ChartColourTable colours = chartColoursOf(app->lists().ColourPreferences);
    const QImage with = picture().buffer();
    const qor::chart::TrajectoryPointTable &table = app->services()->drawing().layers().trajectoryPoints;
    ASSERT_EQ(table.count, 10) << "ten hourly places of the Moon above the horizon";
    EXPECT_EQ(table.entries[0].Body, vur::Moon);
    EXPECT_EQ(table.entries[0].JulianDay, 2460325.125);
    // The places were computed with the chart, not in the drawing: a new drawing computes
    // nothing.
    const int computations = app->services()->drawing().layers().trajectories.computations();
    drawn();
    EXPECT_EQ(app->services()->drawing().layers().trajectories.computations(), computations);

    app->params().set(IntKey::Solsys_paths, 0);
    drawn();
    const QImage without = picture().buffer();
    // The marks of the places, three pixels apart, over the line between them.
    EXPECT_GT(pixelsOf(with, colours[26]) - pixelsOf(without, colours[26]), 20);

    // The analemma: yellow discs and curve where there were none.
    app->params().set(IntKey::Solsys_analemma_sun, 1);
    engine().RefreshChart(0, 0);
    drawn();
    EXPECT_EQ(app->services()->drawing().layers().analemmaPoints.count, 51) << "weekly on the whole sky";
    EXPECT_GT(pixelsOf(picture().buffer(), qRgb(255, 255, 0)) - pixelsOf(without, qRgb(255, 255, 0)), 100);
    for (const auto &b : sink.boxes())
        ADD_FAILURE() << "unexpected message: " << b.text.toStdString();
}

TEST_F(TrajectoriesOnTheChart, TooManyPositionsWarnOnceAfterTheDrawing)
{
    app->params().set(qor::core::StrKey::Sstraj_objects, QStringLiteral("1,1,1,1,1,1,1,1,1,1"));
    app->params().set(qor::core::DblKey::Sstraj_from, 2460000.5);
    app->params().set(qor::core::DblKey::Sstraj_to, 2461000.5);
    app->params().set(IntKey::Sstraj_step_type, 3);
    engine().RefreshChart(0, 0);
    drawn();
    EXPECT_EQ(app->services()->drawing().layers().trajectoryPoints.count, 3001);
    int warnings = 0;
    for (const auto &b : sink.boxes())
        warnings += b.title == QStringLiteral("Trajectoire")
                    && b.text.startsWith(QStringLiteral("Il y a un trop grand nombre de positions"));
    EXPECT_EQ(warnings, 1);
}

// Shift+click on a star of the USNO-A, USNO-B and NOMAD catalogues: the tip names the
// catalogue and gives the magnitude, not the star's long designation.
TEST_F(RunningChart, ShiftClickTipNamesTheSurveyCatalogueOfAStar)
{
    ChartMouse *mouse = app->services()->mouse();
    ASSERT_NE(mouse, nullptr);
    const vur::ChartObject *found = find("SAO 113271");
    ASSERT_NE(found, nullptr);
    // The star's place on the chart is taken over by a survey star of each catalogue in turn.
    auto *star = const_cast<vur::ChartObject *>(found);
    const QPoint at = pixelOf(*star);
    struct Row {
        const char *name;
        std::int16_t catalogue;
        const char *designation;
        const char *tip;
    } rows[] = {
        {"USNO-A", 3, "0825-03187945", "USNO-A (12)"},
        {"USNO-B", 16, "0974-0085671", "USNO-B (12)"},
        {"NOMAD", 18, "0974-0085671", "NOMAD (12)"},
    };
    for (const Row &r : rows) {
        star->Catalogue = r.catalogue;
        star->Magnitude = 12.0f;
        std::memset(star->Designation, 0, sizeof star->Designation);
        std::strncpy(star->Designation, r.designation, sizeof star->Designation - 1);
        QTest::mousePress(&picture(), Qt::LeftButton, Qt::ShiftModifier, at);
        ASSERT_NE(mouse->popup(), nullptr) << r.name;
        EXPECT_TRUE(mouse->popup()->isVisible()) << r.name;
        EXPECT_EQ(mouse->popup()->text(), QString::fromUtf8(r.tip)) << r.name;
        QTest::mouseRelease(&picture(), Qt::LeftButton, Qt::ShiftModifier, at);
    }
}

// The mouse, wheel and keys on the running chart: a double-click identifies Betelgeuse, a
// drag zooms, the wheel zooms, an arrow pans, Shift+click shows the tip.
TEST_F(RunningChart, MouseWheelAndKeysWorkTheChart)
{
    ChartMouse *mouse = app->services()->mouse();
    ASSERT_NE(mouse, nullptr);
    std::vector<QString> shown;
    mouse->showObjectInformation = [&](const vur::ChartObject &o) {
        shown.push_back(QString::fromLatin1(o.Designation));
    };
    const vur::ChartObject *betelgeuse = find("SAO 113271");
    ASSERT_NE(betelgeuse, nullptr);
    const QPoint at = pixelOf(*betelgeuse);
    // A double-click comes after the press and release that record its point.
    QTest::mouseClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
    EXPECT_EQ(QString::fromLatin1(mouse->interaction().picker.CurrentObject.Designation), QStringLiteral("SAO 113271"));
    ASSERT_EQ(shown.size(), 1u);

    // Shift+click: the tip names the object beside the pointer; the release hides it.
    QTest::mousePress(&picture(), Qt::LeftButton, Qt::ShiftModifier, at);
    ASSERT_NE(mouse->popup(), nullptr);
    EXPECT_TRUE(mouse->popup()->isVisible());
    // The SAO star's proper name, then its magnitude.
    EXPECT_TRUE(mouse->popup()->text().startsWith(QStringLiteral("B\u00e9telgeuse ("))) << qPrintable(mouse->popup()->text());
    QTest::mouseRelease(&picture(), Qt::LeftButton, Qt::ShiftModifier, at);
    EXPECT_FALSE(mouse->popup()->isVisible());

    // A drag of a quarter of the picture zooms in about four times (square field).
    const float field = engine().view().FieldWidth;
    const QPoint a(100, 100), b(100 + picture().width() / 4, 100 + picture().height() / 4);
    QTest::mousePress(&picture(), Qt::LeftButton, Qt::NoModifier, a);
    QMouseEvent move(QEvent::MouseMove, QPointF(b), picture().mapToGlobal(QPointF(b)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&picture(), &move);
    EXPECT_TRUE(mouse->interaction().overlays.zoomVisible);
    QTest::mouseRelease(&picture(), Qt::LeftButton, Qt::NoModifier, b);
    EXPECT_FALSE(mouse->interaction().overlays.any());
    EXPECT_NEAR(engine().view().FieldWidth, field / 4.0f, field * 0.02f);

    // One wheel notch forward zooms in by 1 + Zoom_factor (here 2).
    const float before = engine().view().FieldWidth;
    const QPointF middle(picture().width() / 2.0, picture().height() / 2.0);
    QWheelEvent wheel(middle, picture().mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&picture(), &wheel);
    EXPECT_NEAR(engine().view().FieldWidth, before / 2.0f, before * 0.01f);

    // Right arrow on the chart: the centre moves west by 30 % of the field.
    picture().setFocus();
    const float ra = engine().view().CentreRA;
    const float width = engine().view().FieldWidth;
    QTest::keyClick(&picture(), Qt::Key_Right);
    EXPECT_NEAR(engine().view().CentreRA, ra - 0.3f * width, 1e-4f);

    // The read-out box follows the pointer.
    QMouseEvent hover(QEvent::MouseMove, QPointF(at), picture().mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&picture(), &hover);
    const QString readout = app->mainWindow()->legendBox(QStringLiteral("txtLgdPos"))->text();
    EXPECT_TRUE(readout.contains(QLatin1Char('h')));
    // "B" keeps the read-out in the text buffer.
    QTest::keyClick(&picture(), Qt::Key_B);
    QTest::keyClick(&picture(), Qt::Key_B);
    EXPECT_EQ(app->services()->textBuffer()->text(), readout + QStringLiteral("\n") + readout);
}

// The object information: a real chart's SAO star shown through ShowObjectInformation fills
// the information window and the side panel's content; the computation wrote vur.adi.
TEST_F(RunningChart, ShowObjectInformationFillsTheWindowAndThePanel)
{
    const vur::ChartObject *betelgeuse = find("SAO 113271");
    ASSERT_NE(betelgeuse, nullptr);
    qor::info::ObjectInformationService &service = app->services()->objectInformation();
    qor::info::ObjectInfo panel;
    service.renderSidePanel = [&](const qor::info::ObjectInfo &i) { panel = i; };
    // Integrated into the side panel: the window stays as it is.
    app->params().set(IntKey::Info_integrate, 1);
    app->params().set(IntKey::Control_pannel, 1);
    service.ShowObjectInformation(*betelgeuse);
    EXPECT_FALSE(service.infoWindow().isVisible());
    EXPECT_EQ(panel.cells[15].text, QStringLiteral("B\u00e9telgeuse"));
    app->params().set(IntKey::Info_integrate, 0);
    service.ShowObjectInformation(*betelgeuse);
    qor::info::InfoWindow &w = service.infoWindow();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.findChild<QLineEdit *>(QStringLiteral("txtInfoName"))->text(), QStringLiteral("SAO 113271"));
    EXPECT_TRUE(w.findChild<QPlainTextEdit *>(QStringLiteral("txtInfoMisc"))->toPlainText().contains(
        QStringLiteral("HD 39801")));
    EXPECT_EQ(panel.cells[15].text, QStringLiteral("B\u00e9telgeuse"));
    EXPECT_EQ(panel.cells[16].text, QStringLiteral("alpha Orionis"));
    EXPECT_FALSE(panel.cells[5].text.isEmpty()) << "azimuth";
    EXPECT_TRUE(sink.boxes().empty());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&w, &escape);
    EXPECT_FALSE(w.isVisible());
    // The chart computation wrote the field's distances.
    QFile adi(QDir(dir.path()).filePath(QStringLiteral("vur.adi")));
    ASSERT_TRUE(adi.open(QIODevice::ReadOnly));
    EXPECT_FALSE(adi.readAll().isEmpty());
}

// A Tycho-2 star (catalogue 4) shown in the running program: the registered builder reads
// its line of tyc2.dat and fills the window's detail box and the panel's cells.
TEST_F(RunningChart, ATycho2StarFillsTheWindowAndThePanel)
{
    const std::string line =
        "0001 00008 1| |  2.31750494|  2.23184345|  -16.3|   -9.0| 68| 73| 1.7| 1.8|"
        "1958.89|1951.94| 4|1.0|1.0|0.9|1.0|12.146|0.158|12.146|0.223|999| |         |"
        "  2.31754222|  2.23186444|1.67|1.54| 88.0|100.8| | -0.2";
    QTemporaryDir tycho;
    ASSERT_TRUE(tycho.isValid());
    auto write = [&](const char *name, const std::string &bytes) {
        QFile f(QDir(tycho.path()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
    };
    auto padded = [](std::string s, std::size_t width) { return s + std::string(width - s.size(), ' ') + "\n"; };
    write("tyc2.dat", padded(line, 207));
    write("suppl_1.dat", "");
    write("index.dat", padded("      1|     1|", 42) + padded("      2|     1|", 42));
    vur::SetTycho2Folder(tycho.path().toStdString());

    vur::ChartObject star{};
    star.Kind = 0;
    star.Catalogue = 4;
    std::strcpy(star.Designation, "1-8-1");
    star.RightAscension = 2.31750494 * M_PI / 180.0;
    star.Declination = 2.23184345 * M_PI / 180.0;
    star.Magnitude = 12.0f;
    qor::info::ObjectInformationService &service = app->services()->objectInformation();
    qor::info::ObjectInfo panel;
    service.renderSidePanel = [&](const qor::info::ObjectInfo &i) { panel = i; };
    app->params().set(IntKey::Info_integrate, 0);
    service.ShowObjectInformation(star);
    qor::info::InfoWindow &w = service.infoWindow();
    EXPECT_TRUE(w.isVisible());
    const QString misc = w.findChild<QPlainTextEdit *>(QStringLiteral("txtInfoMisc"))->toPlainText();
    EXPECT_TRUE(misc.contains(QStringLiteral("-16"))) << misc.toStdString();
    EXPECT_FALSE(qor::test::saysUnconnected(misc)) << misc.toStdString();
    EXPECT_EQ(panel.cells[1].text, app->texts().text(5945));
    EXPECT_EQ(panel.cells[29].text, QStringLiteral("-16.3").replace(QLatin1Char('.'), QLocale().decimalPoint()));
    EXPECT_TRUE(panel.cells[29].captionEnabled);
    EXPECT_TRUE(sink.boxes().empty());
    w.close();
}

// The running program with one displayed two-line element file (the ISS) and the
// ephemeris script beside it, run by Debian's Python with its SGP4 package.
class SatelliteChart : public RunningChart {
protected:
    void SetUp() override
    {
        if (!QFile::exists(QStringLiteral("/usr/bin/python3"))
            || std::system("/usr/bin/python3 -c 'import sgp4' >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "python3-sgp4 is not installed";
        ASSERT_TRUE(dir.isValid());
        const QDir folder(dir.path());
        QFile tle(folder.filePath(QStringLiteral("station.tle")));
        ASSERT_TRUE(tle.open(QIODevice::WriteOnly));
        tle.write("ISS (ZARYA)\r\n"
                  "1 25544U 98067A   24015.50000000  .00016717  00000-0  10270-3 0  9990\r\n"
                  "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.50125391 43530\r\n");
        tle.close();
        QFile list(folder.filePath(QStringLiteral("vur.sat")));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write("1 " + tle.fileName().toUtf8() + "\r\n");
        list.close();
        ASSERT_TRUE(QFile::copy(qor::test::sourceDir() + QStringLiteral("/tools/ephem/qor_ephem.py"),
                                folder.filePath(QStringLiteral("qor_ephem.py"))));
        // The program runs "python3" from the path: Debian's, which has SGP4.
        qputenv("PATH", "/usr/bin:" + qgetenv("PATH"));
        RunningChart::SetUp();
    }
    QString viewSettings() const override
    {
        return RunningChart::viewSettings() + QStringLiteral("Display_artificial_satellites=1\r\nPython_enable=1\r\n");
    }
};

// A satellite of the chart's table double-clicked in the running program (the chart
// centred on it): its name in the designation (window and panel), its element file in
// cell 1, and no rise, transit and set (the times of a fixed star at its place).
TEST_F(SatelliteChart, ADoubleClickedArtificialSatelliteIsNamedWithoutFixedStarTimes)
{
    const auto &table = app->services()->satellites().satellites().table();
    waitFor([&] { return table.count() > 0; }, 15000);
    ASSERT_EQ(table.count(), 1);
    EXPECT_EQ(table.entries[0].Name, QStringLiteral("ISS (ZARYA)"));
    const qor::chart::ChartView &v = engine().view();
    engine().SetView(float(table.entries[0].RA), float(table.entries[0].DE), v.FieldWidth / 6, v.FieldHeight / 6);
    const int before = picture().drawingCount();
    engine().RefreshChart(-1, 0);
    waitFor([&] { return picture().drawingCount() > before && table.count() > 0; }, 15000);
    ASSERT_EQ(table.count(), 1);
    qor::info::ObjectInformationService &service = app->services()->objectInformation();
    qor::info::ObjectInfo panel;
    service.renderSidePanel = [&](const qor::info::ObjectInfo &i) { panel = i; };
    app->params().set(IntKey::Info_integrate, 0);
    const qor::chart::PlanePoint p =
        qor::chart::ViewProjection(engine().view(), vur::SkyRefraction{}).toPlane(table.entries[0].RA, table.entries[0].DE);
    const ProgramConstants &c = app->constants();
    const QPoint at(int(std::floor(engine().view().pictureX(p.x) / c.ScreenTwipsPerPixelX)),
                    int(std::floor(engine().view().pictureY(p.y) / c.ScreenTwipsPerPixelY)));
    QTest::mouseClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
    qor::info::InfoWindow &w = service.infoWindow();
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(w.findChild<QLineEdit *>(QStringLiteral("txtInfoName"))->text(), QStringLiteral("ISS (ZARYA)"));
    EXPECT_EQ(panel.cells[0].text, app->texts().text(8762));
    EXPECT_EQ(panel.cells[2].text, QStringLiteral("ISS (ZARYA)"));
    EXPECT_EQ(panel.cells[1].text, QStringLiteral("station.tle"));
    for (int cell : {10, 11, 12})
        EXPECT_TRUE(panel.cells[cell].text.isEmpty()) << "cell " << cell << ": " << panel.cells[cell].text.toStdString();
    const QString misc = w.findChild<QPlainTextEdit *>(QStringLiteral("txtInfoMisc"))->toPlainText();
    for (int text : {888, 889, 890})
        EXPECT_FALSE(misc.contains(app->texts().text(text))) << misc.toStdString();
    EXPECT_TRUE(sink.boxes().empty());
    // A picture for a look by eye, when asked for.
    const QString shots = qEnvironmentVariable("QOR_SATELLITE_INFO_SHOTS");
    if (!shots.isEmpty())
        w.grab().save(shots + QStringLiteral("/satellite-information.png"));
    w.close();
}

// The magnitude controls of the legend row, driven with real presses: the automatic star
// table moves by half a magnitude, the right button restores it, the tip shows for a second,
// the sliders apply on release, the indicator click opens the options on its tab.
TEST_F(RunningChart, MagnitudeButtonsSlidersAndIndicators)
{
    qor::chart::MagnitudeBar *bar = app->services()->magnitudeBar();
    ASSERT_NE(bar, nullptr);
    MainWindow *w = app->mainWindow();
    ASSERT_EQ(w->findChild<QPushButton *>(QStringLiteral("cmdMagAdjust(0)")), bar->button(0));
    ASSERT_EQ(w->findChild<QSlider *>(QStringLiteral("sldLUT")), bar->lutSlider());
    // 60-degree field: both limits come from the automatic tables (yellow LEDs).
    drawn();
    EXPECT_EQ(bar->starLed(), 3);
    EXPECT_EQ(bar->deepSkyLed(), 3);
    EXPECT_FALSE(bar->starIndicator()->pixmap().isNull());
    EXPECT_TRUE(bar->button(0)->isEnabled());
    EXPECT_EQ(bar->button(0)->palette().color(QPalette::Button), QColor(255, 255, 128));

    const float star = engine().results().CurrentStarMagnitudeLimit;
    QTest::mouseClick(bar->button(0), Qt::LeftButton);
    EXPECT_FLOAT_EQ(engine().results().CurrentStarMagnitudeLimit, star + 0.5f);
    ChartMouse *mouse = app->services()->mouse();
    ASSERT_NE(mouse->popup(), nullptr);
    EXPECT_TRUE(mouse->popup()->isVisible());
    // The single limit as typed, not its double's digits.
    EXPECT_EQ(mouse->popup()->text(), qor::core::ShortestText(star + 0.5f));
    // The right button on the lowering button: the defaults again.
    QTest::mouseClick(bar->button(1), Qt::RightButton);
    EXPECT_FLOAT_EQ(engine().results().CurrentStarMagnitudeLimit, star);
    EXPECT_TRUE(mouse->popup()->text().startsWith(QStringLiteral("Défault : ")));
    waitFor([&] { return !mouse->popup()->isVisible(); }, 3000);
    EXPECT_FALSE(mouse->popup()->isVisible());

    // Ctrl acts on the deep-sky table; the LEDs follow the next drawing.
    const QString deep = app->params().get(qor::core::StrKey::Automag_deepsky);
    QTest::mouseClick(bar->button(0), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_NE(app->params().get(qor::core::StrKey::Automag_deepsky), deep);
    app->params().set(IntKey::Auto_DS_filter, 0);
    app->params().set(SngKey::Deepsky_mag_filter, 14.0f);
    engine().ComputeChart(0, 0);
    drawn();
    EXPECT_EQ(bar->deepSkyLed(), 2);

    // Sliders apply on release only; another button puts them back to 0.
    bar->lutSlider()->setValue(2);
    EXPECT_EQ(app->params().get(IntKey::StarLut), 0);
    QTest::mouseRelease(bar->lutSlider(), Qt::LeftButton);
    EXPECT_EQ(app->params().get(IntKey::StarLut), 2);
    EXPECT_EQ(engine().lastRequest().StarLut, 2);
    bar->sizeShiftSlider()->setValue(3);
    QTest::mouseRelease(bar->sizeShiftSlider(), Qt::LeftButton);
    EXPECT_EQ(app->params().get(IntKey::SizeShift), 3);
    QTest::mouseRelease(bar->sizeShiftSlider(), Qt::RightButton);
    EXPECT_EQ(bar->sizeShiftSlider()->value(), 0);
    EXPECT_EQ(app->params().get(IntKey::SizeShift), 0);

    // A click on an indicator opens the options on its tab.
    std::vector<int> tabs;
    bar->openOptions = [&](int tab) { tabs.push_back(tab); };
    QTest::mouseClick(bar->starIndicator(), Qt::LeftButton);
    QTest::mouseClick(bar->deepSkyIndicator(), Qt::LeftButton);
    EXPECT_EQ(tabs, (std::vector<int>{0, 1}));
    // Unconnected (a fault of the program's wiring): said as one, never as a feature to come.
    bar->openOptions = nullptr;
    sink.clear();
    QTest::mouseClick(bar->starIndicator(), Qt::LeftButton);
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes()[0].icon, qor::core::MessageIcon::Error);
    EXPECT_EQ(sink.boxes()[0].text,
              qor::test::unwiredBoxText(QStringLiteral("Indicateur du filtre de magnitude sur les étoiles")))
        << sink.boxes()[0].text.toStdString();
    EXPECT_FALSE(sink.boxes()[0].text.contains(QStringLiteral("pas encore disponible")));

    // A narrow window hides the buttons rather than letting them reach the read-out box; the
    // indicators stay.
    w->resize(520, 760);
    QCoreApplication::processEvents();
    EXPECT_FALSE(bar->button(1)->isVisibleTo(w));
    EXPECT_FALSE(bar->lutSlider()->isVisibleTo(w));
    EXPECT_TRUE(bar->starIndicator()->isVisibleTo(w));
    w->resize(1600, 760);
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar->button(1)->isVisibleTo(w));
    EXPECT_TRUE(bar->lutSlider()->isVisibleTo(w));
}

// The "+" beside the panel's distance cell follows the object information and shows the
// computation's distance notes; the chart takes the keyboard back.
TEST_F(RunningChart, DistanceButtonBesideThePanelShowsTheNotes)
{
    qor::chart::SidePanel *panel = app->services()->sidePanel();
    ASSERT_NE(panel, nullptr);
    QPushButton *plus = panel->moreDistanceInfo();
    ASSERT_NE(plus, nullptr);
    EXPECT_EQ(plus->objectName(), QStringLiteral("cmdMoreDistanceInfo"));
    qor::info::ObjectInformationService &service = app->services()->objectInformation();
    qor::info::ObjectInfo info;
    info.moreDistanceInfoVisible = true;
    service.renderSidePanel(info);
    EXPECT_TRUE(plus->isVisibleTo(panel));
    int shown = 0;
    panel->showDistanceInformation = [&] { ++shown; };
    QTest::mouseClick(plus, Qt::LeftButton);
    EXPECT_EQ(shown, 1);
    info.moreDistanceInfoVisible = false;
    service.renderSidePanel(info);
    EXPECT_FALSE(plus->isVisibleTo(panel));
}

// A right press on empty sky prepares the map menu before it opens: the object entries
// disabled, the position entries enabled; a Ctrl right press ticks the time step's unit.
TEST_F(RunningChart, ContextMenusArePreparedBeforeTheyOpen)
{
    ChartMouse *mouse = app->services()->mouse();
    MainWindow *w = app->mainWindow();
    QStringList opened;
    mouse->execMenu = [&](QMenu *m, const QPoint &) {
        opened << m->objectName();
        // What the menu shows as it opens.
        EXPECT_FALSE(w->entry(QStringLiteral("PopupInfosMenuItem"))->isEnabled());
    };
    w->entry(QStringLiteral("PopupInfosMenuItem"))->setEnabled(true);
    // A point of empty sky.
    const ProgramConstants &c = app->constants();
    QPoint empty(-1, -1);
    for (int y = 5; y < picture().height() && empty.x() < 0; y += 10)
        for (int x = 5; x < picture().width() && empty.x() < 0; x += 10)
            if (!mouse->interaction().PickObjectAt(float(x * c.ScreenTwipsPerPixelX), float(y * c.ScreenTwipsPerPixelY)))
                empty = QPoint(x, y);
    ASSERT_GE(empty.x(), 0);
    QTest::mousePress(&picture(), Qt::RightButton, Qt::NoModifier, empty);
    QTest::mouseRelease(&picture(), Qt::RightButton, Qt::NoModifier, empty);
    EXPECT_EQ(opened, QStringList{QStringLiteral("MapContextMenu")});
    EXPECT_FALSE(w->entry(QStringLiteral("PopupVisibilityMenuItem"))->isEnabled());
    EXPECT_TRUE(w->entry(QStringLiteral("PopupSlewToPositionMenuItem"))->isEnabled());

    mouse->execMenu = [&](QMenu *m, const QPoint &) { opened << m->objectName(); };
    app->params().set(IntKey::Time_increment, 9);
    QTest::mousePress(&picture(), Qt::RightButton, Qt::ControlModifier, QPoint(2, 2));
    QTest::mouseRelease(&picture(), Qt::RightButton, Qt::ControlModifier, QPoint(2, 2));
    EXPECT_EQ(opened.last(), QStringLiteral("TimeIncrementContextMenu"));
    EXPECT_EQ(app->params().get(IntKey::Time_increment), 2);
    EXPECT_TRUE(w->entry(QStringLiteral("tiMenuItem(2)"))->isChecked());
}

// The wheel of the chart and of the orbit view is switched by Mouse_wheel: turned off (the
// forced unhook of the mouse options) neither window takes it; turned on both do again, the
// orbit view made later included.
TEST_F(RunningChart, MouseWheelSwitchCoversTheChartAndTheOrbitView)
{
    ChartMouse *mouse = app->services()->mouse();
    ASSERT_TRUE(mouse->wheelHooked());
    app->params().set(IntKey::Mouse_wheel, 0);
    app->hooks.unhookWheels();
    EXPECT_FALSE(mouse->wheelHooked());
    auto turn = [](QWidget *w) {
        const QPointF middle(w->width() / 2.0, w->height() / 2.0);
        QWheelEvent wheel(middle, w->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &wheel);
    };
    const float field = engine().view().FieldWidth;
    turn(&picture());
    EXPECT_FLOAT_EQ(engine().view().FieldWidth, field);

    app->mainWindow()->entry(QStringLiteral("EclipticViewMenuItem"))->trigger();
    QWidget *view = app->toolWindows().window(QStringLiteral("fmEcliptic"));
    ASSERT_NE(view, nullptr);
    QWidget *area = view->findChild<QWidget *>(QStringLiteral("picEcli"));
    ASSERT_NE(area, nullptr);
    const float scale = app->params().get(SngKey::Ecliptic_scale);
    turn(area);
    EXPECT_FLOAT_EQ(app->params().get(SngKey::Ecliptic_scale), scale);

    app->params().set(IntKey::Mouse_wheel, 1);
    app->hooks.hookWheels();
    turn(area);
    EXPECT_NE(app->params().get(SngKey::Ecliptic_scale), scale);
    turn(&picture());
    EXPECT_LT(engine().view().FieldWidth, field);
}

// In a horizon view a double-click on a compass caption turns the view to that direction.
TEST_F(RunningChart, DoubleClickOnACompassCaptionTurnsTheHorizonView)
{
    picture().setFocus();
    typeOnChart(QStringLiteral("n"));
    drawn();
    const qor::chart::PainterState &st = app->services()->drawing().painter().state();
    int caption = -1;
    for (int i = 0; i < 8 && caption < 0; ++i)
        if (st.CardinalX[std::size_t(i)] > -1000.0 && i != 0)
            caption = i;
    ASSERT_GE(caption, 0) << "no compass caption other than north on the chart";
    const ProgramConstants &c = app->constants();
    const QPoint at(int(st.CardinalX[std::size_t(caption)] / c.ScreenTwipsPerPixelX),
                    int(st.CardinalY[std::size_t(caption)] / c.ScreenTwipsPerPixelY));
    QTest::mouseClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
    static const std::int16_t directions[8] = {2, 4, 1, 4, 0, 4, 3, 4};
    EXPECT_EQ(engine().viewController().HorizonDirection, directions[caption]);
    EXPECT_EQ(app->params().get(IntKey::Map_field), 0);
}

TEST_F(RunningChart, TheWheelFollowsTheMouseOptionsWhileTheProgramRuns)
{
    const QPointF middle(picture().width() / 2.0, picture().height() / 2.0);
    auto turn = [&] {
        QWheelEvent wheel(middle, picture().mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&picture(), &wheel);
    };
    const float before = engine().view().FieldWidth;
    app->params().set(IntKey::Mouse_wheel, 0); // unticked in the mouse options
    turn();
    EXPECT_EQ(engine().view().FieldWidth, before);
    app->params().set(IntKey::Mouse_wheel, 1); // ticked again, without a restart
    turn();
    EXPECT_NEAR(engine().view().FieldWidth, before / 2.0f, before * 0.01f);
}

namespace {

// A chart whose objects are opened by the double-click of the mouse: the information
// window that it shows and the panel's build that it renders.
class DoubleClickChart : public RunningChart {
protected:
    qor::info::InfoWindow &doubleClick(const vur::ChartObject &o)
    {
        qor::info::ObjectInformationService &service = app->services()->objectInformation();
        service.renderSidePanel = [this](const qor::info::ObjectInfo &i) { panel = i; };
        const QPoint at = pixelOf(o);
        QTest::mouseClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
        return service.infoWindow();
    }
    QString details(const qor::info::InfoWindow &w)
    {
        return w.findChild<QPlainTextEdit *>(QStringLiteral("txtInfoMisc"))->toPlainText();
    }
    qor::info::ObjectInfo panel;
};

// A 10-degree field on R Leo with the GCVS as the star catalogue.
class GcvsChart : public DoubleClickChart {
protected:
    QString viewSettings() const override
    {
        return QStringLiteral("Star_database=19\r\nInfo_integrate=0\r\nMap_field=1\r\nRa_h=9\r\nRa_m=47\r\n"
                              "Ra_s=33\r\nDe_d=11\r\nDe_m=25\r\nDe_s=43\r\nField_x_d=10\r\nField_x_m=0\r\n"
                              "Field_x_s=0\r\nField_y_d=10\r\nField_y_m=0\r\nField_y_s=0\r\n");
    }
};

} // namespace

// A double-click on a GCVS star of the default data opens the information window with its
// variability record, and the panel receives the same build.
TEST_F(GcvsChart, ADoubleClickOnAGcvsStarFillsTheWindowAndThePanel)
{
    const vur::ChartObject *star = find("R Leo");
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->Catalogue, vur::CatalogueCode::Gcvs);
    qor::info::InfoWindow &w = doubleClick(*star);
    ASSERT_TRUE(w.isVisible());
    EXPECT_TRUE(w.findChild<QLineEdit *>(QStringLiteral("txtInfoName"))->text().endsWith(QStringLiteral(": R Leo")));
    const QString misc = details(w);
    EXPECT_TRUE(misc.contains(QStringLiteral("Numéro 1 dans "))) << misc.toStdString();
    EXPECT_TRUE(misc.contains(QStringLiteral("Type variabilité : M"))) << misc.toStdString();
    // The full record of the data build's GCVS part: epoch of maximum (JD) and spectrum.
    EXPECT_TRUE(misc.contains(QStringLiteral("Epoque lum. max. (JJ) : 2444164"))) << misc.toStdString();
    EXPECT_TRUE(misc.contains(QStringLiteral("Type spectral complet : M6e-M8IIIe-M9.5e"))) << misc.toStdString();
    EXPECT_EQ(panel.cells[15].text, QStringLiteral("M"));
    EXPECT_EQ(panel.cells[18].caption, QStringLiteral("Epoque (JJ)"));
    EXPECT_EQ(panel.cells[18].text, QStringLiteral("2444164"));
    EXPECT_EQ(panel.cells[20].text, QStringLiteral("43"));
    EXPECT_EQ(panel.cells[1].text, QStringLiteral("GCVS"));
    EXPECT_EQ(panel.cells[22].text, QStringLiteral("Oui"));
    EXPECT_TRUE(panel.cells[22].captionEnabled);
    EXPECT_EQ(panel.cells[24].caption, QStringLiteral("Max M"));
    EXPECT_TRUE(panel.OtherInfoText.contains(QStringLiteral("Numéro 1 dans ")));
    EXPECT_TRUE(sink.boxes().empty());
    w.close();
}

namespace {

// A 10-degree field on 70 Oph with the nearby stars (Gliese) as the star catalogue.
class GlieseChart : public DoubleClickChart {
protected:
    QString viewSettings() const override
    {
        return QStringLiteral("Star_database=31\r\nInfo_integrate=0\r\nMap_field=1\r\nRa_h=18\r\nRa_m=5\r\n"
                              "Ra_s=27\r\nDe_d=2\r\nDe_m=30\r\nDe_s=0\r\nField_x_d=10\r\nField_x_m=0\r\n"
                              "Field_x_s=0\r\nField_y_d=10\r\nField_y_m=0\r\nField_y_s=0\r\n");
    }
};

} // namespace

// A double-click on a nearby star of the default data (the Gliese subset) opens the
// information window with its parallax, distance and B1950 place; the panel gets the
// same build.
TEST_F(GlieseChart, ADoubleClickOnANearbyStarFillsTheWindowAndThePanel)
{
    const vur::ChartObject *star = find("GJ 702 A");
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->Catalogue, vur::CatalogueCode::Gliese);
    qor::info::InfoWindow &w = doubleClick(*star);
    ASSERT_TRUE(w.isVisible());
    const QString misc = details(w);
    // HIP 88601: parallax 196.6 mas, 5.09 pc; B1950 18h02m56s +02d30.6'.
    EXPECT_TRUE(misc.contains(QStringLiteral("Parallaxe résultante : 196.60 ±0.80 mas"))) << misc.toStdString();
    EXPECT_TRUE(misc.contains(QStringLiteral("Distance : 5.09 ±0.02 pc"))) << misc.toStdString();
    EXPECT_TRUE(misc.contains(QStringLiteral("AD B1950 : 18h 02m 56s"))) << misc.toStdString();
    EXPECT_TRUE(misc.contains(QStringLiteral("DE B1950 : +02° 30' 36\""))) << misc.toStdString();
    EXPECT_EQ(panel.cells[1].text, QStringLiteral("Gliese"));
    EXPECT_EQ(panel.cells[13].caption, QStringLiteral("Parallaxe res."));
    EXPECT_EQ(panel.cells[18].caption, QStringLiteral("Magnitude abs."));
    EXPECT_TRUE(panel.cells[14].tip.contains(QStringLiteral(" al)"))) << panel.cells[14].tip.toStdString();
    EXPECT_TRUE(panel.OtherInfoText.contains(QStringLiteral("AD B1950 : 18h 02m 56s")));
    EXPECT_TRUE(sink.boxes().empty());
    w.close();
}

namespace {

// A URAT1 folder of one star (zone 423, place 83.82 -5.44, scatter 21 mas, 11.000 mag)
// and a 0.2-degree field on it with URAT1 as the star catalogue.
class Urat1Chart : public DoubleClickChart {
protected:
    Urat1Chart()
    {
        unsigned char rec[80] = {};
        auto put = [&](int at, std::int64_t v, int bytes) {
            for (int i = 0; i < bytes; ++i)
                rec[at + i] = std::uint8_t(std::uint64_t(v) >> (8 * i));
        };
        put(0, std::llround(83.82 * 3.6e6), 4);
        put(4, std::llround((-5.44 + 90.0) * 3.6e6), 4);
        put(8, 21, 2);
        put(16, 11000, 2);
        put(18, 45, 2);
        rec[21] = 1;
        QFile zone(QDir(urat1.path()).filePath(QStringLiteral("z423")));
        if (zone.open(QIODevice::WriteOnly))
            zone.write(reinterpret_cast<const char *>(rec), sizeof rec);
    }
    QString viewSettings() const override
    {
        return QStringLiteral("Star_database=33\r\nUrat1_path=%1\r\nInfo_integrate=0\r\nMap_field=1\r\n"
                              "Ra_h=5\r\nRa_m=35\r\nRa_s=17\r\nDe_d=-5\r\nDe_m=26\r\nDe_s=24\r\n"
                              "Field_x_d=0\r\nField_x_m=12\r\nField_x_s=0\r\nField_y_d=0\r\nField_y_m=12\r\n"
                              "Field_y_s=0\r\n")
            .arg(urat1.path());
    }
    QTemporaryDir urat1;
};

} // namespace

// A double-click on the star of a published-catalogue folder opens the information window
// with the star's URAT1 record, read back from the folder by the library's look-up.
TEST_F(Urat1Chart, ADoubleClickOnAUrat1StarFillsTheWindowAndThePanel)
{
    const auto &objects = engine().buffers().ChartObjects;
    const vur::ChartObject *star = nullptr;
    for (std::int32_t i = 0; i < objects.count; ++i)
        if (objects.records[std::size_t(i)].Catalogue == vur::CatalogueCode::Urat1)
            star = &objects.records[std::size_t(i)];
    ASSERT_NE(star, nullptr) << "the URAT1 star is not on the chart";
    qor::info::InfoWindow &w = doubleClick(*star);
    ASSERT_TRUE(w.isVisible());
    const QString misc = details(w);
    EXPECT_TRUE(misc.contains(QStringLiteral("Erreur sur la position (scatter) : 21 mas"))) << misc.toStdString();
    EXPECT_EQ(panel.cells[1].text, QStringLiteral("URAT1"));
    EXPECT_EQ(panel.cells[27].caption, QStringLiteral("Scatter"));
    EXPECT_TRUE(panel.cells[27].captionEnabled);
    EXPECT_TRUE(sink.boxes().empty());
    w.close();
}

namespace {

// The work folder's meteor-shower stream file with the Quadrantids (radiant 230.1 +48.5,
// no drift) and a 20-degree field on them, the dynamic catalogues shown.
class MeteorShowerChart : public DoubleClickChart {
protected:
    MeteorShowerChart()
    {
        QFile met(QDir(dir.path()).filePath(QStringLiteral("vur.met")));
        if (met.open(QIODevice::WriteOnly))
            met.write(":==========\r\n:LP|IAUNo|AdNo|Code|shower name|activity|s|LaSun|Ra|De|dRa|dDe|Vg|Parent body|\r\n"
                      "\"00001\"|\"00010\"|\"00001\"|\"QUA\"|\"Quadrantids\"|\"annual\"|\"1\"|283.15|230.1|48.5|"
                      "0|0|40.2|\"2003 EH1\"|\r\n");
    }
    QString viewSettings() const override
    {
        return QStringLiteral("Display_dynamic_catalogues=1\r\nInfo_integrate=0\r\nMap_field=1\r\nRa_h=15\r\n"
                              "Ra_m=20\r\nRa_s=24\r\nDe_d=48\r\nDe_m=30\r\nDe_s=0\r\nField_x_d=20\r\nField_x_m=0\r\n"
                              "Field_x_s=0\r\nField_y_d=20\r\nField_y_m=0\r\nField_y_s=0\r\n");
    }
};

} // namespace

// The radiant of the work folder's list is on the chart; a double-click on it fills the
// information window with the shower read back from the list.
TEST_F(MeteorShowerChart, ADoubleClickOnARadiantShowsTheShower)
{
    engine().dynamicCatalogues().meteorShowers.displayed = -1;
    engine().ComputeChart(0, 1);
    drawn();
    EXPECT_EQ(engine().lastRequest().MeteorShowersError, 0);
    EXPECT_EQ(engine().lastRequest().MeteorShowersDisplayed, 1);
    const vur::ChartObject *radiant = find("Quadrantids");
    ASSERT_NE(radiant, nullptr) << "the radiant is not on the chart";
    EXPECT_EQ(radiant->Catalogue, vur::CatalogueCode::MeteorShowers);
    qor::info::InfoWindow &w = doubleClick(*radiant);
    ASSERT_TRUE(w.isVisible());
    const QString misc = details(w);
    EXPECT_TRUE(misc.contains(QStringLiteral("Nom de la pluie de météores : Quadrantids"))) << misc.toStdString();
    EXPECT_TRUE(misc.contains(QStringLiteral("Corps parent : 2003 EH1"))) << misc.toStdString();
    EXPECT_TRUE(misc.contains(QStringLiteral("Statut : Etabli"))) << misc.toStdString();
    EXPECT_EQ(panel.cells[1].text, QStringLiteral("IAU Meteor Shower"));
    EXPECT_EQ(panel.cells[19].text, QStringLiteral("Quadrantids"));
    EXPECT_TRUE(sink.boxes().empty());
    w.close();
}

namespace {

// The same list with the chart on Orion.
class MeteorShowerAway : public MeteorShowerChart {
protected:
    QString viewSettings() const override
    {
        return QStringLiteral("Display_dynamic_catalogues=1\r\n") + RunningChart::viewSettings();
    }
};

} // namespace

// The quick search "météore" and a shower's name centres the chart on its radiant.
TEST_F(MeteorShowerAway, TheQuickSearchFindsTheShowerOfTheList)
{
    qor::find::FindService &find = app->services()->find();
    engine().dynamicCatalogues().meteorShowers.displayed = -1;
    find.QuickSearch(QStringLiteral("météore quadrantids"));
    drawn();
    EXPECT_NEAR(engine().view().CentreRA * 180.0 / M_PI, 230.1, 0.05);
    EXPECT_NEAR(engine().view().CentreDE * 180.0 / M_PI, 48.5, 0.05);
}

namespace {

// A 3-degree field on M 31 with the default deep-sky catalogue (RNGC/IC).
class RngcIcChart : public DoubleClickChart {
protected:
    QString viewSettings() const override
    {
        return QStringLiteral("Deepsky_database=11\r\nInfo_integrate=0\r\nMap_field=1\r\nRa_h=0\r\nRa_m=42\r\n"
                              "Ra_s=44\r\nDe_d=41\r\nDe_m=16\r\nDe_s=9\r\nField_x_d=3\r\nField_x_m=0\r\n"
                              "Field_x_s=0\r\nField_y_d=3\r\nField_y_m=0\r\nField_y_s=0\r\n");
    }
};

} // namespace

// A double-click on M 31 of the default deep-sky catalogue opens its RNGC/IC record: the
// catalogue cell, the Messier number beside the designation, the common name, the PGC
// number and identifications, the distance with the "+" that shows the field's
// distances.
TEST_F(RngcIcChart, ADoubleClickOnM31ShowsItsRecordAndItsDistances)
{
    const vur::ChartObject *m31 = find("NGC 224");
    ASSERT_NE(m31, nullptr);
    EXPECT_EQ(m31->Catalogue, vur::CatalogueCode::RngcIc);
    qor::info::ObjectInformationService &service = app->services()->objectInformation();
    const auto renderPanel = service.renderSidePanel;
    qor::info::InfoWindow &w = doubleClick(*m31);
    ASSERT_TRUE(w.isVisible());
    const QString misc = details(w);
    // A picture of the window, to look at.
    w.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("rngcic_m31_info.png")));
    w.close();
    EXPECT_FALSE(qor::test::saysUnconnected(misc)) << misc.toStdString();
    EXPECT_TRUE(misc.contains(QStringLiteral("N° PGC : 2557"))) << misc.toStdString();
    EXPECT_TRUE(misc.contains(QStringLiteral("  UGC 454"))) << misc.toStdString();
    EXPECT_TRUE(misc.contains(QStringLiteral("Galaxie d'Andromède"))) << misc.toStdString();
    EXPECT_EQ(panel.cells[1].text, QStringLiteral("Revised NGC/IC"));
    EXPECT_EQ(panel.cells[2].text, QStringLiteral("NGC 224 / Messier 31"));
    EXPECT_EQ(panel.cells[15].text, QStringLiteral("Galaxie d'Andromède"));
    EXPECT_EQ(panel.cells[13].text, QStringLiteral("Andromède"));
    EXPECT_FALSE(panel.cells[21].text.isEmpty()) << "distance";
    EXPECT_TRUE(panel.moreDistanceInfoVisible);
    EXPECT_TRUE(sink.boxes().empty());

    // The "+" of the side panel (the information integrated in the panel) shows the
    // distances the chart computation wrote.
    qor::chart::SidePanel *side = app->services()->sidePanel();
    ASSERT_NE(side, nullptr);
    app->params().set(IntKey::Info_integrate, 1);
    app->params().set(IntKey::Control_pannel, 1);
    side->Prepare_2I_interface();
    ASSERT_TRUE(renderPanel);
    renderPanel(panel);
    QPushButton *plus = side->moreDistanceInfo();
    ASSERT_TRUE(plus->isVisibleTo(side));
    side->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("rngcic_m31_panel.png")));
    // The other designations' cell shows its beginning.
    QLineEdit *others = side->findChild<QLineEdit *>(QStringLiteral("txt_2I(19)"));
    ASSERT_NE(others, nullptr);
    EXPECT_TRUE(others->text().startsWith(QStringLiteral("PGC 2557"))) << others->text().toStdString();
    EXPECT_EQ(others->cursorPosition(), 0);
    QTest::mouseClick(plus, Qt::LeftButton);
    QCoreApplication::processEvents();
    QString shown;
    for (QWidget *t : QApplication::topLevelWidgets())
        if (auto *text = qobject_cast<qor::info::TextInformationWindow *>(t); text && text->isVisible()) {
            shown = text->text();
            text->close();
        }
    EXPECT_TRUE(shown.contains(QStringLiteral("NGC 224"))) << shown.toStdString();
}

// An SAO star shows the letter of its spectral type in the window and the panel's "T.S."
// cell (the flag byte the chart computation writes).
TEST_F(RunningChart, AnSaoStarShowsItsSpectralLetter)
{
    const vur::ChartObject *betelgeuse = find("SAO 113271");
    ASSERT_NE(betelgeuse, nullptr);
    qor::info::ObjectInformationService &service = app->services()->objectInformation();
    qor::info::ObjectInfo panel;
    service.renderSidePanel = [&](const qor::info::ObjectInfo &i) { panel = i; };
    app->params().set(IntKey::Info_integrate, 0);
    service.ShowObjectInformation(*betelgeuse);
    EXPECT_EQ(panel.cells[9].text, QStringLiteral("M"));
    EXPECT_EQ(service.infoWindow().findChild<QLineEdit *>(QStringLiteral("txtInfoSpectralType"))->text(),
              QStringLiteral("M"));
    service.infoWindow().close();
}

namespace {

// A Guide Star folder written in the discs' layout around the Orion nebula: a star (plate
// 0DUH, epoch 1982.512), a non-stellar object seen on two plates, and a faint star 2.5
// degrees away, every region around with its file; a 2-degree field on the first two with
// the Guide Star as the star catalogue.
class GscChart : public DoubleClickChart {
protected:
    GscChart()
    {
        writeGuideStar({{5, 83.820, -5.440, 0.4, 6.00, 0.07, 6, 0, "0DUH", 'F'},
                        {6, 83.600, -5.100, 1.1, 6.20, 0.31, 0, 3, "0DUH", 'T'},
                        {6, 83.6001, -5.1001, 1.2, 6.30, 0.30, 0, 3, "0DUI", 'T'},
                        {7, 86.300, -5.600, 0.5, 12.90, 0.20, 6, 0, "0DUI", 'F'}},
                       {{"0DUH", 1982.512}, {"0DUI", 1985.25}});
    }
    // The Guide Star folder holding these rows (and the filler of the regions around the
    // field), in place of any written before.
    void writeGuideStar(const std::vector<gsc_files::Row> &rows, const std::map<std::string, double> &plates)
    {
        regions.clear();
        regionOf.clear();
        const std::vector<gsc_files::Bounds> bounds = gsc_files::partition();
        for (const gsc_files::Row &r : rows) {
            const int at = gsc_files::regionAt(bounds, r.ra, r.dec);
            regions[at].push_back(r);
            regionOf[r.id] = at;
        }
        gsc_files::coverBox(regions, bounds, 80.0, 90.0, -9.0, -2.0);
        std::filesystem::remove_all(gsc.path().toStdString() + "/gsc");
        gsc_files::writeCatalogue(gsc.path().toStdString(), regions, plates);
    }
    QString viewSettings() const override
    {
        return QStringLiteral("Star_database=2\r\nGuideStar_path=%1\r\nInfo_integrate=0\r\nMap_field=1\r\n"
                              "Ra_h=5\r\nRa_m=35\r\nRa_s=17\r\nDe_d=-5\r\nDe_m=26\r\nDe_s=24\r\n"
                              "Field_x_d=2\r\nField_x_m=0\r\nField_x_s=0\r\nField_y_d=2\r\nField_y_m=0\r\n"
                              "Field_y_s=0\r\n")
            .arg(gsc.path());
    }
    std::string designation(const char *plate, int number) const
    {
        char d[24];
        std::snprintf(d, sizeof d, "%s %04d-%04d", plate, regionOf.at(number), number);
        return d;
    }
    QTemporaryDir gsc;
    std::map<int, std::vector<gsc_files::Row>> regions;
    std::map<int, int> regionOf;  // by GSC number
};

} // namespace

// The Guide Star folder's entries on the chart: the star in the default star colour, the
// non-stellar object (the latest of its two plates) in the colour of the GSC non-stellar
// objects; a double-click shows each one's catalogue details in the window and the panel.
TEST_F(GscChart, GuideStarsAreDrawnAndADoubleClickShowsTheirDetails)
{
    const vur::ChartObject *star = find(designation("0DUH", 5).c_str());
    const vur::ChartObject *object = find(designation("0DUI", 6).c_str());
    ASSERT_NE(star, nullptr) << "the GSC star is not on the chart";
    ASSERT_NE(object, nullptr) << "the non-stellar object is not on the chart";
    EXPECT_EQ(find(designation("0DUH", 6).c_str()), nullptr) << "one entry per object: its latest plate";
    EXPECT_EQ(star->Catalogue, vur::CatalogueCode::Gsc);
    const QImage &image = picture().buffer();
    const QRgb green = qRgb(0, 255, 0), defaultStar = qor::chart::defaultChartColours()[12];
    EXPECT_EQ(image.pixel(pixelOf(*object)) | 0xFF000000u, green | 0xFF000000u);
    EXPECT_EQ(image.pixel(pixelOf(*star)) | 0xFF000000u, defaultStar | 0xFF000000u);
    const QString shots = qEnvironmentVariable("QOR_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        app->mainWindow()->grab().save(shots + QStringLiteral("/guide-star-chart.png"));

    qor::info::InfoWindow &w = doubleClick(*star);
    ASSERT_TRUE(w.isVisible());
    QString misc = details(w);
    EXPECT_TRUE(misc.contains(QStringLiteral("Plate : 0DUH"))) << misc.toStdString();
    EXPECT_TRUE(misc.contains(QStringLiteral("Code de bande de magnitude : 6"))) << misc.toStdString();
    EXPECT_TRUE(misc.contains(QStringLiteral("Observations multiples : Non"))) << misc.toStdString();
    EXPECT_TRUE(misc.contains(QStringLiteral("Epoque de la plaque : 1982"))) << misc.toStdString();
    EXPECT_EQ(panel.cells[1].text, QStringLiteral("Guide Star"));
    EXPECT_EQ(panel.cells[13].caption, QStringLiteral("Erreur position"));
    EXPECT_TRUE(panel.cells[13].text.startsWith(QStringLiteral("0"))) << panel.cells[13].text.toStdString();
    EXPECT_TRUE(panel.cells[13].text.endsWith(QStringLiteral("40\""))) << panel.cells[13].text.toStdString();
    const QString name = w.findChild<QLineEdit *>(QStringLiteral("txtInfoName"))->text();
    EXPECT_TRUE(name.contains(QString::fromStdString(designation("0DUH", 5)).mid(5))) << name.toStdString();
    if (!shots.isEmpty())
        w.grab().save(shots + QStringLiteral("/guide-star-information.png"));
    w.close();

    qor::info::InfoWindow &v = doubleClick(*object);
    ASSERT_TRUE(v.isVisible());
    EXPECT_EQ(v.findChild<QLineEdit *>(QStringLiteral("txtInfoObject"))->text(), QStringLiteral("Objet non stellaire"));
    misc = details(v);
    EXPECT_TRUE(misc.contains(QStringLiteral("Observations multiples : Oui"))) << misc.toStdString();
    EXPECT_TRUE(sink.boxes().empty());
    v.close();
}

namespace {

// The classes of the Guide Star's CLASS column (GSC 1.1 region tables; STScI's list of the
// classification codes: 0 star, 1 galaxy, 2 blend, 3 non-star, 4 unclassified, 5 defect):
// only class 0 is a star. One object of each of classes 0, 3 and 5, of the same brightness,
// in the 2-degree field on the Orion nebula.
class GscClassesChart : public GscChart {
protected:
    GscClassesChart()
    {
        writeGuideStar({{20, 83.500, -5.800, 0.4, 7.00, 0.10, 6, 0, "0DUH", 'F'},
                        {23, 83.900, -5.000, 0.4, 7.00, 0.10, 6, 3, "0DUH", 'F'},
                        {25, 84.100, -5.700, 0.4, 7.00, 0.10, 6, 5, "0DUH", 'F'}},
                       {{"0DUH", 1982.512}});
    }
};

} // namespace

// Every class but 0 is a non-stellar object: drawn in the colour of the GSC non-stellar
// objects, left out when their display is off, named "Objet non stellaire" in the
// information window; class 0 stays a star.
TEST_F(GscClassesChart, EveryClassButZeroIsANonStellarObject)
{
    struct Case {
        const char *name;
        int number;
        bool nonStellar;
    } const cases[] = {{"class 0 (star)", 20, false}, {"class 3 (non-star)", 23, true}, {"class 5 (defect)", 25, true}};
    const QRgb nonStellarColour = qor::chart::defaultChartColours()[13], starColour = qor::chart::defaultChartColours()[12];
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const vur::ChartObject *o = find(designation("0DUH", k.number).c_str());
        ASSERT_NE(o, nullptr) << "not on the chart";
        EXPECT_EQ(o->Attribute2, k.nonStellar ? 1 : 0);
        const QRgb shown = picture().buffer().pixel(pixelOf(*o)) | 0xFF000000u;
        EXPECT_EQ(shown, (k.nonStellar ? nonStellarColour : starColour) | 0xFF000000u);
        qor::info::InfoWindow &w = doubleClick(*o);
        ASSERT_TRUE(w.isVisible());
        const QString kind = w.findChild<QLineEdit *>(QStringLiteral("txtInfoObject"))->text();
        if (k.nonStellar)
            EXPECT_EQ(kind, QStringLiteral("Objet non stellaire"));
        else
            EXPECT_NE(kind, QStringLiteral("Objet non stellaire"));
        w.close();
    }
    // The non-stellar objects' display off: only the star stays.
    app->params().set(IntKey::Staradv_gscnso, 0);
    engine().ComputeChart(0, 1);
    drawn();
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(find(designation("0DUH", k.number).c_str()) != nullptr, !k.nonStellar);
    }
    EXPECT_TRUE(sink.boxes().empty());
}

// The quick search of the Find window, typed and entered, reads a Guide Star number
// (region-number) while the Guide Star is the chart's catalogue and centres the chart on the
// object, outside the field until then.
TEST_F(GscChart, TheQuickSearchFindsAGuideStarNumber)
{
    qor::find::FindService &find = app->services()->find();
    find.window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&find.window()));
    QLineEdit *box = find.window().quickSearchBox();
    // The box selects its text when it takes the focus: it has it before the typing.
    box->setFocus();
    QCoreApplication::processEvents();
    box->clear();
    QTest::keyClicks(box, QStringLiteral("%1-7").arg(regionOf.at(7)));
    ASSERT_EQ(box->text(), QStringLiteral("%1-7").arg(regionOf.at(7)));
    QTest::keyClick(box, Qt::Key_Return);
    drawn();
    EXPECT_NEAR(engine().view().CentreRA * 180.0 / M_PI, 86.30, 0.001);
    EXPECT_NEAR(engine().view().CentreDE * 180.0 / M_PI, -5.60, 0.001);
    EXPECT_TRUE(sink.boxes().empty());
    find.window().cmdFindClose_Click();
}

// The disc that holds the field is not there: the chart says which disc to put in.
TEST_F(GscChart, AMissingDiscIsAskedFor)
{
    QDir(gsc.filePath(QStringLiteral("gsc/s0000"))).removeRecursively();
    sink.clear();
    engine().ComputeChart(0, 1);
    ASSERT_FALSE(sink.boxes().empty());
    EXPECT_TRUE(sink.boxes().front().text.contains(app->texts().text(226).left(20))) << sink.boxes().front().text.toStdString();
}
