#pragma once
// fmMagnitudeHisto: how many SAO stars stand above a minimum altitude, cumulated by
// magnitude (limits -1 to 6 in half magnitudes), in a grid; the Histogram button hands the
// counts to the graph script, which draws them in a window of its own.
#include "info/fieldhistogram.h"

#include <QStringList>
#include <QWidget>
#include <functional>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qor::core {
class ParamStore;
class UiTexts;
} // namespace qor::core

namespace qor::planning {

struct MagnitudeHistogramHooks {
    // ComputeFieldMagnitudeHistogram at the chart's site and instant: true when `counts` was
    // filled, false (counts unchanged) when the library failed.
    std::function<bool(double minimumAltitude, info::FieldMagnitudeClasses &counts)> compute;
    // Starts qor_graph.py with its arguments, without waiting (the runner reports a missing
    // or switched-off Python itself).
    std::function<void(const QStringList &arguments)> plot;
    // Warning box with a UI text.
    std::function<void(int text)> warning;
    // Busy pointer on the main window and this one.
    std::function<void(bool on)> busy;
};

// The graph script's arguments: "maghisto" and counts 0 to 14.
QStringList MagnitudeHistogramArguments(const info::FieldMagnitudeClasses &counts);
// The altitude box's text read as IsSignedInteger within -90..90; false otherwise.
bool ParseMinimumAltitude(const QString &text, int &degrees);

class MagnitudeHistogramWindow : public QWidget {
    Q_OBJECT
public:
    MagnitudeHistogramWindow(core::ParamStore &params, const core::UiTexts &texts, MagnitudeHistogramHooks hooks,
                             QWidget *parent = nullptr);

    void RefreshMagnitudeHistogram();
    void cmfRefresh_Click();
    void cmdPlot_Click();
    void cmdClose_Click();
    const info::FieldMagnitudeClasses &counts() const { return m_counts; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void storeOnClose();

    core::ParamStore &m_params;
    MagnitudeHistogramHooks m_hooks;
    info::FieldMagnitudeClasses m_counts{};
    QTableWidget *m_grid = nullptr;
    QLineEdit *m_minAlt = nullptr;
};

} // namespace qor::planning
