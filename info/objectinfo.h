#pragma once
// ObjectInfo: everything the information window and the side panel show about one chart
// object, as plain values. BuildObjectInformation fills it; the windows only copy it
// into their controls. The three writers (AppendDetailLine, AppendOtherInformation,
// SetPanelCell) are the only way the detail sections and the catalogue builders write.
#include <QColor>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace qor::info {

inline constexpr int kPanelCellCount = 34;
inline constexpr int kPanelButtonCount = 6;

// One side-panel cell: caption label lbl_2I(i) and value box txt_2I(i).
struct PanelCell {
    QString caption;            // after the build: the caption to show
    QString text;
    QString tip;
    std::int16_t backStyle = 0; // PanelCellBackStyle
    std::int16_t textStyle = 0; // PanelCellTextStyle
    // Set by the closing section.
    bool captionEnabled = false;
    QColor background;          // invalid: the button-face colour
    QColor foreground;          // invalid: the window-text colour
    bool bold = false;
};

// A message box that the build asks for: MsgRes2(first, second, error icon).
struct ErrorBox {
    int first = 0;
    int second = 0;
    bool operator==(const ErrorBox &) const = default;
};

// The image-atlas entry of catalogue 5.
struct AtlasEntry {
    std::int16_t Number = 0;
    QString Name, OtherName, Comment, Image;
};

struct ObjectInfo {
    // Object fields of fmInfo.
    QString txtInfoObject, txtInfoName, txtInfoRA, txtInfoDE, txtInfoMag, txtInfoSpectralType;
    QString txtInfoMisc;
    QString txtInfoAz, txtInfoAlt, txtInfoH;
    QString txtInfoRALarge, txtInfoDELarge;
    QString txtLargeViewRA, txtLargeViewDE, txtLargeViewH, txtLargeViewAz, txtLargeViewAlt;
    QString lblInfoRA, lblInfoDE;
    bool lblInfoNameEnabled = false;
    bool lblInfoMagEnabled = false;
    bool spectralTypeVisible = true;
    bool togglesEnabled = false;       // cmdToggleAz, cmdToggleAlt
    bool cmdInfoCenterEnabled = false;
    bool cmdInfoClearTargetEnabled = false;
    bool cmdInfoImageEnabled = false;
    bool cmdInfoObsEnabled = false;
    QColor horizontalColour;           // txtInfoAz, txtInfoAlt text colour
    QString toggleAzTip, toggleAltTip;

    // Side panel.
    std::array<PanelCell, kPanelCellCount> cells;
    std::array<bool, kPanelButtonCount> panelButtons{};
    std::array<QString, kPanelButtonCount> panelButtonTips;
    bool moreDistanceInfoVisible = false;

    // ObjectInfoText.
    QString DetailText, DetailSeparator, OtherInfoText;

    // Image button and atlas.
    std::int16_t ObjectImageSource = 0;
    AtlasEntry Atlas;
    QString AtlasImageName, AtlasObjectName;
    std::int16_t AtlasHour = 0;

    // The place last shown (singles, radians), for the panel's telescope button.
    float ShownObjectRA = 0.0f;
    float ShownObjectDE = 0.0f;

    // Message boxes to show, in order.
    std::vector<ErrorBox> errors;

    // Kept for one build: RA hours of the equatorial coordinates, the asteroid's distance.
    std::int16_t raHours = 0;
    double asteroidDistanceAU = 0.0;

    void AppendDetailLine(const QString &line);
    void AppendOtherInformation(const QString &item);
    // Caption and tip only when given (a null QString counts as not given).
    void SetPanelCell(int i, const QString &text, const QString &caption = QString(),
                      const QString &tip = QString());
    void setStyles(int i, std::int16_t back, std::int16_t text);
    void setTextStyle(int i, std::int16_t text) { cells[std::size_t(i)].textStyle = text; }
};

} // namespace qor::info
