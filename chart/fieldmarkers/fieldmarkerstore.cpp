// Copies between ParamStore and the plain field-marker records.
#include "chart/fieldmarkers/fieldmarkersettings.h"
#include "core/settings/paramstore.h"

namespace qor::chart {

using qor::core::IntKey;
using qor::core::SngKey;
using qor::core::StrKey;

// The list macro applies QOR_FM_READ to its entries, so a setting added to that list is read here
// and written by toStore without touching either method.
FieldMarkerSettings FieldMarkerSettings::fromStore(const qor::core::ParamStore &store)
{
    FieldMarkerSettings s;
// Token pasting turns the kind into the key type (Int would give IntKey), and the same name serves
// as enumerator and as member, so both must be spelled alike. The def argument isn't used here.
#define QOR_FM_READ(kind, name, def) s.name = store.get(kind##Key::name);
    QOR_FIELD_MARKER_SETTINGS(QOR_FM_READ)
#undef QOR_FM_READ
    return s;
}

void FieldMarkerSettings::toStore(qor::core::ParamStore &store) const
{
    // The values may come from a field-marker file: impossible ones (a guide-scope offset of
    // 25 h, a focal length beyond a single) give the setting's default.
#define QOR_FM_WRITE(kind, name, def) store.setMeaningful(kind##Key::name, name);
    QOR_FIELD_MARKER_SETTINGS(QOR_FM_WRITE)
#undef QOR_FM_WRITE
}

// The sizes don't go through the list macro: a key added here needs its own line in toStore too,
// or its value won't survive a round trip.
FieldMarkerSizes FieldMarkerSizes::fromStore(const qor::core::ParamStore &store)
{
    FieldMarkerSizes z;
    z.Width = {store.get(SngKey::Fm_x_0), store.get(SngKey::Fm_x_1), store.get(SngKey::Fm_x_2)};
    z.Height = {store.get(SngKey::Fm_y_0), store.get(SngKey::Fm_y_1), store.get(SngKey::Fm_y_2)};
    z.Label = {store.get(StrKey::Fm_n_0), store.get(StrKey::Fm_n_1), store.get(StrKey::Fm_n_2)};
    z.GuiderShiftX = store.get(SngKey::Fm_ccd_g_mem_d_x);
    z.GuiderShiftY = store.get(SngKey::Fm_ccd_g_mem_d_y);
    z.GuiderWidth = store.get(SngKey::Fm_ccd_g_mem_x);
    z.GuiderHeight = store.get(SngKey::Fm_ccd_g_mem_y);
    z.GuideScopeRaShift = store.get(SngKey::Fm_ccd_g_mem_ra_shift);
    z.GuideScopeDeShift = store.get(SngKey::Fm_ccd_g_mem_de_shift);
    return z;
}

void FieldMarkerSizes::toStore(qor::core::ParamStore &store) const
{
    // Index n pairs with the key ending in _n, as in fromStore. These writes use set, not the
    // setMeaningful of FieldMarkerSettings::toStore.
    store.set(SngKey::Fm_x_0, Width[0]);
    store.set(SngKey::Fm_x_1, Width[1]);
    store.set(SngKey::Fm_x_2, Width[2]);
    store.set(SngKey::Fm_y_0, Height[0]);
    store.set(SngKey::Fm_y_1, Height[1]);
    store.set(SngKey::Fm_y_2, Height[2]);
    store.set(StrKey::Fm_n_0, Label[0]);
    store.set(StrKey::Fm_n_1, Label[1]);
    store.set(StrKey::Fm_n_2, Label[2]);
    store.set(SngKey::Fm_ccd_g_mem_d_x, GuiderShiftX);
    store.set(SngKey::Fm_ccd_g_mem_d_y, GuiderShiftY);
    store.set(SngKey::Fm_ccd_g_mem_x, GuiderWidth);
    store.set(SngKey::Fm_ccd_g_mem_y, GuiderHeight);
    store.set(SngKey::Fm_ccd_g_mem_ra_shift, GuideScopeRaShift);
    store.set(SngKey::Fm_ccd_g_mem_de_shift, GuideScopeDeShift);
}

} // namespace qor::chart
