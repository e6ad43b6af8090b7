#pragma once
// The low and high threshold controls of a picture window: for each threshold a caption, a
// text box, an up-down and a slider over 0..32767, kept in step by the rules of
// images/thresholdrules.h.
//
// - A box's text that is a number is clamped to 0..32767 as it is typed and hands its value
//   to the up-down; any other text stays and changes nothing. Enter in a box is consumed and
//   reported (enterPressed); the box selects its text when it gets the focus.
// - An up-down (the arrows of a short vertical bar, the upper one raising) steps by 1, then
//   by 5 once its arrow has been held more than a second and by 10 after two seconds; the
//   press time is shared by both up-downs. Its box and slider show its value.
// - A slider dragged hands its value rounded down to a multiple of 100 to its up-down; moved
//   by the keys or a click on its groove, its value itself. The release of a mouse button on a
//   slider is reported (sliderReleased).
// Nothing here renders: the window applies the thresholds on the signals it chooses.
#include <QObject>
#include <functional>

class QLabel;
class QLineEdit;
class QScrollBar;
class QSlider;

namespace qor::core {
class UiTexts;
}

namespace qor::images {

struct ThresholdRow {
    QLabel *label = nullptr;
    QLineEdit *box = nullptr;
    QScrollBar *upDown = nullptr;
    QSlider *slider = nullptr;
};

class ThresholdControls : public QObject {
    Q_OBJECT
public:
    // The controls of both thresholds, unparented (the window lays them out), named
    // lblLowThresh, txtLowThresh, updLowThresh, sldLowThresh and the same with High, with the
    // captions 146 "Bas" and 147 "Haut" and the tool tips 1001, 1014, 1003 and 1002, 1015,
    // 1004 (also kept in the property "tipText" for windows that switch tool tips off).
    ThresholdControls(const core::UiTexts &texts, QObject *parent = nullptr);

    const ThresholdRow &low() const { return m_low; }
    const ThresholdRow &high() const { return m_high; }
    // The threshold of a box: its number when it holds one, else its up-down's value.
    int lowValue() const;
    int highValue() const;
    // Sets the up-down (clamped to 0..32767); the box and the slider follow.
    void setLow(int value);
    void setHigh(int value);
    void setEnabled(bool enabled);

    // Seconds of a steady clock, for the up-downs' acceleration (a test sets it); unset: the
    // program's own steady clock.
    std::function<double()> clock;

signals:
    void enterPressed(QLineEdit *box);
    void sliderReleased(bool high, Qt::MouseButton button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build(ThresholdRow &row, bool high, const core::UiTexts &texts);
    void setUpDown(const ThresholdRow &row, int value);
    void boxEdited(const ThresholdRow &row);
    int valueOf(const ThresholdRow &row) const;
    double now() const;

    ThresholdRow m_low, m_high;
    double m_pressTime = -1; // seconds of the clock at the last press on an up-down; -1 none
    bool m_echo = false;
};

} // namespace qor::images
