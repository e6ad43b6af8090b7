#pragma once
// The console's commands, without widgets: every button of the remote-observatory console
// becomes a frame sent over the ControllerLink to the controller that manages the command's
// capability. Questions and messages go through a ConsoleAsker; waits are deadlines on one
// injectable monotonic clock, checked by a timer, so the window thread never sleeps and the
// poll replies keep arriving while a command waits for a lamp.
#include "observatory/console/consolechart.h"
#include "observatory/link/consolestate.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qor::core {
class ParamStore;
class UiTexts;
} // namespace qor::core

namespace qor::observatory {

class ControllerLink;

enum class Answer { Yes, No, Cancel };

// The icon of a question: the warning (most of the console's questions), the question mark
// (a routine action confirmed) or the critical stop (an action that cuts the link, stops a
// controller or may lose the observatory).
enum class QuestionIcon { Warning, Question, Critical };

// The user's side of the console's commands (message boxes in the window, a script in tests).
class ConsoleAsker {
public:
    virtual ~ConsoleAsker() = default;
    // A question with Yes and No (and Cancel when asked), warning icon, the second button the
    // default.
    virtual Answer ask(const QString &title, const QString &text, bool withCancel) = 0;
    // The same question with the icon of its kind; an asker without icons asks it plainly.
    virtual Answer askWithIcon(QuestionIcon icon, const QString &title, const QString &text, bool withCancel)
    {
        (void)icon;
        return ask(title, text, withCancel);
    }
    // A box with the text; error: the error icon, else the warning icon.
    virtual void message(const QString &text, bool error) = 0;
    // A box with the text and the information icon.
    virtual void information(const QString &text) = 0;
    // An input box; an empty text for Cancel.
    virtual QString input(const QString &title, const QString &prompt) = 0;
    // The maintenance target dialog: 3 none (or cancelled), 4 controller 1, 5 controller 2,
    // 6 both, 7 controller PC, 8 service platform.
    virtual int maintenanceTarget() = 0;
    // The busy pointer on the console while a command waits.
    virtual void setBusy(bool busy) { (void)busy; }
    // Opens an http(s) address with the desktop's handler.
    virtual void openUrl(const QString &url) { (void)url; }
};

// Guiding exposures (ms by option index) and dithering steps (pixels by index).
inline constexpr int kGuidingExposureMs[24] = {-1,   1,    2,    5,    10,   50,   100,  200,
                                               500,  1000, 1500, 2000, 2500, 3000, 3500, 4000,
                                               4500, 5000, 6000, 7000, 8000, 9000, 10000, 15000};
QStringList GuidingExposureLabels();
QStringList DitherStepLabels();
inline int DitherStepValue(int index) { return 2 * (index + 1); }

// The jog pad's target: index 0 N, 1 E, 2 S, 3 W, 5 NW, 6 NE, 7 SW, 8 SE; step and
// position in radians. The right-ascension offset is not scaled by cos δ (the pad moves the
// mount's axes). The result is brought into [0, 2π) and [−π/2, π/2]; nothing for index 4 or
// an index outside the pad.
std::optional<std::pair<double, double>> JogTarget(int index, double stepRadians, double ra, double dec);

// The cooler set-point field: "w" warm-up (mode 1), "s" (mode 2), "@n" a target n degrees
// from the observatory temperature, "n" a set point; message is the refusal's text (8119,
// 8121), 0 when the text is accepted.
struct SetPoint {
    int mode = 0, value = 0, relative = 0;
    int message = 0;
};
SetPoint ParseSetPoint(const QString &text);
// "tarv_cmd_cooler_setpoint;mode;value;relative;inside;$", inside rounded, -1000 unknown.
QString SetPointFrame(const SetPoint &point, double insideTemperature);

// The four fields of the exposure frame that keep one value per exposure type.
enum class CameraField { Exposure, FileIndex, FileRoot, Count };

// What the exposure frame of the console holds when a series is started.
struct ExposureForm {
    int type = 0; // 0 light, 1 dark, 2 flat, 3 bias
    QString time, count, fileRoot, fileIndex;
    int binning = 0;      // 0..3
    int filter = 0;       // 0..7
    QString filterName;   // the selected filter's name
    int compensation = 0; // 0..2
    bool dithering = false, saveImage = true, sharedFolder = true;
};

class ConsoleController : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<qint64()>; // monotonic milliseconds

    ConsoleController(ControllerLink &link, core::ParamStore &params, const core::UiTexts &texts,
                      ConsoleAsker &asker, Clock clock = {}, QObject *parent = nullptr);
    ~ConsoleController() override;

    ControllerLink &link() { return m_link; }
    core::ParamStore &params() { return m_params; }
    ConsoleAsker &asker() { return m_asker; }
    // The camera-feed switches (4..11, 36) are handed to this hook when set; true when it
    // handled the index.
    std::function<bool(int)> feedSwitch;
    // The IP-video timer is started (the automatic start-up's video step) or stopped (its
    // shut-down's video step, which also closes the high-resolution view showing the video).
    std::function<void(bool)> ipVideoTimer;
    // A maintenance order for the service platform: the frame and the pause (ms) before its
    // link closes again. Set by the platform's link; unset, the order is logged as not sent.
    std::function<void(const QString &, int)> servicePlatformOrder;
    const ConsoleState &state() const;
    // Sends a frame to the controller of a capability. A capability without a connected
    // controller is dropped silently (false). A refused frame (empty) is not sent.
    bool SendToCapability(Capability capability, const QString &frame);
    // True when some controller manages the capability and its socket is connected.
    bool available(Capability capability) const;
    // Sends on a capability already found available before questions or waits: when its socket
    // closed meanwhile nothing is written and a "non envoyé" line is logged; false then.
    bool sendChecked(Capability capability, const QString &frame);

    // Connection. Connect checks the password and the client address, then connects
    // controller 1 and then controller 2, each within Tarv_time_out seconds, saying in the log
    // (and, unless the endurance test runs, in a box) a controller that does not answer or a
    // socket that does not close; any controller that failed disconnects the console again.
    // A controller still connected is left as it is, with its capability entries (only those
    // of the controllers connected again are emptied, for their handshakes to fill).
    // The observatory PC joins later, when a poll reports it running. Disconnect switches
    // cooler, camera, mount and cloud sensor off as needed, with pauses, then closes every
    // controller; then runs after it (not after a cancelled one). A connection under way ends
    // with a disconnection.
    void Connect();
    void Disconnect(std::function<void()> then = {});
    std::function<QString()> connectPassword;

    // Device switch, index 0..36 of the switch buttons.
    void cmdTarvOnOff(int index);

    // Roof.
    void roofOpenClose(int index, bool force, bool partial);
    void roofStop();
    void queryPhotcell();

    // Mount.
    enum class MountButton { Connect, Disconnect, Init, Park, Stop, TrackOn, TrackOff, CapOpen, CapClose };
    void mountCommand(MountButton button);
    void mountUnpark();
    void jog(int index, const QString &stepText, int unit);
    // The slew of the jog pad and the chart (right ascension, declination in radians, J2000);
    // by default a confirmed "tarv_cmd_mount_slew" frame.
    std::function<void(double, double)> slewMountTo;
    // Calibrates the remote mount on a J2000 position (radians): the mount checks, then
    // "tarv_cmd_mount_calibrate".
    void CalibrateMountAt(double ra, double dec);
    // The chart's side of the slew checks; unset: that check is skipped.
    std::function<std::pair<double, double>()> observerSite; // longitude (west +), latitude; radians
    std::function<bool()> chartFollowsPcClock;
    // The chart instant and its conversions, for the slew's mount-clock and altitude checks
    // and for the rest position the mount is moved to after unparking (no chart: no move).
    ConsoleChartHooks chart;

    // Camera.
    void cameraConnect();
    void cameraDisconnect();
    void coolerOn();
    void coolerOff();
    // Starts a series; true when the frame was sent (false on a refusal or without camera).
    bool cameraStart(const ExposureForm &form);
    void cameraAbort();
    void cameraPurge(bool sharedFolder);
    // Enter in the set-point field.
    void coolerSetPoint(const QString &text);
    // A double-click on the camera's temperature: the next camera status writes the cooler's
    // deviation and power to the message log, once.
    void requestCoolerReport();
    // The fields of a type (root, index, time, count) as the type list loads them.
    ExposureForm exposureDefaults(int type) const;
    // The user left a field of the exposure frame with this text while the type list shows
    // `type` (0 light, 1 dark, 2 flat, 3 bias): a valid text is stored for that type (an
    // exposure length as a single, an index or a count as a 16-bit integer, a file root as
    // typed; a bias has no exposure length). Nothing while the type list is disabled. True
    // when a setting was written.
    bool cameraFieldLeft(CameraField field, int type, const QString &text);

    // Guiding, cloud sensor, alarms.
    void guidingOn();
    void guidingOff();
    void cloudSensorOn();
    void cloudSensorOff();
    void setAlarmsOn(bool on);
    void alarmStop() { m_alarmSilenceCount = 4; }
    int alarmSilenceCount() const { return m_alarmSilenceCount; }
    void setAlarmSilenceCount(int n) { m_alarmSilenceCount = n; }
    // The console's monotonic clock (ms).
    qint64 clockNow() const { return now(); }

    // PC, emergency shutdown, observation programs.
    void pcShutdown();
    void pcWakeUp();
    void shutdownLaunch();
    void shutdownReset();
    void autoShutdownToggle();
    void obsProgStop(int button);

    // Maintenance order 0..8 of the list (7: the endurance test).
    void maintenance(int order);
    // Escape in the endurance test's message: ends it at the next check; during the power-off
    // wait the controllers are switched back on first.
    void abortEndurance();
    bool enduranceRunning() const { return m_enduranceCycle > 0 || m_enduranceArmed; }

    // True while a command waits (pauses, lamps).
    bool busy() const { return !m_waits.empty(); }
    // The all-sky camera's on (true) and off commands, buttons 10 and 11; unset: nothing.
    std::function<void(bool)> allSkySwitch;
    // Called at the connection when the all-sky camera is the service platform's.
    std::function<void()> allSkyConnected;

    // Automatic start-up and shut-down: steps run one after the other on the clock; the
    // first failing step ends the sequence. A second sequence is refused while one runs.
    void automaticStart();
    void automaticStop();
    bool sequenceRunning() const { return m_sequence != nullptr; }

    // Calls done(reached) when until() holds or at the deadline (ms from now); until unset:
    // a plain pause, done(true) at the deadline.
    void waitFor(qint64 ms, std::function<bool()> until, std::function<void(bool)> done);
    void pause(qint64 ms, std::function<void()> done);

signals:
    // The connection has ended its steps (the poll runs): the alarm timer starts.
    void consoleConnected();
    // A control changes its enabled state, or a tick box is unticked, by a command.
    void controlEnabled(const QString &name, bool on);
    void controlUnticked(const QString &name);
    // The endurance test's message window: text, or empty to hide it.
    void maintenanceMessage(const QString &text);
    // A sequence ended (true when every step passed).
    void sequenceEnded(bool success);
    // The link dropped during a sequence while the roof was not closed.
    void linkAlarm();

private:
    void onLoggedIn(int slot);
    void connectController(int slot, bool failed, quint64 generation);
    void openController(int slot, bool failed, quint64 generation);
    void finishConnect(bool failed);
    // Connection failures go to a box too, except during the endurance test.
    bool quietReconnect() const { return enduranceRunning(); }
    QString text(int n) const;
    int lamp(int n) const;
    void log(const QString &line);
    void setControl(const QString &name, bool on);
    void poll();
    void tick();
    qint64 now() const;
    void powerOutlet(int index);
    void defaultSlew(double ra, double dec);
    // The site and date questions shared by the slew and the calibration; false on No.
    bool siteAndDateAgree(int siteQuestion, int dateQuestion, int title);
    // The mount-clock question when the chart's UT differs from the mount's by over a minute.
    bool mountClockAgrees(int question, int title);
    void enduranceStep(int step);
    void enduranceWait(qint64 ms, int next);

    struct Wait {
        qint64 deadline;
        std::function<bool()> until;
        std::function<void(bool)> done;
        quint64 id;
        bool sequence = false; // dropped when the running sequence fails
    };
    struct Sequence;
    struct SequenceStep;
    std::vector<SequenceStep> startSteps();
    std::vector<SequenceStep> stopSteps();
    void runSequence(bool start);
    void nextStep();
    void runStep(const SequenceStep &step);
    void stepPassed(const SequenceStep &step);
    void stepFailed();
    void endSequence(bool success);
    void seqWait(qint64 ms, std::function<bool()> until, std::function<void(bool)> done);
    void seqPause(qint64 ms, std::function<void()> done);
    void seqLog(const QString &text);
    bool roofClosed() const;
    bool checkSequenceLink();
    std::unique_ptr<Sequence> m_sequence;

    ControllerLink &m_link;
    core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    ConsoleAsker &m_asker;
    Clock m_clock;
    QTimer m_timer;
    std::vector<Wait> m_waits;
    quint64 m_nextWait = 1;
    bool m_connecting = false, m_disconnecting = false;
    quint64 m_connectGeneration = 0;
    int m_alarmSilenceCount = 0;
    int m_busyDepth = 0;
    // Endurance test: cycle (1..100, 0 idle), armed during the first 10 s, the step waited for.
    int m_enduranceCycle = 0;
    bool m_enduranceArmed = false;
    int m_enduranceNext = 0;
    quint64 m_enduranceWait = 0;
};

} // namespace qor::observatory
