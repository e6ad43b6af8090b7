#pragma once
// The captions of the main window: every label, menu and context-menu entry with the
// UI text it shows, in the window's menu order. The window builds its menu tree from
// this table and puts the texts in place in one pass at start-up.
#include "core/uitexts.h"

#include <QString>
#include <span>

namespace qor::app {

// Parent names that are not entries themselves.
inline constexpr const char *kMenuBar = "#menubar";
inline constexpr const char *kMapContextMenu = "MapContextMenu";
inline constexpr const char *kDatabaseContextMenu = "DatabaseContextMenu";
inline constexpr const char *kTimeIncrementContextMenu = "TimeIncrementContextMenu";

struct CaptionRow {
    const char *control; // object name, with its index for members of a control array
    const char *parent;  // "" for labels, kMenuBar for top-level menus, else the parent entry
    int text;            // UI-text number; 0 keeps the designed caption below
    const char *designed; // caption of entries that are not translated (catalogue names)
};

// Every row, in menu order.
std::span<const CaptionRow> captionRows();

// True when some row names this control as its parent (it opens a submenu).
bool hasChildren(const char *control);

// The caption of a row: its UI text, or the designed caption when it has none.
QString captionOf(const CaptionRow &row, const core::UiTexts &texts);

// The UI-text numbers of the time-step list and of the grid-type drop-down entries.
inline constexpr int kTimeIncrementFirstText = 768; // "Seconde" .. 775 "Année"
inline constexpr int kGridTypeEquatorialText = 777;
inline constexpr int kGridTypeAzimuthalText = 778;

} // namespace qor::app
