#pragma once
// The console's command frames as tabs of buttons: each button carries the control name the
// link enables and disables (cmdTarvOnOff(3), cmdRoofOpenClose(0), …) and calls one command
// of the ConsoleController. WindowAsker puts the commands' questions in message boxes.
#include "observatory/console/consolecontroller.h"

#include <QDialog>
#include <QHash>
#include <QTabWidget>

#include <optional>

class QAbstractButton;
class QBoxLayout;
class QGridLayout;
class QCheckBox;
class QComboBox;
class QAction;
class QFrame;
class QLineEdit;
class QMenu;
class QPushButton;

namespace qor::core {
class MessageSink;
class UiTexts;
} // namespace qor::core

namespace qor::observatory {

class DelayedExposureDialog;
class GotoCalibrDialog;
class PowerSwitchDialog;

// The maintenance target dialog: six choices, "Aucun" selected at each opening.
class MaintenanceTargetDialog : public QDialog {
    Q_OBJECT
public:
    MaintenanceTargetDialog(const core::UiTexts &texts, QWidget *parent = nullptr);
    // 3 none or cancelled, 4 controller 1, 5 controller 2, 6 both, 7 PC, 8 service platform.
    int target() const { return m_target; }
    QAbstractButton *choice(int target) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    int m_target = 3;
    QList<QAbstractButton *> m_choices;
};

class WindowAsker : public ConsoleAsker {
public:
    WindowAsker(QWidget &window, core::MessageSink &sink, const core::UiTexts &texts);
    Answer ask(const QString &title, const QString &text, bool withCancel) override;
    Answer askWithIcon(QuestionIcon icon, const QString &title, const QString &text, bool withCancel) override;
    void message(const QString &text, bool error) override;
    void information(const QString &text) override;
    QString input(const QString &title, const QString &prompt) override;
    int maintenanceTarget() override;
    void setBusy(bool busy) override;
    void openUrl(const QString &url) override;
    // Tests: answers the target dialog without showing it (-1: show it).
    int presetTarget = -1;

private:
    QWidget &m_window;
    core::MessageSink &m_sink;
    const core::UiTexts &m_texts;
    int m_busy = 0;
};

class ConsoleCommandsPanel : public QTabWidget {
    Q_OBJECT
public:
    ConsoleCommandsPanel(ConsoleController &console, const core::UiTexts &texts, QWidget *parent = nullptr);
    // The control of a name ("cmdTarvOnOff(0)"), null when the panel has none.
    QWidget *control(const QString &name) const { return m_controls.value(name); }
    // The link or a command changed a control's enabled state.
    void setControlEnabled(const QString &name, bool on);
    // The filter names changed in the options: both filter lists are filled again.
    void reloadFilterLists();
    // The date and time dialog for the delayed exposure (a Julian day in, the chosen one out).
    std::function<std::optional<double>(double)> chooseDate;
    // Shows a cell of the link (the camera's temperatures and gauges, the exposure progress)
    // when the panel holds it; false when it does not.
    bool showCell(const QString &name, const Cell &cell);
    // The delayed-exposure window over the console (modal).
    void openDelayedExposure();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // The alarm box's Set button: the options at the alarms page.
    void alarmSettingsRequested();

public:

signals:
    // The observation-program button: the program editor is asked for.
    void programEditorRequested();

private:
    QPushButton *button(const QString &name, const QString &caption, QWidget *parent, std::function<void()> action);
    QCheckBox *check(const QString &name, const QString &caption, QWidget *parent);
    ExposureForm exposureForm() const;
    void loadExposureType(int type);
    void addFocusGroup(QBoxLayout *page);
    void addAlarmButtons(QGridLayout *grid);
    void openGotoCalibr();
    void openPowerSwitch();
    void addTemperatureRows(QGridLayout *grid, int row);
    QWidget *exposureProgress(QWidget *parent);
    void placeExposureBar();
    GotoCalibrDialog *m_gotoCalibr = nullptr;
    DelayedExposureDialog *m_delayed = nullptr;
    PowerSwitchDialog *m_powerSwitch = nullptr;
    QPushButton *m_ippsManage = nullptr;

    ConsoleController &m_console;
    const core::UiTexts &m_texts;
    QHash<QString, QWidget *> m_controls;
    QHash<QString, QWidget *> m_cells; // shown from the link's cells
    QFrame *m_exposureBar = nullptr;
    QLineEdit *m_selectOnRelease = nullptr;
    QCheckBox *m_force = nullptr, *m_partial = nullptr;
    QComboBox *m_partialCount = nullptr, *m_jogUnit = nullptr;
    QLineEdit *m_jogStep = nullptr;
    QComboBox *m_expType = nullptr, *m_filter = nullptr, *m_binning = nullptr, *m_comp = nullptr, *m_maintenance = nullptr;
    QLineEdit *m_expTime = nullptr, *m_expCount = nullptr, *m_fileRoot = nullptr, *m_fileIndex = nullptr;
    QCheckBox *m_dither = nullptr, *m_save = nullptr, *m_shared = nullptr;
    QDialog *m_enduranceBox = nullptr;
    QMenu *m_exposureMenu = nullptr;
    QHash<QString, QAction *> m_actions;
public:
    // The exposure button's menu (MenuExposureContext) and the entries of the panel's menus.
    QMenu *exposureMenu() const { return m_exposureMenu; }
    QAction *menuEntry(const QString &name) const { return m_actions.value(name); }
    QDialog *enduranceBox() const { return m_enduranceBox; }
};

class TarvWindow;
// The console's commands and their tabs inside the console window.
ConsoleController &ConsoleOf(TarvWindow &window);
ConsoleCommandsPanel *CommandsOf(TarvWindow &window);

} // namespace qor::observatory
