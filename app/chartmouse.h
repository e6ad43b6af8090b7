#pragma once
// The chart's mouse, wheel and keys in the running program: the events of the chart
// picture and the keys of the main window go to the chart interaction (whose logic lives
// in chart/interaction); this file owns the tip window fmPopup, the limit message flash,
// the drag overlays painted over the back buffer and the context-menu commands of the 24
// chart actions.
#include "chart/interaction/chartinteraction.h"
#include "chart/interaction/contextmenus.h"
#include "chart/interaction/tiptext.h"
#include "chart/layers/designation.h"
#include "core/windows/keydelivery.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QMenu;

namespace qor::chart {
class ArtificialSatellitesService;
class ChartCommands;
class ChartDrawing;
class SolarSystemService;
}

namespace qor::app {

class Application;

class ChartMouse : public QObject {
public:
    // `windows` gives the screen's twips a pixel (measured by the start-up after this is made).
    ChartMouse(Application &app, chart::ChartEngine &engine, chart::ChartDrawing &drawing, chart::SolarSystemService &solar,
               chart::ChartCommands &commands, chart::ArtificialSatellitesService &satellites,
               const core::ProgramWindows &windows);
    ~ChartMouse() override;

    chart::ChartInteraction &interaction() { return *m_interaction; }
    // The object information (flag 0) of the current object; unset: an identification
    // selects and marks the object only.
    std::function<void(const vur::ChartObject &)> showObjectInformation;
    // Asteroids and comets of the element database and their trajectory points, as the
    // last chart placed and drew them (the program's services take them after each drawing).
    std::vector<chart::AsteroidCometPlace> asteroidsComets;
    std::vector<chart::AsteroidCometTrackPoint> asteroidCometTrack;

    // The wheel goes to the chart (Mouse_wheel = 1) or not; force turns it off whatever
    // the setting says.
    // The chart and the orbit view are switched together, the orbit view through its switch
    // below (unset: it does not exist yet); the picture window reads Mouse_wheel itself at each
    // turn of the wheel.
    void hookWheel();
    void unhookWheel(bool force);
    bool wheelHooked() const { return m_wheelHooked; }
    struct WheelSwitches {
        std::function<void(bool)> orbitView;
    } wheelSwitches;

    // The constellation of the point the map menu opens on, for its boundary entries.
    std::function<void(std::int16_t constellation)> contextConstellation;
    // A context-menu entry of the chart actions; false for any other entry.
    bool menuCommand(const QString &entry);
    // Replaceable for tests: shows a menu at a global position (QMenu::exec by default).
    std::function<void(QMenu *, const QPoint &)> execMenu;

    QLabel *popup() const;
    // The telescope, picture-window and remote-observatory states of the map menu, filled
    // by their owners (the rest comes from the settings and the chart).
    struct Hooks {
        std::function<void(chart::MapMenuInputs &)> mapMenuState;
        // A user-catalogue object by its catalogue's place in the list and its index;
        // empty when the list cannot be read or has no such object (unset: always empty).
        std::function<std::optional<chart::UserCatalogueObject>(int place, std::int32_t index)> userCatalogueObject;
    } hooks;
    chart::MapMenuInputs mapMenuInputs() const;
    // Enabled, shown, ticked and captions of menu entries by name.
    void applyMenuChanges(const chart::MenuChanges &changes);
    // The tip window over a control of the main window (the magnitude buttons), and its
    // hiding one second later.
    void ShowPopupTip(const QString &text, const QWidget *control);
    void HidePopupTipAfterOneSecond();
    QWidget *limitMessage() const { return m_flash; }
    // The tip text of a picked object.
    QString TipText(const vur::ChartObject &o) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void wireHooks();
    void showPopup(const QString &text, std::uint32_t colour, float x, float y);
    void setPopup(const QString &text, std::uint32_t colour);
    void flashLimitMessage(int uiText);
    void paintOverlays(QImage &screen) const;
    // The chart's tables by which the filing designation of a body or table entry is named.
    chart::DesignationSources designationSources() const;
    std::int16_t focusOwner(QWidget *input) const;

    Application &m_app;
    chart::ChartEngine &m_engine;
    chart::ChartDrawing &m_drawing;
    chart::SolarSystemService &m_solar;
    chart::ChartCommands &m_commands;
    chart::ArtificialSatellitesService &m_satellites;
    std::unique_ptr<chart::ChartInteraction> m_interaction;
    QPointer<QLabel> m_popup;
    QPointer<QWidget> m_flash;
    QLabel *m_flashLabel = nullptr;
    bool m_wheelHooked = false;
    int m_wheelRemainder = 0;
    core::KeyDeliveries m_keys;
};

} // namespace qor::app
