#include "app/toolbarboxes.h"

#include "app/application.h"
#include "chart/windows/chartpicture.h"
#include "app/mainwindow.h"
#include "chart/compute/chartengine.h"
#include "chart/interaction/chartinteraction.h"
#include "chart/interaction/toolbarboxes.h"
#include "core/numbertext.h"
#include "core/settings/paramstore.h"
#include "core/texthelpers.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace qor::app {

using core::IntKey;
using core::SngKey;

namespace {

// FocusOwner codes of the three boxes.
constexpr std::int16_t kFieldValueCode = 2;
constexpr std::int16_t kRotationCode = 3;
constexpr std::int16_t kTimeIncrementCode = 6;

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

ToolBarBoxes::ToolBarBoxes(Application &app, chart::ChartInteraction &interaction, chart::ChartEngine &engine,
                           MainWindow &window)
    : QObject(&window), m_app(app), m_ci(interaction), m_engine(engine), m_window(window),
      m_timeIncrement(window.timeIncrementValue()), m_fieldValue(window.fieldValueBox()),
      m_rotation(window.rotationBox()), m_unit(window.timeIncrementList())
{
    for (QWidget *w : {static_cast<QWidget *>(m_timeIncrement.data()), static_cast<QWidget *>(m_fieldValue.data()),
                       static_cast<QWidget *>(m_rotation.data()), static_cast<QWidget *>(m_unit.data())})
        if (w)
            w->installEventFilter(this);
    if (m_unit)
        // The unit is chosen with the mouse; a list filled by the program changes nothing.
        connect(m_unit, &QComboBox::activated, this,
                [this](int index) { m_app.params().set(IntKey::Time_increment, std::int16_t(index)); });
    m_ci.hooks.startFieldValue = [this](QChar digit) { return startFieldValue(digit); };
    m_ci.hooks.applyRotationText = [this] { applyRotationSetting(); };
}

std::int16_t ToolBarBoxes::codeOf(const QObject *box) const
{
    if (box == m_fieldValue)
        return kFieldValueCode;
    if (box == m_rotation)
        return kRotationCode;
    if (box == m_timeIncrement)
        return kTimeIncrementCode;
    return 0;
}

void ToolBarBoxes::chartTakesFocus()
{
    m_window.picMap()->setFocus(Qt::OtherFocusReason);
    m_ci.FocusOwner = 1;
}

bool ToolBarBoxes::startFieldValue(QChar digit)
{
    if (!m_fieldValue || !m_fieldValue->isVisibleTo(&m_window))
        return false;
    // The box is entered already holding the digit: its focus handler must not select it.
    m_ci.FocusOwner = kFieldValueCode;
    m_fieldValue->setText(QString(digit));
    m_fieldValue->setFocus(Qt::OtherFocusReason);
    m_fieldValue->deselect();
    m_fieldValue->setCursorPosition(int(m_fieldValue->text().size()));
    return true;
}

void ToolBarBoxes::applyRotationSetting()
{
    if (!m_rotation)
        return;
    m_rotation->setText(core::NumberText(m_app.params().get(SngKey::Map_field_rotation)));
    rotationEnter();
    chartTakesFocus();
}

void ToolBarBoxes::timeIncrementRestore(bool beep)
{
    m_timeIncrement->setText(QString::number(m_app.params().get(IntKey::Time_increment_val)));
    if (beep && m_ci.hooks.beep)
        m_ci.hooks.beep();
}

void ToolBarBoxes::timeIncrementEnter()
{
    if (const auto count = chart::TimeIncrementCount(m_timeIncrement->text()))
        m_app.params().set(IntKey::Time_increment_val, *count);
    else
        timeIncrementRestore(true);
}

void ToolBarBoxes::fieldValueEnter()
{
    if (const auto side = chart::FieldValueRadians(m_fieldValue->text()))
        m_engine.SetFieldSize(*side);
    else if (m_ci.hooks.beep)
        m_ci.hooks.beep();
}

bool ToolBarBoxes::rotationEnter()
{
    if (m_rotation->text().isEmpty())
        m_rotation->setText(QStringLiteral("0"));
    const QString t = m_rotation->text();
    if (!core::ValidateSingleText(m_app.messages(), t, 5237, 5238, 5239, -359.999f, 359.999f))
        return false;
    m_app.params().set(SngKey::Map_field_rotation, QLocale().toFloat(t));
    m_engine.ValidateView();
    m_engine.RefreshChart(-1, 0);
    m_engine.ResetViewHistory();
    return true;
}

bool ToolBarBoxes::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_unit) {
        // Any key on the unit list gives the keyboard back to the chart and is swallowed.
        if (event->type() == QEvent::KeyPress) {
            chartTakesFocus();
            return true;
        }
        return false;
    }
    const std::int16_t code = codeOf(watched);
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (!code || !box)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn: {
        // Only the user's entering moves the keyboard's owner: a window that regains the
        // activation, or the program placing its focus, does not. A box entered by a digit
        // typed on the chart keeps its caret after the digit.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::MouseFocusReason && reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason &&
            reason != Qt::ShortcutFocusReason)
            return false;
        if (m_ci.FocusOwner != code)
            box->selectAll();
        m_ci.FocusOwner = code;
        return false;
    }
    case QEvent::FocusOut: {
        // Leaving the time-increment box for another control validates it; the window
        // losing the activation does not.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (box == m_timeIncrement && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (const auto count = chart::TimeIncrementCount(box->text()))
                m_app.params().set(IntKey::Time_increment_val, *count);
            else if (box->text() != QString::number(m_app.params().get(IntKey::Time_increment_val)))
                timeIncrementRestore(true);
        }
        return false;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool escape = key == Qt::Key_Escape;
        if (!escape && !isEnter(key))
            return false;
        if (box == m_timeIncrement) {
            if (escape)
                timeIncrementRestore(false);
            else
                timeIncrementEnter();
            chartTakesFocus();
        } else if (box == m_fieldValue) {
            if (escape)
                box->clear();
            else
                fieldValueEnter();
            chartTakesFocus();
        } else if (escape) {
            box->clear();
            chartTakesFocus();
        } else {
            // Valid or refused, the rotation box keeps the keyboard for a correction.
            rotationEnter();
            box->setFocus(Qt::OtherFocusReason);
            box->selectAll();
            m_ci.FocusOwner = kRotationCode;
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace qor::app
