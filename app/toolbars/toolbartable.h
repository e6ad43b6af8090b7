#pragma once
// The two tool bars of the main window as data: every button in bar order with its key,
// picture, style, help tool tip (UI-text number) and placeholder width. Buttons are reached
// by key; the visibility flags count the main bar's buttons that are not separators (rank
// k shows picture k); the layout finds the secondary bar's two placeholders by position.
#include <QString>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace qor::app {

enum class ButtonStyle { Button, Check, Separator, Placeholder, DropDown };

struct ToolBarRow {
    const char *key; // "" for separators and placeholders
    int picture;     // 1-based picture of the bar's image list; 0 for none
    ButtonStyle style;
    int tip;         // UI text of the help tool tip; 0 for none
    int width;       // placeholders only, twips
};

std::span<const ToolBarRow> mainToolBarRows();      // 83 rows: 74 keys, 9 separators
std::span<const ToolBarRow> secondaryToolBarRows(); // 29 rows: 22 keys, 5 separators, 2 placeholders

inline constexpr int kMainToolBarRanks = 74;
// 1-based positions of the two placeholders of the secondary bar.
inline constexpr int kFieldValuePlaceholder = 20; // hosts txtFieldVal
inline constexpr int kRotationPlaceholder = 24;   // hosts txtRot

// The row of a key in either bar; nullptr when no button has that key.
const ToolBarRow *toolBarRow(const QString &key);
// The 41 main-bar keys shown on a first start.
bool isDefaultMainKey(const char *key);
// The picture file drawn for a key (a Qt resource path).
QString toolBarIconPath(const QString &key);

// The 100 visibility flags of the main bar, 1-based (index 0 unused).
using ToolBarIconFlagArray = std::array<std::int16_t, 101>;

// Fills working entry k (1-based; the vector grows to the number of ranks + 1) with 1 for
// the ranks of the default set, 0 for the others; with apply, copies the ranks into the
// flags too (flags beyond the last rank keep their values).
void SetDefaultToolBarIcons(std::vector<std::int16_t> &workFlags, ToolBarIconFlagArray &flags, bool apply);

// Visibility of each main-bar row in bar order: a button is shown when its flag is not 0;
// a separator when at least one button of the group before it has a flag of exactly 1.
std::vector<bool> ToolBarRowVisibility(const ToolBarIconFlagArray &flags);

} // namespace qor::app
