#pragma once
// fmOptionsStarAdvanced: magnitude bands, proper motions, filters and symbols of the star
// catalogues, in 15 tabs. OK stores the 37 Staradv_ settings in memory and marks the chart
// for a new computation when one of them changed; the two index rebuilds start here.
#include "core/messages.h"
#include "options/indexrebuild.h"
#include "options/optionsvalues.h"
#include "options/staradvanced.h"

#include <QDialog>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace qor::options {

// What the dialog reaches outside itself. The program's wiring connects every member; one
// found unconnected is said as a fault of the program ("Erreur interne", with the caption of
// the button that needed it).
struct StarAdvancedHooks {
    // The compound-magnitude window for a catalogue (1..5) in mode 1 (priorities) or 2
    // (compound instrumental magnitude), shown modally.
    std::function<void(int catalogue, int mode)> compoundMagnitudes;
    // One rebuild piece of each index; PPMXL defaults to the computation library.
    RebuildPieceCall cmc15Piece;
    RebuildPieceCall ppmxlPiece;
    // Before a rebuild starts, after this dialog hid: the windows to put aside (the
    // options dialog is hidden by the dialog itself when it is its parent).
    std::function<void()> putWindowsAside;
};

// The message window of a rebuild: its label, a progress bar and Cancel; Escape or Cancel
// asks the rebuild to stop after the piece in progress.
class RebuildProgressWindow : public QWidget {
    Q_OBJECT
public:
    RebuildProgressWindow(const core::UiTexts &texts, std::int16_t &cancelRequested, QWidget *parent = nullptr);
    void setProgress(const QString &label, int percent);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::int16_t &m_cancel;
    QLabel *m_label;
    QProgressBar *m_bar;
};

class StarAdvancedDialog : public QDialog {
    Q_OBJECT
public:
    StarAdvancedDialog(core::ParamStore &params, core::Messages &messages, OptionsFlags &flags,
                       QWidget *parent = nullptr);
    ~StarAdvancedDialog() override;

    StarAdvancedHooks hooks;

    // Refills every control from the settings (each showing).
    void fill();
    void accept() override;
    QTabWidget *tabs() const { return m_tabs; }
    // The rebuild in progress or last run, null before the first.
    IndexRebuildRunner *rebuild() const { return m_runner.get(); }
    RebuildProgressWindow *progressWindow() const { return m_progress.get(); }
    std::int16_t &cancelRequested() { return m_cancelRequested; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString text(int number) const;
    void bandChosen(int group, int index);
    void refreshTabStops();
    void setToolTips();
    void rebuildIndex(IndexCatalogue catalogue, const QString &caption);
    void unwired(const QString &caption);
    StarAdvancedValues shownValues() const;

    core::ParamStore &m_params;
    core::Messages &m_messages;
    OptionsFlags &m_flags;
    QTabWidget *m_tabs = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QLineEdit *m_asterismSize = nullptr;
    std::array<QCheckBox *, kStarAdvancedTickCount> m_ticks{};
    std::array<QButtonGroup *, kStarAdvancedBandGroupCount> m_groups{};
    std::int16_t m_cancelRequested = 0;
    std::unique_ptr<IndexRebuildRunner> m_runner;
    std::unique_ptr<RebuildProgressWindow> m_progress;
};

} // namespace qor::options
