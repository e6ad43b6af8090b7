#include "options/objectfilterbutton.h"

namespace qor::options {

using core::IntKey;
using core::SngKey;

bool StoredObjectFilterRestricts(const std::array<int, 9> &types, const std::array<int, 8> &classes,
                                 const core::ParamStore &p)
{
    for (int t : types)
        if (t == 0)
            return true;
    for (int c : classes)
        if (c == 0)
            return true;
    return p.get(SngKey::DSOF_size_min) > -1000.0f || p.get(SngKey::DSOF_size_max) > -1000.0f
           || p.get(SngKey::DSOF_mag_min) < 1000.0f || p.get(SngKey::DSOF_mag_max) < 1000.0f
           || p.get(IntKey::Deepsky_messier_only) == 1;
}

bool ObjectFilterValuesRestrict(const ObjectFilterValues &v)
{
    // A greyed box (value 2) does not count as unticked.
    for (int t : v.types)
        if (t == 0)
            return true;
    if (v.types[0] == 1)
        for (int c : v.galaxyClasses)
            if (c == 0)
                return true;
    return !v.sizeMin.isEmpty() || !v.sizeMax.isEmpty() || !v.magMin.isEmpty() || !v.magMax.isEmpty()
           || v.messierOnly == 1;
}

} // namespace qor::options
