#pragma once
// The vertical layout of the main window under its tool bars, in twips: which bars show,
// the chart picture's top, how the window or the picture grows when a bar is switched, the
// left edges of the two boxes hosted on the secondary bar, and the top of every cell of the
// side panel. A pure function: the window applies its result.
#include <QString>
#include <functional>
#include <vector>

namespace qor::app {

enum class WindowSizeState { Normal, Maximized, Minimized };

struct ToolBarLayoutInput {
    int displayMain = 1;      // Toolbar_display_main
    int displaySecondary = 1; // Toolbar_display_secondary
    bool changeMain = false;  // the main bar's setting was just switched
    bool changeSecondary = false;
    WindowSizeState state = WindowSizeState::Normal;
    float windowHeight = 0;
    float pictureHeight = 0;
    // Placeholder left edges (twips) and the hosted boxes' widths.
    float fieldValuePlaceholderLeft = 0;
    float rotationPlaceholderLeft = 0;
    float fieldValueBoxWidth = 0;
    float rotationBoxWidth = 0;
    // Side panel.
    int controlPanel = 1;
    int findIntegrate = 1;
    int fieldIntegrate = 1;
    int infoIntegrate = 1;
    // Designed height of a side-panel control by name (for example "txt_2I(3)"); 0 when unknown.
    std::function<float(const QString &)> heightOf;
};

struct CellTop {
    QString name;
    float top;
};

struct ToolBarLayout {
    bool mainVisible = true;
    bool secondaryVisible = true;
    float pictureTop = 0;     // 0, 360 or 720
    float heightChange = 0;   // -720 .. 720
    float windowHeight = 0;   // new height (normal window), else unchanged
    float pictureHeight = 0;  // new height (maximised window, never below 0), else unchanged
    bool windowResized = false;
    float fieldValuePlaceholderWidth = 0;
    float rotationPlaceholderWidth = 0;
    float fieldValueBoxLeft = 0;
    float rotationBoxLeft = 0;
    std::vector<CellTop> cells;      // side-panel controls and their tops (empty: panel off)
    std::vector<CellTop> separators; // "linSeparator(0)", "linSeparator(1)" and their y
};

inline constexpr float kToolBarHeightTwips = 360.0f;

ToolBarLayout PositionToolBars(const ToolBarLayoutInput &in);

// The top of a named cell in a layout; -1 when the layout does not place it.
float cellTop(const ToolBarLayout &layout, const QString &name);

} // namespace qor::app
