#pragma once
// fmToolbar: which buttons of the main tool bar are shown. Each button that is not a
// separator appears as a picture button in a grid of 8 rows of 10, framed in green while it
// is shown; OK copies the working flags into the bar's visibility flags and applies them.
#include "app/toolbars/toolbartable.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"

#include <QDialog>
#include <array>
#include <vector>

class QFrame;
class QLineEdit;
class QToolBar;
class QToolButton;

namespace qor::app {

inline constexpr int kToolBarDialogButtons = 80;

class ToolBarDialog : public QDialog {
    Q_OBJECT
public:
    // `editFlags` is the program's working copy (1-based, one entry per slot).
    ToolBarDialog(QToolBar *tbMain, ToolBarIconFlagArray &iconFlags, std::vector<std::int16_t> &editFlags,
                  const core::ParamStore &params, const core::UiTexts &texts, QWidget *parent = nullptr);

    // Counts the slots again and shows the bar's current state (each showing).
    void activate();
    void accept() override;
    int usedSlotCount() const { return m_usedSlots; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void toggle(int index);
    void setAll(int value);
    void showFrames();

    QToolBar *m_bar;
    ToolBarIconFlagArray &m_iconFlags;
    std::vector<std::int16_t> &m_edit;
    const core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    std::array<QToolButton *, kToolBarDialogButtons> m_buttons{};
    std::array<QFrame *, kToolBarDialogButtons> m_frames{};
    std::vector<int> m_slotAction; // 1-based: slot n -> index of its action in the bar
    int m_usedSlots = 0;
    QLineEdit *m_legend = nullptr;
};

} // namespace qor::app
