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
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;

namespace qor::elements {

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
    };
    ElementWindow(ACrepository &repository, core::ParamStore &params, core::Messages &messages, Hooks hooks,
                  QWidget *parent = nullptr);

    // Rebuilds the list from the table (kind, filter flags, sort setting).
    void UpdateForm();
    const ElementListRows &rows() const { return m_rows; }
    std::int32_t rowCount() const { return std::int32_t(m_rows.Rows.size()); }
    // Apply: saves vur.ac, computes the shown positions, refreshes the chart.
    void apply();

private:
    void showSelection();
    std::vector<std::int32_t> selectedRecords() const;
    void elementEdited(int box);
    void setLegend(const QString &text);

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
};

} // namespace qor::elements
