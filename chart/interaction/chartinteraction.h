#pragma once
// The chart's mouse, wheel and keys: the dispatch of a press by button and shift state
// (tips, read-outs, the three drags, the context menus), the drags' feedback and their end
// (zoom rectangle, angular distance, pan), the double-click (horizon captions, corner,
// identification), the wheel (zoom about the pointer, pans and time steps), the key
// commands, the cursor read-out and the 24 chart actions.
//
// Positions are in picture units (twips) of the chart picture; buttons 1 left, 2 right,
// 4 middle; shift bits 1 Shift, 2 Ctrl, 4 Alt, compared as whole values. Everything that
// shows a window or belongs to another part of the program goes through the hooks; an
// unset hook of another part (the program's wiring fills them all) is said as a fault of the
// program with its caption (notAvailable: "Erreur interne").
#include "chart/compute/chartengine.h"
#include "chart/interaction/chartgeometry.h"
#include "chart/interaction/picking.h"

#include <QLineF>
#include <QRectF>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

namespace qor::core {
class ParamStore;
class ProgramWindows;
}

namespace qor::chart {

struct ChartDragState {
    float LastClickX = 0.0f, LastClickY = 0.0f;
    float ZoomStartX = 0.0f, ZoomStartY = 0.0f;
    std::int16_t ZoomOut = 0;
    std::int16_t ZoomStatusShown = 0;
    std::int16_t DistanceStatusShown = 0;
    float PanStartRA = 0.0f, PanStartDE = 0.0f;
    std::int16_t BoundaryConstellation = 0;
};

// The three drag overlays painted over the chart (at most one visible).
struct DragOverlays {
    bool zoomVisible = false;   // shpRectZoom
    bool distanceVisible = false; // lineAngDist
    bool panVisible = false;    // lineTranslation
    QRectF rect;                // picture units
    QLineF line;
    std::uint32_t colour = 0;   // Windows colour 0x00BBGGRR
    bool any() const { return zoomVisible || distanceVisible || panVisible; }
};

// Outside operations of the chart actions and key commands, all filled by the program's
// wiring. One found unset is said as a fault of the program with its caption (notAvailable).
struct ChartActionTargets {
    std::function<void(float ra, float de)> slewTelescope, syncTelescope, fillHandController;
    std::function<void(float ra, float de)> slewRemoteMount, calibrateRemoteMount;
    std::function<void(const vur::ChartObject &, bool manual, bool reset)> setTrackingRate;
    std::function<void(const vur::ChartObject &)> showVisibility;
    std::function<void(const vur::ChartObject &)> addToPlanner;
    // Name, ra, de, magnitude, start (s of day), duration, comment, selection; false when full.
    std::function<bool(const QString &, double, double, double, std::int32_t, std::int32_t, const QString &, int)>
        addToObservationList;
    // The element record's name and number (asteroid or comet), by the record's key (the
    // object's source index); false for a record no longer in the table.
    std::function<bool(std::int32_t key, QString &name, std::int32_t &number)> elementRecord;
    std::function<bool()> openLogbook;
    std::function<void(const QString &name, const QString &second, const vur::ChartObject &, const QString &size,
                       int value)>
        addLogbookEntry;
    std::function<void(const QString &name)> showLogbookEntries;
    std::function<QString(const QString &designation)> deepSkyName;
    std::function<void(const vur::ChartObject &)> showObjectImage;       // action 2
    std::function<void(int kind, int index)> listUserFiles;              // action 8
    std::function<void()> showAstrometricCentre;
    std::function<void()> landmarkSet; // enables the landmark menu entries
    // The positions the menu commands store before calling.
    float SlewPositionRA = 0, SlewPositionDE = 0, CalibratePositionRA = 0, CalibratePositionDE = 0;
    float PresetPositionRA = 0, PresetPositionDE = 0, AstrometricCentreRA = 0, AstrometricCentreDE = 0;
    double AstrometricSamplingX = 0, AstrometricSamplingY = 0;
};

struct ChartInteractionHooks {
    std::function<QString(int)> text;
    std::function<void(int)> status;                 // SetStatusText code
    std::function<void(const QString &)> statusFree; // code 0 with this text
    std::function<void(bool)> busy;
    // A command whose hook is unset: said as a fault of the program (the wiring fills them all).
    std::function<void(const QString &)> notAvailable;
    std::function<void(const QString &)> information; // MsgInfoText
    // An information box with its own title (the list of Ctrl+0).
    std::function<void(const QString &title, const QString &text)> titledInformation;
    std::function<void(int uiText)> warning;          // MsgRes(…, warning)
    // The tip window: text, Windows colour (0xFFFFFFFF: as it is), place beside (x, y).
    std::function<void(const QString &, std::uint32_t, float, float)> showPopup;
    std::function<void(const QString &)> setPopupText;
    std::function<void()> hidePopup;
    std::function<bool()> popupVisible;
    std::function<void()> overlaysChanged;
    std::function<void(int uiText)> flashLimitMessage;
    // Tip text of PickedObject (the catalogue rules); empty: the designation.
    std::function<QString(const vur::ChartObject &)> tipText;
    // Object information of the current object (flag 0); unset: the identification only
    // selects and marks.
    std::function<void(const vur::ChartObject &)> showObjectInformation;
    std::function<void(float, float, std::int16_t)> drawTargetMarker;
    // Context menus at the pointer.
    std::function<void(float, float)> mapMenu;
    std::function<void()> databaseMenu, timeIncrementMenu;
    std::function<QString(const QString &prompt, const QString &title, const QString &def)> askText;
    std::function<void(int)> updateToolBarToggles;
    // Characters handled elsewhere ("²", "&", "+", "-", "=").
    std::function<bool(QChar)> otherCharacter;
    // The cursor read-out box: text and Windows colour.
    std::function<void(const QString &, std::uint32_t)> cursorReadout;
    std::function<void()> beep;
    // Sources and filter of a pick.
    std::function<PickSources()> pickSources;
    std::function<PickFilter()> pickFilter;
    // The horizon captions drawn by the last drawing, entries 0..7 (N, NE, … NW); x <= -1000: none.
    std::function<QPointF(int)> horizonCaption;
    // Digits typed on the chart go to the field-value box; false when it is hidden.
    std::function<bool(QChar)> startFieldValue;
    // Space/X and I: centre on / clear the current object through the side panel or the
    // information window; false when neither can.
    std::function<bool()> centreOnCurrentObject, clearIdentificationTarget;
    std::function<QString()> cursorReadoutText;
    std::function<void(const QString &)> appendToTextBuffer;
    std::function<void(std::int16_t index)> selectLocation;
    std::function<std::array<std::int16_t, 9>()> locationShortcuts;
    std::function<QString(std::int16_t index)> locationName;
    std::function<bool(float &width, float &height)> firstFieldMarkerSize;
    std::function<void()> resetDeepSkyFilter;
    std::function<void()> applyRotationText; // the rotation box took Map_field_rotation
    std::function<void()> loadDefaultConfiguration, saveDefaultConfiguration;
    // Keys of other windows: F2 the Find command, Ctrl+Shift+F the Find window kept on top
    // by its setting, Ctrl+Shift+H the field window, Ctrl+Shift+Alt+E the element-update
    // window, "$" the reference points switched on. Unset: a fault of the program.
    std::function<void()> findCommand, showFindWindow, showFieldWindow, showElementUpdateWindow, referencePointsOn;
    // Space/X (centre true) and I: the side panel's centre or clear button when it is
    // enabled, else the information window's when that window shows it enabled; false when
    // neither. Unset: the two commands above directly.
    std::function<bool(bool centre)> pressCentreOrClear;
    // Ctrl+Shift+Alt+Insert: the main window's size in twips.
    std::function<void(float widthTwips, float heightTwips)> setMainWindowSize;
    // The tick of the menu entry of the user-object tags (Ctrl+Shift+U).
    std::function<void(bool)> tagUserObjectsChecked;
};

class ChartInteraction {
public:
    // `windows` gives the screen's twips a pixel, read at each use: the start-up measures the
    // screen after the chart's mouse is made.
    ChartInteraction(core::ParamStore &params, ChartEngine &engine, const SkyTransforms &sky,
                     const vur::ChartInstant &instant, const vur::ObserverSite &site,
                     const core::ProgramWindows &windows);

    ChartInteractionHooks hooks;
    ChartActionTargets targets;
    ObjectPicker picker;
    ChartDragState drag;
    DragOverlays overlays;
    // Windows colours of the user's list by entry (14, 15, 16, 19, 20, 47).
    std::function<std::uint32_t(int)> colour;
    // The picture's size in picture units.
    std::function<QSizeF()> pictureSize;
    // FocusOwner: 1 the chart picture.
    std::int16_t FocusOwner = 1;
    // Set by action 18.
    std::int16_t MovementStartSet = 0;
    // What the map menu's image entry shows: 0 nothing, 1 the atlas image, 2 the user's.
    std::int16_t PickImageSource = 0;
    float MovementStartRA = 0, MovementStartDE = 0;

    // The mouse of the chart picture.
    void MouseDown(int button, int shift, float x, float y);
    void MouseMove(float x, float y);
    void MouseUp(float x, float y);
    void DoubleClick();
    // Wheel: key state (Windows bits 4 Shift, 8 Ctrl, 1/2/16 buttons), delta (120 a
    // notch), pointer in picture units.
    void Wheel(int keyState, int delta, double px, double py);
    // Keys: Windows key code and shift bits; characters.
    void Form_KeyDown(int key, int shift);
    void Form_KeyPress(QChar c);

    void ShowCursorPosition(float x, float y);
    void ExecuteChartAction(int action, float x, float y);

    bool PickObjectAt(float x, float y);
    // A drawn object at exactly this place (singles) becomes the current object.
    bool SelectObjectByCoordinates(float ra, float de);

private:
    void showObjectTip(float x, float y);
    void showHorizontalReadout(float x, float y);
    // The sky place of what is drawn at a plane point (TrueSkyOfPlane with the chart's
    // refraction as it stands).
    PointerSky trueSkyOfPlane(const PointerPlane &p) const;
    void horizonViewPan(float u, float v);
    void arrowKey(int key, int shift);
    void frameKey(bool forward, int shift);
    void horizonDirection(QChar c);
    void viewAtCurrentCentre(bool field);
    void setMapField(std::int16_t value);
    QString text(int n) const { return hooks.text ? hooks.text(n) : QString(); }
    void status(int code) const
    {
        if (hooks.status)
            hooks.status(code);
    }
    void unwired(int captionText) const;
    void runOrUnwired(const std::function<void()> &command, int captionText) const;
    PickSettings pickSettings() const;
    void overlaysChanged() const
    {
        if (hooks.overlaysChanged)
            hooks.overlaysChanged();
    }
    bool identified(float x, float y);
    QString observationName(const vur::ChartObject &o) const;
    void movementMeasurement(float ra, float de); // the picked object at J2000

    core::ParamStore &m_params;
    ChartEngine &m_engine;
    const SkyTransforms &m_sky;
    const vur::ChartInstant &m_instant;
    const vur::ObserverSite &m_site;
    const core::ProgramWindows &m_windows;
};

} // namespace qor::chart
