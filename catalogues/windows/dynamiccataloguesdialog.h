#pragma once
// fmDynamicCatalogues: per dynamic catalogue its display, highlight, magnitude-filter and
// refresh-interval choices and its address, the immediate update and the refresh log. Made
// hidden at start-up and kept for the whole run: its one-minute timer starts the due
// refreshes. fmDCFilter: the meteor-shower criteria (status, peak-date range, class shown).
#include <QDateTime>
#include <QDialog>
#include <functional>
#include <memory>

#include "catalogues/dynamiccatalogues.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace qor::core {
class Messages;
class ParamStore;
}

namespace qor::catalogues {

struct DynamicCataloguesWindowHooks {
    // The PC's local clock (injected so tests drive the schedule).
    std::function<QDateTime()> now;
    // The transfer, run while the program's events go on.
    std::function<core::TransferResult(const core::TransferRequest &)> transfer;
    // Status-line code with the catalogue's name text.
    std::function<void(int nameText, int code)> status;
    // RefreshChart(-1, 0).
    std::function<void()> refreshChart;
    // The table changed (display or magnitude-filter flags): the chart's copy follows.
    std::function<void(const DynamicCatalogueTable &)> tableChanged;
    // The main window's dynamic-catalogue display command (switches the display on).
    std::function<void()> switchDisplayOn;
    // The date dialog in date-only mode: false when cancelled.
    std::function<bool(double &julianDay)> pickDate;
    // The chart instant's Julian day (UT) and its month and year.
    std::function<double()> chartJulianDay;
};

class DCFilterDialog : public QDialog {
public:
    DCFilterDialog(core::ParamStore &params, core::Messages &messages, DynamicCataloguesWindowHooks &hooks,
                   QWidget *parent = nullptr);
    void activate();
    void closeWindow();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The chart's instant (UT); without a chart, the machine's present UT.
    double chartJulianDay() const;
    void showDates();
    void monthButton(int k);
    void enableDates();

    core::ParamStore &m_params;
    core::Messages &m_messages;
    DynamicCataloguesWindowHooks &m_hooks;
    QRadioButton *m_status[2] = {};
    QRadioButton *m_date[2] = {};
    QLineEdit *m_dates[2] = {};
    QPushButton *m_pick[2] = {};
    QPushButton *m_months[13] = {};
    QCheckBox *m_class = nullptr;
    QPushButton *m_close = nullptr;
};

class DynamicCataloguesDialog : public QDialog {
public:
    DynamicCataloguesDialog(core::ParamStore &params, core::Messages &messages, QString workFolder,
                            DynamicCatalogueHosts hosts, std::array<QString, 3> userAddresses,
                            DynamicCataloguesWindowHooks hooks, QWidget *parent = nullptr);
    ~DynamicCataloguesDialog() override;

    // Load: the table and the addresses from the settings (once, at start-up).
    void load();
    // Activate: tool tips, lists, the selected catalogue and its last-update line.
    void activate();
    // Close and Escape: hide, store the table, offer to switch the display on, refresh.
    void closeWindow();
    // The one-minute schedule (also called by tests).
    void tick();
    void immediateUpdate();

    const DynamicCatalogueTable &table() const { return m_table; }
    DynamicCatalogueTable &table() { return m_table; }
    QString addressInUse(int index) const { return m_urls[std::size_t(index)]; }
    DynamicCatalogueUpdater &updater() { return *m_updater; }
    QTimer *timer() const { return m_timer; }

    void AppendDynamicCatalogueLog(const QString &text);
    void ClearDynamicCatalogueLog();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void select(int index);
    void validateInterval();
    void validateAddress(int index);
    void setToolTips();
    int selected() const;

    core::ParamStore &m_params;
    core::Messages &m_messages;
    QString m_workFolder;
    DynamicCatalogueHosts m_hosts;
    std::array<QString, 3> m_userAddresses;
    DynamicCataloguesWindowHooks m_hooks;
    DynamicCatalogueTable m_table;
    DynamicCatalogueAddresses m_addresses;
    std::array<QString, 3> m_urls;
    std::unique_ptr<DynamicCatalogueUpdater> m_updater;
    QTimer *m_timer = nullptr;
    bool m_filling = false;
    bool m_intervalReset = false;

    QButtonGroup *m_options = nullptr;
    QRadioButton *m_option[3] = {};
    QCheckBox *m_display = nullptr, *m_highlight = nullptr, *m_ignoreMag = nullptr;
    QLineEdit *m_interval = nullptr;
    QPushButton *m_immediate = nullptr, *m_close = nullptr, *m_filter = nullptr;
    QComboBox *m_lists[3] = {};
    QPlainTextEdit *m_log = nullptr;
    DCFilterDialog *m_filterDialog = nullptr;
};

} // namespace qor::catalogues
