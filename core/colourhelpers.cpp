#include "core/colourhelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>

namespace qor::core {

void SplitRgb(std::uint32_t colour, std::uint8_t &red, std::uint8_t &green, std::uint8_t &blue)
{
    red = static_cast<std::uint8_t>(colour & 255u);
    green = static_cast<std::uint8_t>((colour >> 8) & 255u);
    blue = static_cast<std::uint8_t>(colour / 65536u);
}

std::uint32_t ContrastingColour(std::uint32_t colour, std::uint32_t black)
{
    std::uint8_t r = 0, g = 0, b = 0;
    SplitRgb(colour, r, g, b);
    const float luminance = 0.2125f * r + 0.7154f * g + 0.0721f * b;
    return luminance > 128.0f ? black : 0xFFFFFFu;
}

ProcessSoundOutput::ProcessSoundOutput() = default;

ProcessSoundOutput::~ProcessSoundOutput()
{
    stop();
}

QStringList ProcessSoundOutput::playerCommand(const QString &file)
{
    static const char *const players[] = {"paplay", "pw-play", "aplay"};
    for (const char *player : players) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(player));
        if (program.isEmpty())
            continue;
        QStringList command{program};
        if (QLatin1String(player) == QLatin1String("aplay"))
            command << QStringLiteral("-q");
        return command << file;
    }
    return {};
}

bool ProcessSoundOutput::available() const
{
    return !playerCommand(QString()).isEmpty();
}

void ProcessSoundOutput::play(const QString &file)
{
    // A player that never ends (a sound server that does not answer) must not pile up every
    // sound asked for meanwhile: the oldest waiting ones give way.
    constexpr qsizetype kMostWaiting = 8;
    while (m_waiting.size() >= kMostWaiting)
        m_waiting.removeFirst();
    m_waiting << file;
    if (!m_process || m_process->state() == QProcess::NotRunning)
        startNext();
}

void ProcessSoundOutput::startNext()
{
    while (!m_waiting.isEmpty()) {
        const QStringList command = playerCommand(m_waiting.takeFirst());
        if (command.isEmpty()) {
            m_waiting.clear();
            return;
        }
        // The finished player is let go once its signal has returned.
        if (m_process)
            m_process.release()->deleteLater();
        m_process = std::make_unique<QProcess>();
        m_process->setProgram(command.first());
        m_process->setArguments(command.mid(1));
        m_process->setStandardOutputFile(QProcess::nullDevice());
        m_process->setStandardErrorFile(QProcess::nullDevice());
        QProcess *process = m_process.get();
        QObject::connect(process, &QProcess::finished, process, [this, process] {
            if (m_process.get() == process)
                startNext();
        });
        QObject::connect(process, &QProcess::errorOccurred, process, [this, process](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart && m_process.get() == process)
                startNext();
        });
        m_process->start();
        return;
    }
}

void ProcessSoundOutput::stop()
{
    m_waiting.clear();
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(1000);
    }
    m_process.reset();
}

void PlaySound(std::int16_t mode, const QString &programFolder, SoundOutput &output)
{
    if (mode != 1) {
        output.stop();
        return;
    }
    const QString file = QDir(programFolder).filePath(QStringLiteral("circles.wav"));
    if (!QFileInfo(file).isFile())
        return;
    output.play(file);
}

bool BezierPoint(float x0, float y0, float x3, float y3, float x1, float y1, float x2, float y2,
                 float t, float &x, float &y)
{
    const float u = 1.0f - t;
    const float b0 = u * u * u;
    const float b1 = 3.0f * t * u * u;
    const float b2 = 3.0f * t * t * u;
    const float b3 = t * t * t;
    x = b0 * x0 + b1 * x1 + b2 * x2 + b3 * x3;
    y = b0 * y0 + b1 * y1 + b2 * y2 + b3 * y3;
    return true;
}

bool BezierControlPoints(float x0, float y0, float x1, float y1, float x2, float y2, float x3,
                         float y3, float &c1x, float &c1y, float &c2x, float &c2y, float k)
{
    const float mx = (x1 + x2) / 2.0f;
    const float my = (y1 + y2) / 2.0f;
    c1x = ((x1 + k / 2.0f * (x1 - x0)) + mx) / 2.0f;
    c1y = ((y1 + k / 2.0f * (y1 - y0)) + my) / 2.0f;
    c2x = ((x2 + k / 2.0f * (x2 - x3)) + mx) / 2.0f;
    c2y = ((y2 + k / 2.0f * (y2 - y3)) + my) / 2.0f;
    return true;
}

QString DoubleToHex12(double x)
{
    constexpr double kMax = 281474976710655.0; // 2^48 - 1
    if (!(x > 0))
        x = 0;
    if (x > kMax)
        x = kMax;
    const auto value = static_cast<std::uint64_t>(std::trunc(x));
    const std::uint64_t high = value / 16777216u;
    const std::uint64_t low = value - high * 16777216u;
    return QString::number(high, 16).toUpper()
           + QString::number(low, 16).toUpper().rightJustified(6, QLatin1Char('0'));
}

} // namespace qor::core
