#pragma once
// The meridian-flip prompt: asks on which side of the pier the telescope stands (mode 1), or
// whether an automatic (2) or manual (3) flip may start. Modal; the mount layer reads the
// answer when it returns.
#include <QDialog>

class QLabel;
class QPushButton;

namespace qor::core {
class UiTexts;
}

namespace qor::telescope {

class FlipPrompt : public QDialog {
    Q_OBJECT
public:
    explicit FlipPrompt(const core::UiTexts &texts, QWidget *parent = nullptr);

    // Mode 1: 1 west or 2 east (`currentSide` when the window is closed otherwise). Modes 2
    // and 3: 0 launch, -1 cancel; closing the window otherwise cancels (no mount moves on a
    // dismissed question). `targetSide` 1: the flip goes west.
    int ask(int mode, int targetSide, int currentSide);
    // Shows the texts of a mode without running the modal loop (what ask() shows).
    void prepare(int mode, int targetSide);

private:
    const core::UiTexts &m_texts;
    QLabel *m_text = nullptr, *m_westToEast = nullptr, *m_eastToWest = nullptr;
    QPushButton *m_eastOrLaunch = nullptr, *m_westOrCancel = nullptr;
    int m_answer = 0;
};

} // namespace qor::telescope
