#pragma once
// fmSsTraj: the modal dialog of the solar-system trajectories the chart draws: which bodies,
// from which date to which, with which step. OK stores the settings, turns the trajectories
// on and asks the chart to redraw; Cancel and Escape store nothing.
#include <QDialog>
#include <array>
#include <functional>

#include "vur/vurtypes.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qor::core {
class ParamStore;
class UiTexts;
class Messages;
} // namespace qor::core

namespace qor::planning {

struct TrajectoryDialogHooks {
    // The date dialog on a Julian day (the chart instant's day when the box holds none);
    // false when cancelled.
    std::function<bool(double &julianDay, bool boxHadDay)> editDate;
    // Today's date from the PC clock (local).
    std::function<vur::DateRecord()> today;
    // Shows the tool-bar button "solsyspaths" pressed, then redraws the chart.
    std::function<void()> pressPathsButton;
    std::function<void()> requestChartRedraw;
};

class TrajectoryDialog : public QDialog {
    Q_OBJECT
public:
    TrajectoryDialog(core::ParamStore &params, const core::UiTexts &texts, core::Messages &messages,
                     TrajectoryDialogHooks hooks, QWidget *parent = nullptr);

    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdAll_Click();
    void cmdNone_Click();
    void cmdCurrentDate_Click(int index);
    void cmdCurrentMonth_Click();
    void cmdCurrentYear_Click();
    void cmdTrajectoryReset_Click();
    void imgTrajectory_Click(int index);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void activate();
    void showDate(int index);
    bool validateDate(int index);
    bool validateSteps();
    void setMonthRange(int lastMonthYearOffset);

    core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    core::Messages &m_messages;
    TrajectoryDialogHooks m_hooks;
    std::array<QCheckBox *, 10> m_chk{};
    std::array<QLineEdit *, 2> m_box{};
    std::array<QLabel *, 2> m_label{};
    std::array<QPushButton *, 2> m_today{};
    std::array<QToolButton *, 2> m_calendar{};
    QPushButton *m_all = nullptr, *m_none = nullptr, *m_month = nullptr, *m_year = nullptr, *m_reset = nullptr;
    QPushButton *m_ok = nullptr, *m_cancel = nullptr;
    QLineEdit *m_steps = nullptr;
    QComboBox *m_unit = nullptr;
    bool m_fieldsFilled = false;
    QString m_focusText;
};

} // namespace qor::planning
