/*
 * Turns mouse releases on the legend's labels into commands and calls on the links. The
 * constructor sets one event filter on the labels; the filter tells them apart by object name,
 * then decides by button and shift bits. A release that it handles ends there (the filter returns
 * true), the others go on to the label.
 */
#include "chart/wiring/legendclicks.h"

#include "chart/interaction/keycodes.h"
#include "chart/windows/mainchartsurface.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>

namespace qor::chart {

namespace {

// Solar-system body numbers of the library.
constexpr std::int16_t kSun = 0;
constexpr std::int16_t kMoon = 9;

} // namespace

LegendClicks::LegendClicks(const core::ServiceContext &context, MainChartSurface &surface, Links links)
    : QObject(surface.surfaceWindow()), m_ctx(context), m_surface(surface), m_links(std::move(links))
{
    for (const char *name : {"lblViewType(0)", "lblViewType(1)", "lblDate", "lblLoc", "lblJD", "lblST", "picMoonPhase"})
        if (QLabel *l = surface.label(QString::fromLatin1(name)))
            l->installEventFilter(this);
}

void LegendClicks::chartTakesFocus()
{
    m_surface.chartPicture()->setFocus(Qt::OtherFocusReason);
    if (m_links.chartOwnsKeyboard)
        m_links.chartOwnsKeyboard();
}

void LegendClicks::moonPicture(Qt::MouseButton button, int shift)
{
    core::CommandTable &commands = m_ctx.commands;
    // The shift bits are compared for equality, so a combination such as 3 selects no body: with
    // the left button it opens the options, with another button the Moon phases.
    if (button == Qt::LeftButton && (shift == 1 || shift == 2)) {
        if (m_links.selectSolarSystemBody)
            m_links.selectSolarSystemBody(shift == 1 ? kMoon : kSun);
    } else if (button == Qt::LeftButton) {
        if (m_links.showOptions)
            m_links.showOptions(2);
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
    // The cast holds because the type test above lets only mouse releases through.
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const int shift = ShiftBits(mouse->modifiers());
    const QString name = watched->objectName();
    if (name == QLatin1String("picMoonPhase")) {
        moonPicture(mouse->button(), shift);
        return true;
    }
    // Stands before the left-button test, so Shift with any button copies.
    if (name == QLatin1String("lblJD") || name == QLatin1String("lblST")) {
        // Shift copies the caption; the other releases are the date commands' own.
        if (shift != 1)
            return false;
        if (QClipboard *c = QGuiApplication::clipboard()) {
            c->clear();
            c->setText(static_cast<QLabel *>(watched)->text());
        }
        m_ctx.messages.MsgInfoRes(name == QLatin1String("lblJD") ? 8922 : 8923);
        return true;
    }
    if (mouse->button() != Qt::LeftButton)
        return false;
    if (name == QLatin1String("lblDate") || name == QLatin1String("lblLoc")) {
        if (m_links.showOptions)
            m_links.showOptions(name == QLatin1String("lblDate") ? 5 : 6);
        return true;
    }
    // The label of the other view switches to it; the current view's label does nothing.
    const bool horizonLabel = name == QLatin1String("lblViewType(0)");
    // Any name that reaches this point and is not lblViewType(0) counts as the field view's label,
    // so a label added to the constructor's list needs its own branch above.
    const std::int16_t mapField = m_ctx.params.get(core::IntKey::Map_field);
    // With Map_field 2 neither label switches anything, yet the release is still consumed.
    if ((horizonLabel && mapField == 1) || (!horizonLabel && mapField == 0)) {
        chartTakesFocus();
        m_ctx.commands.run(horizonLabel ? QStringLiteral("DisplayHorizonViewMenuItem")
                                       : QStringLiteral("DisplayFieldViewMenuItem"));
    }
    return true;
}

} // namespace qor::chart
