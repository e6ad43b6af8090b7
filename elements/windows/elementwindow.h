#pragma once
// The element-database window: the list of asteroids or comets (a model over the list rows),
// the record editor (elements, H, G, display and trajectory settings of the selected rows),
// import, delete, apply and close. Thin: the table work is in elements/.
#include "elements/acrepository.h"
#include "elements/elementimport.h"
#include "elements/elementlist.h"

#include <QAbstractListModel>
#include <QWidget>

#include <array>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;

namespace qor::elements {

class AddDialog;
class FilterDialog;
class SearchDialog;
class SelectDialog;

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

class ElementWindow : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void(std::int16_t kind)> updatePositions; // UpdateAsteroidCometPositions
        std::function<void()> refreshChart;
        std::function<void()> openImport; // the import dialog; UpdateForm follows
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
    void gotoCurrent();
    void trajectoryGoto();
    void trajectoryReset();
    void copyTrajectory();
    void pasteTrajectory();
    // Selects exactly these rows.
    void selectRows(const std::vector<int> &rows);
    const ElementListRows &rows() const { return m_rows; }
    std::int32_t rowCount() const { return std::int32_t(m_rows.Rows.size()); }
    // Apply: saves vur.ac, computes the shown positions, refreshes the chart.
    void apply();
    void setLegend(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showSelection();
    int currentRow() const;
    void trajectoryEdited(int box);
    void stepsEdited();
    void unitChosen();
    void showDateLabel(int index);
    void setPositions(bool on);
    void paintLamp();
    std::vector<std::int32_t> selectedRecords() const;
    void elementEdited(int box);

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
    std::array<QLineEdit *, 11> m_boxes{}; // the nine elements, H, G
    std::array<QString, 11> m_shown;       // each box's text when last shown
    QCheckBox *m_position = nullptr;
    QCheckBox *m_trajectory = nullptr;
    QLineEdit *m_legend = nullptr;
    QLineEdit *m_ra = nullptr, *m_de = nullptr, *m_mag = nullptr;
    bool m_showing = false;
    std::array<QLineEdit *, 2> m_trajectoryDates{};
    std::array<QLabel *, 2> m_dateLabels{};
    std::array<QString, 3> m_trajectoryShown; // start, end, steps when last shown
    QLineEdit *m_steps = nullptr;
    QComboBox *m_unit = nullptr;
    QPushButton *m_trajectoryGoto = nullptr;
    QLabel *m_lamp = nullptr;
    struct CopiedTrajectory {
        QString from, to, steps;
        int unit = -1;
    } m_copied;
    AddDialog *m_add = nullptr;
    SearchDialog *m_search = nullptr;
    SelectDialog *m_select = nullptr;
    FilterDialog *m_filter = nullptr;
};

} // namespace qor::elements
