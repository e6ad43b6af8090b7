#include "telescope/camera/cameralogic.h"

#include "core/texthelpers.h"
#include "libraries/vur/vur.h"

#include <algorithm>
#include <cmath>

namespace qor::telescope {

QStringList CameraFilterList(const QStringList &slotNames)
{
    QStringList names;
    for (int i = 0; i < slotNames.size(); ++i) {
        const QString n = QString::number(i + 1);
        if (slotNames[i] == QStringLiteral("Filter ") + n || slotNames[i] == QStringLiteral("Filter_") + n)
            break;
        names << slotNames[i];
    }
    return names;
}

namespace {
std::optional<double> parseWithin(const QString &text, const QLocale &locale, double low, double high)
{
    if (!core::IsDouble(text, locale))
        return std::nullopt;
    bool ok = false;
    double v = locale.toDouble(text.trimmed(), &ok);
    if (!ok)
        v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < low || v > high)
        return std::nullopt;
    return v;
}
} // namespace

std::optional<double> ParseExposureSeconds(const QString &text, const QLocale &locale)
{
    return parseWithin(text, locale, 0.01, 9999.99);
}

std::optional<double> ParseKingLapse(const QString &text, const QLocale &locale)
{
    return parseWithin(text, locale, 1, 9999);
}

int RoundHalfEven16(double seconds)
{
    const double r = std::nearbyint(std::clamp(seconds, -32768.0, 32767.0)); // default mode: halves to even
    return static_cast<int>(r);
}

CountdownStep NextCountdown(const QString &caption, int r)
{
    CountdownStep s;
    if (r == 0 && caption == QStringLiteral("1")) {
        s.caption = QStringLiteral("0");
        s.pause = true;
    } else if (r == 0 && caption != QStringLiteral(">>>")) {
        s.caption = QStringLiteral(">>>");
    } else if (r > 0 && caption != QString::number(r)) {
        s.caption = QString::number(r);
    }
    return s;
}

QString TemperatureReadout(std::optional<double> t, std::optional<double> p, const QLocale &locale)
{
    const QString ts = t ? locale.toString(*t, 'f', 1) + QStringLiteral("°C") : QString();
    const QString ps = p ? locale.toString(*p, 'f', 0) : QString();
    if (t && p)
        return ts + QStringLiteral("  ") + ps + QLatin1Char('%');
    if (t)
        return ts;
    if (p)
        return ps;
    return QStringLiteral("--");
}

QColor TemperatureLamp(std::optional<double> t, std::optional<double> s, bool coolingActive)
{
    if (!t || !s || !coolingActive)
        return kLampGrey;
    // The distance between the sensor and its set point (the difference of the absolute
    // values would call -1 °C against +1 °C on target).
    const float d = std::fabs(float(*t) - float(*s));
    if (d <= 1)
        return QColor(0, 255, 0);
    if (d <= 2)
        return QColor(255, 255, 100);
    if (d <= 4)
        return QColor(255, 255, 0);
    if (d <= 8)
        return QColor(255, 128, 0);
    return QColor(255, 0, 0);
}

QColor PowerLamp(std::optional<double> p, bool coolingActive)
{
    if (!p || !coolingActive)
        return kLampGrey;
    const float v = float(*p);
    if (v >= 99)
        return QColor(255, 0, 0);
    if (v >= 96)
        return QColor(255, 128, 0);
    if (v >= 93)
        return QColor(255, 255, 0);
    if (v >= 90)
        return QColor(255, 255, 100);
    return QColor(0, 255, 0);
}

void CoolingMachine::logLine(CoolingActions &a, const QString &line) const
{
    if (m_o.logTemperatures)
        a.log.push_back(line);
}

QString CoolingMachine::setpointLine(float sp) const
{
    return m_t.t7365 + QLocale().toString(double(sp), 'g', 7) + QStringLiteral(" °C");
}

void CoolingMachine::StartCoolingPhase(int phase, float start, float slope, float pause, float target,
                                       CoolingActions &a)
{
    CoolingState &s = state;
    if (phase == 1)
        logLine(a, m_t.t7366);
    s.rampStart = start;
    s.phaseStart = s.clock;
    s.rampRate = slope / 60.0f;
    s.holdSeconds = pause * 60.0f;
    s.holdPending = true;
    s.phaseTarget = target;
    if (target < start && s.rampRate > 0) {
        // The ramp's duration over its span in degrees: the time per whole degree.
        float period = ((start - target) / s.rampRate) / (start - target);
        s.stepPeriod = period <= 10 ? 10 : period;
        s.lastStepTime = -1000;
    }
}

void CoolingMachine::StartWarmUp(float start, float span, float target, CoolingActions &a)
{
    CoolingState &s = state;
    logLine(a, m_t.t7367);
    s.rampStart = start;
    s.phaseStart = s.clock;
    s.rampRate = m_o.warmUpMinutes > 0 ? span / (m_o.warmUpMinutes * 60.0f) : 0;
    s.targetTemperature = target;
    s.phaseDeadline = s.clock + m_o.warmUpMinutes * 60.0f * 1.2f;
    if (start < target && s.rampRate > 0) {
        float period = ((target - start) / s.rampRate) / (target - start);
        s.stepPeriod = period <= 10 ? 10 : period;
        s.lastStepTime = -1000;
    }
}

CoolingMachine::Start CoolingMachine::startCooling(float v, std::optional<double> t, CoolingActions &a)
{
    CoolingState &s = state;
    s.targetTemperature = v;
    if (!t)
        return Start::TemperatureUnreadable;
    const float T = float(*t);
    if (T > v) {
        s.coolingActive = true;
        s.phase = 1;
        StartCoolingPhase(1, T, m_o.slope1, m_o.delay1, std::max(m_o.temp1, v), a);
        a.buttonColour = kPhase1Colour;
        a.setPointBoxEnabled = false;
        return Start::Ramping;
    }
    if (T == v) {
        s.coolingActive = true;
        s.phase = 4;
        a.buttonColour = kHoldColour;
        a.setPointBoxEnabled = true;
        return Start::Holding;
    }
    return Start::AskWarmUp;
}

bool CoolingMachine::warmUp(float w, std::optional<double> t, CoolingActions &a)
{
    CoolingState &s = state;
    s.phaseTarget = w;
    s.coolingActive = false;
    if (t && float(*t) < w) {
        s.warmingActive = true;
        StartWarmUp(float(*t), w - float(*t), w, a);
        a.buttonColour = kWarmColour;
        a.setPointBoxEnabled = false;
        return true;
    }
    s.warmingActive = false;
    a.resetButton = true;
    return false;
}

void CoolingMachine::tick(float seconds, std::optional<double> t, std::optional<double> p, CoolingActions &a)
{
    CoolingState &s = state;
    s.clock += seconds;
    if (!t)
        return;
    const float T = float(*t);
    const bool saturated = p && float(*p) >= 95;
    if (s.coolingActive) {
        if (s.phase >= 4) {
            // Holding ends when the sensor drifts more than 2 degrees from the target.
            if (std::fabs(T - s.targetTemperature) > 2) {
                s.coolingActive = false;
                a.resetButton = true;
            }
            return;
        }
        coolingStep(T, saturated, a);
    } else if (s.warmingActive) {
        warmStep(T, a);
    }
}

void CoolingMachine::coolingStep(float T, bool saturated, CoolingActions &a)
{
    CoolingState &s = state;
    if (std::fabs(T - s.phaseTarget) <= 1 || T <= s.phaseTarget) {
        phaseEnd(T, a);
        return;
    }
    float sp = float(vur::NearestInt(double(s.rampStart - (s.clock - s.phaseStart) * s.rampRate)));
    if (std::fabs(sp - s.phaseTarget) <= 1 || sp < s.phaseTarget)
        sp = s.phaseTarget;
    if (sp + 1 < T && !saturated && s.stepPeriod + s.lastStepTime < s.clock) {
        a.setpoint = sp;
        logLine(a, setpointLine(sp));
        s.lastStepTime = s.clock;
    }
}

void CoolingMachine::phaseEnd(float T, CoolingActions &a)
{
    CoolingState &s = state;
    if (s.holdSeconds != 0) {
        if (s.holdPending) {
            s.phaseDeadline = s.clock + s.holdSeconds;
            s.holdPending = false;
            return;
        }
        if (s.clock < s.phaseDeadline)
            return;
    }
    s.phase += 1;
    if (s.phase == 2) {
        if (m_o.temp2 > s.targetTemperature) {
            StartCoolingPhase(2, T, m_o.slope2, m_o.delay2, m_o.temp2, a);
            a.buttonColour = kPhase2Colour;
        } else if (s.targetTemperature >= m_o.temp1) {
            s.phase = 4;
            a.buttonColour = kHoldColour;
            a.setPointBoxEnabled = true;
        } else {
            // The target lies between the two phase ends: phase 1 stopped above it, phase 2
            // would not go down; the last ramp takes the camera to the target.
            s.phase = 3;
            StartCoolingPhase(3, T, m_o.slope3, 0, s.targetTemperature, a);
            a.buttonColour = kPhase3Colour;
        }
    } else if (s.phase == 3) {
        StartCoolingPhase(3, T, m_o.slope3, 0, s.targetTemperature, a);
        a.buttonColour = kPhase3Colour;
    } else {
        s.phase = 4;
        logLine(a, m_t.t7368);
        a.buttonColour = kHoldColour;
        a.setPointBoxEnabled = true;
    }
}

void CoolingMachine::warmStep(float T, CoolingActions &a)
{
    CoolingState &s = state;
    if (s.targetTemperature == 20.0f && s.clock >= s.phaseDeadline) {
        logLine(a, m_t.t7373);
        s.warmingActive = false;
        a.resetButton = true;
        return;
    }
    if (std::fabs(T - s.targetTemperature) <= 1 || T >= s.targetTemperature) {
        s.warmingActive = false;
        if (s.targetTemperature == 20.0f) {
            logLine(a, m_t.t7369);
            a.resetButton = true;
        } else {
            logLine(a, m_t.t7368);
            s.coolingActive = true;
            s.phase = 4;
            a.buttonColour = kHoldColour;
            a.setPointBoxEnabled = true;
        }
        return;
    }
    float sp = float(vur::NearestInt(double(s.rampStart + (s.clock - s.phaseStart) * s.rampRate)));
    if (std::fabs(sp - s.targetTemperature) <= 1 || sp > s.targetTemperature)
        sp = s.targetTemperature;
    if (sp - 1 > T && s.stepPeriod + s.lastStepTime < s.clock) {
        a.setpoint = sp;
        logLine(a, setpointLine(sp));
        s.lastStepTime = s.clock;
    }
}

KingPole KingPoleFromShift(double lapse, double dx, double dy, bool clockwise)
{
    const double a = lapse * kEarthRotationRate;
    KingPole p;
    p.k = std::sin(a) / (1 - std::cos(a));
    if (!clockwise) {
        p.px = (dx - p.k * dy) / 2;
        p.py = (p.k * dx + dy) / 2;
    } else {
        p.px = (dx + p.k * dy) / 2;
        p.py = (dy - p.k * dx) / 2;
    }
    return p;
}

double KingMarginFraction(int extension)
{
    return extension == 0 ? 0.2 : extension == 1 ? 0.1 : 0.03;
}

SubFrame KingSubFrame(double fx, double fy, double tx, double ty, int W, int H, int extension)
{
    const double m = KingMarginFraction(extension);
    auto round16 = [](double v) { return RoundHalfEven16(v); };
    SubFrame f;
    f.x = std::max(0, round16(std::min(fx, tx) - m * W));
    f.y = std::max(0, round16(std::min(fy, ty) - m * H));
    f.w = std::min(W, round16(std::max(fx, tx) - f.x + m * W));
    f.h = std::min(H, round16(std::max(fy, ty) - f.y + m * H));
    // Kept on the sensor: a frame that would pass its far edge is cut there.
    f.x = std::min(f.x, std::max(0, W - 1));
    f.y = std::min(f.y, std::max(0, H - 1));
    f.w = std::max(1, std::min(f.w, W - f.x));
    f.h = std::max(1, std::min(f.h, H - f.y));
    return f;
}

} // namespace qor::telescope
