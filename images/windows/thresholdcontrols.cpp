/*
 * Builds the two threshold rows, low and high, and keeps the box, up-down and slider of a row on
 * one value. A change in any of the three is copied to the other two while m_echo is set, so the
 * change signals this causes return at once instead of looping. Reads go to the box text first and
 * fall back on the up-down. An event filter on the widgets reports Enter and slider releases, and
 * times a held up-down button so that its steps can grow.
 */
#include "images/windows/thresholdcontrols.h"

#include "core/uitexts.h"
#include "images/thresholdrules.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSlider>
#include <algorithm>

namespace qor::images {

namespace {

// Seconds since the first call, which starts the timer; only differences between two readings mean
// anything.
double steadySeconds()
{
    static QElapsedTimer t;
    if (!t.isValid())
        t.start();
    return double(t.nsecsElapsed()) * 1e-9;
}

} // namespace

ThresholdControls::ThresholdControls(const core::UiTexts &texts, QObject *parent) : QObject(parent)
{
    build(m_low, false, texts);
    build(m_high, true, texts);
}

// The flag high must match the row passed, because the connections below address the member it
// selects. The widgets are created without a parent, so they have no owner until they are placed
// in a window.
void ThresholdControls::build(ThresholdRow &row, bool high, const core::UiTexts &texts)
{
    const QString which = high ? QStringLiteral("High") : QStringLiteral("Low");
    // Object names join prefix, row and suffix, as in txtLowThresh or sldHighThresh; a tip of 0
    // leaves the property unset.
    auto name = [&](QWidget *w, const QString &prefix, int tip) {
        w->setObjectName(prefix + which + QStringLiteral("Thresh"));
        // The window sets or empties the help tool tip at each activation.
        if (tip)
            w->setProperty("tipText", tip);
    };
    row.label = new QLabel(texts.text(high ? 147 : 146));
    row.label->setMinimumWidth(36);
    name(row.label, QStringLiteral("lbl"), 0);
    row.box = new QLineEdit;
    row.box->setFixedWidth(row.box->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 14);
    name(row.box, QStringLiteral("txt"), high ? 1002 : 1001);
    row.upDown = new QScrollBar(Qt::Vertical);
    row.upDown->setRange(0, kThresholdMax);
    row.upDown->setInvertedAppearance(true);
    row.upDown->setInvertedControls(false);
    row.upDown->setPageStep(0);
    row.upDown->setFixedSize(18, 26);
    name(row.upDown, QStringLiteral("upd"), high ? 1015 : 1014);
    row.slider = new QSlider(Qt::Horizontal);
    row.slider->setRange(0, kThresholdMax);
    row.slider->setSingleStep(1);
    row.slider->setPageStep(100);
    row.slider->setTickPosition(QSlider::NoTicks);
    row.slider->setMinimumWidth(160);
    name(row.slider, QStringLiteral("sld"), high ? 1004 : 1003);
    for (QWidget *w : {static_cast<QWidget *>(row.box), static_cast<QWidget *>(row.upDown),
                       static_cast<QWidget *>(row.slider)})
        w->installEventFilter(this);

    const ThresholdRow *r = high ? &m_high : &m_low;
    connect(row.box, &QLineEdit::textChanged, this, [this, r] { boxEdited(*r); });
    connect(row.upDown, &QScrollBar::valueChanged, this, [this, r](int v) {
        // Each step while an arrow is held: the next one grows with the time since the press.
        if (m_pressTime >= 0)
            r->upDown->setSingleStep(UpDownIncrement(now() - m_pressTime));
        if (m_echo)
            return;
        m_echo = true;
        r->box->setText(QString::number(v));
        r->slider->setValue(v);
        m_echo = false;
    });
    connect(row.slider, &QSlider::sliderMoved, this, [this, r](int v) { setUpDown(*r, SliderToUpDown(v)); });
    // Keys and page steps arrive here; during a drag isSliderDown() is true and sliderMoved does
    // the work.
    connect(row.slider, &QSlider::valueChanged, this, [this, r](int v) {
        if (!m_echo && !r->slider->isSliderDown())
            setUpDown(*r, v);
    });
}

// A replacement clock must count in seconds and stay at 0 or above, since a negative m_pressTime
// means that no button is held.
double ThresholdControls::now() const
{
    return clock ? clock() : steadySeconds();
}

void ThresholdControls::setUpDown(const ThresholdRow &row, int value)
{
    value = std::clamp(value, 0, kThresholdMax);
    // The former flag is put back at the end, so a call made inside another update does not lift
    // the outer guard.
    const bool echo = m_echo;
    m_echo = true;
    row.upDown->setValue(value);
    // The box and the slider follow also when the value was already the up-down's.
    row.box->setText(QString::number(value));
    row.slider->setValue(value);
    m_echo = echo;
}

// Text that ThresholdText rejects stays in the box, and the up-down and slider keep their last
// value.
void ThresholdControls::boxEdited(const ThresholdRow &row)
{
    if (m_echo)
        return;
    QString shown;
    int value = 0;
    if (!ThresholdText(row.box->text(), shown, value))
        return;
    m_echo = true;
    // Written only when different, because setText moves the cursor to the end and would disturb
    // typing.
    if (shown != row.box->text())
        row.box->setText(shown);
    row.upDown->setValue(value);
    row.slider->setValue(value);
    m_echo = false;
}

// With the up-down at 120 and a box text that is rejected, the result is 120.
int ThresholdControls::valueOf(const ThresholdRow &row) const
{
    QString shown;
    int v = 0;
    return ThresholdText(row.box->text(), shown, v) ? v : row.upDown->value();
}

int ThresholdControls::lowValue() const
{
    return valueOf(m_low);
}

int ThresholdControls::highValue() const
{
    return valueOf(m_high);
}

void ThresholdControls::setLow(int value)
{
    setUpDown(m_low, value);
}

void ThresholdControls::setHigh(int value)
{
    setUpDown(m_high, value);
}

void ThresholdControls::setEnabled(bool enabled)
{
    for (const ThresholdRow *r : {&m_low, &m_high})
        for (QWidget *w : {static_cast<QWidget *>(r->box), static_cast<QWidget *>(r->upDown),
                           static_cast<QWidget *>(r->slider)})
            w->setEnabled(enabled);
}

bool ThresholdControls::eventFilter(QObject *watched, QEvent *event)
{
    for (const ThresholdRow *r : {&m_low, &m_high}) {
        if (watched == r->box) {
            if (event->type() == QEvent::KeyPress) {
                const int key = static_cast<QKeyEvent *>(event)->key();
                if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                    emit enterPressed(r->box);
                    // Consumes the key, so the box does not handle it as well.
                    return true;
                }
            } else if (event->type() == QEvent::FocusIn) {
                // Queued, because the mouse press that gave the focus is handled afterwards and
                // would drop the selection.
                QMetaObject::invokeMethod(r->box, &QLineEdit::selectAll, Qt::QueuedConnection);
            }
        } else if (watched == r->upDown) {
            if (event->type() == QEvent::MouseButtonPress) {
                // The filter runs before the scroll bar sees the press, so the first step is 1.
                r->upDown->setSingleStep(1);
                m_pressTime = now();
            } else if (event->type() == QEvent::MouseButtonRelease) {
                r->upDown->setSingleStep(1);
                m_pressTime = -1;
            }
        } else if (watched == r->slider && event->type() == QEvent::MouseButtonRelease) {
            // The slider's value is already the last one moved to (it tracks the drag).
            emit sliderReleased(r == &m_high, static_cast<QMouseEvent *>(event)->button());
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qor::images
