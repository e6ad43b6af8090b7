/*
 * Decides which asteroids or comets pass the user's filter and marks the others in the table.
 * Settings travel between the parameter store and ElementFilterSettings through read and write,
 * which use separate keys for each kind. UpdateFilter reads the stored settings, not those of an
 * open dialog, so write must come before it. It then tests the records of one kind, leaves the
 * other kind's flags alone, and updates the repository's indicators.
 */
#include "elements/elementfilter.h"

#include "core/settings/paramstore.h"
#include "core/textcodec.h"
#include "elements/namematch.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace qor::elements {

using core::DblKey;
using core::IntKey;
using core::LngKey;
using core::SngKey;
using core::StrKey;

// Any kind but 1 reads the comet keys. That branch leaves onNumber false and the number range at
// its defaults, so anyOn cannot be true for comets because of a number test.
ElementFilterSettings ElementFilterSettings::read(const core::ParamStore &p, std::int16_t kind)
{
    ElementFilterSettings s;
    if (kind == 1) {
        // A switch is on only when the stored value is exactly 1.
        s.onName = p.get(IntKey::Ac_filter_a_on_name) == 1;
        s.name = p.get(StrKey::Ac_filter_a_name);
        s.nameCase = p.get(IntKey::Ac_filter_a_name_case) == 1;
        s.onNumber = p.get(IntKey::Ac_filter_a_on_num) == 1;
        s.number1 = p.get(LngKey::Ac_filter_a_num1);
        s.number2 = p.get(LngKey::Ac_filter_a_num2);
        s.onEccentricity = p.get(IntKey::Ac_filter_a_on_exc) == 1;
        s.eccentricity1 = p.get(DblKey::Ac_filter_a_exc1);
        s.eccentricity2 = p.get(DblKey::Ac_filter_a_exc2);
        s.onMagnitude = p.get(IntKey::Ac_filter_a_on_mag) == 1;
        s.magnitude1 = p.get(SngKey::Ac_filter_a_mag1);
        s.magnitude2 = p.get(SngKey::Ac_filter_a_mag2);
        s.absoluteMagnitude = p.get(IntKey::Ac_filter_a_mag_abs) == 1;
    } else {
        s.onName = p.get(IntKey::Ac_filter_c_on_name) == 1;
        s.name = p.get(StrKey::Ac_filter_c_name);
        s.nameCase = p.get(IntKey::Ac_filter_c_name_case) == 1;
        s.onEccentricity = p.get(IntKey::Ac_filter_c_on_exc) == 1;
        s.eccentricity1 = p.get(DblKey::Ac_filter_c_exc1);
        s.eccentricity2 = p.get(DblKey::Ac_filter_c_exc2);
        s.onMagnitude = p.get(IntKey::Ac_filter_c_on_mag) == 1;
        s.magnitude1 = p.get(SngKey::Ac_filter_c_mag1);
        s.magnitude2 = p.get(SngKey::Ac_filter_c_mag2);
        s.absoluteMagnitude = p.get(IntKey::Ac_filter_c_mag_abs) == 1;
    }
    return s;
}

// Mirror of read: a key added to one must be added to the other, in the branch of the right kind.
// For comets the number settings are not stored.
void ElementFilterSettings::write(core::ParamStore &p, std::int16_t kind) const
{
    auto flag = [](bool b) { return std::int16_t(b ? 1 : 0); };
    if (kind == 1) {
        p.set(IntKey::Ac_filter_a_on_name, flag(onName));
        p.set(StrKey::Ac_filter_a_name, name);
        p.set(IntKey::Ac_filter_a_name_case, flag(nameCase));
        p.set(IntKey::Ac_filter_a_on_num, flag(onNumber));
        p.set(LngKey::Ac_filter_a_num1, number1);
        p.set(LngKey::Ac_filter_a_num2, number2);
        p.set(IntKey::Ac_filter_a_on_exc, flag(onEccentricity));
        p.set(DblKey::Ac_filter_a_exc1, eccentricity1);
        p.set(DblKey::Ac_filter_a_exc2, eccentricity2);
        p.set(IntKey::Ac_filter_a_on_mag, flag(onMagnitude));
        p.set(SngKey::Ac_filter_a_mag1, magnitude1);
        p.set(SngKey::Ac_filter_a_mag2, magnitude2);
        p.set(IntKey::Ac_filter_a_mag_abs, flag(absoluteMagnitude));
    } else {
        p.set(IntKey::Ac_filter_c_on_name, flag(onName));
        p.set(StrKey::Ac_filter_c_name, name);
        p.set(IntKey::Ac_filter_c_name_case, flag(nameCase));
        p.set(IntKey::Ac_filter_c_on_exc, flag(onEccentricity));
        p.set(DblKey::Ac_filter_c_exc1, eccentricity1);
        p.set(DblKey::Ac_filter_c_exc2, eccentricity2);
        p.set(IntKey::Ac_filter_c_on_mag, flag(onMagnitude));
        p.set(SngKey::Ac_filter_c_mag1, magnitude1);
        p.set(SngKey::Ac_filter_c_mag2, magnitude2);
        p.set(IntKey::Ac_filter_c_mag_abs, flag(absoluteMagnitude));
    }
}

FilterRun UpdateFilter(ACrepository &repository, const core::ParamStore &params, std::int16_t kind, bool autoDisplay)
{
    const ElementFilterSettings s = ElementFilterSettings::read(params, kind);
    const std::uint8_t asteroid = kind == 1 ? 1 : 0;
    // Names compared as stored bytes (Windows-1252): the filter text goes the same way, and
    // both are lower-cased by the same rule when case is ignored.
    const std::string text = core::encodeWindows1252(s.name).toStdString();
    const StoredNameMatcher nameMatcher(text, s.nameCase);
    // An empty filter text switches the name test off here, although anyOn still counts it. With
    // onName alone and no text, anyTestRan is false while the kind's filter-set flag becomes true.
    const bool nameTest = s.onName && !text.empty();
    const bool numberTest = kind == 1 && s.onNumber;
    FilterRun run;
    run.anyTestRan = nameTest || numberTest || s.onEccentricity || s.onMagnitude;
    auto &records = repository.table().records();
    const std::size_t total = records.size();
    for (std::size_t i = 0; i < total; ++i) {
        // Asks for a record some places ahead so that it is in the cache when the loop gets there;
        // the bound keeps the last rounds inside the table.
        if (i + core::RecordsAhead < total)
            core::PrefetchRecord(records[i + core::RecordsAhead]);
        auto &r = records[i];
        // Skipped records keep the FilteredOut value of their own kind's last run. InUse is not
        // tested, so deleted records are flagged and counted too.
        if (r.IsAsteroid != asteroid)
            continue;
        bool out = false;
        if (nameTest)
            out = !nameMatcher.matches(r.Name.Bytes);
        // The tests are joined by "and": once one rejects the record, the later ones are skipped.
        // With the range 1 to 100, number 100 passes and 0 is out.
        if (!out && numberTest)
            out = r.Number < s.number1 || r.Number > s.number2;
        if (!out && s.onEccentricity) {
            const double e = r.Elements.Eccentricity;
            // Written as a negated "inside" test so that a NaN eccentricity, which fails both
            // comparisons, is rejected; so is a NaN magnitude below.
            out = !(s.eccentricity1 <= e && e <= s.eccentricity2);
        }
        if (!out && s.onMagnitude) {
            // With apparent magnitudes the outcome depends on what was computed before this call:
            // in a range of 0 to 15, a record still at -1000 is out until its magnitude is
            // computed and the filter run again.
            const float m = s.absoluteMagnitude ? r.H : r.Magnitude;
            out = !(s.magnitude1 <= m && m <= s.magnitude2);
        }
        // Written only when it changes: a record left as it was is not dirtied (a table of
        // 1.6 M records is 300 MB, far beyond the caches).
        const std::uint8_t flag = out ? 1 : 0;
        if (r.FilteredOut != flag)
            r.FilteredOut = flag;
        run.filteredOut += flag;
    }
    // For example, a range that every record satisfies gives 3, while no active test gives 4.
    repository.IndexLed = run.filteredOut > 0 ? 2 : (run.anyTestRan ? 3 : 4);
    // Both kinds are read again, whichever was filtered, so the two flags agree with the stored
    // settings.
    repository.IsAsteroidFilterSet = ElementFilterSettings::read(params, 1).anyOn();
    repository.IsCometFilterSet = ElementFilterSettings::read(params, 0).anyOn();
    // When nothing was rejected the positions shown stay as they were. Otherwise earlier choices
    // for this kind are overwritten, but RA and DE are kept, unlike in HidePositionsOfSet.
    if (autoDisplay && params.get(IntKey::Ac_filter_auto_pos) == 1 && run.filteredOut > 0)
        for (auto &r : records)
            if (r.IsAsteroid == asteroid && r.InUse == 1)
                r.ShowPosition = r.FilteredOut == 1 ? 0 : 1;
    return run;
}

} // namespace qor::elements
