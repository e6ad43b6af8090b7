// The console's alarms: which alarms the setting enables, the level of each situation, the
// tone files, and the alarm timer against the observatory simulator (weather and roof states
// from its controllers): the pitch, the sounding's minute on the console's clock, Stop and the
// silence ticks, the cloud-sensor warning.
#include "observatory/console/alarms.h"

#include "consolefixture.h"
#include "core/colourhelpers.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <iterator>

using namespace qor;
using namespace qor::observatory;
using core::IntKey;
using core::StrKey;

TEST(Alarms, EnabledBySetting)
{
    auto count = [](const std::array<bool, kAlarmCount> &a) { return int(std::count(a.begin(), a.end(), true)); };
    EXPECT_EQ(count(EnabledAlarms(QStringLiteral("1,1,1,1,1,1,1,1,1,1,1"))), 12); // the default, 11 items
    EXPECT_EQ(count(EnabledAlarms(QStringLiteral("0,0,0,0,0,0,0,0,0,0,0,0,0"))), 12); // 13 items
    const auto last = EnabledAlarms(QStringLiteral("0,0,0,0,0,0,0,0,0,0,0,1"));
    EXPECT_EQ(count(last), 1);
    EXPECT_TRUE(last[11]);
    EXPECT_EQ(count(EnabledAlarms(QStringLiteral("1,0,1,0,1,0,1,0,1,0,1,0"))), 6);
}

TEST(Alarms, LevelOfEachSituation)
{
    core::UiTexts texts;
    const QString tracking = texts.text(8114), slewing = texts.text(8113);
    struct Row {
        const char *what;
        std::function<void(AlarmSnapshot &)> set;
        int level;
    } rows[] = {
        {"nothing", [](AlarmSnapshot &) {}, 0},
        {"wind alert, roof open", [](AlarmSnapshot &s) { s.cloud[3] = 3; s.roofClosed = false; }, 1},
        {"wind alert, roof closed", [](AlarmSnapshot &s) { s.cloud[3] = 3; }, 0},
        {"wind and damp, roof open", [](AlarmSnapshot &s) { s.cloud[3] = 2; s.cloud[1] = 2; s.roofClosed = false; }, 3},
        {"clouds, roof open", [](AlarmSnapshot &s) { s.cloud[0] = 2; s.roofClosed = false; }, 2},
        {"overcast, roof open", [](AlarmSnapshot &s) { s.cloud[0] = 3; s.roofClosed = false; }, 3},
        {"bright, exposing", [](AlarmSnapshot &s) { s.cloud[2] = 3; s.cameraActivity = QStringLiteral("Exposing"); }, 2},
        {"bright, idle camera", [](AlarmSnapshot &s) { s.cloud[2] = 3; s.cameraActivity = QStringLiteral("Idle"); }, 0},
        {"link lost, closed, idle", [](AlarmSnapshot &s) { s.linkLost[2] = true; }, 2},
        {"link lost, roof open", [](AlarmSnapshot &s) { s.linkLost[0] = true; s.roofClosed = false; }, 3},
        {"link lost, tracking", [&](AlarmSnapshot &s) { s.linkLost[1] = true; s.mountActivity = tracking; }, 3},
        {"camera error", [](AlarmSnapshot &s) { s.cameraActivity = QStringLiteral("Error"); }, 2},
        {"below horizon, tracking", [&](AlarmSnapshot &s) { s.altitude = QStringLiteral("-05°10'00\""); s.mountActivity = tracking; }, 2},
        {"below horizon, slewing", [&](AlarmSnapshot &s) { s.altitude = QStringLiteral("-05°10'00\""); s.mountActivity = slewing; }, 2},
        {"below horizon, parked", [](AlarmSnapshot &s) { s.altitude = QStringLiteral("-05°10'00\""); s.mountActivity = QStringLiteral("Parking"); }, 0},
        {"a lone minus", [&](AlarmSnapshot &s) { s.altitude = QStringLiteral("-"); s.mountActivity = tracking; }, 0},
        {"program error", [](AlarmSnapshot &s) { s.programError = true; }, 2},
    };
    std::array<bool, kAlarmCount> all;
    all.fill(true);
    for (const Row &r : rows) {
        AlarmSnapshot s;
        r.set(s);
        EXPECT_EQ(AlarmLevel(s, all, texts), r.level) << r.what;
    }
    // Only the program-error alarm enabled: the weather cannot sound.
    const auto last = EnabledAlarms(QStringLiteral("0,0,0,0,0,0,0,0,0,0,0,1"));
    AlarmSnapshot s;
    s.cloud = {3, 3, 3, 3};
    s.roofClosed = false;
    EXPECT_EQ(AlarmLevel(s, last, texts), 0);
    s.programError = true;
    EXPECT_EQ(AlarmLevel(s, last, texts), 2);
    EXPECT_EQ(AlarmTone(1), 500);
    EXPECT_EQ(AlarmTone(2), 750);
    EXPECT_EQ(AlarmTone(3), 1000);
}

TEST(Alarms, ToneFileIsAPlayableSine)
{
    const QByteArray wav = ToneWav(750, 600, 22050);
    ASSERT_EQ(wav.size(), 44 + 2 * 13230);
    EXPECT_EQ(wav.left(4), "RIFF");
    EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 4), quint32(wav.size() - 8));
    EXPECT_EQ(qFromLittleEndian<quint16>(wav.constData() + 20), 1);   // PCM
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 24), 22050u);
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 40), quint32(2 * 13230));
    // Zero crossings upwards: one a period, 750 Hz × 0.6 s = 450.
    int crossings = 0;
    qint16 previous = 0;
    for (int i = 0; i < 13230; ++i) {
        const qint16 v = qFromLittleEndian<qint16>(wav.constData() + 44 + 2 * i);
        if (previous < 0 && v >= 0)
            ++crossings;
        previous = v;
    }
    EXPECT_NEAR(crossings, 450, 2);
}

namespace {

class RecordingSound : public core::SoundOutput {
public:
    explicit RecordingSound(QStringList &played) : m_played(played) {}
    void play(const QString &file) override { m_played << file; }
    void stop() override {}

private:
    QStringList &m_played;
};

class AlarmTimer : public test::ConsoleFixture {
public:
    void ready()
    {
        start();
        params.set(IntKey::Tarv_alarms_on, 1);
        monitor = std::make_unique<AlarmMonitor>(*console, texts, std::make_unique<RecordingSound>(played));
        monitor->beeped = [this](int hz, int ms) { beeps << QStringLiteral("%1/%2").arg(hz).arg(ms); };
    }
    // Roof open and the cloud sensor's wind at `wind` (its data coming in).
    void openRoofWithWind(int wind)
    {
        sim->command(QStringLiteral("state 1 roof_state=010100"));
        sim->command(QStringLiteral("state 1 cw_state=1/-20.5/1/2000/1/3000/%1/25/10.5/1/s%2").arg(wind).arg(++stamp));
        ASSERT_TRUE(waitFor([&] {
            return link->state().cell(QStringLiteral("lblRoof")).caption == u"Ouvert" && link->state().lamps[23] == LampGreen
                   && link->state().CloudConditions[3] == wind;
        })) << view.lines.join('\n').toStdString();
    }
    std::unique_ptr<AlarmMonitor> monitor;
    QStringList played, beeps;
    int stamp = 0;
};

} // namespace

TEST_F(AlarmTimer, StrongWindWithTheRoofOpenSoundsAMinuteAtFiveHundredHertz)
{
    ready();
    EXPECT_EQ(monitor->timer().interval(), 15000);
    // Calm: the interval stays 15 s.
    openRoofWithWind(1);
    monitor->tick();
    EXPECT_FALSE(monitor->sounding());
    EXPECT_TRUE(beeps.isEmpty());
    EXPECT_EQ(monitor->timer().interval(), 15000);

    openRoofWithWind(3);
    monitor->tick();
    ASSERT_TRUE(monitor->sounding());
    EXPECT_EQ(beeps, QStringList{QStringLiteral("500/600")});
    ASSERT_EQ(played.size(), 1);
    EXPECT_TRUE(QFile::exists(played[0]));
    // Rounds follow each other while events run (the poll goes on).
    ASSERT_TRUE(waitFor([&] { return beeps.size() >= 3; }, 20000));
    EXPECT_TRUE(monitor->sounding());
    // A minute of the console's clock later the sounding ends and the timer comes back in 1 s.
    jump += 60000;
    ASSERT_TRUE(waitFor([&] { return !monitor->sounding(); }, 20000));
    EXPECT_EQ(monitor->timer().interval(), 1000);

    // Wind and damp weather together: 1000 Hz; Stop ends it within a round, then four silent
    // minute-long ticks.
    sim->command(QStringLiteral("state 1 cw_state=1/-20.5/2/2000/1/3000/3/25/10.5/1/s%1").arg(++stamp));
    ASSERT_TRUE(waitFor([&] { return link->state().CloudConditions[1] == 2; }));
    beeps.clear();
    monitor->tick();
    EXPECT_EQ(beeps, QStringList{QStringLiteral("1000/600")});
    console->alarmStop();
    ASSERT_TRUE(waitFor([&] { return !monitor->sounding(); }, 20000));
    EXPECT_EQ(beeps.size(), 1);
    EXPECT_EQ(monitor->timer().interval(), 60000);
    for (int left = 3; left >= 0; --left) {
        monitor->tick();
        EXPECT_EQ(console->alarmSilenceCount(), left);
        EXPECT_EQ(beeps.size(), 1);
    }
    monitor->tick();
    EXPECT_TRUE(monitor->sounding());
    jump += 60000;
    ASSERT_TRUE(waitFor([&] { return !monitor->sounding(); }, 20000));
    EXPECT_EQ(monitor->timer().interval(), 1000);

    // Alarms switched off: each tick ends at once and the interval stays.
    params.set(IntKey::Tarv_alarms_on, 0);
    beeps.clear();
    monitor->tick();
    EXPECT_TRUE(beeps.isEmpty());
    EXPECT_EQ(monitor->timer().interval(), 1000);
}

TEST_F(AlarmTimer, CloudSensorWarningTwiceThenRearmedByClosingTheRoof)
{
    ready();
    sim->command(QStringLiteral("state 1 roof_state=010100"));
    sim->command(QStringLiteral("state 1 cw_state=?"));
    ASSERT_TRUE(waitFor([&] {
        return link->state().cell(QStringLiteral("lblRoof")).caption == u"Ouvert" && link->state().lamps[23] != LampGreen;
    }));
    const QString warning = texts.text(8336);
    auto warnings = [&] { return int(view.lines.filter(warning).size()); };
    for (int i = 0; i < 4; ++i)
        monitor->tick();
    EXPECT_EQ(warnings(), 2);
    EXPECT_EQ(beeps.filter(QStringLiteral("2500/500")).size(), 2);
    sim->command(QStringLiteral("state 1 roof_state=101100"));
    ASSERT_TRUE(waitFor([&] { return link->state().cell(QStringLiteral("lblRoof")).caption == u"Fermé"; }));
    monitor->tick();
    EXPECT_EQ(monitor->cloudWatcherWarningCount(), 0);
    sim->command(QStringLiteral("state 1 roof_state=010100"));
    ASSERT_TRUE(waitFor([&] { return link->state().cell(QStringLiteral("lblRoof")).caption == u"Ouvert"; }));
    monitor->tick();
    EXPECT_EQ(warnings(), 3);
    // A silenced alarm skips the warning too.
    console->alarmStop();
    monitor->tick();
    EXPECT_EQ(warnings(), 3);
}

namespace {

// A sound output that keeps what it is asked, when (on the console's clock), and the tone of
// each file as the file itself holds it: its length and its frequency.
class TimedSound : public core::SoundOutput {
public:
    struct Event {
        bool play;
        qint64 at;
        int hertz, ms;
    };
    explicit TimedSound(std::function<qint64()> clock) : m_clock(std::move(clock)) {}
    void play(const QString &file) override
    {
        QFile f(file);
        const QByteArray wav = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        int hertz = 0, ms = 0;
        if (wav.size() > 44) {
            const quint32 rate = qFromLittleEndian<quint32>(wav.constData() + 24);
            const int samples = int(qFromLittleEndian<quint32>(wav.constData() + 40) / 2);
            ms = int(std::lround(samples * 1000.0 / rate));
            // Upward zero crossings over the tone give its frequency.
            int crossings = 0;
            qint16 previous = 0;
            for (int i = 0; i < samples; ++i) {
                const qint16 v = qFromLittleEndian<qint16>(wav.constData() + 44 + 2 * i);
                if (previous < 0 && v >= 0)
                    ++crossings;
                previous = v;
            }
            hertz = int(std::lround(crossings * 1000.0 / std::max(1, ms) / 10) * 10);
        }
        events.push_back({true, m_clock(), hertz, ms});
    }
    void stop() override { events.push_back({false, m_clock(), 0, 0}); }
    std::vector<Event> plays() const
    {
        std::vector<Event> out;
        std::copy_if(events.begin(), events.end(), std::back_inserter(out), [](const Event &e) { return e.play; });
        return out;
    }
    // A tone cut short: a stop, or another tone, before the playing tone's end.
    QString firstCut() const
    {
        const Event *playing = nullptr;
        for (const Event &e : events) {
            if (playing && e.at < playing->at + playing->ms)
                return QStringLiteral("%1 Hz cut at %2 ms of %3").arg(playing->hertz).arg(e.at - playing->at).arg(playing->ms);
            if (e.play)
                playing = &e;
        }
        return {};
    }
    std::vector<Event> events;

private:
    std::function<qint64()> m_clock;
};

} // namespace

// The roof open without the cloud sensor while the camera reports an error: the warning tone,
// 2500 Hz for 500 ms, is heard whole, then the alarm's 750 Hz rounds; no tone cuts another.
TEST_F(AlarmTimer, TheCloudSensorWarningIsHeardBeforeTheAlarm)
{
    start();
    params.set(IntKey::Tarv_alarms_on, 1);
    auto sound = std::make_unique<TimedSound>([this] { return console->clockNow(); });
    TimedSound &heard = *sound;
    monitor = std::make_unique<AlarmMonitor>(*console, texts, std::move(sound));
    sim->command(QStringLiteral("state 1 roof_state=010100"));
    sim->command(QStringLiteral("state 1 cw_state=?"));
    sim->command(QStringLiteral("state 3 camera_state=1/0/0/0/1/1/1/-20/-19.5/-1000/50/x/x/0"));
    ASSERT_TRUE(waitFor([&] {
        return link->state().cell(QStringLiteral("lblRoof")).caption == u"Ouvert" && link->state().lamps[23] != LampGreen
               && link->state().cell(QStringLiteral("lblCameraActivity")).caption == u"Error";
    })) << view.lines.join('\n').toStdString();
    monitor->tick();
    EXPECT_TRUE(view.lines.contains(texts.text(8336)));
    ASSERT_TRUE(waitFor([&] { return heard.plays().size() >= 3; }, 30000));
    const auto plays = heard.plays();
    EXPECT_EQ(plays[0].hertz, 2500);
    EXPECT_EQ(plays[0].ms, 500);
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(plays[i].hertz, 750) << i;
        EXPECT_EQ(plays[i].ms, 600) << i;
    }
    EXPECT_GE(plays[1].at - plays[0].at, 500);
    EXPECT_EQ(heard.firstCut(), QString());
    console->alarmStop();
    ASSERT_TRUE(waitFor([&] { return !monitor->sounding(); }, 20000));
    EXPECT_EQ(heard.firstCut(), QString());
}

// No sound player on this computer: the alarm cannot be heard, and the user is told so once,
// in the console's log and in a box, however many tones are asked for.
TEST_F(AlarmTimer, WithoutASoundPlayerTheUserIsToldOnce)
{
    start();
    params.set(IntKey::Tarv_alarms_on, 1);
    QTemporaryDir empty;
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", empty.path().toLocal8Bit());
    monitor = std::make_unique<AlarmMonitor>(*console, texts, std::make_unique<core::ProcessSoundOutput>());
    monitor->playTest();
    QTest::qWait(2500); // the test's three tones
    monitor->playTest();
    QTest::qWait(2500);
    qputenv("PATH", savedPath);
    const QStringList told = view.lines.filter(QStringLiteral("lecteur de sons"));
    EXPECT_EQ(told.size(), 1) << view.lines.join(u'\n').toStdString();
    EXPECT_EQ(asker.messages.filter(QStringLiteral("lecteur de sons")).size(), 1) << asker.messages.join(u'|').toStdString();
}
