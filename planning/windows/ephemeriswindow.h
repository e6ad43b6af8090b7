#pragma once
// fmEphemeris: the modeless tool window of ephemeris tables. The user ticks bodies, types or
// picks a date range and a step, chooses the table's options and presses Apply; the table is
// computed in short slices (progress bar and Cancel) into the grid, then saved or printed.
#include "planning/ephemeris/ephemerisjob.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableView;
class QTimer;
class QToolButton;
class QPrinter;

namespace qor::core {
class ParamStore;
class UiTexts;
class Messages;
class OrbitalElementTable;
} // namespace qor::core

namespace qor::planning {

// The grid fgEphem: row 0 is the heading, block heading rows span columns 1 to 8.
class EphemerisTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setTable(EphemerisTable table);
    const EphemerisTable &table() const { return m_table; }
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    EphemerisTable m_table;
};

struct EphemerisWindowHooks {
    // Site, theory file and range, chart view and Sun distance as they are at Apply.
    std::function<void(EphemerisRequest &)> fillRequest;
    // The element database's table (null: none loaded).
    std::function<core::OrbitalElementTable *()> elements;
    // The date dialog on a Julian day (the chart instant's day when the box holds none);
    // false when cancelled.
    std::function<bool(double &julianDay, bool boxHadDay)> editDate;
    // Today's date from the PC clock (local), for "!" and "!!".
    std::function<vur::DateRecord()> today;
    // The save dialog: the chosen file, empty after Cancel.
    std::function<QString(const QString &folder)> saveFileName;
    // The page set-up (print mode), then a printer for one job; null: cancelled.
    std::function<bool()> pageSetup;
    std::function<std::unique_ptr<QPrinter>()> printer;
    // Window alone: toggles the main window (flag 0) or reports a close (-1); true while the
    // main window is visible.
    std::function<void(int flag)> updateMainWindowVisibility;
    std::function<bool()> mainWindowVisible;
    // -1 while the asteroid (0) or comet (1) list is stale (set by the element tool).
    std::function<std::array<std::int16_t, 2> &()> listsStale;
};

class EphemerisWindow : public QDialog {
    Q_OBJECT
public:
    EphemerisWindow(core::ParamStore &params, const core::UiTexts &texts, core::Messages &messages,
                    EphemerisWindowHooks hooks, QWidget *parent = nullptr);
    ~EphemerisWindow() override;

    // Entries of the window (also what its controls run).
    void cmdApply_Click();
    void cmdCancelApply_Click();
    void cmdClear_Click();
    void cmdSave_Click();
    void cmdPrint_Click();
    void cmdExit_Click();
    void cmdAll_Click();
    void cmdNone_Click();
    void cmdSunMoon_Click();
    void cmdEphCurrentDate_Click(int index);
    void cmdEphCurrentMonth_Click();
    void cmdEphRangeReset_Click();
    void imgEphRange_Click(int index);
    void chkObject_Click(int index);
    // Writes the settings back (what unloading the window does).
    void saveSettings();

    bool computing() const { return m_job != nullptr; }
    const EphemerisTableModel &model() const { return *m_model; }
    int decimalsCode() const { return m_decimalsCode; }
    static constexpr int ListLimit = 3000;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadSettings();
    void activate();
    void setHeading();
    void fitColumns();
    void showRangeDate(int index);
    bool validateRange(int index);
    bool validateSteps();
    void fillList(int index);
    void runSlice();
    void finishApply();
    void setComputingState(bool on);
    EphemerisTable emptyGrid(int rows) const;
    void setTooltips();

    core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    core::Messages &m_messages;
    EphemerisWindowHooks m_hooks;

    std::array<QCheckBox *, 12> m_chk{};
    QComboBox *m_cmbAsteroid = nullptr, *m_cmbComet = nullptr;
    std::array<QLineEdit *, 2> m_range{};
    std::array<QLabel *, 2> m_rangeLabel{};
    std::array<QPushButton *, 2> m_today{};
    std::array<QToolButton *, 2> m_calendar{};
    QPushButton *m_month = nullptr, *m_reset = nullptr;
    QLineEdit *m_steps = nullptr;
    QComboBox *m_unit = nullptr;
    std::array<QRadioButton *, 2> m_time{}, m_equinox{}, m_positions{};
    std::array<QRadioButton *, 3> m_decimals{};
    QPushButton *m_all = nullptr, *m_none = nullptr, *m_sunMoon = nullptr;
    QPushButton *m_apply = nullptr, *m_clear = nullptr, *m_save = nullptr, *m_print = nullptr, *m_exit = nullptr;
    QPushButton *m_cancel = nullptr;
    QToolButton *m_alone = nullptr;
    QProgressBar *m_progress = nullptr;
    QTableView *m_grid = nullptr;
    EphemerisTableModel *m_model = nullptr;
    QTimer *m_sliceTimer = nullptr;

    // The element records behind the asteroid and comet lists' entries, by key.
    std::vector<std::int32_t> m_asteroidIndex, m_cometIndex;
    QString m_focusText;
    int m_decimalsCode = 1;
    std::unique_ptr<EphemerisJob> m_job;
    bool m_filling = false;
};

} // namespace qor::planning
