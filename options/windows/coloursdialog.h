#pragma once
// fmColors: edits a working copy of one colour set (mode 1 chart, 2 planet positions, 3
// planet visibility); in mode 1 also the sky-background colour management, whose four
// settings Close checks and stores. There is no Cancel: the opener applies the copy.
#include "core/messages.h"
#include "options/colours.h"
#include "options/optionscontext.h"

#include <QDialog>
#include <functional>
#include <span>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace qor::options {

// The desktop's colour dialog opened on `start`; `start` again when it is cancelled.
std::uint32_t PickColourWithDialog(QWidget *parent, std::uint32_t start);

class ColoursDialog : public QDialog {
    Q_OBJECT
public:
    ColoursDialog(core::ParamStore &params, core::Messages &messages, OptionsFlags &flags, MainWindowMirrors &mirrors,
                  QWidget *parent = nullptr);

    // The colour picker; unset: the desktop's colour dialog.
    std::function<std::uint32_t(std::uint32_t start)> pickColour;

    // Prepares the dialog for `mode` over `working`, Reset copying `defaults` (same size),
    // without showing it. The spans must outlive the showing.
    void prepare(int mode, std::span<std::uint32_t> working, std::span<const std::uint32_t> defaults,
                 ColourItems items);
    // prepare() then modal showing.
    void open(int mode, std::span<std::uint32_t> working, std::span<const std::uint32_t> defaults, ColourItems items);
    // Close (also Escape): hides, then in mode 1 checks and stores the sky background.
    void closeClicked();
    void reject() override { closeClicked(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString text(int number) const;
    void showSelected();
    void defineColour();
    void resetColours();
    void applyEnabling();
    void setToolTips();

    core::ParamStore &m_params;
    core::Messages &m_messages;
    OptionsFlags &m_flags;
    MainWindowMirrors &m_mirrors;
    int m_mode = 1;
    std::span<std::uint32_t> m_working;
    std::span<const std::uint32_t> m_defaults;
    std::vector<int> m_entries;
    QListWidget *m_list = nullptr;
    QFrame *m_shape = nullptr;
    QLabel *m_current = nullptr;
    QGroupBox *m_bcm = nullptr;
    QCheckBox *m_bcmActive = nullptr;
    QCheckBox *m_bcmMoon = nullptr;
    QLineEdit *m_night = nullptr;
    QLineEdit *m_day = nullptr;
};

} // namespace qor::options
