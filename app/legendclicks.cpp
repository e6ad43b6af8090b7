#include "app/legendclicks.h"

#include "app/application.h"
#include "app/chartmouse.h"
#include "app/chartpicture.h"
#include "app/commands/maincommands.h"
#include "app/mainwindow.h"
#include "info/wiring/objectinformation.h"
#include "app/services.h"
#include "core/settings/paramstore.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>

namespace qor::app {

namespace {

// Solar-system body numbers of the library.
constexpr std::int16_t kSun = 0;
constexpr std::int16_t kMoon = 9;

} // namespace

LegendClicks::LegendClicks(Application &app, ProgramServices &services)
    : QObject(app.mainWindow()), m_app(app), m_services(services)
{
    MainWindow *w = app.mainWindow();
    for (const char *name : {"lblViewType(0)", "lblViewType(1)", "lblDate", "lblLoc", "lblJD", "lblST", "picMoonPhase"})
        if (QLabel *l = w->label(QString::fromLatin1(name)))
            l->installEventFilter(this);
}

void LegendClicks::chartTakesFocus()
{
    m_app.mainWindow()->picMap()->setFocus(Qt::OtherFocusReason);
    if (ChartMouse *mouse = m_services.mouse())
        mouse->interaction().FocusOwner = 1;
}

void LegendClicks::moonPicture(Qt::MouseButton button, int shift)
{
    MainCommands &commands = m_app.mainWindow()->commands();
    if (button == Qt::LeftButton && (shift == 1 || shift == 2)) {
        ChartMouse *mouse = m_services.mouse();
        if (!mouse)
            return;
        chart::ObjectPicker &picker = mouse->interaction().picker;
        picker.SelectSolarSystemBody(shift == 1 ? kMoon : kSun, m_services.engine().view(),
                                     m_services.solarSystem().solsys().positions());
        m_services.objectInformation().ShowObjectInformation(picker.CurrentObject);
    } else if (button == Qt::LeftButton) {
        m_services.ShowOptionsDialog(2);
    } else if (shift == 2) {
        commands.run(QStringLiteral("SunRiseSetMenuItem"));
    } else {
        commands.run(QStringLiteral("MoonPhasesMenuItem"));
    }
}

bool LegendClicks::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const int shift = ShiftBits(mouse->modifiers());
    const QString name = watched->objectName();
    MainWindow *w = m_app.mainWindow();
    if (name == QLatin1String("picMoonPhase")) {
        moonPicture(mouse->button(), shift);
        return true;
    }
    if (name == QLatin1String("lblJD") || name == QLatin1String("lblST")) {
        // Shift copies the caption; the other releases are the date commands' own.
        if (shift != 1)
            return false;
        if (QClipboard *c = QGuiApplication::clipboard()) {
            c->clear();
            c->setText(static_cast<QLabel *>(watched)->text());
        }
        m_app.messages().MsgInfoRes(name == QLatin1String("lblJD") ? 8922 : 8923);
        return true;
    }
    if (mouse->button() != Qt::LeftButton)
        return false;
    if (name == QLatin1String("lblDate") || name == QLatin1String("lblLoc")) {
        m_services.ShowOptionsDialog(name == QLatin1String("lblDate") ? 5 : 6);
        return true;
    }
    // The label of the other view switches to it; the current view's label does nothing.
    const bool horizonLabel = name == QLatin1String("lblViewType(0)");
    const std::int16_t mapField = m_app.params().get(core::IntKey::Map_field);
    if ((horizonLabel && mapField == 1) || (!horizonLabel && mapField == 0)) {
        chartTakesFocus();
        w->commands().run(horizonLabel ? QStringLiteral("DisplayHorizonViewMenuItem")
                                       : QStringLiteral("DisplayFieldViewMenuItem"));
    }
    return true;
}

} // namespace qor::app
