// The console window's all-sky picture with real clicks: switched on in passive mode against
// the simulator's service platform, the picture downloaded behind Basic authentication and
// shown once (the camera panel's imgAllSky), the management window opened from the Actions
// menu, the camera switched off again; a disconnection stopping every feed.
#include "observatory/windows/tarvwindow.h"

#include "observatory/console/alarms.h"
#include "observatory/console/allskytimer.h"
#include "observatory/windows/allskypanel.h"
#include "observatory/windows/allskywindow.h"
#include "observatory/windows/camerapanel.h"
#include "observatory/windows/consolecommands.h"
#include "observatory/windows/consoledialogs.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "camerahttpsim.h"
#include "observatorysim.h"
#include "support/testsupport.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace qor;
using namespace qor::observatory;
using core::IntKey;
using core::LngKey;
using core::StrKey;

namespace {

// The console window on the simulator's controllers, with the service platform's all-sky
// camera in `mode` (0 normal, 2 passive) and its picture served by the simulator; shown.
struct PlatformConsole {
    PlatformConsole(const test::ObservatorySim &sim, const QString &workFolder, int mode,
                    const std::function<void(core::ParamStore &)> &more = {})
    {
        sim.pointAt(params);
        params.set(LngKey::Tarv_port_ser, sim.port("ser"));
        params.set(LngKey::Tarv_allsky_http_port, sim.port("http_ser"));
        params.set(IntKey::Tarv_allsky_type, 1);
        params.set(IntKey::Tarv_allsky_mode, std::int16_t(mode));
        if (more)
            more(params);
        services.connectPassword = [] { return QStringLiteral("secret"); };
        services.workFolder = [workFolder] { return workFolder; };
        w = std::make_unique<TarvWindow>(params, texts, sink, services);
        AllSkyOf(*w).services().httpPassword = [] { return QStringLiteral("melk_vorbin"); };
        w->resize(1200, 760);
        w->show();
    }
    core::ParamStore params;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    LinkServices services;
    std::unique_ptr<TarvWindow> w;
};

} // namespace

TEST(AllSkyConsole, PassiveCameraShowsItsPictureInTheConsole)
{
    QTemporaryDir work, served;
    {
        QImage image(1280, 960, QImage::Format_RGB32);
        image.fill(QColor(20, 30, 90));
        image.save(served.filePath(QStringLiteral("sky.jpg")), "JPG");
    }
    test::ObservatorySim sim({QStringLiteral("--time-scale"), QStringLiteral("60"), QStringLiteral("--allsky-image"),
                              served.filePath(QStringLiteral("sky.jpg"))});
    ASSERT_TRUE(sim.started());
    PlatformConsole console(sim, work.path(), 2);
    core::ParamStore &params = console.params;
    const core::UiTexts &texts = console.texts;
    TarvWindow &w = *console.w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    AllSkyPanel *allSky = AllSkyPanelOf(w);
    ASSERT_NE(allSky, nullptr);
    CameraPanel *panel = w.cameraPanel();
    // One all-sky picture in the console, with its label, switches and mode buttons.
    ASSERT_EQ(w.findChildren<QLabel *>(QStringLiteral("imgAllSky")).size(), 1);
    ASSERT_EQ(w.findChildren<QWidget *>(QStringLiteral("cmdTarvOnOff(10)")).size(), 1);
    ASSERT_EQ(w.findChildren<QWidget *>(QStringLiteral("optAllSky(2)")).size(), 1);
    QLabel *image = panel->picture(AllSkyCamera);
    QLabel *noImage = panel->noImageLabel(AllSkyCamera);
    EXPECT_TRUE(image->isAncestorOf(noImage));
    EXPECT_TRUE(qobject_cast<QRadioButton *>(allSky->control(QStringLiteral("optAllSky(2)")))->isChecked());
    EXPECT_FALSE(allSky->control(QStringLiteral("optAllSky(1)"))->isEnabled()) << "disabled until connected";
    EXPECT_EQ(noImage->text(), texts.text(7747));

    QTest::mouseClick(w.connectButton(), Qt::LeftButton);
    auto *on = qobject_cast<QPushButton *>(panel->control(QStringLiteral("cmdTarvOnOff(10)")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return on->isEnabled(); }, 60000)) << w.messages()->toPlainText().toStdString();
    EXPECT_TRUE(allSky->control(QStringLiteral("optAllSky(1)"))->isEnabled()) << "enabled by the connection";
    // A click on a mode button is the setting.
    QTest::mouseClick(allSky->control(QStringLiteral("optAllSky(0)")), Qt::LeftButton);
    EXPECT_EQ(params.get(IntKey::Tarv_allsky_mode), 0);
    QTest::mouseClick(allSky->control(QStringLiteral("optAllSky(2)")), Qt::LeftButton);
    EXPECT_EQ(params.get(IntKey::Tarv_allsky_mode), 2);
    QTest::mouseClick(on, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !image->pixmap().isNull(); }, 30000)) << w.messages()->toPlainText().toStdString();
    EXPECT_EQ(w.lamp(12)->state(), LampGreen);
    EXPECT_TRUE(w.messages()->toPlainText().contains(texts.text(8630)));
    EXPECT_FALSE(noImage->isVisible());
    const QImage shown = image->pixmap().toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.size(), image->size()) << "stretched to the picture";
    EXPECT_NEAR(qBlue(shown.pixel(shown.width() / 2, shown.height() / 2)), 90, 8);
    EXPECT_TRUE(QFile::exists(QDir(work.path()).filePath(QStringLiteral("tarv_as.jpg"))));
    // No exposure was asked in passive mode.
    for (const QString &f : sim.frames())
        EXPECT_FALSE(f.contains(u"tarv_cmd_allsky_exposure")) << f.toStdString();

    // The double-click opens the high-resolution view on the all-sky camera with the image.
    QTest::mouseDClick(image, Qt::LeftButton);
    ASSERT_TRUE(panel->hasHighResView());
    EXPECT_TRUE(panel->highResView().isVisible());
    EXPECT_EQ(panel->feeds().HighResViewSource, AllSkyCamera);
    // Closing it restarts the all-sky timer, whose next tick returns the camera to its low
    // resolution.
    AllSkyOf(w).timer().stop();
    panel->highResView().cmdClose();
    EXPECT_TRUE(AllSkyOf(w).timer().isActive()) << "closing the view restarts the all-sky timer";
    EXPECT_EQ(AllSkyOf(w).timer().interval(), 100);

    // The management window from the Actions menu.
    QMenu *menu = w.actionsMenu();
    QTest::mouseClick(w.actionsButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000));
    QAction *entry = w.menuEntry(QStringLiteral("MenuItemAllSkyManagement"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), texts.text(8637));
    EXPECT_TRUE(entry->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    ASSERT_NE(allSky->management(), nullptr);
    EXPECT_TRUE(allSky->management()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return allSky->management()->statusLabel()->text() == u"Idle"; }, 30000))
        << allSky->management()->statusLabel()->text().toStdString();
    allSky->management()->grab().save(QStringLiteral("/tmp/qor-tarv-allsky-management.png"));
    allSky->management()->hide();

    // The exposure button's menu: the delayed exposure, once the camera reports it can expose.
    sim.command(QStringLiteral("state 3 camera_state=1/0/0/0/2/1/1/-20/-19.5/0/50/x/x/0"));
    ConsoleCommandsPanel *commands = CommandsOf(w);
    QAction *delayed = commands->menuEntry(QStringLiteral("MenuItemDelayedExposure"));
    ASSERT_NE(delayed, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return delayed->isEnabled(); }, 30000));
    auto *more = qobject_cast<QPushButton *>(commands->control(QStringLiteral("cmdCameraExposure(3)")));
    for (int i = 0; i < commands->count(); ++i)
        if (commands->widget(i)->isAncestorOf(more))
            commands->setCurrentIndex(i);
    QTest::mouseClick(more, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return commands->exposureMenu()->isVisible(); }, 5000));
    QTest::mouseClick(commands->exposureMenu(), Qt::LeftButton, {}, commands->exposureMenu()->actionGeometry(delayed).center());
    auto *dialog = w.findChild<DelayedExposureDialog *>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }, 5000));
    QTest::keyClick(dialog, Qt::Key_Escape);

    // The camera ready and the simulator's mount connected: the sky calibration and its two
    // mode buttons are enabled (the focuser is not powered: the focusing buttons stay off).
    QWidget *calibrate = commands->control(QStringLiteral("cmdSkyCalibration"));
    for (int i = 0; i < commands->count(); ++i)
        if (commands->widget(i)->isAncestorOf(calibrate))
            commands->setCurrentIndex(i);
    ASSERT_TRUE(QTest::qWaitFor([&] { return calibrate->isEnabled(); }, 30000));
    EXPECT_TRUE(allSky->control(QStringLiteral("optSkyCalibrationMode(0)"))->isEnabled());
    EXPECT_TRUE(allSky->control(QStringLiteral("optSkyCalibrationMode(1)"))->isEnabled());
    EXPECT_FALSE(commands->control(QStringLiteral("cmdPerformFocus(0)"))->isEnabled());
    w.grab().save(QStringLiteral("/tmp/qor-tarv-telescope.png"));
    commands->setCurrentIndex(0);

    // The main window's switch asks for the main window's change.
    QSignalSpy alone(&w, &TarvWindow::windowAloneClicked);
    QTest::mouseClick(w.windowAloneImage(), Qt::LeftButton);
    EXPECT_EQ(alone.size(), 1);
    w.grab().save(QStringLiteral("/tmp/qor-tarv-allsky.png"));

    QTest::mouseClick(panel->control(QStringLiteral("cmdTarvOnOff(11)")), Qt::LeftButton);
    EXPECT_EQ(w.lamp(12)->state(), LampDarkGreen);
    EXPECT_TRUE(image->pixmap().isNull());
    EXPECT_TRUE(noImage->isVisible());
    EXPECT_EQ(noImage->text(), texts.text(7747));
    EXPECT_TRUE(w.messages()->toPlainText().contains(texts.text(8631)));

    // The PC's all-sky camera in the view, then the video's double-click: the all-sky camera
    // is first returned to its low resolution.
    params.set(IntKey::Tarv_allsky_type, 0);
    w.link().state().capabilities[std::size_t(Capability::vcas)] = 2; // as the PC's handshake gives it for kind 0
    w.link().state().lamps[12] = LampGreen;
    w.link().state().lamps[11] = LampGreen;
    auto sent = [&](const char *frame) {
        for (const QString &f : sim.frames())
            if (f.contains(QLatin1String(frame)))
                return true;
        return false;
    };
    QTest::mouseDClick(image, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent("tarv_cmd_allsky_resolution;high;$"); }, 10000))
        << w.link().state().capabilities[std::size_t(Capability::vcas)] << ' ' << w.link().state().lamps[12] << ' '
        << panel->feeds().HighResViewSource << ' ' << sim.frames().join(u'|').right(600).toStdString();
    EXPECT_EQ(panel->feeds().HighResViewSource, AllSkyCamera);
    QTest::mouseDClick(panel->picture(IpVideo), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sent("tarv_cmd_allsky_resolution;low;$"); }, 10000));
    EXPECT_EQ(panel->feeds().HighResViewSource, IpVideo);
    panel->highResView().cmdClose();
}

// What the link writes over a camera picture (an FTP failure's 7997, "Non connecté" once
// disconnected) shows on that picture's label.
TEST(AllSkyConsole, TheLinksNoImageTextsReachThePictures)
{
    QTemporaryDir work;
    core::ParamStore params;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    LinkServices services;
    services.workFolder = [&work] { return work.path(); };
    TarvWindow w(params, texts, sink, services);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    CameraPanel *panel = w.cameraPanel();
    struct Row {
        int camera;
        const char *label;
        int text;
    } rows[] = {{AllSkyCamera, "lblAllSkyNoImage", 7997}, {Webcam1, "lblWebcamNoImage1", 7798}, {Webcam2, "lblWebcamNoImage2", 7798}};
    for (const Row &r : rows) {
        panel->hideNoImage(r.camera);
        Cell cell;
        cell.caption = texts.text(r.text);
        w.link().state().cells.insert(QString::fromLatin1(r.label), cell);
        w.cellChanged(QString::fromLatin1(r.label));
        EXPECT_FALSE(panel->noImageLabel(r.camera)->isHidden()) << r.label;
        EXPECT_EQ(panel->noImageLabel(r.camera)->text(), texts.text(r.text)) << r.label;
    }
    // The disconnected console's "Non connecté" on all four.
    panel->hideNoImage(AllSkyCamera);
    w.link().LoadConsole();
    EXPECT_FALSE(panel->noImageLabel(AllSkyCamera)->isHidden());
    EXPECT_EQ(panel->noImageLabel(AllSkyCamera)->text(), texts.text(7747));
}

// A disconnection, by the Déconnecter button or by the loss of controllers 1 and 2, stops every
// timer the console drives (the all-sky camera's, the webcams', the IP video's, the alarms')
// and closes the high-resolution view without restarting the timer of the camera it showed:
// the service platform and the video server then get no request any more.
TEST(AllSkyConsole, ADisconnectionStopsEveryFeedAndClosesTheView)
{
    for (const bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "Déconnecter" : "controllers 1 and 2 lost");
        QTemporaryDir work, served;
        {
            QImage image(320, 240, QImage::Format_RGB32);
            image.fill(QColor(20, 30, 90));
            image.save(served.filePath(QStringLiteral("sky.jpg")), "JPG");
        }
        test::ObservatorySim sim({QStringLiteral("--time-scale"), QStringLiteral("60"), QStringLiteral("--allsky-image"),
                                  served.filePath(QStringLiteral("sky.jpg"))});
        ASSERT_TRUE(sim.started());
        test::CameraHttpSim video;
        ASSERT_NE(video.port, 0);
        PlatformConsole console(sim, work.path(), 0, [&video](core::ParamStore &p) {
            p.set(LngKey::Tarv_ipvideo_port, video.port);
            p.set(LngKey::Tarv_ipvideo_polling, 1);
            p.set(IntKey::Tarv_ipvideo_check_power, 0);
        });
        TarvWindow &w = *console.w;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        CameraPanel *panel = w.cameraPanel();
        auto *alarms = w.findChild<AlarmMonitor *>(QStringLiteral("alarmMonitor"));
        ASSERT_NE(alarms, nullptr);
        QTimer *alarmTimer = &alarms->timer();
        auto exposures = [&] { return int(sim.frames().filter(QStringLiteral("S<tarv_cmd_allsky_exposure")).size()); };

        QTest::mouseClick(w.connectButton(), Qt::LeftButton);
        auto *allSkyOn = panel->control(QStringLiteral("cmdTarvOnOff(10)"));
        auto *videoOn = panel->control(QStringLiteral("cmdTarvOnOff(8)"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return allSkyOn->isEnabled() && videoOn->isEnabled(); }, 60000))
            << w.messages()->toPlainText().toStdString();
        QTest::mouseClick(allSkyOn, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return exposures() == 1; }, 30000)) << w.messages()->toPlainText().toStdString();
        QTest::mouseClick(videoOn, Qt::LeftButton);
        ASSERT_TRUE(video.waitForRequest(QStringLiteral("/Jpeg/CamImg.jpg 401"), 2, 30000)) << video.requests().join(u'|').toStdString();
        panel->feeds().tmrWebcams.start(1000); // as the webcam switch leaves it
        QTest::mouseDClick(panel->picture(AllSkyCamera), Qt::LeftButton);
        ASSERT_TRUE(panel->highResVisible());
        EXPECT_TRUE(AllSkyOf(w).timer().isActive());
        EXPECT_TRUE(panel->feeds().tmrIPVideo.isActive());
        EXPECT_TRUE(alarmTimer->isActive()) << "the alarms are watched while connected";

        if (byButton) {
            QTest::mouseClick(w.disconnectButton(), Qt::LeftButton);
        } else {
            sim.command(QStringLiteral("close 1"));
            sim.command(QStringLiteral("close 2"));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.connectButton()->isEnabled() && !w.disconnectButton()->isEnabled(); }, 30000))
            << w.messages()->toPlainText().toStdString();
        EXPECT_FALSE(panel->highResVisible());
        EXPECT_FALSE(AllSkyOf(w).timer().isActive());
        EXPECT_FALSE(panel->feeds().tmrIPVideo.isActive());
        EXPECT_FALSE(panel->feeds().tmrWebcams.isActive());
        EXPECT_FALSE(alarmTimer->isActive());
        // Nothing asks the platform or the video server any more (the view's closing restarts
        // no timer, and no tick under way sends its request afterwards). A request that left
        // just before the disconnection can reach a peer's log a little after it on a loaded
        // machine: the counts are taken once both logs have been still for half a second, then
        // stay still. A feed left running asks again within a second (the video is polled every
        // second), which the 3 s that follow see, however long the settling took.
        int exposuresThen = exposures();
        qsizetype videoThen = video.requests().size();
        QElapsedTimer still, settling;
        still.start();
        settling.start();
        while (still.elapsed() < 500 && settling.elapsed() < 10000) {
            QTest::qWait(50);
            if (exposures() != exposuresThen || video.requests().size() != videoThen) {
                exposuresThen = exposures();
                videoThen = video.requests().size();
                still.restart();
            }
        }
        QTest::qWait(3000);
        EXPECT_EQ(exposures(), exposuresThen);
        EXPECT_EQ(video.requests().size(), videoThen) << video.requests().join(u'|').toStdString();
        EXPECT_FALSE(AllSkyOf(w).timer().isActive());
        EXPECT_FALSE(panel->feeds().tmrIPVideo.isActive());
    }
}
