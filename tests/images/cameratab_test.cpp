// The picture window's camera tab offscreen with real clicks, on a fake camera that writes a
// FITS star field for each exposure and whose sensor follows its set point: connection and
// filters, an exposure shown and logged with its countdown, a refused exposure time, stop,
// time-out, disconnection during an exposure, continuous acquisition, the camera lost in a
// tick, the temperature button, and King's procedure to its sub-frame loop.
#include "images/windows/cameratab.h"
#include "images/windows/thresholdcontrols.h"

#include "core/colourhelpers.h"
#include "images/beeptone.h"
#include "telescope/camera/indicamera.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "imagefixtures.h"
#include "support/muteserver.h"
#include "support/indiserverprocess.h"
#include "support/refusingport.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

using namespace qor;
using namespace qor::images;
using namespace qor::test::images;

class FakeCamera : public telescope::Camera {
public:
    // Test-side state.
    QStringList slotNames{"L", "R", "Filter 3", "B"};
    int namesAfterMs = 0; // the wheel's names come this long after the link
    bool temperatureControl = true;
    int readyAfterMs = 100; // -1: never
    int status = 2;
    double t = 20, setpoint = 20;
    bool cooler = true;
    std::vector<QString> calls;
    struct Exposure {
        double seconds;
        bool light;
        int bin, x, y, w, h, filter;
    };
    std::vector<Exposure> exposures;
    int aborts = 0;
    double starX = 60, starY = 45; // where the next image has its star (0-based, bottom row 0)
    static constexpr int W = 160, H = 120;

    void link(int, std::function<void(bool)> done) override
    {
        m_linkClock.start();
        m_linked = true;
        done(true);
    }
    bool serverFailed() const override { return false; }
    bool linked() const override { return m_linked && status >= 2; }
    bool unlink() override
    {
        m_linked = false;
        return true;
    }
    bool hasFilterWheel() const override { return true; }
    QStringList filterNames() const override
    {
        return namesAfterMs > 0 && m_linkClock.elapsed() < namesAfterMs ? QStringList() : slotNames;
    }
    bool setFilter(int slot) override
    {
        m_filter = slot;
        return true;
    }
    bool canSetTemperature() const override { return temperatureControl; }
    std::optional<int> sensorWidth() const override { return W; }
    std::optional<int> sensorHeight() const override { return H; }
    bool setBinning(int bin) override
    {
        m_bin = bin;
        return true;
    }
    int binX() const override { return m_bin; }
    int binY() const override { return m_bin; }
    bool setFullFrame() override { return setSubFrame(0, 0, W, H); }
    bool setSubFrame(int x, int y, int w, int h) override
    {
        m_frame = {x, y, w, h};
        calls.push_back(QStringLiteral("frame %1 %2 %3 %4").arg(x).arg(y).arg(w).arg(h));
        return true;
    }
    bool expose(double seconds, bool light) override
    {
        if (!linked())
            return false;
        exposures.push_back({seconds, light, m_bin, m_frame[0], m_frame[1], m_frame[2], m_frame[3], m_filter});
        m_clock.start();
        m_exposing = true;
        return true;
    }
    bool imageReady() const override
    {
        return m_exposing && readyAfterMs >= 0 && m_clock.elapsed() >= readyAfterMs;
    }
    bool abortExposure() override
    {
        ++aborts;
        m_exposing = false;
        return true;
    }
    bool saveImage(const QString &path) override
    {
        if (!imageReady())
            return false;
        m_exposing = false;
        const int w = m_frame[2] / m_bin, h = m_frame[3] / m_bin;
        if (!writeFits16(path, w, h,
                         skyImage(w, h, 1000, {{(starX - m_frame[0]) / m_bin, (starY - m_frame[1]) / m_bin, 2.0, 20000}})))
            return false;
        // A file cut short (a BLOB the server sent in part): written, but no image reads from it.
        return !cutShort || QFile::resize(path, 2880 + 600);
    }
    bool cutShort = false;
    std::optional<int> cameraStatus() const override { return status; }
    std::optional<bool> coolerOn() const override { return cooler; }
    bool setCoolerOn(bool on) override
    {
        cooler = on;
        return true;
    }
    std::optional<double> temperature() const override { return t; }
    std::optional<double> coolerPower() const override { return 50.0; }
    std::optional<double> temperatureSetpoint() const override { return setpoint; }
    bool setTemperatureSetpoint(double c) override
    {
        setpoint = c;
        calls.push_back(QStringLiteral("setpoint %1").arg(c));
        return true;
    }

private:
    bool m_linked = false;
    bool m_exposing = false;
    int m_bin = 1, m_filter = -1;
    std::array<int, 4> m_frame{0, 0, W, H};
    QElapsedTimer m_clock;
    QElapsedTimer m_linkClock;
};

// Remembers every box, and lets the test look at the tab as each box opens.
class WatchingSink : public core::RecordingMessageSink {
public:
    std::function<void(const QString &text)> opening;
    void show(core::MessageIcon icon, const QString &title, const QString &text) override
    {
        if (opening)
            opening(text);
        RecordingMessageSink::show(icon, title, text);
    }
};

struct Tab : ::testing::Test {
    QTemporaryDir work;
    core::UiTexts texts;
    WatchingSink sink;
    core::Messages messages{texts, sink};
    core::ParamStore params;
    PictureModel model{messages, params, PictureEnvironment{work.path(), work.path(), 0, 20000}};
    std::unique_ptr<PictureWindow> w;
    CameraTab *tab = nullptr;
    FakeCamera *camera = nullptr;
    QStringList log;
    std::vector<std::tuple<int, int, QString>> actions;
    QStringList timer;

    void SetUp() override
    {
        w = std::make_unique<PictureWindow>(model, texts);
        tab = w->cameraTab();
        ASSERT_NE(tab, nullptr);
        tab->makeCamera = [this] {
            auto c = std::make_unique<FakeCamera>();
            camera = c.get();
            return c;
        };
        tab->hooks.log = [this](const QString &l) { log << l; };
        tab->hooks.setAction = [this](int b, int m, const QString &c) { actions.emplace_back(b, m, c); };
        tab->hooks.setKingTimer = [this](const QString &t) { timer << t; };
        tab->hooks.beep = [](int, int, int) {};
        w->resize(1000, 760);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        static_cast<QTabWidget *>(w->findChild<QWidget *>(QStringLiteral("SSTabPicFeatures")))->setCurrentIndex(1);
    }
    template <class T = QWidget> T *control(const char *name) const
    {
        return qobject_cast<T *>(tab->control(QLatin1String(name)));
    }
    void click(const char *name) { QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton); }
    // Lets events run until `done` holds or the time is up (no event loop of its own).
    static bool until(const std::function<bool()> &done, int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
    }
    // One full-frame exposure through AcquireImage, waited for: its result, or nothing when it
    // has not ended within ms.
    std::optional<bool> acquire(int ms = 10000)
    {
        auto result = std::make_shared<std::optional<bool>>();
        tab->AcquireImage(true, -1, -1, -1, -1, false, 0, 0, [result](bool ok) { *result = ok; });
        until([&] { return result->has_value(); }, ms);
        return *result;
    }
    void connectCamera()
    {
        click("cmdAcqConnect");
        ASSERT_TRUE(until([this] { return tab->cameraConnected(); }))
            << (sink.boxes().empty() ? "" : sink.boxes()[0].text.toStdString());
    }
    void setExposure(const char *text)
    {
        QLineEdit *box = control<QLineEdit>("txtAcqSeconds");
        box->clear();
        QTest::keyClicks(box, QLatin1String(text));
    }
    // Runs `act` from the event loop once `when` holds (checked every 10 ms).
    void whenever(std::function<bool()> when, std::function<void()> act)
    {
        auto *t = new QTimer(w.get());
        QObject::connect(t, &QTimer::timeout, [t, when, act] {
            if (when()) {
                t->stop();
                t->deleteLater();
                act();
            }
        });
        t->start(10);
    }
    bool logged(int text) const { return log.contains(texts.text(text)); }
    void shot(const QString &name) const
    {
        const QString dir = qEnvironmentVariable("QOR_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            w->grab().save(dir + QLatin1Char('/') + name);
    }
};

// The tab's waits are machines on timers: every click returns at once while the camera works,
// and no event loop ever runs inside another (a probe timer records the loop depth).
TEST_F(Tab, WaitsReturnAtOnceAndNestNoEventLoop)
{
    int deepest = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout,
                     [&deepest] { deepest = std::max(deepest, QThread::currentThread()->loopLevel()); });
    probe.start(2);
    QElapsedTimer t;
    auto returnsAtOnce = [&](const char *button) {
        t.start();
        click(button);
        return t.elapsed() < 300;
    };
    // The wheel's names come 800 ms after the link.
    tab->makeCamera = [this] {
        auto c = std::make_unique<FakeCamera>();
        c->namesAfterMs = 800;
        camera = c.get();
        return c;
    };
    EXPECT_TRUE(returnsAtOnce("cmdAcqConnect"));
    ASSERT_TRUE(until([this] { return tab->cameraConnected(); }));
    EXPECT_EQ(control<QComboBox>("cmbFilterList")->count(), 2);

    setExposure("1");
    camera->readyAfterMs = 1000;
    EXPECT_TRUE(returnsAtOnce("cmdAcqAcquire"));
    EXPECT_FALSE(logged(6307));
    EXPECT_FALSE(control("cmdAcqAcquire")->isEnabled());
    // A second acquisition while one runs is refused.
    tab->acquireClicked();
    tab->continuousClicked();
    tab->kingClicked();
    EXPECT_EQ(camera->exposures.size(), 1u);
    ASSERT_TRUE(until([this] { return logged(6307); }));
    EXPECT_EQ(camera->exposures.size(), 1u);

    // King: the first image, the star, a 1 s lapse, the second image, the sub-frames.
    setExposure("0.05");
    camera->readyAfterMs = 30;
    control<QLineEdit>("txtAcqKingLapse")->setText(QStringLiteral("1"));
    EXPECT_TRUE(returnsAtOnce("cmdAcqKing"));
    ASSERT_TRUE(until([this] { return logged(6309); }));
    w->star() = {};
    w->star().selected = true;
    w->star().x = 60;
    w->star().y = 45;
    tab->actionPressed(1, 3);
    ASSERT_TRUE(until([this] { return logged(6322); }));
    w->star().selected = true;
    w->star().x = 70;
    tab->actionPressed(1, 3);
    ASSERT_TRUE(until([this] { return logged(6332); }));
    tab->actionPressed(1, 3);
    ASSERT_TRUE(until([this] { return camera->exposures.size() >= 6; }));
    tab->actionPressed(2, 5);
    ASSERT_TRUE(until([this] { return logged(6314); }));
    EXPECT_EQ(deepest, 0);
}

// The tab's clock read as milliseconds since midnight passes 24:00 during an exposure and
// during King's lapse: the countdowns, the time-out and the lapse go on counting.
TEST_F(Tab, WaitsCountOnTheMonotonicClockAcrossMidnight)
{
    qint64 clockMs = (23 * 3600 + 59 * 60 + 58) * 1000LL; // "23:59:58"
    tab->clock = [&clockMs] { return clockMs; };
    connectCamera();
    params.set(core::IntKey::ACQ_option_timeout, 2);
    setExposure("3");
    camera->readyAfterMs = -1;
    click("cmdAcqAcquire");
    auto shows = [this](const char *caption) {
        return until([this, caption] { return !timer.isEmpty() && timer.back() == QLatin1String(caption); }, 3000);
    };
    EXPECT_TRUE(shows("3"));
    clockMs += 1000; // 23:59:59
    EXPECT_TRUE(shows("2"));
    clockMs += 1000; // 00:00:00
    EXPECT_TRUE(shows("1"));
    clockMs += 1000;
    EXPECT_TRUE(shows(">>>")); // after "0" held half a second
    EXPECT_EQ(timer.mid(timer.size() - 2), (QStringList{"0", ">>>"}));
    clockMs += 1900; // 4.9 s of the 5 allowed
    QTest::qWait(150);
    EXPECT_FALSE(logged(6301));
    EXPECT_TRUE(tab->busy());
    clockMs += 200;
    ASSERT_TRUE(until([this] { return logged(6301); }, 3000));
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes()[0].text, texts.text(6298));
    EXPECT_EQ(camera->aborts, 1);

    // A 10 s lapse started at 23:59:55.
    clockMs = (23 * 3600 + 59 * 60 + 55) * 1000LL;
    params.set(core::IntKey::ACQ_option_timeout, 30);
    setExposure("0.05");
    camera->readyAfterMs = 20;
    control<QLineEdit>("txtAcqKingLapse")->setText(QStringLiteral("10"));
    click("cmdAcqKing");
    ASSERT_TRUE(until([this] { return tab->kingStep() == CameraTab::KingStep::FirstStar; }));
    clockMs += 2000; // 23:59:57
    w->star().selected = true;
    tab->actionPressed(1, 3);
    ASSERT_EQ(tab->kingStep(), CameraTab::KingStep::Lapse);
    EXPECT_TRUE(shows("8"));
    clockMs += 7900; // 00:00:04.9
    EXPECT_TRUE(shows("0"));
    QTest::qWait(150);
    EXPECT_EQ(tab->kingStep(), CameraTab::KingStep::Lapse);
    clockMs += 100; // 00:00:05, ten seconds after the start
    ASSERT_TRUE(until([this] { return tab->kingStep() == CameraTab::KingStep::SecondStar; }));
    EXPECT_EQ(camera->exposures.size(), 3u);
}

// Closing the picture window ends the camera's work in every kind of wait; the camera stays
// linked and the controls come back.
TEST_F(Tab, ClosingTheWindowEndsTheWaits)
{
    // While the link is being made: the connection is dropped.
    tab->makeCamera = [this] {
        struct SlowCamera : FakeCamera {
            std::function<void(bool)> pending;
            void link(int, std::function<void(bool)> done) override { pending = std::move(done); }
        };
        auto c = std::make_unique<SlowCamera>();
        camera = c.get();
        return c;
    };
    click("cmdAcqConnect");
    EXPECT_TRUE(tab->busy());
    click("cmdAcqConnect"); // a second click while linking is ignored
    w->close();
    EXPECT_FALSE(tab->busy());
    EXPECT_EQ(tab->camera(), nullptr);
    EXPECT_EQ(control<QPushButton>("cmdAcqConnect")->text(), texts.text(10100));
    w->show();

    tab->makeCamera = [this] {
        auto c = std::make_unique<FakeCamera>();
        camera = c.get();
        return c;
    };
    connectCamera();
    // A single exposure and a continuous run: stopped and aborted in the camera.
    setExposure("5");
    camera->readyAfterMs = -1;
    for (const char *button : {"cmdAcqAcquire", "cmdAcqContinuous"}) {
        log.clear();
        const int aborts = camera->aborts;
        click(button);
        ASSERT_TRUE(tab->busy()) << button;
        w->close();
        ASSERT_TRUE(until([this] { return !tab->busy(); }, 2000)) << button;
        EXPECT_EQ(camera->aborts, aborts + 1) << button;
        EXPECT_TRUE(logged(6300)) << button;
        EXPECT_TRUE(tab->cameraConnected()) << button;
        EXPECT_TRUE(control("cmdAcqAcquire")->isEnabled()) << button;
        EXPECT_EQ(std::get<1>(actions.back()), 2) << button;
        w->show();
    }
}

// King's procedure as a machine: each row brings it to a step, sends one event and checks the
// step it goes to, the line it logs and, when it ends, the controls and the first action button.
enum class KingEvent { Continue, Cancel, Stop, StopSubFrames, CameraLost, WindowClosed, LapseElapsed };
struct KingRow {
    const char *name;
    CameraTab::KingStep from;
    KingEvent event;
    CameraTab::KingStep to;
    int logs;          // a new log line starts with this text; 0: nothing logged
    bool controlsOn;   // when it ends
    int aborts;        // exposures aborted in the camera
};

struct KingMachine : Tab, ::testing::WithParamInterface<KingRow> {
    qint64 clockMs = 1'000'000;
    static constexpr qint64 kLapseMs = 100'000;

    void pick(double x, double y)
    {
        w->star().selected = true;
        w->star().x = x;
        w->star().y = y;
        tab->actionPressed(1, 3);
    }
    bool reaches(CameraTab::KingStep s) const
    {
        return until([this, s] { return tab->kingStep() == s; }, 5000);
    }
    // Brings the procedure to `target`, holding the exposure of that step in the camera.
    void bringTo(CameraTab::KingStep target)
    {
        using K = CameraTab::KingStep;
        auto readyAfter = [&](K step) { camera->readyAfterMs = target == step ? -1 : 20; };
        readyAfter(K::FirstImage);
        click("cmdAcqKing");
        ASSERT_EQ(tab->kingStep(), K::FirstImage);
        if (target == K::FirstImage)
            return;
        ASSERT_TRUE(reaches(K::FirstStar));
        if (target == K::FirstStar)
            return;
        pick(60, 45);
        ASSERT_EQ(tab->kingStep(), K::Lapse);
        if (target == K::Lapse)
            return;
        readyAfter(K::SecondImage);
        clockMs += kLapseMs;
        ASSERT_TRUE(reaches(K::SecondImage));
        if (target == K::SecondImage)
            return;
        ASSERT_TRUE(reaches(K::SecondStar));
        if (target == K::SecondStar)
            return;
        readyAfter(K::FirstSubFrame);
        pick(70, 45);
        ASSERT_EQ(tab->kingStep(), K::FirstSubFrame);
        if (target == K::FirstSubFrame)
            return;
        ASSERT_TRUE(reaches(K::Adjust));
        if (target == K::Adjust)
            return;
        camera->readyAfterMs = -1;
        tab->actionPressed(1, 3);
        ASSERT_EQ(tab->kingStep(), K::SubFrames);
    }
    void send(KingEvent e)
    {
        switch (e) {
        case KingEvent::Continue: pick(70, 45); break;
        case KingEvent::Cancel: tab->actionPressed(1, 4); break;
        case KingEvent::Stop: click("cmdAcqStop"); break;
        case KingEvent::StopSubFrames:
            tab->actionPressed(2, 5);
            if (tab->kingStep() == CameraTab::KingStep::SubFrames)
                camera->readyAfterMs = 20; // the sub-frame under way comes in
            break;
        case KingEvent::CameraLost:
            camera->status = 0;
            tab->cameraTick();
            break;
        case KingEvent::WindowClosed: w->close(); break;
        case KingEvent::LapseElapsed: clockMs += kLapseMs; break;
        }
    }
};

TEST_P(KingMachine, EventMovesTheStep)
{
    const KingRow &row = GetParam();
    tab->clock = [this] { return clockMs; };
    params.set(core::IntKey::ACQ_option_timeout, 30000); // the lapse never times an exposure out
    params.set(core::IntKey::ACQ_option_king_extension, 1);
    control<QLineEdit>("txtAcqKingLapse")->setText(QString::number(kLapseMs / 1000));
    connectCamera();
    setExposure("0.05");
    bringTo(row.from);
    ASSERT_EQ(tab->kingStep(), row.from);
    const int aborts = camera->aborts;
    const qsizetype lines = log.size();
    actions.clear();
    camera->readyAfterMs = -1; // an exposure the event starts stays under way
    send(row.event);
    if (row.to != row.from) {
        ASSERT_TRUE(reaches(row.to)) << "still at step " << int(tab->kingStep());
    }
    QTest::qWait(120); // nothing more happens
    EXPECT_EQ(tab->kingStep(), row.to);
    const QStringList added = log.mid(lines);
    if (row.logs == 0) {
        EXPECT_TRUE(added.isEmpty()) << added.join('\n').toStdString();
    } else {
        const QString expected = texts.text(row.logs);
        EXPECT_TRUE(std::any_of(added.begin(), added.end(), [&](const QString &l) { return l.startsWith(expected); }))
            << "expected " << expected.toStdString() << ", got:\n" << added.join('\n').toStdString();
    }
    EXPECT_EQ(camera->aborts - aborts, row.aborts);
    if (row.to == CameraTab::KingStep::Idle) {
        EXPECT_FALSE(tab->busy());
        EXPECT_EQ(control("cmdAcqKing")->isEnabled(), row.controlsOn);
        EXPECT_EQ(control("cmdAcqAcquire")->isEnabled(), row.controlsOn);
        ASSERT_FALSE(actions.empty());
        const auto last1 = std::find_if(actions.rbegin(), actions.rend(), [](const auto &a) { return std::get<0>(a) == 1; });
        ASSERT_NE(last1, actions.rend());
        EXPECT_EQ(std::get<1>(*last1), 2); // "Copier le log"
        EXPECT_TRUE(timer.isEmpty() || timer.back().isEmpty());
    } else {
        EXPECT_FALSE(control("cmdAcqKing")->isEnabled());
    }
}

using K = CameraTab::KingStep;
using E = KingEvent;
// Images: FirstImage, SecondImage, FirstSubFrame (an exposure under way). Waits for the user:
// FirstStar, SecondStar, Adjust. The lapse. The sub-frame loop (an exposure under way).
const KingRow kKingRows[] = {
    {"FirstImage_Continue", K::FirstImage, E::Continue, K::FirstImage, 0, false, 0},
    {"FirstImage_Cancel", K::FirstImage, E::Cancel, K::FirstImage, 0, false, 0},
    {"FirstImage_Stop", K::FirstImage, E::Stop, K::Idle, 6329, true, 1},
    {"FirstImage_StopSubFrames", K::FirstImage, E::StopSubFrames, K::FirstImage, 0, false, 0},
    {"FirstImage_CameraLost", K::FirstImage, E::CameraLost, K::Idle, 6329, false, 0},
    {"FirstImage_WindowClosed", K::FirstImage, E::WindowClosed, K::Idle, 6329, true, 1},
    {"FirstImage_LapseElapsed", K::FirstImage, E::LapseElapsed, K::FirstImage, 0, false, 0},
    {"FirstStar_Continue", K::FirstStar, E::Continue, K::Lapse, 6320, false, 0},
    {"FirstStar_Cancel", K::FirstStar, E::Cancel, K::Idle, 6313, true, 0},
    {"FirstStar_Stop", K::FirstStar, E::Stop, K::FirstStar, 0, false, 0},
    {"FirstStar_CameraLost", K::FirstStar, E::CameraLost, K::Idle, 6329, false, 0},
    {"FirstStar_WindowClosed", K::FirstStar, E::WindowClosed, K::Idle, 6313, true, 0},
    {"FirstStar_LapseElapsed", K::FirstStar, E::LapseElapsed, K::FirstStar, 0, false, 0},
    {"Lapse_Continue", K::Lapse, E::Continue, K::Lapse, 0, false, 0},
    {"Lapse_Cancel", K::Lapse, E::Cancel, K::Idle, 6313, true, 0},
    {"Lapse_Stop", K::Lapse, E::Stop, K::Lapse, 0, false, 0},
    {"Lapse_CameraLost", K::Lapse, E::CameraLost, K::Idle, 6329, false, 0},
    {"Lapse_WindowClosed", K::Lapse, E::WindowClosed, K::Idle, 6313, true, 0},
    {"Lapse_LapseElapsed", K::Lapse, E::LapseElapsed, K::SecondImage, 6304, false, 0},
    {"SecondImage_Continue", K::SecondImage, E::Continue, K::SecondImage, 0, false, 0},
    {"SecondImage_Cancel", K::SecondImage, E::Cancel, K::SecondImage, 0, false, 0},
    {"SecondImage_Stop", K::SecondImage, E::Stop, K::Idle, 6329, true, 1},
    {"SecondImage_CameraLost", K::SecondImage, E::CameraLost, K::Idle, 6329, false, 0},
    {"SecondImage_WindowClosed", K::SecondImage, E::WindowClosed, K::Idle, 6329, true, 1},
    {"SecondStar_Continue", K::SecondStar, E::Continue, K::FirstSubFrame, 6422, false, 0},
    {"SecondStar_Cancel", K::SecondStar, E::Cancel, K::Idle, 6313, true, 0},
    {"SecondStar_CameraLost", K::SecondStar, E::CameraLost, K::Idle, 6329, false, 0},
    {"SecondStar_WindowClosed", K::SecondStar, E::WindowClosed, K::Idle, 6313, true, 0},
    {"FirstSubFrame_Cancel", K::FirstSubFrame, E::Cancel, K::FirstSubFrame, 0, false, 0},
    {"FirstSubFrame_Stop", K::FirstSubFrame, E::Stop, K::Idle, 6329, true, 1},
    {"FirstSubFrame_CameraLost", K::FirstSubFrame, E::CameraLost, K::Idle, 6329, false, 0},
    {"FirstSubFrame_WindowClosed", K::FirstSubFrame, E::WindowClosed, K::Idle, 6329, true, 1},
    {"Adjust_Continue", K::Adjust, E::Continue, K::SubFrames, 6328, false, 0},
    {"Adjust_Cancel", K::Adjust, E::Cancel, K::Idle, 6313, true, 0},
    {"Adjust_Stop", K::Adjust, E::Stop, K::Adjust, 0, false, 0},
    {"Adjust_CameraLost", K::Adjust, E::CameraLost, K::Idle, 6329, false, 0},
    {"Adjust_WindowClosed", K::Adjust, E::WindowClosed, K::Idle, 6313, true, 0},
    {"SubFrames_Continue", K::SubFrames, E::Continue, K::SubFrames, 0, false, 0},
    {"SubFrames_Cancel", K::SubFrames, E::Cancel, K::SubFrames, 0, false, 0},
    {"SubFrames_Stop", K::SubFrames, E::Stop, K::Idle, 6314, true, 1},
    {"SubFrames_StopSubFrames", K::SubFrames, E::StopSubFrames, K::Idle, 6314, true, 0},
    {"SubFrames_CameraLost", K::SubFrames, E::CameraLost, K::Idle, 6314, false, 0},
    {"SubFrames_WindowClosed", K::SubFrames, E::WindowClosed, K::Idle, 6314, true, 1},
    {"SubFrames_LapseElapsed", K::SubFrames, E::LapseElapsed, K::SubFrames, 0, false, 0},
};
INSTANTIATE_TEST_SUITE_P(Steps, KingMachine, ::testing::ValuesIn(kKingRows),
                         [](const ::testing::TestParamInfo<KingRow> &i) { return std::string(i.param.name); });

TEST_F(Tab, ExposesThroughTheIndiSimulator)
{
    test::IndiServerProcess server({QStringLiteral("indi_simulator_ccd"), QStringLiteral("indi_simulator_wheel")});
    if (!server.installed)
        GTEST_SKIP() << "indiserver not installed";
    ASSERT_TRUE(server.running) << "indiserver did not start";
    params.set(core::StrKey::Camera_indi_server, QStringLiteral("127.0.0.1:%1").arg(server.port));
    params.set(core::StrKey::Camera_indi_wheel, QStringLiteral("Filter Simulator"));
    tab->makeCamera = nullptr; // the INDI camera of the settings
    click("cmdAcqConnect");
    ASSERT_TRUE(until([this] { return tab->cameraConnected(); }, 25000))
        << (sink.boxes().empty() ? "" : sink.boxes()[0].text.toStdString());
    EXPECT_GE(control<QComboBox>("cmbFilterList")->count(), 4);
    setExposure("0.2");
    QTest::mouseClick(control<QRadioButton>("optAcqBinning3"), Qt::LeftButton);
    click("cmdAcqAcquire");
    ASSERT_TRUE(until([this] { return !tab->busy(); }, 20000));
    ASSERT_TRUE(logged(6307)) << log.join('\n').toStdString();
    const auto *camera = static_cast<telescope::IndiCamera *>(tab->camera());
    EXPECT_EQ(model.image().Width, *camera->sensorWidth() / 4);
    EXPECT_EQ(model.image().Height, *camera->sensorHeight() / 4);
    EXPECT_EQ(model.title(), texts.text(6407));
    // The server goes away: the next tick finds the camera lost.
    server.stop();
    QTest::qWait(500);
    tab->cameraTick();
    EXPECT_FALSE(tab->cameraConnected());
}

// The camera's INDI server dies (kill -9) while the camera is linked, no exposure running:
// the tab shows the camera disconnected (Connecter offered, the acquisition controls off)
// before the box that names the server opens.
TEST_F(Tab, ALostServerDisconnectsTheTabBeforeItsBox)
{
    test::IndiServerProcess server({QStringLiteral("indi_simulator_ccd")});
    if (!server.installed)
        GTEST_SKIP() << "indiserver not installed";
    ASSERT_TRUE(server.running) << "indiserver did not start";
    const QString address = QStringLiteral("127.0.0.1:%1").arg(server.port);
    params.set(core::StrKey::Camera_indi_server, address);
    tab->makeCamera = nullptr; // the INDI camera of the settings
    click("cmdAcqConnect");
    ASSERT_TRUE(until([this] { return tab->cameraConnected(); }, 25000))
        << (sink.boxes().empty() ? "" : sink.boxes()[0].text.toStdString());
    ASSERT_TRUE(sink.boxes().empty());
    struct Seen {
        QString text, button;
        bool connected = true, acquire = true;
    };
    std::vector<Seen> seen;
    sink.opening = [&](const QString &text) {
        seen.push_back({text, control<QPushButton>("cmdAcqConnect")->text(), tab->cameraConnected(),
                        control("cmdAcqAcquire")->isEnabled()});
    };
    server.stop();
    ASSERT_TRUE(until([&] { return !seen.empty(); }, 10000)) << "the loss was not said";
    sink.opening = nullptr;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, texts.text(9662) + core::kCrLf + texts.text(9651) + u' ' + address + core::kCrLf
                                + texts.text(9655));
    EXPECT_EQ(seen[0].button, texts.text(10100)) << "the box opened before the tab showed the camera lost";
    EXPECT_FALSE(seen[0].connected);
    EXPECT_FALSE(seen[0].acquire);
}

// A server that cannot link the camera: nothing listens at its address, or it takes the
// connection and never describes a device. Each box names the server and what happened, and
// opens once the tab shows the camera disconnected.
TEST_F(Tab, AServerThatCannotLinkTheCameraIsNamedWithWhatHappened)
{
    test::MuteServer mute;
    ASSERT_NE(mute.port, 0);
    tab->linkTimeoutMs = 2000;
    const test::RefusingPort refusingPort;
    ASSERT_NE(refusingPort.port, 0);
    const int refusing = refusingPort.port;
    const struct {
        int port;
        int box, what;
    } rows[] = {{refusing, 6297, 9656}, {mute.port, 6419, 9659}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.port);
        sink.clear();
        const QString address = QStringLiteral("127.0.0.1:%1").arg(row.port);
        params.set(core::StrKey::Camera_indi_server, address);
        tab->makeCamera = nullptr;
        QString buttonAtBox;
        sink.opening = [&](const QString &) { buttonAtBox = control<QPushButton>("cmdAcqConnect")->text(); };
        click("cmdAcqConnect");
        ASSERT_TRUE(until([&] { return !sink.boxes().empty(); }, 15000));
        sink.opening = nullptr;
        ASSERT_EQ(sink.boxes().size(), 1u);
        const QString what = row.what == 9659 ? texts.text(9659).arg(2) : texts.text(row.what);
        EXPECT_EQ(sink.boxes()[0].text,
                  texts.text(row.box) + core::kCrLf + texts.text(9651) + u' ' + address + core::kCrLf + what);
        EXPECT_EQ(buttonAtBox, texts.text(10100));
        EXPECT_FALSE(tab->cameraConnected());
    }
}

TEST_F(Tab, LoadsDisconnectedAndConnectsWithTheNamedFilters)
{
    for (const char *name : {"cmdAcqAcquire", "cmdAcqContinuous", "cmdAcqKing", "txtAcqSeconds", "cmbFilterList",
                             "cmdAcqTemp", "optAcqBinning0"})
        EXPECT_FALSE(control(name)->isEnabled()) << name;
    for (const char *name : {"cmdAcqConnect", "cmdAcqStop", "cmdAcqOptions", "chkAcqCrossHair"})
        EXPECT_TRUE(control(name)->isEnabled()) << name;
    EXPECT_EQ(control<QLineEdit>("txtAcqKingLapse")->text(), QStringLiteral("600"));

    params.set(core::IntKey::ACQ_filter, 7);
    connectCamera();
    QComboBox *filters = control<QComboBox>("cmbFilterList");
    ASSERT_EQ(filters->count(), 2);
    EXPECT_EQ(filters->itemText(0), QStringLiteral("L"));
    EXPECT_EQ(filters->itemText(1), QStringLiteral("R"));
    EXPECT_EQ(params.get(core::IntKey::ACQ_filter), 0);
    EXPECT_TRUE(filters->isEnabled());
    EXPECT_TRUE(control("cmdAcqTemp")->isEnabled());
    EXPECT_TRUE(control("cmdAcqAcquire")->isEnabled());
    // The first tick shows the read-out.
    EXPECT_EQ(control<QPushButton>("cmdAcqTemp")->text(), QStringLiteral("20.0°C  50%"));
    EXPECT_EQ(control<QPushButton>("cmdAcqConnect")->text(), texts.text(10101));
}

TEST_F(Tab, NoFilterWheelNamesAndNoCoolerLeaveTheirControlsOff)
{
    tab->makeCamera = [this] {
        auto c = std::make_unique<FakeCamera>();
        c->slotNames = {"Filter 1", "R"};
        c->temperatureControl = false;
        camera = c.get();
        return c;
    };
    connectCamera();
    QComboBox *filters = control<QComboBox>("cmbFilterList");
    ASSERT_EQ(filters->count(), 1);
    EXPECT_EQ(filters->itemText(0), texts.text(6973));
    EXPECT_FALSE(filters->isEnabled());
    EXPECT_FALSE(control("cmdAcqTemp")->isEnabled());
    EXPECT_FALSE(control("txtTempSetPoint")->isEnabled());
}

TEST_F(Tab, AnExposureIsShownLoggedAndCountedDown)
{
    connectCamera();
    camera->readyAfterMs = 1300;
    setExposure("1.2");
    QTest::mouseClick(control<QRadioButton>("optAcqBinning1"), Qt::LeftButton);
    control<QComboBox>("cmbFilterList")->setCurrentIndex(1);
    params.set(core::IntKey::ACQ_filter, 1);
    click("cmdAcqAcquire");
    ASSERT_TRUE(until([this] { return !tab->busy(); }));

    ASSERT_EQ(camera->exposures.size(), 1u);
    const FakeCamera::Exposure &e = camera->exposures[0];
    EXPECT_DOUBLE_EQ(e.seconds, 1.2);
    EXPECT_TRUE(e.light);
    EXPECT_EQ(e.bin, 2);
    EXPECT_EQ(e.w, FakeCamera::W);
    EXPECT_EQ(e.filter, 1);
    EXPECT_DOUBLE_EQ(params.get(core::DblKey::ACQ_time), 1.2);
    EXPECT_EQ(params.get(core::IntKey::ACQ_binning), 1);
    // Shown through the picture model at the binned size.
    EXPECT_EQ(model.image().Width, FakeCamera::W / 2);
    EXPECT_EQ(model.image().Height, FakeCamera::H / 2);
    EXPECT_EQ(model.title(), texts.text(6407));
    EXPECT_TRUE(QFile::exists(work.filePath(QStringLiteral("_Qorw_tmp_acq.fit"))));
    EXPECT_EQ(log, (QStringList{texts.text(6304) + QStringLiteral("1.2") + texts.text(6305) + QStringLiteral("2"),
                                texts.text(6321), texts.text(6307)}));
    EXPECT_EQ(actions.front(), std::make_tuple(1, 1, texts.text(6299)));
    EXPECT_EQ(actions.back(), std::make_tuple(1, 2, texts.text(6302)));
    // 1, then 0 for half a second, then the read-out mark, then cleared.
    ASSERT_GE(timer.size(), 3);
    EXPECT_EQ(timer.mid(0, 2), (QStringList{"1", "0"}));
    EXPECT_TRUE(timer.contains(QStringLiteral(">>>")));
    EXPECT_EQ(timer.back(), QString());
    EXPECT_TRUE(control("cmdAcqAcquire")->isEnabled());
    shot(QStringLiteral("camera-tab.png"));
}

TEST_F(Tab, RefusedTimesStopTimeOutAndDisconnection)
{
    connectCamera();
    for (const char *text : {"0", "10000", "abc"}) {
        setExposure(text);
        sink.clear();
        click("cmdAcqAcquire");
        ASSERT_EQ(sink.boxes().size(), 1u) << text;
        EXPECT_EQ(sink.boxes()[0].text, texts.text(6296));
    }
    EXPECT_TRUE(camera->exposures.empty());

    // Stop from the acquisition window's first button.
    setExposure("5");
    camera->readyAfterMs = -1;
    whenever([this] { return !camera->exposures.empty(); }, [this] { tab->actionPressed(1, 1); });
    EXPECT_EQ(acquire(), false);
    EXPECT_TRUE(logged(6300));
    EXPECT_EQ(camera->aborts, 1);

    // Time-out: 0 s beyond a 0.3 s exposure.
    params.set(core::IntKey::ACQ_option_timeout, 0);
    setExposure("0.3");
    sink.clear();
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(acquire(), false);
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_TRUE(logged(6301));
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes()[0].text, texts.text(6298));
    EXPECT_EQ(camera->aborts, 2);
    EXPECT_TRUE(tab->cameraConnected());

    // Disconnected during an exposure (answered No): the wait ends without calling the camera.
    params.set(core::IntKey::ACQ_option_timeout, 30);
    setExposure("5");
    sink.presetAnswer(core::No);
    whenever([this] { return camera->exposures.size() == 3; }, [this] { click("cmdAcqConnect"); });
    EXPECT_EQ(acquire(), false);
    EXPECT_EQ(camera->aborts, 2);
    EXPECT_FALSE(tab->cameraConnected());
    EXPECT_FALSE(control("cmdAcqAcquire")->isEnabled());
    // An exposure asked for without a link (the buttons are off; King's procedure asks).
    sink.clear();
    EXPECT_EQ(acquire(), false);
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes()[0].text, texts.text(6420));
}

TEST_F(Tab, CameraGoneDuringAnExposureEndsTheWaitAtOnce)
{
    connectCamera();
    setExposure("20");
    camera->readyAfterMs = -1;
    whenever([this] { return !camera->exposures.empty(); }, [this] { camera->status = 0; });
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(acquire(), false);
    EXPECT_LT(t.elapsed(), 5000);
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes()[0].text, texts.text(7643));
    EXPECT_FALSE(tab->cameraConnected());
    EXPECT_FALSE(control("cmdAcqAcquire")->isEnabled());
    EXPECT_EQ(camera->aborts, 0);
}

// An image saved but not readable ends its acquisition as failed, after the reader's box: the
// picture window keeps the previous image, and the King method and the continuous series,
// which measure what it shows, do not go on with it.
TEST_F(Tab, AnImageThatDoesNotReadEndsItsAcquisitionAsFailed)
{
    connectCamera();
    setExposure("0.05");
    camera->readyAfterMs = 50;
    ASSERT_EQ(acquire(), std::optional<bool>(true));
    const QImage shown = model.picture();
    camera->cutShort = true;
    EXPECT_EQ(acquire(), std::optional<bool>(false));
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_TRUE(sink.boxes()[0].text.startsWith(texts.text(6098))) << sink.boxes()[0].text.toStdString();
    EXPECT_EQ(model.picture(), shown);
    // The series stops after that image.
    camera->cutShort = false;
    ASSERT_EQ(acquire(), std::optional<bool>(true));
    camera->cutShort = true;
    const std::size_t before = camera->exposures.size();
    click("cmdAcqContinuous");
    ASSERT_TRUE(until([this] { return !tab->busy() && !tab->continuousRunning(); }));
    EXPECT_EQ(camera->exposures.size(), before + 1);
}

TEST_F(Tab, ContinuousKeepsTheViewUntilStopped)
{
    connectCamera();
    setExposure("0.05");
    camera->readyAfterMs = 50;
    click("cmdAcqAcquire");
    ASSERT_TRUE(until([this] { return !tab->busy(); }));
    ASSERT_EQ(camera->exposures.size(), 1u);
    w->view()->setZoomAt(2.0, 30, 20);
    w->thresholds().setLow(900);
    w->thresholds().setHigh(5000);
    whenever([this] { return camera->exposures.size() >= 4; }, [this] { click("cmdAcqStop"); });
    click("cmdAcqContinuous");
    ASSERT_TRUE(until([this] { return !tab->busy(); }));
    EXPECT_GE(camera->exposures.size(), 4u);
    EXPECT_FALSE(tab->continuousRunning());
    EXPECT_DOUBLE_EQ(w->view()->zoom(), 2.0);
    EXPECT_EQ(w->thresholds().lowValue(), 900);
    EXPECT_EQ(w->thresholds().highValue(), 5000);
}

TEST_F(Tab, CameraLostInATickDisconnects)
{
    connectCamera();
    camera->status = 1;
    tab->cameraTick();
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes()[0].text, texts.text(6972));
    EXPECT_FALSE(tab->cameraConnected());
    EXPECT_FALSE(control("cmdAcqAcquire")->isEnabled());
}

TEST_F(Tab, TemperatureButtonRampsTheSetPoint)
{
    connectCamera();
    QLineEdit *sp = control<QLineEdit>("txtTempSetPoint");
    struct Refusal {
        const char *text;
        int message;
    } refusals[] = {{"", 7342}, {"x", 7343}, {"-101", 7344}};
    for (const Refusal &r : refusals) {
        sp->clear();
        QTest::keyClicks(sp, QLatin1String(r.text));
        sink.clear();
        click("cmdAcqTemp");
        ASSERT_EQ(sink.boxes().size(), 1u) << r.text;
        EXPECT_EQ(sink.boxes()[0].text, texts.text(r.message));
        EXPECT_EQ(sink.boxes()[0].icon, core::MessageIcon::Error);
    }
    sp->clear();
    QTest::keyClicks(sp, QStringLiteral("-10"));
    click("cmdAcqTemp");
    EXPECT_TRUE(tab->cooling().coolingActive);
    EXPECT_EQ(params.get(core::DblKey::ACQ_temp_target), -10.0);
    EXPECT_FALSE(sp->isEnabled());
    EXPECT_NE(control("cmdAcqTemp")->styleSheet().indexOf(QStringLiteral("#ff8080")), -1);
    // Ticks with a sensor that follows: the set point goes down to the target.
    for (int i = 0; i < 400 && camera->setpoint > -10; ++i) {
        camera->t = camera->setpoint;
        tab->cameraTick();
    }
    EXPECT_EQ(camera->setpoint, -10.0);
    camera->t = -10;
    for (int i = 0; i < 3; ++i)
        tab->cameraTick();
    EXPECT_EQ(tab->cooling().phase, 4);
    EXPECT_NE(control("cmdAcqTemp")->styleSheet().indexOf(QStringLiteral("#80ffff")), -1);
    EXPECT_EQ(control<QPushButton>("cmdAcqTemp")->text(), QStringLiteral("-10.0°C  50%"));
    // Same set point again: the warm-up question, No ends the process.
    sink.presetAnswer(core::No);
    click("cmdAcqTemp");
    EXPECT_FALSE(tab->cooling().coolingActive);
    EXPECT_EQ(control<QPushButton>("cmdAcqTemp")->text(), texts.text(7363));
    // Cooler switched off in the camera: the button says so.
    camera->cooler = false;
    tab->cameraTick();
    EXPECT_EQ(control<QPushButton>("cmdAcqTemp")->text(), texts.text(7423));
}

TEST_F(Tab, KingProcedureFromTwoStarsToTheSubFrameLoop)
{
    connectCamera();
    setExposure("0.05");
    camera->readyAfterMs = 30;
    control<QLineEdit>("txtAcqKingLapse")->setText(QStringLiteral("2"));
    params.set(core::IntKey::ACQ_option_king_extension, 1);
    // The user: picks the star after each image by dragging round it, presses Continue, then
    // stops the sub-frame loop after two sub-frames.
    auto pick = [this](double x, double y) {
        w->star().selected = true;
        w->star().x = x;
        w->star().y = y;
        tab->actionPressed(1, 3);
    };
    whenever([this] { return logged(6309); }, [&] { pick(60, 45); });
    whenever([this] { return logged(6322); }, [&] { pick(70, 45); });
    whenever([this] { return logged(6332); }, [this] { tab->actionPressed(1, 3); });
    whenever([this] { return camera->exposures.size() >= 5; }, [this] { tab->actionPressed(2, 5); });
    // The signals go through the sound layer as WAV files, played without waiting.
    struct RecordingSound : core::SoundOutput {
        QStringList files;
        std::vector<QByteArray> played;
        void play(const QString &file) override
        {
            files << file;
            played.push_back(test::readFile(file));
        }
        void stop() override {}
    } sound;
    tab->hooks.beep = nullptr;
    tab->soundOutput = &sound;
    click("cmdAcqKing");
    ASSERT_TRUE(until([this] { return !tab->busy(); }, 10000));
    ASSERT_TRUE(logged(6314)) << log.join('\n').toStdString();
    // One tone when the lapse is over, two after the second image.
    ASSERT_EQ(sound.played.size(), 2u);
    EXPECT_EQ(sound.files[0], work.filePath(QStringLiteral("_Qorw_tmp_beep.wav")));
    EXPECT_EQ(sound.played[0], ToneWav(900, 1000, 1, 100));
    EXPECT_EQ(sound.played[1], ToneWav(900, 1000, 2, 100));
    // Pole from a shift of (10, 0) over 2 s, clockwise.
    const telescope::KingPole p = telescope::KingPoleFromShift(2, 10, 0, true);
    const QString pole = texts.text(6324) + QStringLiteral("(%1%2%3)")
                                                .arg(QLocale().toString(p.px, 'f', 2), texts.text(6319),
                                                     QLocale().toString(p.py, 'f', 2));
    EXPECT_TRUE(log.contains(pole)) << pole.toStdString();
    // The target lies far off the sensor: the sub-frame is cut at the sensor's edges.
    ASSERT_GE(camera->exposures.size(), 4u);
    const FakeCamera::Exposure &sub = camera->exposures[2];
    EXPECT_GE(sub.x, 0);
    EXPECT_GE(sub.y, 0);
    EXPECT_LE(sub.x + sub.w, FakeCamera::W);
    EXPECT_LE(sub.y + sub.h, FakeCamera::H);
    EXPECT_LT(sub.w * sub.h, FakeCamera::W * FakeCamera::H);
    // Back to full frame at the end, controls on, the marks shown.
    EXPECT_EQ(camera->calls.back(), QStringLiteral("frame 0 0 %1 %2").arg(FakeCamera::W).arg(FakeCamera::H));
    EXPECT_TRUE(control("cmdAcqKing")->isEnabled());
    EXPECT_TRUE(tab->kingShowInitial && tab->kingShowFinal && tab->kingShowTarget);
    EXPECT_EQ(w->view()->overlay().marks.size(), 3u);
    shot(QStringLiteral("camera-king.png"));
    click("cmdAcqKingClear");
    EXPECT_TRUE(w->view()->overlay().marks.empty());
}

TEST_F(Tab, KingPreconditionsAndAnElapsedLapse)
{
    connectCamera();
    QTest::mouseClick(control<QRadioButton>("optAcqLightDark1"), Qt::LeftButton);
    click("cmdAcqKing");
    QTest::mouseClick(control<QRadioButton>("optAcqLightDark0"), Qt::LeftButton);
    QTest::mouseClick(control<QRadioButton>("optAcqBinning2"), Qt::LeftButton);
    click("cmdAcqKing");
    QTest::mouseClick(control<QRadioButton>("optAcqBinning0"), Qt::LeftButton);
    for (const char *lapse : {"0.5", "10000"}) {
        control<QLineEdit>("txtAcqKingLapse")->setText(QLatin1String(lapse));
        click("cmdAcqKing");
    }
    ASSERT_EQ(sink.boxes().size(), 4u);
    EXPECT_EQ(sink.boxes()[0].text, texts.text(6340));
    EXPECT_EQ(sink.boxes()[1].text, texts.text(7100));
    EXPECT_EQ(sink.boxes()[2].text, texts.text(6308));
    EXPECT_EQ(sink.boxes()[3].text, texts.text(6308));
    EXPECT_TRUE(camera->exposures.empty());
    EXPECT_TRUE(control("cmdAcqKing")->isEnabled());

    // The first star picked after the lapse: stopped with 6330.
    sink.clear();
    setExposure("0.05");
    camera->readyAfterMs = 30;
    control<QLineEdit>("txtAcqKingLapse")->setText(QStringLiteral("1"));
    whenever([this] { return logged(6309); },
             [this] {
                 QTimer::singleShot(1300, w.get(), [this] {
                     w->star().selected = true;
                     tab->actionPressed(1, 3);
                 });
             });
    click("cmdAcqKing");
    ASSERT_TRUE(until([this] { return !tab->busy(); }));
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes()[0].text, texts.text(6330));
    EXPECT_TRUE(logged(6331));
    EXPECT_EQ(camera->exposures.size(), 1u);
    EXPECT_TRUE(tab->kingShowInitial);
}

} // namespace
