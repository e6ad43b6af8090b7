#pragma once
// The console's focusing buttons ("Focus", "AF", "FS") and its sky calibration: the
// instrument checks, the choice of a focusing star near the mount's position, its view on the
// chart, and the frames to the focuser's and the camera's controllers. The wait before the
// return question of "FS" is a deadline on the console's clock, never a sleep.
#include "observatory/console/consolechart.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

namespace qor::core {
class UiTexts;
} // namespace qor::core

namespace qor::observatory {

class ConsoleController;
class ConsoleAsker;

// Seconds of the focus exposure of a filter (0..7): the item of `setting` (Tarv_focus_exp,
// comma-separated indices into 0.1, 0.2, 0.5, 1, 1.5, 2, 3, 5 s). A missing or bad item
// takes the default setting's item.
double FocusExposureSeconds(const QString &setting, int filter);
// Focus magnitude of a filter: 1 + 0.5 × its index in `setting` (Tarv_focus_mag, 0..16).
double FocusMagnitude(const QString &setting, int filter);
// True when azimuths a1 (mount) and a2 (star), radians, lie on both sides of the meridian;
// d is the distance between the two places.
bool AcrossMeridian(double a1, double a2, double d);

// The chart view that shows both the mount's position and the star: centre and square field.
struct FocusView {
    double ra = 0, dec = 0, field = 0;
    bool centredOnStar = false;
};
FocusView FocusStarView(double mountRa, double mountDec, double starRa, double starDec, double distance,
                        double rememberedWidth);

// The star search: centre, magnitudes, azimuth origin, greatest distance (radians); out the
// star's place and an error text number. 0 found, -1 failure, other: none within the limits.
using FocusStarSearch = std::function<int(double, double, double, double, int, double, double &, double &, std::int32_t &)>;

class FocusCommands : public QObject {
    Q_OBJECT
public:
    FocusCommands(ConsoleController &console, const core::UiTexts &texts, ConsoleAsker &asker,
                  QObject *parent = nullptr);

    // Release of a mouse button on focusing button 0..2. focusFilter: the index of the focus
    // filter list; compensation: the index of the temperature-compensation list.
    void performFocus(int index, bool shift, int focusFilter, int compensation);
    void skyCalibration();

    ConsoleChartHooks chart;
    FocusStarSearch search;                       // by default the SAO stars of the star file
    std::function<void(int)> selectExposureFilter; // the same filter in the exposure filter list
    // True while "FS" waits before its return question.
    bool waiting() const { return m_waiting; }

signals:
    // The focusing star chosen (J2000, radians).
    void starChosen(double ra, double dec);

private:
    QString text(int n) const;
    int lamp(int n) const;
    bool yes(int title, int question);
    void returnQuestion();

    ConsoleController &m_console;
    const core::UiTexts &m_texts;
    ConsoleAsker &m_asker;
    bool m_waiting = false;
    // The view before the star was shown.
    int m_rememberedMapField = 0;
    double m_rememberedWidth = 0, m_rememberedHeight = 0;
    double m_mountRa = 0, m_mountDec = 0;
};

} // namespace qor::observatory
