#pragma once
// Test stores filled with values away from their defaults must still hold values a file can
// carry: a setting with a meaningful range gets one of its bounds, and the settings that mean
// something together keep a meaningful whole.
#include "core/settings/paramstore.h"

namespace qor::test {

inline void keepInMeaningfulRanges(core::ParamStore &s)
{
    using namespace qor::core;
    const ParamStore defaults(s.environment());
    for (ParamTable table : kParamTables) {
        for (int i = 0; i < paramCount(table); ++i) {
            const auto range = paramRange(table, i);
            if (!range)
                continue;
            // The highest bound, or the lowest when the highest is the default.
            const QString highest = QString::number(range->highest);
            const bool highestIsDefault = defaults.valueText(table, i, u'.') == highest;
            s.setValueFromText(table, i, highestIsDefault ? QString::number(range->lowest) : highest, u'.');
        }
    }
    // Fields at their bounds may make a whole beyond its meaning (90 degrees and 59 minutes
    // of latitude): such groups go back to their defaults, as a file read would have them.
    KeepCombinedSettingsMeaningful(s);
}

} // namespace qor::test
