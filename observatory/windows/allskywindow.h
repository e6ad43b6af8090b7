#pragma once
// The all-sky camera management window (fmTarvAllsky): one FITS acquisition, the time-lapse
// loop (launch, stop, cache clearing, status) and the sky-analysis process of the service
// platform. Each command opens the platform's link, sends one command text and closes it. The
// platform answers the acquisition and sky-analysis commands nothing: they are reported as
// launched or stopped once their text is sent. The loop stop and the cache clearing report the
// status the platform sent for them; "Update Status" (also after a launch) shows the platform's
// all-sky status and offers the time-lapse buttons that status allows.
#include "observatory/link/consolestate.h"

#include <QWidget>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qor::core {
class ParamStore;
class UiTexts;
} // namespace qor::core

namespace qor::observatory {

class ConsoleAsker;
class ConsoleController;
class ServicePlatform;

class AllSkyWindow : public QWidget {
    Q_OBJECT
public:
    AllSkyWindow(ConsoleController &console, ServicePlatform &platform, const core::UiTexts &texts,
                 ConsoleAsker &asker, QWidget *parent = nullptr);

    // True while the console is neither minimised nor maximised (the position is saved then).
    std::function<bool()> consoleNormal;

    QLabel *statusLabel() const { return m_status; }
    QWidget *control(const QString &name) const;
    // True while a command or a status request is under way.
    bool working() const { return m_working > 0; }

    // The window's commands, as its buttons run them.
    void acquire();
    void launchTimeLapse();
    void stopTimeLapse();
    void clearCache();
    void refreshStatus();
    void startSkyAnalysis();
    void stopSkyAnalysis();
    void chooseMode(int mode);
    void closeByButton();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *edit(const QString &name, QWidget *parent);
    QPushButton *button(const QString &name, const QString &caption, QWidget *parent, void (AllSkyWindow::*slot)());
    void loadSettings();
    void savePosition();
    void setStatus(const QString &text);
    // Checks a text as an exposure (8128, 8639) and returns it; a message and nullopt on failure.
    bool checkExposure(const QString &text, float &value);
    bool checkInteger(const QString &text, int notInteger, int outOfRange, int minimum, int maximum, int &value);
    // Opens the link, writes `before`, sends, pauses 0.2 s, writes `after` and closes.
    void sendCommand(const QString &frame, const QString &before, const QString &after);
    // The status text and button states of a status.
    void applyStatus(const AllSkyCameraStatus &status);
    void begin() { ++m_working; }
    void end() { --m_working; }

    ConsoleController &m_console;
    ServicePlatform &m_platform;
    core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    ConsoleAsker &m_asker;
    QLabel *m_status = nullptr;
    QButtonGroup *m_modes = nullptr;
    QLineEdit *m_acqExposure = nullptr, *m_acqGain = nullptr, *m_acqRoot = nullptr;
    QLineEdit *m_tlExposure = nullptr, *m_tlGain = nullptr, *m_tlCount = nullptr;
    QLineEdit *m_saExposure = nullptr, *m_saGain = nullptr, *m_saRoot = nullptr, *m_saList = nullptr,
              *m_saNumber = nullptr, *m_saDelay = nullptr;
    QCheckBox *m_unitEmail = nullptr, *m_addFits = nullptr, *m_combine = nullptr, *m_cachedSolve = nullptr,
              *m_summaryEmail = nullptr;
    QPushButton *m_launch = nullptr, *m_stop = nullptr, *m_clear = nullptr;
    int m_working = 0;
};

} // namespace qor::observatory
