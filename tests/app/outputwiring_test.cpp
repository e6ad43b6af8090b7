// The export, polar-clock and snapshot entries of the running program on the real
// catalogue files: what each writes or draws, and that the main chart is left as it was.
#include "app/application.h"
#include "chart/windows/chartpicture.h"
#include "app/commands/maincommands.h"
#include "app/mainwindow.h"
#include "app/services.h"
#include "chart/wiring/solarsystemservice.h"
#include "chart/solarsystem/solsysdrawing.h"
#include "chart/solarsystem/solsys.h"
#include "core/settings/paramstore.h"
#include "output/windows/snapshotwindow.h"
#include "support/testsupport.h"
#include "vur/vur.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

using namespace qor::app;
using qor::core::IntKey;
using qor::core::StrKey;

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

// Runs `act` on the modal window that the next command opens, once it shows.
void onModal(const char *name, std::function<void(QWidget *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, name, act] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || w->objectName() != QLatin1String(name))
            return;
        timer->stop();
        timer->deleteLater();
        act(w);
    });
    timer->start();
}

void click(QWidget *w, const char *name)
{
    auto *b = w->findChild<QAbstractButton *>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
}

// The program on the real data: Paris on 15 January 2024 at 21:00 UT, a 60-degree field
// view on Orion.
class RunningOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        data = qor::test::dataDir();
        if (!QFileInfo::exists(data + QStringLiteral("/vur.b98")))
            GTEST_SKIP() << "no catalogue data in " << data.toStdString();
        env.programFolder = dir.path();
        env.workFolder = dir.path();
        env.documentsFolder = dir.path();
        env.interactive = false;
        qor::test::writeFile(QDir(dir.path()).filePath(QStringLiteral("qor.ini")),
                             QStringLiteral("[qor]\r\nVersion_product=2115\r\nDisplay_welcome_window=0\r\nCatalog_path=%1\r\n"
                                            "Date_PC_time=0\r\nDate_day=15\r\nDate_month=1\r\nDate_year=%2\r\n"
                                            "Date_hours=21\r\nDate_minutes=0\r\nDate_seconds=0\r\nSynthDisplay=0\r\n"
                                            "Map_field=1\r\nRa_h=5\r\nRa_m=35\r\nRa_s=0\r\nDe_d=2\r\nDe_m=0\r\nDe_s=0\r\n"
                                            "Field_x_d=60\r\nField_x_m=0\r\nField_x_s=0\r\nField_y_d=60\r\n"
                                            "Field_y_m=0\r\nField_y_s=0\r\n")
                                 .arg(data)
                                 .arg(year())
                                 .toUtf8());
        app = std::make_unique<Application>(QStringList{QStringLiteral("qor")}, &sink, env);
        ASSERT_TRUE(app->start());
        app->mainWindow()->resize(1000, 760);
        drawn();
        targets().saveFileDialog = [this](const FileDialogRequest &r) {
            asked << r.title;
            return answer;
        };
        targets().shellOpen = [this](const QString &path) {
            opened << path;
            return 33;
        };
        for (const auto &b : sink.boxes())
            ADD_FAILURE() << "unexpected message: " << b.text.toStdString();
    }
    void TearDown() override
    {
        if (app && app->mainWindow())
            app->mainWindow()->close();
    }
    virtual int year() const { return 2024; }
    CommandTargets &targets() { return app->mainWindow()->commands().targets; }
    qor::chart::ChartPicture &picture() { return *app->mainWindow()->picMap(); }
    qor::chart::ChartEngine &engine() { return app->services()->engine(); }
    void drawn()
    {
        const int before = picture().drawingCount();
        app->RequestChartRedraw();
        waitFor([&] { return picture().drawingCount() > before && app->state().ChartRedrawPending == 0; });
        QCoreApplication::processEvents();
    }
    void run(const char *entry)
    {
        QAction *a = app->mainWindow()->entry(QString::fromLatin1(entry));
        ASSERT_NE(a, nullptr) << entry;
        a->trigger();
    }
    qor::output::SnapshotWindow *snapshotWindow()
    {
        return app->mainWindow()->findChild<qor::output::SnapshotWindow *>(QStringLiteral("fmPhoto"));
    }
    // The chart objects and the view, compared byte for byte.
    QByteArray chartState()
    {
        const auto &list = engine().buffers().ChartObjects;
        QByteArray bytes(reinterpret_cast<const char *>(list.records.data()),
                         qsizetype(std::size_t(list.count) * sizeof(vur::ChartObject)));
        const qor::chart::ChartView &v = engine().view();
        bytes.append(reinterpret_cast<const char *>(&v), sizeof v);
        for (const auto *points : {&engine().buffers().GridPoints, &engine().buffers().ConstellationLinePoints,
                                   &engine().buffers().MilkyWayPoints})
            bytes.append(reinterpret_cast<const char *>(points->data()),
                         qsizetype(std::size_t(points->count) * sizeof(double)));
        return bytes;
    }

    QString data;
    QTemporaryDir dir;
    AppEnvironment env;
    qor::core::RecordingMessageSink sink;
    std::unique_ptr<Application> app;
    QString answer;
    QStringList asked, opened;
};

// The same in 2015, a year whose satellites of Jupiter the library computes.
class RunningOutput2015 : public RunningOutput {
protected:
    int year() const override { return 2015; }
};

} // namespace

TEST_F(RunningOutput, SnapshotLeavesTheMainChartAsItWas)
{
    const QByteArray before = chartState();
    const QImage mainPicture = picture().buffer().copy();
    const int drawings = picture().drawingCount();
    run("SnaphotMenuItem");
    qor::output::SnapshotWindow *w = snapshotWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Capture d'une vue"));
    EXPECT_EQ(w->snapshotCount(), 1);
    EXPECT_EQ(chartState(), before);
    QCoreApplication::processEvents();
    EXPECT_EQ(picture().drawingCount(), drawings);
    EXPECT_EQ(picture().buffer(), mainPicture);
    // The snapshot is the chart at the window's size: far more than its background.
    const QImage &shot = w->image();
    EXPECT_EQ(shot.size(), w->picture()->size());
    int drawnPixels = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            drawnPixels += shot.pixel(x, y) != shot.pixel(0, shot.height() - 1);
    EXPECT_GT(drawnPixels, shot.width() * shot.height() / 4 / 50);
    if (const char *out = std::getenv("QOR_TEST_SCREENSHOTS"))
        w->grab().save(QDir(QString::fromLocal8Bit(out)).filePath(QStringLiteral("fmPhoto-running.png")));
    // The entry again: the same window, the same drawing.
    run("SnaphotMenuItem");
    EXPECT_EQ(snapshotWindow(), w);
    EXPECT_EQ(w->snapshotCount(), 1);
    EXPECT_TRUE(sink.boxes().empty());
}

TEST_F(RunningOutput2015, SnapshotWithoutTheSolarSystemLayer)
{
    // A half-degree view on Jupiter (its disc and satellites), then the snapshot with and without the solar system.
    const qor::chart::SolarSystemPositions &p = app->services()->solarSystem().solsys().positions();
    engine().SetView(float(p.RightAscension[vur::Jupiter]), float(p.Declination[vur::Jupiter]), float(vur::D2R(0.5)),
                     float(vur::D2R(0.5)));
    drawn();
    // The main chart's picking finds Jupiter's satellites where it drew them, also after a
    // snapshot (whose computations clear them and whose drawing adds its own).
    const auto &moons = app->services()->solarSystem().drawer().naturalSatellites().entries;
    const std::size_t drawnMoons = moons.size();
    ASSERT_GT(drawnMoons, 0u);
    const float firstX = moons.front().X;
    run("SnaphotMenuItem");
    qor::output::SnapshotWindow *w = snapshotWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(moons.size(), drawnMoons);
    EXPECT_EQ(moons.front().X, firstX);
    const QImage with = w->image().copy();
    app->params().set(IntKey::Solsys_display, 0);
    click(w, "cmdPhoto");
    const QImage without = w->image();
    // Jupiter's disc at the centre of the snapshot, only when the layer is drawn.
    const QPoint centre(with.width() / 2, with.height() / 2);
    int differing = 0;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
            differing += with.pixel(centre + QPoint(dx, dy)) != without.pixel(centre + QPoint(dx, dy));
    EXPECT_GT(differing, 20);
}

TEST_F(RunningOutput, ExportWritesTheFieldsObjects)
{
    answer = dir.filePath(QStringLiteral("orion.txt"));
    // The separator a French system gives at start-up.
    app->state().LocaleDecimalSeparator = QStringLiteral(",");
    app->params().set(IntKey::Export_open, 1);
    app->params().set(IntKey::Export_mag_bands, 0);
    onModal("fmExport", [](QWidget *d) { click(d, "cmdExport"); });
    run("ExportObjectsMenuItem");
    EXPECT_EQ(asked, QStringList{QStringLiteral("Exportation des objets")});
    const QByteArray file = qor::test::readFile(answer);
    ASSERT_FALSE(file.isEmpty());
    const QList<QByteArray> lines = file.split('\n');
    EXPECT_EQ(lines.front(), QByteArray("AD DE Type Mag Nom\r"));
    // Every chart object the chart shows, in list order, then the bodies inside the field: the
    // objects whose picture point (ScreenCentreX + x Scale, ScreenCentreY - y Scale) lies in the
    // field frame the mask leaves open (half-width RadiusX, half-height RadiusY / PictureAspect
    // on this picture wider than high), but "NGC 1909", which never has a symbol; not those the
    // computation lists under the mask above and below the frame.
    const qor::chart::ChartView &v = engine().view();
    ASSERT_GT(v.PictureAspect, 1.0f);
    const auto &objects = engine().buffers().ChartObjects;
    int shown = 0;
    for (std::int32_t i = 0; i < objects.count; ++i) {
        const vur::ChartObject &o = objects.records[std::size_t(i)];
        shown += std::fabs(o.X * v.Scale) <= v.RadiusX && std::fabs(o.Y * v.Scale) <= v.RadiusY / v.PictureAspect
                         && std::strncmp(o.Designation, "NGC 1909", sizeof o.Designation) != 0
                     ? 1 : 0;
    }
    EXPECT_GE(int(lines.size()) - 2, shown);
    EXPECT_LT(int(lines.size()) - 2, objects.count) << "objects under the mask";
    // Betelgeuse (SAO 113271): 05h55m10.3s +07 24' 25.4" (J2000, Hipparcos), 0.45; its
    // proper motion adds 0.3" of declination by 2024.
    bool betelgeuse = false;
    for (const QByteArray &l : lines)
        if (l.endsWith(" SAO 113271\r")) {
            betelgeuse = true;
            EXPECT_TRUE(l.startsWith("05h55m10s +07\xb0" "24'2")) << l.toStdString();
            EXPECT_TRUE(l.contains("\" Etoile 0,45 SAO")) << l.toStdString();
        }
    EXPECT_TRUE(betelgeuse);
    EXPECT_EQ(opened, QStringList{answer});
    EXPECT_EQ(app->params().get(StrKey::Export_path), dir.path());
    EXPECT_TRUE(sink.boxes().empty());
}

TEST_F(RunningOutput, PolarClockWritesTheDocument)
{
    answer = dir.filePath(QStringLiteral("horloge.pdf"));
    run("PolarClockMenuItem");
    EXPECT_EQ(asked, QStringList{QStringLiteral("Fichier PDF horloge polaire")});
    for (const auto &b : sink.boxes())
        ADD_FAILURE() << b.text.toStdString();
    ASSERT_TRUE(QFileInfo::exists(answer));
    EXPECT_TRUE(qor::test::readFile(answer).startsWith("%PDF-"));
    if (!QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) {
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {answer});
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
    }
    EXPECT_EQ(app->params().get(StrKey::Thc_polar_pdf_path), dir.path());
}

TEST_F(RunningOutput, TheOptionsOpenTheExportedImageOptions)
{
    app->params().set(IntKey::Exportimages_format, 0);
    onModal("fmOptions", [](QWidget *options) {
        onModal("fmOptionsExportImages", [](QWidget *d) {
            if (const char *out = std::getenv("QOR_TEST_SCREENSHOTS"))
                d->grab().save(QDir(QString::fromLocal8Bit(out)).filePath(QStringLiteral("fmOptionsExportImages-running.png")));
            click(d, "optExportImagesFormat(2)");
            QTest::keyClick(d, Qt::Key_Escape);
        });
        click(options, "cmdOptionsMiscExportedImages");
        click(options, "cmdOptionsCancel");
    });
    run("OptionsMenuItem");
    // Stored when the sub-dialog closed, whatever the options dialog did afterwards.
    EXPECT_EQ(app->params().get(IntKey::Exportimages_format), 2);
    for (const auto &b : sink.boxes())
        ADD_FAILURE() << b.text.toStdString();
}
