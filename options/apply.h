#pragma once
// Apply of the options dialog, stages 1 to 12: every tab is checked and stored into the
// settings in a fixed order, the main window's switches follow, and the site and instant
// are rebuilt. A rejected value shows its message, keeps the setting's previous value or
// takes its stated default, and the stages go on. Stage 13 is DecideAfterApply.
#include "options/optionscontext.h"

namespace qor::options {

void ApplyOptions(OptionsState &state, OptionsContext &context);

// The single stages, in their order (ApplyOptions runs them all).
void ApplyStars(OptionsState &state, OptionsContext &context);
void ApplyDeepSky(OptionsState &state, OptionsContext &context);
void ApplyField(OptionsState &state, OptionsContext &context);
void ApplyAtlas(OptionsState &state, OptionsContext &context);
void ApplyMiscellaneous(OptionsState &state, OptionsContext &context);
void ApplyColours(OptionsState &state, OptionsContext &context);
void ApplyFolders(OptionsState &state, OptionsContext &context);
void ApplyLocation(OptionsState &state, OptionsContext &context);
void ApplySolarSystem(OptionsState &state, OptionsContext &context);
void ApplyDate(OptionsState &state, OptionsContext &context);
void ApplyMap(OptionsState &state, OptionsContext &context);

// Stores the six fixed-date fields in the order year, month, day, hours, minutes, seconds
// until the first that fails its check (with its message), then brings a local date to UT.
void ValidateFixedDateFields(const DateTab &tab, OptionsContext &context);

// A folder text without its one trailing separator; a root ("/") stays whole.
QString StripTrailingSeparator(const QString &path);

// Refresh interval table in seconds, by list index.
inline constexpr std::array<std::int16_t, 10> kRefreshIntervals{5, 10, 15, 30, 60, 120, 300, 600, 900, 1800};
inline constexpr std::array<int, 9> kMaxLabelItems{10, 20, 30, 40, 50, 80, 100, 200, 300};
inline constexpr std::array<const char *, 8> kRefreshHorizonItems{"0,25", "0,5", "1", "2", "5", "10", "15", "30"};
inline constexpr std::array<int, 9> kGlobalFieldItems{1, 5, 10, 30, 60, 90, 120, 180, 200};

} // namespace qor::options
