#pragma once
// fmPlanner: the observation planner's tool window. Its criteria controls only show the
// "Plnr_" settings (LoadPlannerParameters, SavePlannerParameters); the list, its computation,
// sort, files and texts are the planner library's. What the window hands to the rest of the
// program (chart, mount, visibility, observation list, logbook, printing, file dialogs) goes
// through PlannerWindowHooks; an unset hook says in French that the service is missing.
#include "planner/plannercompute.h"
#include "planner/plannergrid.h"

#include <QAbstractTableModel>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QGroupBox;

namespace qor::core {
class ParamStore;
class UiTexts;
class Messages;
}

namespace qor::planner {

// A check box's or option's caption that does not fit its width: broken on two lines when the
// button is two lines high, else shown in a smaller font (down to 6 points).
void FitButtonCaption(QAbstractButton *button);
// The width a check box's or option's caption needs: indicator, spacing and longest line.
int ButtonCaptionWidth(const QAbstractButton *button);

// One row handed to the observation list: J2000 radians, magnitude (-1000 none), UT seconds
// after 0 h of the chart's day, comment.
struct PlannerListObject {
    QString name;
    double ra = 0, de = 0, magnitude = -1000;
    std::int32_t start = 0;
    QString comment;
};

struct PlannerWindowHooks {
    PlannerHost host;
    std::function<vur::PlannerSky()> sky;                   // the chart's instant and site now
    std::function<void()> requestChartRedraw;
    std::function<void()> computeChart;                     // ComputeChart(0, 1)
    std::function<void()> listChanged;                      // the chart marks follow the list
    std::function<void(float ra, float de)> setView;        // centre the chart, same field
    std::function<void(float ra, float de)> slewTelescope;
    std::function<void(const QString &name, const vur::PlannerEntry &)> showVisibility;
    std::function<bool()> visibilityVisible;
    // The observation list: its item count, and the addition of rows at once (one refresh of
    // the list, one write of its working copy); the number appended.
    std::function<int()> observationCount;
    std::function<int(const std::vector<PlannerListObject> &objects)> addToObservationList;
    std::function<std::int32_t()> chartSecondsOfDay;       // UT time of day of the chart instant
    std::function<bool()> openLogbook;
    std::function<void(const QString &name, const QString &name2, const vur::PlannerEntry &, double magnitude,
                       const QString &size)>
        addLogbookEntry;
    std::function<QString(const QString &title, const QString &folder, const QString &filter)> openFileName;
    std::function<QString(const QString &title, const QString &folder, const QString &filter)> saveFileName;
    // Prints the listing lines (Courier); false after the page set-up's Cancel.
    std::function<void(const QStringList &lines)> printLines;
};

class PlannerGridModel : public QAbstractTableModel {
public:
    PlannerGridModel(const PlannerList &list, const core::UiTexts &texts, QObject *parent = nullptr)
        : QAbstractTableModel(parent), m_list(list), m_texts(texts)
    {
    }
    PlannerDisplay display;
    int sortKey = 2;
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const PlannerList &m_list;
    const core::UiTexts &m_texts;
};

class PlannerWindow : public QWidget {
public:
    PlannerWindow(PlannerList &list, core::ParamStore &params, const core::UiTexts &texts,
                  core::Messages &messages, QWidget *parent = nullptr);

    PlannerWindowHooks hooks;

    void LoadPlannerParameters();
    void SavePlannerParameters();
    void ShowPlannerMessage(const QString &text);
    void FillPlannerGrid(int row);
    void SetPlannerGridHeaders();

    // The commands.
    void cmdPlnrApply_Click();
    void cmdPlnrRefresh_Click();
    void cmdPlnrClear_Click();
    void cmdPlnrDelete_Click();
    void cmdPlnrClose_Click();
    void cmdPlnrCenter_Click();
    void cmdPlnrTelescope_Click();
    void cmdPlnrVisibility_Click();
    void cmdPlnrAddToScheduler_Click();
    void cmdPlnrCreateLogbookEntry_Click();
    void cmdHiddenRefresh_Click();
    void cmdPlnrSave_Click();
    void cmdPlnrLoad_Click();
    void cmdPlnrSaveText_Click();
    void cmdPlnrPrint_Click();
    void headerClicked(int column);
    // Adds a picked deep-sky object (AddInfoObjectToPlanner after InfoRngcic).
    void AddObject(const NewPlannerEntry &entry);
    // Places the window from Planner_left / Planner_top.
    void placeFromSettings();

    QTableView *grid() const { return m_grid; }
    PlannerGridModel &model() { return *m_model; }
    QString message() const;
    // Loaded-and-shown flag of the window (PlannerWindowLoaded).
    std::int16_t loaded = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void build();
    void applyStates();
    void applyToolTips();
    void colourPair(QButtonGroup *g);
    void displayList(int countMessage);
    void resetGrid();
    bool currentEntry(int &index);
    void selectedRange(int &first, int &last) const;
    void storePosition();
    QString text(int n) const;
    PlannerDisplay displayNow() const;

    PlannerList &m_list;
    core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    core::Messages &m_messages;
    bool m_loading = false;
    std::map<QString, QWidget *> m_w;
    QButtonGroup *m_source = nullptr, *m_centre = nullptr, *m_raHa = nullptr, *m_diam = nullptr, *m_woMag = nullptr,
                 *m_magType = nullptr, *m_woSize = nullptr, *m_noType = nullptr;
    QTableView *m_grid = nullptr;
    PlannerGridModel *m_model = nullptr;
    QLineEdit *m_message = nullptr;
    std::map<QWidget *, int> m_tips;

    template <typename T> T *w(const QString &name) const { return static_cast<T *>(m_w.at(name)); }
};

} // namespace qor::planner
