#pragma once
// fmUserCatalogue: the user's catalogue list. Add, remove, clear, tick the shown ones, read a
// catalogue's description, open a text catalogue in the text editor, mark the objects on the
// chart; OK writes vur.ucl and refreshes the chart, Cancel forgets the changes. Two buttons
// send a catalogue's objects (in the field, or all) to the observation list.
#include <QDialog>
#include <QStringList>
#include <functional>
#include <vector>

#include "vur/chartrecords.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qor::core {
class Messages;
class ParamStore;
}

namespace qor::catalogues {

// One object handed to the observation list: J2000 radians, magnitude (-1000 none), UT
// seconds after 0 h of the chart's day.
struct ObservationListObject {
    QString name;
    double ra = 0, de = 0, magnitude = -1000, start = 0;
};

struct ObservationListFill {
    int held = 0, bound = 0;
};

struct UserCatalogueDialogHooks {
    // The Open dialog: Qt filter list (";;"), the filter shown first (1-based, updated to the
    // one the user left) and the initial folder; the chosen path or an empty text.
    std::function<QString(const QString &filter, int &filterIndex, const QString &folder)> openFile;
    // Starts a program without waiting; false when it cannot be started.
    std::function<bool(const QString &program, const QStringList &arguments)> startDetached;
    std::function<void()> refreshChart;
    // The main window's check marks: "Marquer les objets" and the display toggle (with its
    // tool-bar button).
    std::function<void(bool checked)> tagObjectsChecked;
    std::function<void()> displaySwitchedOn;
    // The chart's objects: of the field (fieldOnly 1, those the chart as it is shows, the user
    // catalogues' ones when `displayed`) or of the whole sky (0, computed for this call with
    // only the ticked user catalogue at `row` of the list, from 0, the user catalogues shown
    // when `displayed`); restoreField computes the field's objects again.
    std::function<std::vector<vur::ChartObject>(std::int16_t fieldOnly, std::int16_t row, bool displayed)>
        chartObjects;
    std::function<void()> restoreField;
    // UT seconds after 0 h of the chart instant.
    std::function<double()> chartSecondsOfDay;
    // Appends the objects to the observation list at once (one refresh of the list, one
    // write of its working copy); the number appended, fewer when the list became full.
    // Unset until the observation list exists: the two buttons are then disabled.
    std::function<int(const std::vector<ObservationListObject> &objects)> addToObservationList;
    // What the observation list holds and the most it holds after an addition.
    std::function<ObservationListFill()> observationListFill;
};

class UserCatalogueDialog : public QDialog {
public:
    UserCatalogueDialog(core::ParamStore &params, core::Messages &messages, QString workFolder,
                        UserCatalogueDialogHooks hooks, QWidget *parent = nullptr);

    // Activate: the list from vur.ucl, the buttons, the mark option, the tool tips.
    void activate();
    // Writes vur.ucl from the list; hides the dialog when `hide`; asks to switch the display
    // on; refreshes the chart. False (said, the dialog left open) when vur.ucl cannot be
    // written.
    bool ApplyUserCatalogueList(bool hide);
    void AddUserCatalogueObjectsToList(bool all);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void add();
    void remove();
    void clearAll();
    void edit();
    void showDescription();
    void enableEntryButtons(bool on);
    void setToolTips();

    core::ParamStore &m_params;
    core::Messages &m_messages;
    QString m_workFolder;
    UserCatalogueDialogHooks m_hooks;
    QListWidget *m_files = nullptr;
    QLineEdit *m_description = nullptr;
    QCheckBox *m_markObjects = nullptr;
    QPushButton *m_add = nullptr, *m_remove = nullptr, *m_clear = nullptr, *m_edit = nullptr;
    QPushButton *m_ok = nullptr, *m_cancel = nullptr, *m_scheduler1 = nullptr, *m_scheduler2 = nullptr;
    // Whether the user catalogues are shown as the last Apply left them, before its refresh
    // of the chart (which a faulty catalogue's report switches them off in).
    bool m_displayChosen = false;
};

} // namespace qor::catalogues
