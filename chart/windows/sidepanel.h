#pragma once
// The integrated side panel left of the chart: the quick search, the twelve field boxes of
// the chart's centre and field, and the 34 information cells with their seven buttons. The
// object-information builders write the cells (cell(i), label(i)); the panel's own commands
// act on the chart through the chart interaction.
#include "core/wiring/servicecontext.h"

#include <QWidget>
#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QFrame;
class QHBoxLayout;

namespace qor::chart {

class ChartInteraction;
class MainChartSurface;

class SidePanel : public QWidget {
public:
    // Acts on the chart through `interaction` (its keyboard owner, its hooks); sized on the
    // main window's width.
    SidePanel(const core::ServiceContext &context, ChartInteraction &interaction, MainChartSurface &surface,
              QWidget *parent);

    // Prepare_2I_interface: groups, fonts, field boxes; shows or hides the panel.
    void Prepare_2I_interface();
    // The chart's centre or field changed (a zoom, the field window, the command socket):
    // the field boxes that showed the former values show the new ones, and the height boxes
    // follow the square-field setting; a box whose value did not change keeps what is typed
    // in it.
    void followView();

    QLineEdit *cell(int i) const { return i < 33 ? m_cells[std::size_t(i)] : nullptr; }
    QPlainTextEdit *lastCell() const { return m_cell33; }
    QLabel *label(int i) const { return m_labels[std::size_t(i)]; }
    QLineEdit *fieldBox(int i) const { return m_fields[std::size_t(i)]; }
    QLineEdit *searchBox() const { return m_search; }
    QPushButton *button(int i) const { return m_buttons[std::size_t(i)]; }
    QPushButton *moreDistanceInfo() const { return m_moreDistance; }

    // The quick search (Enter with a text); unset: said as a fault of the program.
    std::function<void(const QString &)> quickSearch;
    // Buttons 0 (telescope), 3 (information window), 6 (Find).
    std::function<void(int index, int shift)> buttonCommand;
    // cmdMoreDistanceInfo: the computation's distance notes in the text window.
    std::function<void()> showDistanceInformation;
    // After the field boxes gave the chart their values: the view validated and the chart
    // refreshed.
    std::function<void()> fieldsApplied;

    void cmd2I_MouseDown(int index, int shift);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fieldEnter();
    void chartFocus();

    core::ServiceContext m_ctx;
    ChartInteraction &m_interaction;
    MainChartSurface &m_surface;
    QLabel *m_searchLabel = nullptr;
    QLineEdit *m_search = nullptr;
    QFrame *m_separators[2] = {};
    std::array<QLabel *, 4> m_fieldLabels{};
    std::array<QLineEdit *, 12> m_fields{};
    // The values the field boxes were last given.
    std::array<QString, 12> m_fieldValues{};
    std::array<QLabel *, 34> m_labels{};
    std::array<QLineEdit *, 33> m_cells{};
    QPlainTextEdit *m_cell33 = nullptr;
    std::array<QPushButton *, 7> m_buttons{};
    QPushButton *m_moreDistance = nullptr;
    QWidget *m_infoGroup = nullptr;
    QHBoxLayout *m_searchRow = nullptr;
};

} // namespace qor::chart
