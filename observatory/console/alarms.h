#pragma once
// The console's audible alarms: what calls for attention (weather with the roof open, a lost
// link, camera and mount errors, a failed observation program), evaluated over a snapshot of
// the console's state, and the alarm timer that sounds a tone whose pitch grows with the
// urgency. The tones are WAV files played without waiting; the sounding is a state machine on
// the console's clock, so the poll, the sockets and the Stop button keep working meanwhile.
// The timer runs while the console is connected. Stop silences the alarm for four ticks of a
// minute, until the console is activated from another window of the program.
#include "observatory/link/consolestate.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

namespace qor::core {
class SoundOutput;
class UiTexts;
} // namespace qor::core

namespace qor::observatory {

class ConsoleController;

inline constexpr int kAlarmCount = 12;

// What the alarms read of the console (state values and the captions of the activities).
struct AlarmSnapshot {
    std::array<int, 4> cloud{}; // clouds, rain, brightness, wind: 2 warning, 3 alert
    bool roofClosed = true;
    QString cameraActivity;     // "Exposing", "Error", …
    QString mountActivity;      // UI text 8114 "Suivi", 8113 "Mouvt.", …
    QString altitude;           // the mount's altitude as shown ("-05°10'00\"")
    bool programError = false;
    std::array<bool, 3> linkLost{}; // controller 1, controller 2, PC controller
};
AlarmSnapshot SnapshotOf(const ConsoleState &state, const core::UiTexts &texts);

// Alarms 1..12 enabled by the setting Tarv_alarms_active: twelve comma-separated items, "1"
// enabling one; any other count enables all.
std::array<bool, kAlarmCount> EnabledAlarms(const QString &setting);
// Level of each alarm that holds (0 when it does not hold), in the order of the setting.
std::array<int, kAlarmCount> AlarmLevels(const AlarmSnapshot &s, const core::UiTexts &texts);
// The highest level among the enabled alarms that hold: 0 none, 1 low, 2 medium, 3 high.
int AlarmLevel(const AlarmSnapshot &s, const std::array<bool, kAlarmCount> &enabled, const core::UiTexts &texts);
// Tone of a level: 500, 750 or 1000 Hz.
int AlarmTone(int level);

// A mono 16-bit PCM WAV of a sine tone (frequency Hz, duration ms) with 5 ms ramps.
QByteArray ToneWav(int frequency, int milliseconds, int sampleRate = 22050);

class AlarmMonitor : public QObject {
    Q_OBJECT
public:
    AlarmMonitor(ConsoleController &console, const core::UiTexts &texts, std::unique_ptr<core::SoundOutput> sound,
                 QObject *parent = nullptr);
    ~AlarmMonitor() override;

    // The alarm timer (tmrAlarms): 15 s at first, then 15 s, 60 s or 1 s as the ticks set it;
    // started by the console's connection (keeping its last interval), stopped by its
    // disconnection, which also ends a sounding.
    QTimer &timer() { return m_timer; }
    // One tick of the timer (ticks only while the console is connected and nothing sounds).
    void tick();
    bool sounding() const { return m_sounding; }
    int cloudWatcherWarningCount() const { return m_cloudWarnings; }
    // The console window was activated from another window of the program: the silence and
    // the cloud-sensor warnings end.
    void windowActivated();
    // The Test button: the three tones one after the other, without waiting.
    void playTest();

    // Beeps (frequency, ms) as asked for, for the log of a test; unset: nothing recorded.
    std::function<void(int, int)> beeped;

signals:
    // Back colour of the alarm tick box: pink while sounding, pale green after.
    void alarmBoxColour(QRgb colour);

private:
    // The alarms box takes the colour (its cell, which the console shows).
    void showBoxColour(QRgb colour);
    void beep(int frequency, int ms);
    void play(int frequency, int ms);
    void round();
    // paint: the box takes its colour after a sounding (not when the connection ended it).
    void endSounding(bool paint = true);
    void setInterval(int ms);
    void stopWatching();

    ConsoleController &m_console;
    const core::UiTexts &m_texts;
    std::unique_ptr<core::SoundOutput> m_sound;
    QTimer m_timer;
    QTemporaryDir m_tones;
    bool m_sounding = false;
    qint64 m_soundingStart = 0;
    int m_level = 0;
    int m_cloudWarnings = 0;
    quint64 m_generation = 0; // ends the rounds of a sounding cut short
    qint64 m_toneEnd = 0;     // console clock (ms) when the last tone asked for has sounded
    bool m_toldNoPlayer = false;
};

} // namespace qor::observatory
