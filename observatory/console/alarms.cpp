/*
 * Reduces the console's state to one urgency level and sounds it in repeated rounds until about a
 * minute has passed, the alarm is silenced or the console disconnects. A timer tick takes a
 * snapshot, picks the highest enabled level and, unless it is zero, starts a chain of rounds on
 * the console's clock. Ticks do nothing while that chain runs, and its end sets the timer's next
 * interval. Tones are built in memory, kept as files in a temporary folder and played one after
 * the other.
 */
#include "observatory/console/alarms.h"

#include "observatory/console/consolecontroller.h"
#include "observatory/link/controllerlink.h"

#include "core/fileio.h"
#include "core/colourhelpers.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"

#include <QFile>
#include <QtEndian>

#include <cmath>

namespace qor::observatory {

using core::IntKey;
using core::StrKey;

namespace {

constexpr int kQuietMs = 15000;    // nothing holds
constexpr int kSilencedMs = 60000; // one tick of silence, or after a sounding while silenced
constexpr int kAgainMs = 1000;     // after a sounding: evaluate again soon
constexpr int kSoundingMs = 60000; // a sounding lasts a minute of elapsed time
constexpr int kRoundMs = 2600;     // one round: a 600 ms tone and 2 s of events
constexpr int kToneMs = 600;
constexpr QRgb kSoundingColour = 0xFFFFC0C0; // RGB(255,192,192)
constexpr QRgb kAfterColour = 0xFFC0FFC0;    // RGB(192,255,192)

} // namespace

AlarmSnapshot SnapshotOf(const ConsoleState &state, const core::UiTexts &texts)
{
    (void)texts;
    AlarmSnapshot s;
    for (int i = 0; i < 4; ++i)
        s.cloud[std::size_t(i)] = state.CloudConditions[std::size_t(i)];
    // Only this exact caption counts as closed. Any other, even an empty one, counts as open and
    // lets the weather alarms hold.
    s.roofClosed = state.cell(QStringLiteral("lblRoof")).caption == u"Fermé";
    s.cameraActivity = state.cell(QStringLiteral("lblCameraActivity")).caption;
    s.mountActivity = state.cell(QStringLiteral("lblMountActivity")).caption;
    s.altitude = state.cell(QStringLiteral("lblAlt")).caption;
    s.programError = state.programState == ProgramState::Error;
    for (int i = 0; i < 3; ++i)
        s.linkLost[std::size_t(i)] = state.ControllerLinkLost[std::size_t(i)] != 0;
    return s;
}

std::array<bool, kAlarmCount> EnabledAlarms(const QString &setting)
{
    std::array<bool, kAlarmCount> on;
    on.fill(true);
    const QStringList items = setting.split(u',');
    if (items.size() != kAlarmCount)
        return on;
    // Blanks around an item are ignored; anything but a plain 1 switches that alarm off.
    for (int i = 0; i < kAlarmCount; ++i)
        on[std::size_t(i)] = items[i].trimmed() == u"1";
    return on;
}

std::array<int, kAlarmCount> AlarmLevels(const AlarmSnapshot &s, const core::UiTexts &texts)
{
    const bool open = !s.roofClosed;
    const bool exposing = s.cameraActivity == u"Exposing";
    const bool mountMoving = s.mountActivity == texts.text(8114) || s.mountActivity == texts.text(8113);
    const bool lost = s.linkLost[0] || s.linkLost[1] || s.linkLost[2];
    auto at = [](bool holds, int level) { return holds ? level : 0; };
    // The rows follow the order of the setting's items, so moving one would tie it to the wrong
    // switch. A lost link is 2 only with the roof closed and the mount at rest, otherwise 3. A
    // lone minus sign is not read as an altitude below the horizon, hence the size test.
    return {
        at(s.cloud[0] == 2 && open, 2),
        at(s.cloud[0] == 3 && open, 3),
        at(s.cloud[1] == 2 && open, 3),
        at(s.cloud[1] == 3 && open, 3),
        at(s.cloud[2] == 2 && exposing, 2),
        at(s.cloud[2] == 3 && exposing, 2),
        at(s.cloud[3] == 2 && open, 1),
        at(s.cloud[3] == 3 && open, 1),
        at(lost, s.roofClosed && !mountMoving ? 2 : 3),
        at(s.cameraActivity == u"Error", 2),
        at(s.altitude.size() > 1 && s.altitude.startsWith(u'-') && mountMoving, 2),
        at(s.programError, 2),
    };
}

int AlarmLevel(const AlarmSnapshot &s, const std::array<bool, kAlarmCount> &enabled, const core::UiTexts &texts)
{
    const auto levels = AlarmLevels(s, texts);
    int level = 0;
    for (int i = 0; i < kAlarmCount; ++i)
        if (enabled[std::size_t(i)])
            level = std::max(level, levels[std::size_t(i)]);
    return level;
}

int AlarmTone(int level)
{
    return level >= 3 ? 1000 : level == 2 ? 750 : 500;
}

QByteArray ToneWav(int frequency, int milliseconds, int rate)
{
    // The 64-bit product keeps long tones from overflowing, and a negative duration gives no
    // samples. 600 ms at 22050 Hz makes 13230 samples, so 26460 bytes of data after the 44-byte
    // header.
    const int samples = int(qint64(rate) * std::max(0, milliseconds) / 1000);
    QByteArray wav;
    wav.reserve(44 + 2 * samples);
    auto u32 = [&wav](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    auto u16 = [&wav](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    wav.append("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus two bytes a sample.
    u32(quint32(36 + 2 * samples));
    wav.append("WAVEfmt ", 8);
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(quint32(rate));
    u32(quint32(rate * 2));
    u16(2);
    u16(16);
    wav.append("data", 4);
    u32(quint32(2 * samples));
    // 110 samples at 22050 Hz. The fade at both ends avoids clicks, and the minimum of 1 prevents
    // a division by zero at very low rates.
    const int ramp = std::max(1, rate * 5 / 1000);
    for (int i = 0; i < samples; ++i) {
        const double envelope = std::min({1.0, double(i) / ramp, double(samples - 1 - i) / ramp});
        const double v = 0.5 * envelope * std::sin(2 * M_PI * frequency * double(i) / rate);
        // Half amplitude peaks near 16384, well inside the signed 16-bit range.
        u16(quint16(qint16(std::lround(v * 32767))));
    }
    return wav;
}

AlarmMonitor::AlarmMonitor(ConsoleController &console, const core::UiTexts &texts,
                           std::unique_ptr<core::SoundOutput> sound, QObject *parent)
    : QObject(parent), m_console(console), m_texts(texts), m_sound(std::move(sound))
{
    m_timer.setInterval(kQuietMs);
    connect(&m_timer, &QTimer::timeout, this, &AlarmMonitor::tick);
    connect(&console, &ConsoleController::consoleConnected, this, [this] {
        // A repeated connection signal must not restart a period already running.
        if (!m_timer.isActive())
            m_timer.start();
    });
    connect(&console.link(), &ControllerLink::consoleDisconnected, this, &AlarmMonitor::stopWatching);
}

AlarmMonitor::~AlarmMonitor() = default;

void AlarmMonitor::setInterval(int ms)
{
    // Setting the interval of a running QTimer restarts its period, so an unchanged value is left
    // alone.
    if (m_timer.interval() != ms)
        m_timer.setInterval(ms);
}

void AlarmMonitor::beep(int frequency, int ms)
{
    if (beeped)
        beeped(frequency, ms);
    // One tone after the other, as the system's beeper sounds them: a tone asked for while
    // another still sounds waits for its end (playing it at once would cut the first short).
    const qint64 now = m_console.clockNow();
    // Example: the 500 ms cloud-sensor beep and the first alarm tone can be asked for in the same
    // tick. The alarm tone then waits 500 ms, and m_toneEnd moves to 1100 ms from now, where a
    // third tone would queue.
    if (now < m_toneEnd) {
        const qint64 wait = m_toneEnd - now;
        m_toneEnd += ms;
        m_console.pause(wait, [this, frequency, ms] { play(frequency, ms); });
        return;
    }
    m_toneEnd = now + ms;
    play(frequency, ms);
}

void AlarmMonitor::showBoxColour(QRgb colour)
{
    // Works on a copy of the cell, so that only its back colour changes.
    Cell c = m_console.state().cell(QStringLiteral("chkAlarms"));
    c.back = colour;
    m_console.link().setCellShown(QStringLiteral("chkAlarms"), c);
    emit alarmBoxColour(colour);
}

void AlarmMonitor::stopWatching()
{
    // Stopped first: the interval that endSounding sets is then only stored, and the next
    // connection starts with it.
    m_timer.stop();
    if (m_sounding) {
        // Makes the round still waiting in pause() stale. Without this, a new sounding begun
        // within 2.6 s would be joined by the old chain.
        ++m_generation;
        // The box takes the disconnected console's colour, not the one after a sounding.
        endSounding(false);
    }
}

void AlarmMonitor::play(int frequency, int ms)
{
    if (!m_sound)
        return;
    if (!m_sound->available()) {
        // Said once: the alarm cannot be heard on this computer.
        if (!m_toldNoPlayer) {
            // Set before the message is shown, so that a tone played while it is up does not
            // repeat it.
            m_toldNoPlayer = true;
            m_console.link().LogMessage(m_texts.text(10933));
            m_console.asker().message(m_texts.text(10933), false);
        }
        return;
    }
    if (!m_tones.isValid())
        return;
    const QString path = m_tones.filePath(QStringLiteral("tone_%1_%2.wav").arg(frequency).arg(ms));
    // Each pair of frequency and length is written once and reused from then on. If the write
    // fails, the tone is skipped.
    if (!QFile::exists(path) && !core::WriteFileAtomically(path, ToneWav(frequency, ms), core::Durability::Scratch))
        return;
    m_sound->play(path);
}

void AlarmMonitor::windowActivated()
{
    m_console.setAlarmSilenceCount(0);
    m_cloudWarnings = 0;
}

void AlarmMonitor::tick()
{
    // A sounding in progress is not evaluated again (its end sets the next interval).
    if (m_sounding || !m_console.link().isConnected())
        return;
    core::ParamStore &params = m_console.params();
    if (params.get(IntKey::Tarv_alarms_on) == 0)
        return;
    const int silence = m_console.alarmSilenceCount();
    // Each silent tick uses up one count without evaluating anything: with a count of 2, two ticks
    // pass silently and the third evaluates again.
    if (silence >= 1) {
        setInterval(kSilencedMs);
        m_console.setAlarmSilenceCount(silence - 1);
        return;
    }
    const ConsoleState &state = m_console.state();
    const bool roofClosed = state.cell(QStringLiteral("lblRoof")).caption == u"Fermé";
    // The cloud sensor's lamp (picCloudWatcher, 23) is green while its data come in.
    if (!roofClosed && state.lamps[23] != LampGreen) {
        // At most two warnings are given until the lamp turns green, the roof closes or the window
        // is activated. This beep does not depend on the alarm level or on which alarms are
        // enabled.
        if (m_cloudWarnings < 2) {
            m_console.link().LogMessage(m_texts.text(8336));
            beep(2500, 500);
            ++m_cloudWarnings;
        }
    } else {
        m_cloudWarnings = 0;
    }
    const int level = AlarmLevel(SnapshotOf(state, m_texts), EnabledAlarms(params.get(StrKey::Tarv_alarms_active)), m_texts);
    if (level == 0) {
        setInterval(kQuietMs);
        return;
    }
    // The level is fixed for the whole sounding: a cause that clears, or a worse one that appears,
    // counts only at the next evaluation.
    m_level = level;
    m_sounding = true;
    m_soundingStart = m_console.clockNow();
    ++m_generation;
    round();
}

void AlarmMonitor::round()
{
    // Checked only between rounds, so silencing takes effect after up to 2.6 s. With exact pauses
    // the last round starts at 59.8 s and the sounding ends at 62.4 s.
    if (m_console.alarmSilenceCount() >= 1 || m_console.clockNow() - m_soundingStart >= kSoundingMs) {
        endSounding();
        return;
    }
    showBoxColour(kSoundingColour);
    beep(AlarmTone(m_level), kToneMs);
    const quint64 generation = m_generation;
    // The flag alone is not enough: it could be true again for a later sounding, which the
    // captured generation tells apart.
    m_console.pause(kRoundMs, [this, generation] {
        if (m_sounding && generation == m_generation)
            round();
    });
}

void AlarmMonitor::endSounding(bool paint)
{
    m_sounding = false;
    if (paint)
        showBoxColour(kAfterColour);
    // Unsilenced, the alarms are evaluated again after 1 s, so a cause that persists sounds again
    // almost at once.
    setInterval(m_console.alarmSilenceCount() != 0 ? kSilencedMs : kAgainMs);
}

void AlarmMonitor::playTest()
{
    // 500, 750 and 1000 Hz, 600 ms each with 300 ms between them.
    beep(500, kToneMs);
    // With this as context, Qt drops a pending tone if the monitor is destroyed first.
    QTimer::singleShot(900, this, [this] { beep(750, kToneMs); });
    QTimer::singleShot(1800, this, [this] { beep(1000, kToneMs); });
}

} // namespace qor::observatory
