#pragma once
// The legend strip's labels and picture under the chart, clicked: the view-type labels
// switch to the other view, the date and place labels open the options on their tab, a
// Shift release on the Julian-day or sidereal-time label copies it, and the Moon-phase
// picture selects the Moon or the Sun, opens the options on the solar system's tab, the
// sunrise and sunset window or the Moon phases.
#include <QObject>

namespace qor::app {

class Application;
class ProgramServices;

class LegendClicks : public QObject {
public:
    // Installs itself on the labels of the main window's legend strip.
    LegendClicks(Application &app, ProgramServices &services);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void moonPicture(Qt::MouseButton button, int shift);
    void chartTakesFocus();

    Application &m_app;
    ProgramServices &m_services;
};

} // namespace qor::app
