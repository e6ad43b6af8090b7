#pragma once
// The console's small windows: the goto and calibration window (fmTarvGotoCalibr), the
// delayed exposure (fmTarvDelayedExposure) and the power switch's outlets (fmTarvIPPS). Each
// is a thin window over the console's commands and the plain logic of consoledialogs.h.
#include <QDialog>

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qor::core {
class UiTexts;
} // namespace qor::core

namespace qor::observatory {

class ConsoleController;

class GotoCalibrDialog : public QDialog {
    Q_OBJECT
public:
    GotoCalibrDialog(ConsoleController &console, const core::UiTexts &texts, QWidget *parent = nullptr);
    QLineEdit *field(int i) const { return m_fields[std::size_t(i)]; }
    QRadioButton *mode(int i) const { return m_modes[std::size_t(i)]; }
    QCheckBox *hourAngle12() const { return m_h12; }
    QPushButton *command(int index) const { return m_commands[std::size_t(index)]; }
    QPushButton *cancelButton() const { return m_cancel; }
    QGroupBox *alphaFrame() const { return m_alpha; }
    // Index 0 calibrates, any other slews; the texts are the validated fields.
    void TarvGotoCalibr(int index, const QString &h, const QString &m, const QString &s, const QString &d,
                        const QString &dm, const QString &ds);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyMode(int mode);
    void setFirstFieldLength();
    void gotoCalibr(int index);

    ConsoleController &m_console;
    const core::UiTexts &m_texts;
    std::array<QLineEdit *, 6> m_fields{};
    std::array<QLabel *, 3> m_units{};
    std::array<QRadioButton *, 3> m_modes{};
    std::array<QPushButton *, 2> m_commands{};
    QCheckBox *m_h12 = nullptr;
    QPushButton *m_cancel = nullptr;
    QGroupBox *m_alpha = nullptr, *m_delta = nullptr;
};

class DelayedExposureDialog : public QDialog {
    Q_OBJECT
public:
    DelayedExposureDialog(ConsoleController &console, const core::UiTexts &texts, QWidget *parent = nullptr);
    QLabel *dateLabel() const { return m_date; }
    QPushButton *calendarButton() const { return m_calendar; }
    QPushButton *launchButton() const { return m_launch; }
    QPushButton *stopButton() const { return m_stop; }
    QPushButton *cancelButton() const { return m_cancel; }

    // The console's exposure fields: exposure text, binning index (0..3), filter index.
    std::function<QString()> exposureText;
    std::function<int()> binning;
    std::function<int()> filter;
    // The date and time dialog opened on a Julian day: the chosen one, nothing when cancelled.
    std::function<std::optional<double>(double)> chooseDate;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The day to show: the chosen one, else the chart's instant now.
    double shownDay() const;
    void showDay(double day);
    void launch();

    ConsoleController &m_console;
    const core::UiTexts &m_texts;
    QLabel *m_date = nullptr;
    QPushButton *m_calendar = nullptr, *m_launch = nullptr, *m_stop = nullptr, *m_cancel = nullptr;
    double m_shown = 0; // the Julian day the label shows
};

class PowerSwitchDialog : public QDialog {
    Q_OBJECT
public:
    PowerSwitchDialog(ConsoleController &console, const core::UiTexts &texts, QWidget *parent = nullptr);
    QCheckBox *outlet(int i) const { return m_boxes[std::size_t(i)]; }
    QLabel *roleLabel(int i) const { return m_roles[std::size_t(i)]; }
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *cancelButton() const { return m_cancel; }
    // The outlet text of the last Apply (for the log of a test), empty when none was written.
    QString lastWritten() const { return m_written; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void paintBox(int i);
    void apply();

    ConsoleController &m_console;
    const core::UiTexts &m_texts;
    std::array<QCheckBox *, 4> m_boxes{};
    std::array<QLabel *, 4> m_roles{};
    std::array<bool, 4> m_atActivation{};
    QPushButton *m_apply = nullptr, *m_cancel = nullptr;
    QString m_written;
};

} // namespace qor::observatory
