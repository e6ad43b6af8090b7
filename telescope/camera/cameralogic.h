#pragma once
// The camera tab's rules that need no camera and no window: the filter list, the exposure and
// lapse boxes, the countdown caption, the temperature read-out and lamps, the cooling and
// warm-up ramps as a machine of (temperature, power, clock), and the King method's pole and
// sub-frame.
#include <QColor>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace qor::telescope {

// The named filters: the slots up to the first that still bears its driver's placeholder
// name ("Filter n" or "Filter_n" for slot n, 1-based, compared exactly).
QStringList CameraFilterList(const QStringList &slotNames);

// The exposure box: a number of seconds within 0.01 .. 9999.99, else empty.
std::optional<double> ParseExposureSeconds(const QString &text, const QLocale &locale = QLocale());
// The King lapse box: a number of seconds within 1 .. 9999, else empty.
std::optional<double> ParseKingLapse(const QString &text, const QLocale &locale = QLocale());

// One pass of the exposure countdown with the caption shown and the remaining whole seconds
// r: the new caption (empty optional: unchanged) and whether the pass then pauses 500 ms.
struct CountdownStep {
    std::optional<QString> caption;
    bool pause = false;
};
CountdownStep NextCountdown(const QString &caption, int remaining);
// Seconds rounded to a 16-bit integer, halves to even.
int RoundHalfEven16(double seconds);

// The temperature button's read-out: "-10.0°C  45%", "-10.0°C", "45" or "--" by what is
// known (nullopt: unknown).
QString TemperatureReadout(std::optional<double> t, std::optional<double> p, const QLocale &locale = QLocale());
inline const QColor kLampGrey(192, 192, 192);
// The temperature lamp: by the distance between the sensor and its set point while cooling.
QColor TemperatureLamp(std::optional<double> t, std::optional<double> setpoint, bool coolingActive);
// The power lamp while cooling.
QColor PowerLamp(std::optional<double> p, bool coolingActive);

// Background colours of the temperature button by process state.
inline const QColor kPhase1Colour(255, 128, 128);
inline const QColor kPhase2Colour(255, 198, 0);
inline const QColor kPhase3Colour(255, 255, 128);
inline const QColor kHoldColour(128, 255, 255);
inline const QColor kWarmColour(255, 192, 255);

struct CoolingOptions {
    float temp1 = 5, slope1 = 5, delay1 = 0; // °C, °C per minute, minutes
    float temp2 = -5, slope2 = 1, delay2 = 0;
    float slope3 = 5;
    float warmUpMinutes = 15;
    bool logTemperatures = false;
};

// The temperature process. Times are seconds of the camera timer's own clock (monotonic).
struct CoolingState {
    bool coolingActive = false;
    bool warmingActive = false;
    float targetTemperature = 0;
    float clock = 0;
    int phase = 1; // 1..3 ramps, 4 holding
    float rampRate = 0;
    float holdSeconds = 0;
    float phaseStart = 0;
    float stepPeriod = 10;
    float rampStart = 0;
    float phaseTarget = 0;
    float lastStepTime = -1000;
    bool holdPending = true;
    float phaseDeadline = 0;
};

// What a click or a tick asks the tab to do.
struct CoolingActions {
    std::optional<float> setpoint;           // send this set point
    std::vector<QString> log;                // lines for the acquisition log
    std::optional<QColor> buttonColour;      // new background of the temperature button
    bool resetButton = false;                // ResetTemperatureButton(7363)
    std::optional<bool> setPointBoxEnabled;  // the set-point box
};

// The texts the machine logs, by UI-text number (7365 7366 7367 7368 7369 7373), handed in
// so that the machine stays free of the text table.
struct CoolingTexts {
    QString t7365, t7366, t7367, t7368, t7369, t7373;
};

class CoolingMachine {
public:
    CoolingMachine(CoolingOptions options, CoolingTexts texts) : m_o(options), m_t(std::move(texts)) {}
    CoolingState state;
    void setOptions(const CoolingOptions &o) { m_o = o; }

    // A cooling start towards v with the sensor at t (nullopt: unreadable).
    enum class Start { Ramping, Holding, TemperatureUnreadable, AskWarmUp };
    Start startCooling(float v, std::optional<double> t, CoolingActions &a);
    // A warm-up towards w with the sensor at t: false when none starts (button reset).
    bool warmUp(float w, std::optional<double> t, CoolingActions &a);
    // One tick of `seconds` with the read values (t, p, setpoint; nullopt: unknown).
    void tick(float seconds, std::optional<double> t, std::optional<double> p, CoolingActions &a);

    void StartCoolingPhase(int phase, float start, float slopePerMinute, float pauseMinutes, float phaseTarget,
                           CoolingActions &a);
    void StartWarmUp(float start, float span, float target, CoolingActions &a);

private:
    void phaseEnd(float t, CoolingActions &a);
    void coolingStep(float t, bool saturated, CoolingActions &a);
    void warmStep(float t, CoolingActions &a);
    void logLine(CoolingActions &a, const QString &line) const;
    QString setpointLine(float sp) const;

    CoolingOptions m_o;
    CoolingTexts m_t;
};

// King's method. Earth's rotation rate, radians per second.
inline constexpr double kEarthRotationRate = 7.292124e-5;
struct KingPole {
    double k = 0;
    double px = 0, py = 0;
};
// The pole from the star's shift (dx, dy) over the lapse; clockwise: ACQ_option_king_star_rot
// non-zero.
KingPole KingPoleFromShift(double lapseSeconds, double dx, double dy, bool clockwise);
// Margin fraction of ACQ_option_king_extension (0 large, 1 medium, other small).
double KingMarginFraction(int extension);
struct SubFrame {
    int x = 0, y = 0, w = 0, h = 0;
};
// The sub-frame around the final position and the target with the margin, on a sensor of
// w × h: origin raised to 0, and the frame trimmed so that it stays on the sensor.
SubFrame KingSubFrame(double finalX, double finalY, double targetX, double targetY, int sensorW, int sensorH,
                      int extension);

} // namespace qor::telescope
