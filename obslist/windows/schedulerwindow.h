#pragma once
// fmScheduler, the observation list's tool window, with its item editor (fmSchedEdit) and
// options (fmSchedulerOptions). The list, its files, refresh, sequence and sorts are the
// obslist library's; the chart, the mount, the logbook, printing and file dialogs are hooks.
#include "obslist/obsforms.h"

#include <QDialog>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace qor::core {
class ParamStore;
class UiTexts;
class Messages;
}

namespace qor::obslist {

class SchedEditDialog : public QDialog {
public:
    SchedEditDialog(core::ParamStore &params, const core::UiTexts &texts, core::Messages &messages, QWidget *parent);
    // Fills the boxes for a new item (null) or an item to correct.
    void fill(const ObservationListItem *item, double timeZone);
    // OK: the checks; false when a message was shown and the editor stays or was abandoned.
    void accept() override;
    ObservationListItem result;
    QLineEdit *box(int i) const { return m_boxes[std::size_t(i)]; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    core::Messages &m_messages;
    std::array<QLineEdit *, 15> m_boxes{};
    QCheckBox *m_local = nullptr;
    double m_timeZone = 0;
};

class SchedulerOptionsDialog : public QDialog {
public:
    SchedulerOptionsDialog(core::ParamStore &params, const core::UiTexts &texts, QWidget *parent);
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void close_Click();

private:
    core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    QButtonGroup *m_orientation = nullptr, *m_format = nullptr;
};

struct SchedulerHooks {
    std::function<vur::ObserverSite()> site;
    std::function<vur::DateRecord()> chartDate;
    std::function<void()> requestChartRedraw;
    std::function<void(float ra, float de)> setView;
    std::function<void(float ra, float de)> slewTelescope;
    std::function<bool()> openLogbook;
    std::function<void(const ObservationListItem &)> addLogbookEntry;
    std::function<void(QChar)> chartCharacter;
    std::function<QString(const QString &title, const QString &folder, const QString &filter)> openFileName;
    std::function<QString(const QString &title, const QString &folder, const QString &filter)> saveFileName;
    std::function<void(const QStringList &lines)> printLines;
    std::function<std::pair<int, int>()> theoryYears; // first and last year of the theory
    // The date dialog on a date (day, month, year; the time is 0 h): false when cancelled.
    std::function<bool(vur::DateRecord &date)> pickDate;
    // The window-alone switch: the main window's state, its hiding or showing, and what
    // follows the window's closing (the main window shown again when no tool window is left).
    std::function<bool()> mainWindowVisible;
    std::function<void()> toggleMainWindow;
    std::function<void()> closed;
    // The main window takes the focus when it is shown (after the map command).
    std::function<void()> focusMainWindow;
};

class SchedulerWindow : public QWidget {
public:
    SchedulerWindow(ObservationList &list, core::ParamStore &params, const core::UiTexts &texts,
                    core::Messages &messages, const QString &workFolder, QWidget *parent = nullptr);

    SchedulerHooks hooks;

    // Reads vur.cos (bad lines reported; a file with bad lines kept as vur.cos.bak before its
    // first rewrite) and refreshes.
    void loadWorkingCopy();
    bool saveWorkingCopy();
    void RefreshObservationList(int select);
    bool AddToObservationList(const ObservationListItem &item, std::int16_t mode, std::int16_t index, int select);
    // Appends the items in order, then refreshes the list once (the last item selected) and
    // writes the working copy once; at the first item the list refuses (message 8945) the
    // rest is left out. The number appended.
    int AppendToObservationList(const std::vector<ObservationListItem> &items);
    bool StoreSchedulerSettings();
    void FillSchedulerControls();

    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdDelete_Click();
    void cmdClear_Click();
    void cmdUp_Click();
    void cmdDown_Click();
    void cmdCenter_Click();
    void cmdTelescope_Click();
    void cmdLogbook_Click();
    void cmdRefresh_Click();
    void cmdComputeSequence_Click();
    void sort(int k);
    void cmdLoad_Click();
    void cmdSave_Click();
    void cmdSaveText_Click();
    void cmdPrint_Click();
    void cmdOptions_Click();
    void cmdDisplayMap_Click();
    void cmdClose_Click();
    void imgDate_Click();

    QTableWidget *table() const { return m_table; }
    SchedEditDialog &editor() { return *m_editor; }
    SchedulerOptionsDialog &options() { return *m_options; }
    // One frame of tracks for the map command, read and cleared by the chart drawing.
    bool tracksForOneDrawing = false;
    const std::vector<QStringList> &lines() const { return m_lines; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void build();
    // Scheduler_left and Scheduler_top take the window's place (twips).
    void storePlace();
    void enabling();
    void paintWindowAlone(); // light green while the main window is shown, light red while hidden
    void trackRedraw();
    std::vector<int> selectedRows() const;
    QStringList exportLines(bool onlySelected) const;
    bool askExportSelection(bool &onlySelected);
    QString text(int n) const;
    ObservationSettings settings() const;

    ObservationList &m_list;
    core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    core::Messages &m_messages;
    QString m_workFolder;
    std::map<QString, QWidget *> m_w;
    QTableWidget *m_table = nullptr;
    QWidget *m_windowAlone = nullptr;
    QButtonGroup *m_date = nullptr, *m_tfo = nullptr;
    SchedEditDialog *m_editor = nullptr;
    SchedulerOptionsDialog *m_options = nullptr;
    std::vector<QStringList> m_lines;
    template <typename T> T *w(const QString &name) const { return static_cast<T *>(m_w.at(name)); }
};

} // namespace qor::obslist
