#pragma once
// fmMoonPhases: one month of Moon phases (pictures, percentages, night strips, the four
// principal phases), month and year navigation, the thumbnails' export, and a double-click
// that moves the chart to a day.
#include "planning/moon/moonmonth.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace qor::core {
class ParamStore;
class UiTexts;
class Messages;
} // namespace qor::core

namespace qor::planning {

struct MoonPhasesHooks {
    // Site, today, the chart's date and the library's services; month, year and options are
    // filled by the window from the settings.
    std::function<void(MoonMonthInputs &)> fillInputs;
    int firstYear = 1800, lastYear = 2200; // the theory's years
    // The chart's month and year, and the PC clock's.
    std::function<vur::DateRecord()> chartDate, today;
    // Moves the chart to a day of the month at its current time of day.
    std::function<void(int day, int month, int year)> setChartDay;
    // The folder picker opened on a folder; empty after Cancel.
    std::function<QString(const QString &start)> askFolder;
    // Saves one thumbnail (path without extension); the path written, empty on failure.
    // The path written, or empty with `error` (the system's error number, 0 when the image
    // could not be encoded).
    std::function<QString(const QImage &, const QString &pathWithoutExtension, int *error)> saveImage;
};

class MoonCalendarView;

class MoonPhasesWindow : public QDialog {
    Q_OBJECT
public:
    MoonPhasesWindow(core::ParamStore &params, const core::UiTexts &texts, core::Messages &messages,
                     MoonPhasesHooks hooks, QWidget *parent = nullptr);

    // The hidden buttons' entries: the full redraw, and the dates and colours only.
    void redrawFull();
    void redrawDates();
    void cmdPrev_Click();
    void cmdNext_Click();
    void cmdCurMonth_Click();
    void cmdMapMonth_Click();
    void cmdExport_Click();
    void cmdClose_Click();
    void cellDoubleClicked(int cell);

    const MoonMonth &month() const { return m_month; }
    // Files written by the last export and those that could not be.
    QStringList exportedFiles, failedFiles;
    QString failureReason; // what the first failed file met, in French

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // The close box closes it as its Close button does (its place stored).
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void draw(bool exportThumbnails, bool datesOnly);
    void goTo(int month, int year);

    core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    core::Messages &m_messages;
    MoonPhasesHooks m_hooks;
    MoonMonth m_month;
    MoonCalendarView *m_view = nullptr;
    QLabel *m_caption = nullptr;
    QComboBox *m_cmbMonth = nullptr, *m_cmbYear = nullptr;
    QCheckBox *m_phaseDates = nullptr, *m_localTime = nullptr;
    QPushButton *m_prev = nullptr, *m_next = nullptr, *m_cur = nullptr, *m_map = nullptr, *m_export = nullptr,
                *m_close = nullptr;
    bool m_loading = true;
};

} // namespace qor::planning
