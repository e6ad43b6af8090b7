#pragma once
// The element-database window fmToolAC: the list of asteroids or comets (a model over the list
// rows), the record editor (elements, H and G, display and trajectory settings of the selected
// rows), the commands of the database, Apply, Close and the question at the program's end.
// Made hidden at start-up; the list is built at its first showing. Thin: the table work is in
// elements/.
#include "core/unsavededits.h"
#include "elements/acrepository.h"
#include "elements/elementimport.h"
#include "elements/elementlist.h"

#include <QAbstractListModel>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace qor::elements {

class AddDialog;
class FilterDialog;
class SearchDialog;
class SelectDialog;
class SortDialog;

class ElementListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ElementListModel(const core::OrbitalElementTable &table, QObject *parent = nullptr)
        : QAbstractListModel(parent), m_table(table)
    {
    }
    void reset(const ElementListRows &rows, bool displayNumbers);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    std::int32_t record(int row) const { return m_rows.Rows[std::size_t(row)]; }

private:
    const core::OrbitalElementTable &m_table;
    ElementListRows m_rows;
    bool m_numbers = true;
};

class ElementWindow : public QWidget, public core::UnsavedEdits {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void(std::int16_t kind)> updatePositions; // UpdateAsteroidCometPositions
        std::function<void()> refreshChart;                     // RefreshChart(-1, 0)
        std::function<bool()> openImport; // the import dialog; true when data was imported
        // Refreshes the elements of these records from the small-body database.
        std::function<void(const std::vector<std::int32_t> &records)> refreshFromJpl;
        // Centres the chart on a place (radians) and marks the centre (Go to).
        std::function<void(float ra, float de)> centreOn;
        // Position of one record at a Julian day (UT) with the chart's settings; false when
        // its elements give no orbit.
        std::function<bool(std::int32_t record, double julianDay, float &ra, float &de, float &x, float &y,
                           float &magnitude)>
            positionAt;
        std::function<double()> chartJulianDay; // the chart instant
        std::function<double()> todayJulianDay; // the PC's local date at 0 h
        std::function<void()> openExport;       // the export dialog
        std::function<bool()> openAutoImport;   // true when records were imported
        // The date and time dialog opened on a Julian day; the chosen day, none when cancelled.
        std::function<std::optional<double>(double julianDay)> pickDate;
        // The main tool bar's button of a key ("ac", "solsyspaths") shown pressed.
        std::function<void(const QString &key)> pressToolBarButton;
        // UpdateMainWindowVisibility with (mode, 7): -1 this window closes, 0 its switch.
        std::function<void(int mode)> mainWindowVisibility;
        std::function<bool()> mainWindowVisible;
        // Called each time UpdateForm has rebuilt the list: the ephemeris window's asteroid
        // and comet lists are then stale.
        std::function<void()> listRebuilt;
    };
    ElementWindow(ACrepository &repository, core::ParamStore &params, core::Messages &messages, Hooks hooks,
                  QWidget *parent = nullptr);

    // Rebuilds the list from the table: runs the filter of the kind (autoDisplay: the filter may
    // set the display flags), then the sort setting.
    void UpdateForm(bool autoDisplay = false);
    // The window's commands, as their buttons run them.
    void addRecord();
    void renameCurrent();
    void duplicateCurrent();
    void deleteSelected();
    void deleteSet();
    void showPositionsOfSet();
    void hidePositionsOfSet();
    void hideTrajectoriesOfSet();
    void search();
    void filter();
    void sort();
    void gotoCurrent();
    void trajectoryGoto();
    void trajectoryReset();
    void copyTrajectory();
    void pasteTrajectory();
    // Selects exactly these rows.
    void selectRows(const std::vector<int> &rows);
    const ElementListRows &rows() const { return m_rows; }
    std::int32_t rowCount() const { return std::int32_t(m_rows.Rows.size()); }
    // Apply: saves vur.ac when it changed, shows the selection again, refreshes the chart.
    void apply();
    // Close (the button, Escape, the title bar): asks about unsaved changes; false when the
    // user cancelled and the window stays open.
    bool closeWindow();
    // The program ends: asks whether to save unsaved changes (never cancelled).
    void unloadQuery();
    // The table changed since it was last saved, and the program's end has not asked yet.
    bool hasUnsavedEdits() override;
    // OfferChartDisplayOptions: true when it switched a chart option on.
    bool OfferChartDisplayOptions();
    void setLegend(const QString &text);
    // A long operation's progress under the legend; hidden when total is 0 or reached.
    void setProgress(std::int64_t done, std::int64_t total);
    // The automation interpreter changed the table: the next showing rebuilds the list.
    void markListStale() { m_listStale = true; }
    // ElementWindowOpen: from showing until Close or the program's end.
    bool isOpen() const { return m_open; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void applyToolTips();
    void kindChosen(bool asteroids);
    void showSelection();
    int currentRow() const;
    void commitFocusedEdit();
    void elementEdited(int box, bool force = false);
    void trajectoryEdited(int box, bool force = false);
    void stepsEdited(bool force = false);
    void unitChosen();
    void showDateLabel(int index);
    void pickDate(int box); // 0..1 trajectory start and end, 7 T, 8 epoch
    void setPositions(bool on);
    void setElementFieldsState(int mode);
    void setDisplayControlsState(int mode);
    void paintLamp();
    void paintWindowAlone();
    void storePosition();
    void refused(QLineEdit *box, int text, const QString &previous);
    std::vector<std::int32_t> selectedRecords() const;
    bool save();

    ACrepository &m_repository;
    core::ParamStore &m_params;
    core::Messages &m_messages;
    Hooks m_hooks;
    ElementListRows m_rows;
    ElementListModel *m_model = nullptr;
    QListView *m_list = nullptr;
    QRadioButton *m_asteroids = nullptr;
    QRadioButton *m_comets = nullptr;
    QCheckBox *m_numbers = nullptr;
    QCheckBox *m_autoUpdate = nullptr;
    std::array<QLineEdit *, 11> m_boxes{};   // the nine elements (txtACOE), H and G (txtMagElts)
    std::array<QLabel *, 9> m_boxLabels{};   // lblACOE
    std::array<QString, 11> m_shown;         // each box's text when last shown
    QLabel *m_magLabel = nullptr;            // lblMagElts
    QPushButton *m_pickT = nullptr, *m_pickEpoch = nullptr;
    QCheckBox *m_position = nullptr;
    QCheckBox *m_trajectory = nullptr;
    QLineEdit *m_legend = nullptr;
    QProgressBar *m_progress = nullptr;
    QLineEdit *m_ra = nullptr, *m_de = nullptr, *m_mag = nullptr;
    bool m_showing = false;
    std::array<QLineEdit *, 2> m_trajectoryDates{};
    std::array<QLabel *, 2> m_dateLabels{};
    std::array<QString, 3> m_trajectoryShown; // start, end, steps when last shown
    QLineEdit *m_steps = nullptr;
    QComboBox *m_unit = nullptr;
    QPushButton *m_trajectoryGoto = nullptr;
    std::vector<QWidget *> m_displayControls; // SetDisplayControlsState's controls
    QLabel *m_lamp = nullptr;
    QFrame *m_windowAlone = nullptr;
    struct CopiedTrajectory {
        QString from, to, steps;
        int unit = -1;
    } m_copied;
    bool m_open = false;
    bool m_listBuilt = false;
    bool m_listStale = false;
    bool m_unloaded = false;
    AddDialog *m_add = nullptr;
    SearchDialog *m_search = nullptr;
    SelectDialog *m_select = nullptr;
    FilterDialog *m_filter = nullptr;
    SortDialog *m_sort = nullptr;
};

} // namespace qor::elements
