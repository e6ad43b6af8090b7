// The console's camera pictures, log images, links and the high-resolution view: offscreen
// with real clicks, and the link rules (files, web addresses, log reset and archive) without
// widgets.
#include "observatory/windows/camerapanel.h"
#include "observatory/windows/highresview.h"
#include "observatory/windows/tarvwindow.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "observatory/console/consolecontroller.h"
#include "observatory/console/consolelinks.h"
#include "observatory/link/controllerlink.h"
#include "recordingview.h"
#include "support/testsupport.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using namespace qor;
using namespace qor::observatory;
using core::IntKey;
using core::SngKey;
using core::StrKey;

namespace {

constexpr double kPi = 3.14159265358979323846;

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class NoAsker : public ConsoleAsker {
public:
    Answer ask(const QString &title, const QString &text, bool) override
    {
        questions << title + u'|' + text;
        return answer;
    }
    void message(const QString &text, bool error) override { messages << text + (error ? QStringLiteral(" [E]") : QString()); }
    void information(const QString &text) override { messages << text + QStringLiteral(" [I]"); }
    QString input(const QString &, const QString &) override { return {}; }
    int maintenanceTarget() override { return 3; }
    Answer answer = Answer::No;
    QStringList questions, messages;
};

} // namespace

TEST(ConsoleLinks, FilesAddressesLogsAndTheProgramLabel)
{
    QTemporaryDir work;
    core::ParamStore params;
    core::UiTexts texts;
    test::RecordingConsoleView view;
    ControllerLink link(params, texts, view);
    NoAsker asker;
    ConsoleController console(link, params, texts, asker);
    QStringList opened, infos;
    QDateTime now(QDate(2024, 3, 7), QTime(21, 5, 9));
    ConsoleLinkServices s;
    s.workFolder = [&] { return work.path(); };
    s.now = [&] { return now; };
    s.openFile = [&](const QString &p) { opened << QStringLiteral("file:") + QFileInfo(p).fileName(); };
    s.openUrl = [&](const QString &u) { opened << u; };
    s.info = [&](const QString &t) { infos << t; };
    ConsoleLinks links(console, texts, s);

    // Web addresses: only http(s) with a host.
    struct Row {
        const char *text, *opened;
    } addresses[] = {{"https://meteo.example/seeing?lat=45", "https://meteo.example/seeing?lat=45"},
                     {" http://sat.example/ ", "http://sat.example/"},
                     {"", ""},
                     {"file:///etc/passwd", ""},
                     {"javascript:alert(1)", ""},
                     {"http://", ""},
                     {"ftp://x.example/a", ""}};
    for (const Row &r : addresses)
        EXPECT_EQ(WebAddressToOpen(QString::fromLatin1(r.text)), QString::fromLatin1(r.opened)) << r.text;
    // The weather pages. Without an address of their own they are the built-in pages for the
    // observatory's place (the one its controller reports: 44.1234° N, 5.6789° E); the weather
    // station's page is that of the station chosen in the options. A text that is no web
    // address, a station not chosen or a place not known are said, and nothing opens.
    const QString notWeb = texts.text(10930), noPlace = texts.text(10931), noStation = texts.text(10932);
    ASSERT_FALSE(notWeb.isEmpty() || noPlace.isEmpty() || noStation.isEmpty());
    const QString regional = QStringLiteral("https://www.windy.com/?temp,44.123,5.679,7");
    const QString satellite = QStringLiteral("https://www.windy.com/-Satellite-satellite?satellite,44.123,5.679,6");
    const QString seeing =
        QStringLiteral("https://www.7timer.info/bin/astro.php?lon=5.679&lat=44.123&ac=0&unit=metric&output=internal&tzshift=0");
    struct Link {
        const char *what;
        std::function<void()> click;
        std::function<void()> set;
        QString opened, said;
    } rows[] = {
        {"no place known", [&] { links.labelDoubleClicked(31); }, [&] { link.state().site = {}; }, {}, noPlace},
        {"regional, built in", [&] { links.labelDoubleClicked(31); },
         [&] { link.state().site = {-5.6789 * kPi / 180, 44.1234 * kPi / 180}; }, regional, {}},
        {"satellite, built in", [&] { links.labelDoubleClicked(32); }, [] {}, satellite, {}},
        {"seeing, built in", [&] { links.forecastDoubleClicked(); }, [] {}, seeing, {}},
        {"station not chosen", [&] { links.labelDoubleClicked(33); }, [] {}, {}, noStation},
        {"station chosen", [&] { links.labelDoubleClicked(33); }, [&] { params.set(StrKey::Tarv_wusc, QStringLiteral("IPARIS75")); },
         QStringLiteral("https://www.wunderground.com/dashboard/pws/IPARIS75"), {}},
        {"regional, set", [&] { links.labelDoubleClicked(31); },
         [&] { params.set(StrKey::Tarv_weather_regional_url, QStringLiteral("https://regional.example/")); },
         QStringLiteral("https://regional.example/"), {}},
        {"seeing, set", [&] { links.forecastDoubleClicked(); },
         [&] { params.set(StrKey::Tarv_weather_seeing_url, QStringLiteral(" https://seeing.example/ ")); },
         QStringLiteral("https://seeing.example/"), {}},
        {"station, no web address", [&] { links.labelDoubleClicked(33); },
         [&] { params.set(StrKey::Tarv_weather_station_url, QStringLiteral("file:///etc/passwd")); }, {},
         notWeb.arg(QStringLiteral("file:///etc/passwd"), QStringLiteral("Tarv_weather_station_url"))},
        {"another label", [&] { links.labelDoubleClicked(7); }, [] {}, {}, {}},
    };
    for (Link &r : rows) {
        opened.clear();
        asker.messages.clear();
        r.set();
        r.click();
        EXPECT_EQ(opened, r.opened.isEmpty() ? QStringList() : QStringList{r.opened}) << r.what;
        EXPECT_EQ(asker.messages, r.said.isEmpty() ? QStringList() : QStringList{r.said}) << r.what;
    }

    // Plot files: only an existing regular file goes to the desktop.
    opened.clear();
    const QString plot = work.filePath(QStringLiteral("cw.kst"));
    test::writeFile(plot, "plot");
    const QString fifo = work.filePath(QStringLiteral("pipe.kst"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString &p : {QString(), work.filePath(QStringLiteral("absent.kst")), work.path(), fifo, plot}) {
        params.set(StrKey::Tarv_cw_log_kst_file, p);
        links.logImagePressed(0, false);
        links.logImagePressed(0, true);
    }
    EXPECT_EQ(opened, (QStringList{QStringLiteral("file:cw.kst"), QStringLiteral("file:cw.kst")}));

    // Reset: asked first; No keeps the log; Yes leaves the header alone; a missing log stays
    // missing.
    const QString cw = work.filePath(QStringLiteral("tarv_cw.log"));
    test::writeFile(cw, "old header\r\nline 1\r\nline 2\r\n");
    links.logImagePressed(1, false);
    EXPECT_EQ(asker.questions.value(0), texts.text(8572) + u'|' + texts.text(8571) + QStringLiteral("\nEst ce que vous confirmez ?"));
    EXPECT_EQ(ReadAll(cw), QByteArray("old header\r\nline 1\r\nline 2\r\n"));
    asker.answer = Answer::Yes;
    links.logImagePressed(1, false);
    EXPECT_EQ(ReadAll(cw), QByteArray(kCloudLogHeader) + "\r\n");
    links.logImagePressed(3, false);
    EXPECT_EQ(asker.questions.size(), 3);
    EXPECT_FALSE(QFile::exists(work.filePath(QStringLiteral("tarv_guiding.log"))));

    // Archive: missing log, a copy, a second copy within the same second.
    links.logImagePressed(3, true);
    EXPECT_EQ(asker.messages, QStringList{texts.text(8581)});
    links.logImagePressed(1, true);
    EXPECT_EQ(infos, QStringList{texts.text(8583)});
    EXPECT_EQ(ReadAll(work.filePath(QStringLiteral("2024-03-07-21-05-09 tarv_cw.log"))), ReadAll(cw));
    links.logImagePressed(1, true);
    EXPECT_EQ(asker.messages.value(1), texts.text(8582));
    EXPECT_EQ(infos.size(), 1);

    // The program label: only "Météo" and "Erreur" act; without the program's controller the
    // error box says so.
    links.obsProgDoubleClicked(QStringLiteral("En cours"));
    EXPECT_EQ(asker.messages.size(), 2);
    links.obsProgDoubleClicked(texts.text(6541));
    links.obsProgDoubleClicked(texts.text(8462));
    EXPECT_EQ(asker.messages.mid(2), (QStringList{texts.text(8468) + QStringLiteral(" [E]"), texts.text(8468) + QStringLiteral(" [E]")}));
}

TEST(CameraPanel, TheWebcamTabsNameTheWebcams)
{
    // The tabs read "Webcam 1" and "Webcam 2"; "Cam 1" and "Cam 2" are the lamps' labels.
    QTemporaryDir work;
    core::ParamStore params;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    LinkServices services;
    services.workFolder = [&] { return work.path(); };
    TarvWindow w(params, texts, sink, services);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *tabs = w.findChild<QTabWidget *>(QStringLiteral("SSTabTarvWebcam"));
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Webcam 1"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Webcam 2"));
}

TEST(CameraPanel, PicturesHighResolutionViewAndBoxesWithRealClicks)
{
    QTemporaryDir work;
    core::ParamStore params;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    LinkServices services;
    services.workFolder = [&] { return work.path(); };
    TarvWindow w(params, texts, sink, services);
    w.resize(1200, 900);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    CameraPanel *panel = w.cameraPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->noImageLabel(IpVideo)->text(), texts.text(7747));
    EXPECT_FALSE(panel->control(QStringLiteral("cmdTarvOnOff(4)"))->isEnabled());

    // "RR" and "Out" exclude each other.
    auto *rr = qobject_cast<QCheckBox *>(panel->control(QStringLiteral("chkRoundRobinCamera")));
    auto *out = qobject_cast<QCheckBox *>(panel->control(QStringLiteral("chkOutsideCamera")));
    ASSERT_TRUE(rr && out);
    // A connection enables them.
    EXPECT_FALSE(rr->isEnabled());
    w.controlEnabled(rr->objectName(), true);
    w.controlEnabled(out->objectName(), true);
    QTest::mouseClick(out, Qt::LeftButton);
    QTest::mouseClick(rr, Qt::LeftButton);
    EXPECT_TRUE(rr->isChecked());
    EXPECT_FALSE(out->isChecked());
    QTest::mouseClick(out, Qt::LeftButton);
    EXPECT_FALSE(rr->isChecked());
    EXPECT_TRUE(out->isChecked());

    // A picture is decoded off the window thread; a broken file leaves an empty picture.
    QImage frame(640, 480, QImage::Format_RGB32);
    frame.fill(QColor(30, 60, 200));
    const QString jpeg = work.filePath(QStringLiteral("tarv_vid.jpg"));
    ASSERT_TRUE(frame.save(jpeg, "JPG"));
    panel->loadPicture(IpVideo, jpeg);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->shownImage(IpVideo).isNull(); }, 10000));
    EXPECT_EQ(panel->shownImage(IpVideo).size(), QSize(640, 480));
    const QString broken = work.filePath(QStringLiteral("tarv_wc1.jpg"));
    test::writeFile(broken, QByteArray("\xff\xd8\xff\xe0 broken", 12));
    panel->loadPicture(Webcam1, jpeg);
    panel->loadPicture(Webcam1, broken); // the later request wins
    QTest::qWait(300);
    EXPECT_TRUE(panel->shownImage(Webcam1).isNull());

    // Double-click on the video picture: nothing while the video is off; with it on, the view
    // opens on the video and waits for its first image.
    QTest::mouseDClick(panel->picture(IpVideo), Qt::LeftButton);
    EXPECT_FALSE(panel->hasHighResView() && panel->highResView().isVisible());
    w.link().state().lamps[11] = LampGreen;
    QTest::mouseDClick(panel->picture(IpVideo), Qt::LeftButton);
    ASSERT_TRUE(panel->hasHighResView());
    TarvHighResView &view = panel->highResView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(panel->feeds().HighResViewSource, IpVideo);
    EXPECT_EQ(view.windowTitle(), texts.text(7796));
    EXPECT_EQ(view.closeButton()->text(), QStringLiteral("Fermer"));
    EXPECT_TRUE(view.waiting()->isVisible());
    EXPECT_EQ(view.waiting()->text(), texts.text(7795));
    view.grab().save(QStringLiteral("/tmp/qor-highres-waiting.png"));
    // The video timer's tick loads the last image into the view.
    panel->feeds().tmrIPVideo.stop();
    panel->highResWaiting(false);
    panel->highResLoad(jpeg);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.hasImage(); }, 10000));
    EXPECT_FALSE(view.waiting()->isVisible());
    view.grab().save(QStringLiteral("/tmp/qor-highres-image.png"));

    // The close box hides the view as Close does, stores its place and restarts the timer.
    view.move(150, 90);
    QTest::qWait(50);
    view.close();
    EXPECT_FALSE(view.isVisible());
    EXPECT_TRUE(panel->feeds().tmrIPVideo.isActive());
    EXPECT_EQ(panel->feeds().tmrIPVideo.interval(), 100);
    EXPECT_FLOAT_EQ(params.get(SngKey::Tarv_highres_left), float(view.x() * 15));

    // A double-click on the view's image opens nothing unless it shows the platform's all-sky.
    QTest::mouseDClick(view.image(), Qt::LeftButton);

    // Log images with real presses: the reset asks, Shift archives with an information box.
    const QString cw = work.filePath(QStringLiteral("tarv_cw.log"));
    test::writeFile(cw, "h\r\nl1\r\n");
    sink.presetAnswer(core::Yes);
    auto *logImage = panel->findChild<QLabel *>(QStringLiteral("imgTarv(1)"));
    ASSERT_TRUE(logImage);
    QTest::mouseClick(logImage, Qt::LeftButton);
    EXPECT_EQ(ReadAll(cw), QByteArray(kCloudLogHeader) + "\r\n");
    QTest::mouseClick(logImage, Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_FALSE(sink.boxes().empty());
    EXPECT_EQ(sink.boxes().back().text, texts.text(8583));
    EXPECT_EQ(sink.boxes().back().icon, core::MessageIcon::Information);
    EXPECT_EQ(QDir(work.path()).entryList({QStringLiteral("*-* tarv_cw.log")}).size(), 1);

    w.grab().save(QStringLiteral("/tmp/qor-tarv-cameras.png"));
}

TEST(TarvHighResView, AStoredPlaceBeyondTheScreenComesBackToTheEdge)
{
    core::ParamStore params;
    core::UiTexts texts;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    struct Row {
        float left, top;
        QPoint expected;
    } rows[] = {{1500, 750, QPoint(100, 50)}, {float(screen.width() * 15), 300, QPoint(0, 20)}, {-30, float(screen.height() * 15), QPoint(0, 0)}};
    for (const Row &r : rows) {
        params.set(SngKey::Tarv_highres_left, r.left);
        params.set(SngKey::Tarv_highres_top, r.top);
        TarvHighResView view(params, texts);
        view.showView();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        EXPECT_EQ(view.pos() - screen.topLeft(), r.expected) << r.left << " " << r.top;
    }
}
