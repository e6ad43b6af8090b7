// The running program shows the Sun, the Moon and the planets: the real start-up on the
// real data, Paris on 2024-01-15 at 21:00 UT, the whole sky around the zenith.
#include "app/application.h"
#include "app/chartpicture.h"
#include "app/mainwindow.h"
#include "app/services.h"
#include "chart/solarsystem/solsysdrawing.h"
#include "core/settings/paramstore.h"
#include "support/testsupport.h"
#include "vur/vur.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace qor::app;
using qor::core::IntKey;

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

class SolarSystemOnTheChart : public ::testing::Test {
protected:
    void SetUp() override
    {
        data = qor::test::dataDir();
        if (!QFileInfo::exists(data + QStringLiteral("/vur.b98")))
            GTEST_SKIP() << "no catalogue data in " << data.toStdString();
        ASSERT_TRUE(dir.isValid());
        env.programFolder = env.workFolder = env.documentsFolder = dir.path();
        env.interactive = false;
        QFile ini(QDir(dir.path()).filePath(QStringLiteral("qor.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[qor]\r\nVersion_product=2115\r\nDisplay_welcome_window=0\r\nCatalog_path=%1\r\n"
                                 "Date_PC_time=0\r\nDate_day=15\r\nDate_month=1\r\nDate_year=2024\r\n"
                                 "Date_hours=21\r\nDate_minutes=0\r\nDate_seconds=0\r\n"
                                 "Map_field=0\r\nAz=3.14159265358979\r\nAlt=1.55334303427495\r\n"
                                 "Field_x_d=180\r\nField_x_m=0\r\nField_x_s=0\r\nField_y_d=180\r\n"
                                 "Field_y_m=0\r\nField_y_s=0\r\nFullFieldVisible=1\r\nSynthDisplay=0\r\n"
                                 "Solsys_label_names=0\r\n")
                      .arg(data)
                      .toUtf8());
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
    ChartPicture &picture() { return *app->mainWindow()->picMap(); }
    void drawn()
    {
        const int before = picture().drawingCount();
        app->RequestChartRedraw();
        waitFor([&] { return picture().drawingCount() > before && app->state().ChartRedrawPending == 0; });
        QCoreApplication::processEvents();
    }
    // Pixel of a body on the chart picture.
    QPoint pixelOf(int body)
    {
        const qor::chart::ChartEngine &engine = app->services()->engine();
        const qor::chart::SolarSystemPositions &p = app->services()->solarSystem().solsys().positions();
        const qor::chart::ChartView &v = engine.view();
        const qor::chart::PlanePoint q = qor::chart::ViewProjection(v).toPlane(p.RightAscension[std::size_t(body)],
                                                                             p.Declination[std::size_t(body)]);
        const ProgramConstants &c = app->constants();
        return {int(std::lround(v.pictureX(q.x) / c.ScreenTwipsPerPixelX)),
                int(std::lround(v.pictureY(q.y) / c.ScreenTwipsPerPixelY))};
    }

    QString data;
    QTemporaryDir dir;
    AppEnvironment env;
    qor::core::RecordingMessageSink sink;
    std::unique_ptr<Application> app;
};

} // namespace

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
        at.push_back(pixelOf(r.body));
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
    const QPoint old = pixelOf(vur::Moon);
    app->params().set(IntKey::Date_day, 16);
    app->SecondTick();
    app->services()->solarSystem().solsys().ComputeSolarSystemPositions();
    app->services()->solarSystem().drawOnMainChart();
    const QPoint now = pixelOf(vur::Moon);
    ASSERT_GT((now - old).manhattanLength(), 20);
    EXPECT_EQ((picture().buffer().pixel(old) ^ before.pixel(old)) & 0xFFFFFFu, 0xFFFFFFu) << "white fill XORed away";
    EXPECT_EQ((picture().buffer().pixel(now) ^ before.pixel(now)) & 0xFFFFFFu, 0xFFFFFFu) << "white fill XORed in";
    EXPECT_EQ(picture().drawingCount(), drawings);
}
