#pragma once
// The chart view: centre, field, rotation and mirror of the chart, its fit to the picture,
// and the back/next history of views.
//
// The persistent form of the view is the group of sexagesimal settings Ra_h .. Field_y_s;
// every change writes them first and ValidateView derives ChartView from them, so a view
// is always rounded to whole seconds of right ascension and whole arcseconds of
// declination and field.
#include "chart/view/skytransforms.h"
#include "vur/vurtypes.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

namespace qor::core {
class ParamStore;
class Messages;
} // namespace qor::core

namespace qor::chart {

// The twelve-digit constants used throughout the chart code for π and its fractions.
inline constexpr double kPi12 = 3.14159265359;
inline constexpr double kTwoPi12 = 6.28318530718;
inline constexpr double kHalfPi12 = 1.570796326795;

// Smallest field side, 30″ in radians as a single.
inline constexpr float kMinFieldSide = 0.00014544411f;
// Largest field side, 200° in radians rounded to a single.
inline constexpr float kMaxFieldSide = static_cast<float>(200.0 * 3.141592653589793 / 180.0);

struct ChartView {
    // The projection's axis: the direction of the chart plane's centre (J2000). Under
    // refraction it is the centre's sky place raised as the chart raises every place.
    float CentreRA = 0.0f;     // radians, J2000, 0..2π
    float CentreDE = 0.0f;     // radians, J2000, -π/2..π/2
    // The sky place drawn at the centre (the settings Ra_h .. De_s, J2000): what a centring
    // on an object gives and the history keeps. Equal to CentreRA, CentreDE without refraction.
    float SkyCentreRA = 0.0f;
    float SkyCentreDE = 0.0f;
    float FieldWidth = 0.0f;   // radians, along the chart's x axis
    float FieldHeight = 0.0f;  // radians, along y
    float LargerField = 0.0f;  // the larger side (the width when equal)
    float AspectX = 1.0f;      // FieldWidth / LargerField
    float AspectY = 1.0f;      // FieldHeight / LargerField
    float Rotation = 0.0f;     // radians
    std::int16_t MirrorBits = 0; // 1 horizontal, 2 vertical; 0 in the horizon projection
    float Scale = 1.0f;        // picture units per chart-plane unit
    float RadiusX = 1.0f;      // half size of the field frame on the picture
    float RadiusY = 1.0f;
    float ScreenCentreX = 0.0f; // picture position of the chart centre
    float ScreenCentreY = 0.0f;
    float PictureAspect = 1.0f; // picture width / height, or 1 when the whole field is fitted

    // Picture position of a chart-plane point.
    float pictureX(double x) const { return static_cast<float>(ScreenCentreX + x * Scale); }
    float pictureY(double y) const { return static_cast<float>(ScreenCentreY - y * Scale); }
};

// Twenty views, entry 1 the newest; an empty entry holds -1000 everywhere.
struct ViewHistoryEntry {
    float CentreRA = -1000.0f;
    float CentreDE = -1000.0f;
    float FieldWidth = -1000.0f;
    float FieldHeight = -1000.0f;
    bool empty() const { return CentreRA == -1000.0f; }
};

struct ViewHistory {
    static constexpr int kEntries = 20;
    std::int16_t HistoryPosition = 1; // 1..20: the entry on screen
    std::int16_t HistoryStep = 0;     // 0 none, 1 next, 2 previous
    std::array<ViewHistoryEntry, kEntries + 1> entries{}; // [1..20]; [0] unused

    void reset();
    // Records the view (a new view) or completes a step back or forward.
    void record(const ChartView &view);
    bool backEnabled() const;
    bool nextEnabled() const;
};

// Horizon directions of the centring commands.
enum HorizonDirectionCode : std::int16_t {
    HorizonNone = -1,
    HorizonSouth = 0,
    HorizonEast = 1,
    HorizonNorth = 2,
    HorizonWest = 3,
    HorizonAzimuthSetting = 4, // and any larger value: Map_horizon_azimut
};

// What the field window shows (written by FillFieldWindow).
struct FieldWindowContent {
    QString raH, raM, raS, deD, deM, deS;
    QString widthD, widthM, widthS;
    QString heightD, heightM, heightS; // empty while the field is square
    bool heightEnabled = true;
    bool focusFieldWidthDegrees = false;
};

// What the view asks of the rest of the program.
struct ViewHooks {
    // RefreshChart(recentre, recordInHistory).
    std::function<void(std::int16_t, std::int16_t)> refreshChart;
    // Shows the field window without modality, fills it (FillFieldWindow) and keeps it on
    // top when Field_on_top asks; called after a failed SetView.
    std::function<void()> openFieldWindow;
    std::function<void()> beep;
    // Enables or disables the previous and next commands (menu entries and tool-bar buttons).
    std::function<void(bool back, bool next)> historyCommandsEnabled;
};

class ChartViewController {
public:
    ChartViewController(core::ParamStore &params, core::Messages &messages,
                        const SkyTransforms &sky, const vur::ChartInstant &instant,
                        const vur::ObserverSite &site);

    ChartView &view() { return m_view; }
    const ChartView &view() const { return m_view; }
    ViewHistory &history() { return m_history; }
    const ViewHistory &history() const { return m_history; }
    ViewHooks hooks;

    // Derives ChartView (all but the scale fields) from the settings; on the first bad value
    // shows its message and returns false. Also writes the centre's Az and Alt settings.
    bool ValidateView();
    // Stores the view in the settings and validates it; then refreshes the chart with the
    // view recorded in the history, or opens the field window.
    // The centre is a sky place (J2000): the place drawn at the centre. The view's own axis
    // given back (CentreRA, CentreDE as they stand) keeps the sky centre as it is.
    void SetView(float centreRA, float centreDE, float width, float height);
    // The same for a direction of the chart plane (a point under the pointer, a rectangle's
    // centre, a step of the plane): the sky place the chart shows there becomes the centre.
    void SetViewOnPlane(float planeRA, float planeDE, float width, float height);
    // The axis again from the sky centre with the refraction as it now stands (the chart
    // instant moves, the option changes).
    void RefreshAxis();
    // Where the chart about to be computed shows a J2000 place, and the inverse; unset: as
    // they stand (no refraction). The engine sets them to its refraction.
    std::function<SkyPoint(double ra, double de)> shownPlace;
    std::function<SkyPoint(double ra, double de)> skyOfPlane;
    void StoreViewCentre(float centreRA, float centreDE);
    void StoreViewField(float width, float height);
    // Divides (zoom in) or multiplies the field by 1 + Zoom_factor, clamped to 30″..200°,
    // about a direction of the chart plane (the view's axis keeps its sky centre).
    void Zoom(bool zoomIn, float centreRA, float centreDE);
    // Square field clamped to 30″..200° at the current centre.
    void SetFieldSize(float field);

    void CenterOnHorizonDirection();
    void CenterOnZenith();
    void CenterOnHorizonAt85(float field);
    void ResetHorizonViewDirection() { HorizonDirection = HorizonNone; }
    // Centre := the J2000 position of the horizontal direction (radians) at the chart instant.
    void UpdateHorizonCentre(double azimuth, double altitude);

    // Fits the projection to a picture of W × H picture units.
    void SetProjectionScale(float width, float height);
    // Centre 0 h / 0°, field 1° × 1° in the settings.
    void ResetViewCentreAndField();

    void ResetViewHistory();
    void RecordViewHistory();
    // The previous and next commands; nothing when the neighbouring entry is empty.
    void GoBack();
    void GoForward();

    FieldWindowContent FillFieldWindow();

    std::int16_t HorizonDirection = HorizonNone;
    std::int16_t FieldWindowFocusPending = 0;
    double LastHorizonAz = -1000.0;
    double LastHorizonAlt = -1000.0;

private:
    SkyPoint horizonDirectionToJ2000(double azimuth, double altitude) const;
    double azimuthOfDirection(std::int16_t direction) const;
    void beep();
    void announceHistory();

    core::ParamStore &m_params;
    core::Messages &m_messages;
    const SkyTransforms &m_sky;
    const vur::ChartInstant &m_instant;
    const vur::ObserverSite &m_site;
    ChartView m_view;
    ViewHistory m_history;
};

} // namespace qor::chart
