#pragma once
// The boxes of the secondary tool bar: the time-increment count txtTimeIncr and its unit
// cmbTimeIncrType, the field value txtFieldVal and the rotation txtRot. Each box sets the
// chart interaction's FocusOwner when it gets the keyboard, applies what was typed only on
// Enter (the time increment also when the box is left) and hands the keyboard back to the
// chart when it is done.
#include <QObject>
#include <QPointer>
#include <cstdint>

class QComboBox;
class QLineEdit;
class QWidget;

namespace qor::chart {
class ChartEngine;
class ChartInteraction;
} // namespace qor::chart

namespace qor::app {

class Application;
class MainWindow;

class ToolBarBoxes : public QObject {
public:
    // Installs itself on the four controls of `window` and fills the chart interaction's
    // hooks for a digit typed on the chart and for the rotation keys.
    ToolBarBoxes(Application &app, chart::ChartInteraction &interaction, chart::ChartEngine &engine,
                 MainWindow &window);

    // A digit typed on the chart starts a field value: false when the box is not there.
    bool startFieldValue(QChar digit);
    // The rotation key wrote Map_field_rotation: the box takes it as text and applies it,
    // then the chart gets the keyboard back.
    void applyRotationSetting();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chartTakesFocus();
    void timeIncrementEnter();
    void timeIncrementRestore(bool beep);
    void fieldValueEnter();
    // Enter in the rotation box; false when the text was refused (a message was shown).
    bool rotationEnter();
    std::int16_t codeOf(const QObject *box) const;

    Application &m_app;
    chart::ChartInteraction &m_ci;
    chart::ChartEngine &m_engine;
    MainWindow &m_window;
    QPointer<QLineEdit> m_timeIncrement, m_fieldValue, m_rotation;
    QPointer<QComboBox> m_unit;
};

} // namespace qor::app
