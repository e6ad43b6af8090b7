#include "chart/interaction/deepskyfilter.h"

#include "core/settings/paramstore.h"

#include <QLocale>

namespace qor::chart {

using core::IntKey;
using core::SngKey;

DeepSkyFilterState DeepSkyFilterState::fromSettings(const std::array<std::int16_t, 9> &types,
                                                    const std::array<std::int16_t, 8> &classes,
                                                    const core::ParamStore &p)
{
    DeepSkyFilterState f;
    f.typeFlags = types;
    f.galaxyClassFlags = classes;
    f.magMin = p.get(SngKey::DSOF_mag_min);
    f.magMax = p.get(SngKey::DSOF_mag_max);
    f.sizeMin = p.get(SngKey::DSOF_size_min);
    f.sizeMax = p.get(SngKey::DSOF_size_max);
    f.magWithout = p.get(IntKey::DSOF_mag_wo);
    f.sizeWithout = p.get(IntKey::DSOF_size_wo);
    return f;
}

bool PassesDeepSkyFilter(const vur::ChartObject &o, const DeepSkyFilterState &f)
{
    if (o.Kind == 25)
        return true;
    // The type flags that govern each kind; a kind passes when any of them is on.
    auto on = [&f](int i) { return f.typeFlags[std::size_t(i)] != 0; };
    bool type = false;
    switch (o.Kind) {
    case 8: type = on(0); break;
    case 9: type = on(1); break;
    case 10: type = on(2); break;
    case 11: type = on(3); break;
    case 14: type = on(4); break;
    case 12: type = on(5); break;
    case 13: type = on(6); break;
    case 21: type = on(7); break;
    case 15: type = on(2) || on(5); break;
    case 16: type = on(5) || on(0); break;
    case 26: type = on(3) || on(0); break;
    case 27: type = on(0) || on(2) || on(5); break;
    default: type = on(8); break;
    }
    if (!type)
        return false;
    const bool magMinSet = f.magMin < 1000.0f, magMaxSet = f.magMax < 1000.0f;
    if (magMinSet || magMaxSet) {
        if (o.Magnitude > -1000.0f) {
            if ((magMinSet && o.Magnitude < f.magMin) || (magMaxSet && o.Magnitude > f.magMax))
                return false;
        } else if (f.magWithout == 1) {
            return false;
        }
    }
    const bool sizeMinSet = f.sizeMin > -1000.0f, sizeMaxSet = f.sizeMax > -1000.0f;
    if (sizeMinSet || sizeMaxSet) {
        const float size = float(o.Attribute1) / 10.0f;
        if (size > 0.0f) {
            if ((sizeMinSet && size < f.sizeMin) || (sizeMaxSet && size > f.sizeMax))
                return false;
        } else if (f.sizeWithout == 1) {
            return false;
        }
    }
    if (o.Catalogue == 11 && o.Kind == 8) {
        const int c = o.Attribute4;
        if (c >= 1 && c <= 8 && f.galaxyClassFlags[std::size_t(c - 1)] == 0)
            return false;
    }
    return true;
}

namespace {

// A bound typed in the user's locale within [low, high]; unset otherwise.
bool readBound(const QString &text, float low, float high, float &value)
{
    if (text.trimmed().isEmpty())
        return false;
    bool ok = false;
    const float v = QLocale().toFloat(text.trimmed(), &ok);
    if (!ok || v < low || v > high)
        return false;
    value = v;
    return true;
}

} // namespace

bool CommitDeepSkyFilter(const DeepSkyFilterWindowValues &w, std::array<std::int16_t, 9> &types,
                         std::array<std::int16_t, 8> &classes, core::ParamStore &p)
{
    bool active = false;
    for (std::size_t i = 0; i < types.size(); ++i) {
        types[i] = w.types[i] ? 1 : 0;
        active |= !w.types[i];
    }
    for (std::size_t i = 0; i < classes.size(); ++i) {
        classes[i] = w.classes[i] ? 1 : 0;
        active |= !w.classes[i];
    }
    auto bound = [&](const QString &text, float low, float high, float unset, SngKey key) {
        float v = unset;
        if (readBound(text, low, high, v))
            active = true;
        else
            v = unset;
        p.set(key, v);
    };
    bound(w.sizeMin, 0.0f, 10000.0f, -1000.0f, SngKey::DSOF_size_min);
    bound(w.sizeMax, 0.0f, 10000.0f, -1000.0f, SngKey::DSOF_size_max);
    p.set(IntKey::DSOF_size_wo, std::int16_t(w.sizeWithoutIgnored ? 1 : 0));
    bound(w.magMin, -2.0f, 30.0f, 1000.0f, SngKey::DSOF_mag_min);
    bound(w.magMax, -2.0f, 30.0f, 1000.0f, SngKey::DSOF_mag_max);
    p.set(IntKey::DSOF_mag_wo, std::int16_t(w.magWithoutIgnored ? 1 : 0));
    p.set(IntKey::Deepsky_messier_only, std::int16_t(w.messierOnly ? 1 : 0));
    p.set(IntKey::Tag_messier, std::int16_t(w.messierMarks ? 1 : 0));
    return active;
}

int ResolveDeepSkyMagnitudeConflict(core::ParamStore &p)
{
    if (p.get(SngKey::DSOF_mag_min) == 1000.0f && p.get(SngKey::DSOF_mag_max) == 1000.0f)
        return 0;
    if (p.get(IntKey::Auto_DS_filter) == 1) {
        p.set(IntKey::Auto_DS_filter, std::int16_t(0));
        p.set(SngKey::Deepsky_mag_filter, 1000.0f);
        return 6285;
    }
    if (p.get(SngKey::Deepsky_mag_filter) < 1000.0f) {
        p.set(SngKey::Deepsky_mag_filter, 1000.0f);
        return 6286;
    }
    return 0;
}

void ClearDeepSkyFilter(std::array<std::int16_t, 9> &types, std::array<std::int16_t, 8> &classes,
                        core::ParamStore &p)
{
    types.fill(1);
    classes.fill(1);
    p.set(SngKey::DSOF_size_min, -1000.0f);
    p.set(SngKey::DSOF_size_max, -1000.0f);
    p.set(SngKey::DSOF_mag_min, 1000.0f);
    p.set(SngKey::DSOF_mag_max, 1000.0f);
    p.set(SngKey::Deepsky_mag_filter, 1000.0f);
}

} // namespace qor::chart
