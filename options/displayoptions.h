#pragma once
// The display sub-dialogs' logic without widgets: the eight chart-font slots, the seven line
// widths, the label choices of stars and deep-sky objects, and the two advanced pages of
// deep-sky and solar-system options. Each dialog loads from the store, checks and stores
// through these functions; the windows in options/windows only bind them to controls.
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "options/optionsvalues.h"

#include <QLocale>
#include <array>
#include <optional>

namespace qor::options {

// ---- Chart fonts ---------------------------------------------------------------------------

struct ChartFont {
    QString name;
    float size = 8.0f;
    bool bold = false;
    bool italic = false;
    bool operator==(const ChartFont &) const = default;
};

struct FontSlot {
    int caption = 0; // UI text of the button
    int tooltip = 0; // UI text of its tool tip
    core::StrKey name;
    core::SngKey size;
    core::IntKey bold;
    core::IntKey italic;
    ChartFont byDefault;
};

const std::array<FontSlot, 8> &ChartFontSlots();
ChartFont LoadChartFont(const core::ParamStore &params, int slot);
void StoreChartFont(core::ParamStore &params, int slot, const ChartFont &font);
// The 32 slot settings back to their defaults; the TrueType and control-panel settings stay.
void ResetChartFonts(core::ParamStore &params);
// "Arial 9,5": the face, a blank and the size in the locale's shortest form.
QString ChartFontSample(const ChartFont &font, const QLocale &locale);

// The three control-panel zones in list order (quick search, information, field definition).
const std::array<core::IntKey, 3> &ControlPanelSizeKeys();
// The entry a stored size selects: 0 stays "Petite", anything else is taken as "Grande"
// as the main window does.
int ControlPanelSizeIndex(std::int16_t stored);
// Close of the fonts dialog: stores the three chosen sizes; true when one of them changed.
bool StoreControlPanelSizes(core::ParamStore &params, const std::array<int, 3> &chosen);

// ---- Line widths ---------------------------------------------------------------------------

struct LineRow {
    const char *label;
    const char *list;
    int caption;
    int tooltip;
    core::IntKey key;
};
const std::array<LineRow, 7> &ChartLineRows();
// List index of a stored width: 1..5 give 0..4, anything else the entry "1".
int LineWidthIndex(std::int16_t stored);

// ---- Label options -------------------------------------------------------------------------

enum class LabelTarget { Stars = 0, DeepSky = 1 };

// Boxes 0 name, 1 magnitude, 2 distance, 3 constellation (stars), 4 common name (deep sky).
struct LabelChoice {
    std::array<bool, 5> boxes{};
    bool magXx = false;
};

LabelChoice LoadLabelChoice(const core::ParamStore &params, LabelTarget target);
// Stores the choice of the mode; when none of the mode's four boxes is ticked the name is
// ticked after the warning (UI text 6678). True when the warning was shown.
bool StoreLabelChoice(core::ParamStore &params, core::Messages &messages, LabelTarget target, LabelChoice &choice);

// ---- Advanced deep-sky options -------------------------------------------------------------

struct DeepSkyAdvanced {
    int magnitudeChoice = 0; // 0 visual, 1 photographic
    bool ignoreWithoutMagnitude = true;
};
DeepSkyAdvanced LoadDeepSkyAdvanced(const core::ParamStore &params);
// OK: a change of the magnitude choice asks for a new computation (ObjectOptionsChanged).
void StoreDeepSkyAdvanced(core::ParamStore &params, OptionsFlags &flags, const DeepSkyAdvanced &values);

// ---- Advanced solar-system options ---------------------------------------------------------

// OK: the astorb path as typed, then the Great Red Spot longitude when it is a regional
// number in [0, 360) (messages 7107 or 7108 otherwise). True when the longitude was stored.
bool StoreSolarSystemAdvanced(core::ParamStore &params, core::Messages &messages, const QString &astorbPath,
                              const QString &longitudeText, const QLocale &locale);

} // namespace qor::options
