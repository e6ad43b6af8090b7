/*
 * Turns the planner's settings into a criteria record, runs one search with it and leaves the hits
 * in a PlannerList. ComputePlannerList drives the steps: BuildPlannerCriteria checks the zone and
 * the bounds, then source 0 goes to the solar-system search, while the other sources pass a
 * display question, a chart computation and AddSourceCriteria before their search function is
 * called. The logbook filter runs last on either route. The settings store is both input and
 * output, since a Yes to a display question writes settings back. The value -1000 stands for "no
 * bound" or "unknown" throughout and must survive unconverted.
 */
#include "planner/plannercompute.h"

#include "core/chartinstant.h"
#include "vur/vur.h"

#include <QByteArray>
#include <memory>
#include <QLocale>
#include <cmath>
#include <cstring>

namespace qor::planner {

using core::IntKey;
using core::SngKey;
using core::StrKey;
using core::MessageButton;

namespace {

constexpr double kTwoPi = 6.28318530718;

// The marker -1000 has to be passed on as it is: converted, it would become about -17.45 and read
// as a real bound in radians.
float boundOrNone(float degrees) { return degrees > -1000.0f ? float(vur::D2R(degrees)) : -1000.0f; }

// The question boxes of the computation: title 5480.
MessageButton ask(PlannerHost &h, int number, int buttons, MessageButton def,
                  core::MessageIcon icon = core::MessageIcon::Question, int title = 5480)
{
    // Without messages the default answer counts as given, so each caller's choice of `def`
    // decides what an unattended run does: Yes for the catalogue questions, No for the user
    // catalogues.
    if (!h.messages)
        return def;
    const core::UiTexts &t = h.messages->texts();
    return h.messages->sink().ask(icon, t.text(title), t.text(number), buttons, def);
}

void say(PlannerHost &h, int number)
{
    // Progress text needs both the callback and the text table; with either one absent the step
    // passes silently.
    if (h.showMessage && h.messages)
        h.showMessage(h.messages->texts().text(number));
}

void msg(PlannerHost &h, int number, int flag = 0)
{
    if (h.messages)
        h.messages->MsgRes(number, flag);
}

} // namespace

// On a stop the criteria are only partly filled, so the caller has to look at stopMessage before
// using them.
CriteriaResult BuildPlannerCriteria(const core::ParamStore &p, const PlannerChartContext &ctx)
{
    CriteriaResult r{vur::EmptyPlannerCriteria(), 0};
    vur::PlannerCriteria &c = r.criteria;
    const auto stop = [&r](int number) {
        r.stopMessage = number;
        return r;
    };
    // Either the diameter or the width and height pair describes the zone, and the unused form
    // stays at -1000. Only the last diameter choice below replaces these two.
    c.ZoneWidthRA = c.ZoneHeightDE = -1000;
    // Searching everywhere skips the centre and size checks altogether, so impossible values left
    // in those fields do not stop the search.
    if (p.get(IntKey::Plnr_search_everywhere) != 0) {
        c.CentreRA = c.CentreDE = c.ZoneDiameter = -1000;
    } else {
        switch (p.get(IntKey::Plnr_search_center)) {
        case 0:
            c.CentreRA = ctx.centreRA;
            c.CentreDE = ctx.centreDE;
            break;
        case 1:
            if (ctx.telescopeRA <= -1000 || ctx.telescopeDE <= -1000)
                return stop(5494);
            c.CentreRA = ctx.telescopeRA;
            c.CentreDE = ctx.telescopeDE;
            break;
        // Any value other than 0 and 1 means a typed centre: right ascension or hour angle,
        // together with a declination.
        default: {
            const int h = p.get(IntKey::Plnr_search_ra_h), m = p.get(IntKey::Plnr_search_ra_m),
                      s = p.get(IntKey::Plnr_search_ra_s);
            const bool hourAngle = p.get(IntKey::Plnr_search_center_ra_ha) == 1;
            const bool twelve = hourAngle && p.get(IntKey::Horar_angle_12) == 1;
            // The twelve-hour form takes signed hours from -12 to 12; plain right ascension and
            // the full hour angle take 0 to 23.
            const bool hOk = twelve ? (h >= -12 && h <= 12) : (h >= 0 && h <= 23);
            if (!hOk || m < 0 || m > 59 || s < 0 || s > 59)
                return stop(5495);
            const int d = p.get(IntKey::Plnr_search_de_d), dm = p.get(IntKey::Plnr_search_de_m),
                      ds = p.get(IntKey::Plnr_search_de_s);
            // At the poles the minutes and seconds must be zero: 90 0 0 is accepted, 90 0 1 is
            // refused.
            if (d < -90 || d > 90 || dm < 0 || dm > 59 || ds < 0 || ds > 59 ||
                ((d == 90 || d == -90) && (dm > 0 || ds > 0)))
                return stop(5496);
            if (!hourAngle) {
                c.CentreRA = float(vur::Hms2R(std::int16_t(h), std::int16_t(m), s));
            } else {
                double ha = vur::Hms2R(std::int16_t(h), std::int16_t(m), s);
                // An hour angle west of zero is counted back from a full turn, so -2h 30m becomes
                // 21h 30m. An int cannot hold a negative zero, hence the separate flag: with it,
                // 0h 30m is read as -0h 30m and gives 23h 30m.
                if (twelve && (p.get(IntKey::Plnr_search_center_neg_zero_ha) == 1 || h < 0))
                    ha = kTwoPi - vur::Hms2R(std::int16_t(-h), std::int16_t(m), s);
                // Right ascension is sidereal time minus hour angle. fmod keeps the sign of its
                // first operand, so a negative result needs one more turn: sidereal time 2h with
                // hour angle 5h gives -3h, hence 21h.
                double ra = std::fmod(ctx.sky.SiderealTime - ha, kTwoPi);
                if (ra < 0)
                    ra += kTwoPi;
                std::int16_t rh = 0, rm = 0;
                double rs = 0;
                vur::R2Hms(ra, rh, rm, rs);
                // The centre is brought to a whole second, and a 60 is carried upwards field by
                // field: 23h 59m 59.7s becomes 60 s, then 60 min, then 24 h, and ends as 0h 0m 0s.
                // The three tests must keep this order for the carry to pass through.
                rs = vur::NearestInt(rs);
                if (rs >= 60) {
                    rs = 0;
                    ++rm;
                }
                if (rm >= 60) {
                    rm = 0;
                    ++rh;
                }
                if (rh >= 24)
                    rh = 0;
                c.CentreRA = float(vur::Hms2R(rh, rm, rs));
            }
            // As with the hours, -0° 30' needs its own flag because the integer degrees lose the
            // sign. The flag wins over the degrees field, which is then taken as 0; in the other
            // branches the sign goes in as the first argument and the degrees stay positive.
            if (p.get(IntKey::Plnr_search_de_neg_zero) == 1)
                c.CentreDE = float(vur::Dms2R(1, 0, std::int16_t(dm), ds));
            else if (d < 0)
                c.CentreDE = float(vur::Dms2R(1, std::int16_t(-d), std::int16_t(dm), ds));
            else
                c.CentreDE = float(vur::Dms2R(0, std::int16_t(d), std::int16_t(dm), ds));
        }
        }
        const int dd = p.get(IntKey::Plnr_search_diam_de_d), dm = p.get(IntKey::Plnr_search_diam_de_m),
                  ds = p.get(IntKey::Plnr_search_diam_de_s);
        // A size of zero is refused as well. The field ranges alone still let 180° 30' through,
        // which is why the converted value is compared with a half turn further down.
        const bool deOk = dd >= 0 && dd <= 180 && dm >= 0 && dm <= 59 && ds >= 0 && ds <= 59 && (dd || dm || ds);
        const float halfTurn = float(vur::D2R(180));
        switch (p.get(IntKey::Plnr_search_diam)) {
        case 0:
            // The longer side of the chart field becomes the diameter of the zone.
            c.ZoneDiameter = std::max(ctx.fieldWidth, ctx.fieldHeight);
            break;
        case 1: {
            // The widest field marker counts. Markers that are not set are 0 or less and cannot
            // raise `best`, so a `best` of 0 means there is none to use.
            float best = 0;
            for (float w : ctx.fieldMarkerWidths)
                best = std::max(best, w);
            if (best <= 0)
                return stop(5497);
            c.ZoneDiameter = best;
            break;
        }
        case 2:
            if (!deOk)
                return stop(5498);
            c.ZoneDiameter = float(vur::Dms2R(0, std::int16_t(dd), std::int16_t(dm), ds));
            if (c.ZoneDiameter > halfTurn)
                return stop(5498);
            break;
        // The remaining choice is a zone with its own width in hours and height in degrees, each
        // with its own stop message so that the user learns which one is wrong.
        default: {
            if (!deOk)
                return stop(7216);
            const int rh = p.get(IntKey::Plnr_search_diam_ra_h), rm = p.get(IntKey::Plnr_search_diam_ra_m),
                      rs = p.get(IntKey::Plnr_search_diam_ra_s);
            if (rh < 0 || rh > 12 || rm < 0 || rm > 59 || rs < 0 || rs > 59 || !(rh || rm || rs))
                return stop(7217);
            // Switches the round zone off, so that only the width and height apply.
            c.ZoneDiameter = -1000;
            c.ZoneWidthRA = float(vur::Hms2R(std::int16_t(rh), std::int16_t(rm), rs));
            c.ZoneHeightDE = float(vur::Dms2R(0, std::int16_t(dd), std::int16_t(dm), ds));
            // Twelve hours is the half turn: 12h 0m 1s passes the field ranges above and is caught
            // only here.
            if (c.ZoneWidthRA > halfTurn)
                return stop(7217);
            if (c.ZoneHeightDE > halfTurn)
                return stop(7216);
        }
        }
    }
    c.MagPrimMin = p.get(SngKey::Plnr_mag_prim_min);
    c.MagPrimMax = p.get(SngKey::Plnr_mag_prim_max);
    c.MagWithout = p.get(IntKey::Plnr_mag_wo);
    c.MagType = p.get(IntKey::Plnr_mag_type);
    // These bounds are set in degrees but compared in radians, and each may be absent on its own.
    c.AzMin = boundOrNone(p.get(SngKey::Plnr_pos_az_min));
    c.AzMax = boundOrNone(p.get(SngKey::Plnr_pos_az_max));
    c.AltMin = boundOrNone(p.get(SngKey::Plnr_pos_alt_min));
    c.AltMax = boundOrNone(p.get(SngKey::Plnr_pos_alt_max));
    return r;
}

// Call it after BuildPlannerCriteria on the same record. Fields that do not belong to the chosen
// source are left as the empty record has them.
void AddSourceCriteria(const core::ParamStore &p, int source, const QString &catalogPath, vur::PlannerCriteria &c)
{
    c.MaxEntries = 2000;
    if (source == 1) {
        // The folder, one NUL, then blanks up to 128 characters.
        QByteArray folder = catalogPath.toLocal8Bit().left(127);
        // The cut at 127 bytes keeps room for the NUL. A path of 10 bytes gets the NUL and 117
        // blanks, one of 127 bytes gets the NUL alone; both come to the 128 bytes that memcpy
        // reads.
        folder.append('\0');
        while (folder.size() < 128)
            folder.append(' ');
        std::memcpy(c.CatalogueFolder, folder.constData(), 128);
        // The first number of each pair is the index into Kinds, so it has to agree with the kind
        // codes the search uses. A kind missing here is not touched.
        const std::pair<int, IntKey> kinds[] = {{8, IntKey::Plnr_deepsky_g},   {10, IntKey::Plnr_deepsky_oc},
                                               {11, IntKey::Plnr_deepsky_gc}, {12, IntKey::Plnr_deepsky_dn},
                                               {14, IntKey::Plnr_deepsky_pn}, {16, IntKey::Plnr_deepsky_cn}};
        for (const auto &[k, key] : kinds)
            c.Kinds[k] = p.get(key) == 1 ? 1 : 0;
        // Position matters: entry i fills GalaxyClasses[i + 1], so inserting a class in the middle
        // would shift the ones behind it. Slot 0 has no setting and is switched on for each
        // search.
        const IntKey classes[] = {IntKey::Plnr_galaxy_class_ell, IntKey::Plnr_galaxy_class_len,
                                  IntKey::Plnr_galaxy_class_spi, IntKey::Plnr_galaxy_class_irr,
                                  IntKey::Plnr_galaxy_class_pec, IntKey::Plnr_galaxy_class_com,
                                  IntKey::Plnr_galaxy_class_dwa, IntKey::Plnr_galaxy_class_rin};
        c.GalaxyClasses[0] = 1;
        for (int i = 0; i < 8; ++i)
            c.GalaxyClasses[i + 1] = p.get(classes[i]) == 1 ? 1 : 0;
    }
    if (source == 1 || source >= 5) {
        c.SizeMin = p.get(SngKey::Plnr_size_min);
        c.SizeMax = p.get(SngKey::Plnr_size_max);
        c.SizeWithout = p.get(IntKey::Plnr_size_wo);
    }
    // Spectral criteria go to the star catalogues 2 to 4 and also to the user catalogues from 5
    // on.
    if (source >= 2) {
        c.SpecType = p.get(IntKey::Plnr_stars_spec_type);
        c.SpecWithout = p.get(IntKey::Plnr_stars_spec_wo);
    }
    if (source == 4) {
        c.SepComparison = p.get(IntKey::Plnr_stars_sep_cmp);
        c.SepValue1 = p.get(SngKey::Plnr_stars_sep_val1);
        // Only comparison 5 uses a second value. For the others the marker is stored, so that a
        // value left over in the settings does not reach the search.
        c.SepValue2 = c.SepComparison == 5 ? p.get(SngKey::Plnr_stars_sep_val2) : -1000.0f;
        c.MagSecMin = p.get(SngKey::Plnr_mag_sec_min);
        c.MagSecMax = p.get(SngKey::Plnr_mag_sec_max);
    }
}

std::int16_t SearchRngcic(const vur::PlannerCriteria &c, PlannerList &list, std::int16_t southOrigin,
                          std::int32_t &error, const vur::PlannerSky &sky)
{
    return vur::ComputePlannerRngcic(c, list.entries.data(), southOrigin, list.count, error, sky);
}

namespace {

// The display question of a catalogue source; false on Cancel.
bool displayQuestion(core::ParamStore &p, PlannerHost &h, IntKey catalogue, std::int16_t wanted, IntKey display,
                     int notShownOther, int shownOther, int notShownRight, const QString &button)
{
    const bool shown = p.get(display) != 0, right = p.get(catalogue) == wanted;
    if (shown && right)
        return true;
    // Picks one of three texts: neither shown nor the wanted catalogue, shown with another
    // catalogue, or the wanted catalogue but hidden.
    const int q = !shown && !right ? notShownOther : shown ? shownOther : notShownRight;
    const MessageButton a = ask(h, q, core::Yes | core::No | core::Cancel, core::Yes);
    if (a == core::Cancel)
        return false;
    // Yes repairs just what was wrong, the catalogue, the display or both. No changes nothing and
    // the search still goes ahead; only Cancel makes the caller stop.
    if (a == core::Yes) {
        if (!right)
            p.set(catalogue, wanted);
        if (!shown) {
            p.set(display, 1);
            if (h.pressToolButton)
                h.pressToolButton(button);
        }
    }
    return true;
}

// Returns 0 when the search is done, also when the list filled up, and -1 when it was stopped. The
// planets go in first, so a list filled by them ends the search before the asteroids and comets.
int solarSystemSearch(core::ParamStore &p, PlannerList &list, PlannerHost &h, const vur::PlannerCriteria &c,
                      const PlannerChartContext &ctx)
{
    list.count = 0;
    const bool planets = p.get(IntKey::Plnr_solsys_planets) == 1;
    const bool asteroids = p.get(IntKey::Plnr_solsys_asteroids) == 1, comets = p.get(IntKey::Plnr_solsys_comets) == 1;
    const int records = h.elementRecordCount ? h.elementRecordCount() : 0;
    // Both cases only inform the user. The planets are still searched, and the minor-body block
    // below is skipped by its own condition.
    if ((asteroids || comets) && !h.minorBodyPositions)
        msg(h, 9859); // no asteroid and comet computation in this program: the planets only
    else if ((asteroids || comets) && records <= 0 && h.messages)
        h.messages->sink().show(core::MessageIcon::Information, h.messages->texts().text(5480),
                                h.messages->texts().text(5514));
    const std::int16_t south = p.get(IntKey::South_origin_az);
    const vur::PlannerTest test(c, ctx.sky, south);
    // 0 left out, 1 added (in `out`), 2 the list is full.
    vur::PlannerEntry *e = nullptr;
    // The bodies' places stand in the frame the solar-system options choose (catalogues 7 and
    // 8 alike); the horizon test carries a J2000 place to the date itself.
    const auto add = [&](double ra, double de, float m, vur::PlannerEntry *&out) {
        // Zone and magnitude are tested first, which spares the conversion to J2000 for bodies
        // they reject.
        if (!test.zone(ra, de) || !test.magnitude(m))
            return 0;
        double raJ2000 = 0, deJ2000 = 0;
        // The converted place serves the horizon test alone; the entry keeps `ra` and `de` as they
        // were given.
        core::StoredPlaceAtJ2000(7, p, ctx.sky.JulianDay, ra, de, raJ2000, deJ2000);
        float az, alt;
        if (!test.horizon(raJ2000, deJ2000, az, alt))
            return 0;
        // Checked after all the tests, so "full" is reported only when one more body really
        // qualifies; a search with exactly kPlannerCapacity hits ends normally.
        if (list.count >= kPlannerCapacity)
            return 2;
        vur::PlannerEntry &e = list.at(list.count++);
        // The slot may still hold an entry of an earlier search, so it is reset before the fields
        // are set one by one.
        e = vur::PlannerEntry();
        e.RA = float(ra);
        e.DE = float(de);
        e.Azimuth = az;
        e.Altitude = alt;
        e.Magnitude = m;
        out = &e;
        return 1;
    };
    if (planets) {
        if (p.get(IntKey::Solsys_display) == 0) {
            // There is no Cancel here: No ends the whole computation, minor bodies included. After
            // Yes the chart is refreshed before solarSystemBodies is asked, as that callback
            // reports the bodies as they stand at that moment.
            if (ask(h, 5524, core::Yes | core::No, core::Yes) == core::No)
                return -1;
            p.set(IntKey::Solsys_display, 1);
            if (h.checkMenu)
                h.checkMenu(QStringLiteral("SolarSystemMenuItem"), true);
            if (h.pressToolButton)
                h.pressToolButton(QStringLiteral("solsys"));
            if (h.showMoonPhase)
                h.showMoonPhase();
            if (h.refreshChart)
                h.refreshChart();
        }
        const std::vector<PlannerBody> bodies = h.solarSystemBodies ? h.solarSystemBodies() : std::vector<PlannerBody>();
        for (const PlannerBody &b : bodies) {
            // Body 0, the Sun, is tested and listed at magnitude -26 whatever magnitude it arrives
            // with.
            const int added = add(b.ra, b.de, b.index == 0 ? -26.0f : b.magnitude, e);
            if (added == 2) {
                // A full list is not a failure: 0 lets the caller go on to the logbook filter with
                // what was found.
                msg(h, 5499);
                return 0;
            }
            if (added == 0)
                continue;
            e->Kind = 22;
            e->Catalogue = 7;
            SetEntryText(e->Name, sizeof e->Name, b.name);
            e->BodyIndex = std::int16_t(b.index);
        }
    }
    if ((asteroids || comets) && records > 0 && h.minorBodyPositions) {
        // Unlike the planets' question, No is accepted here and the search continues with the
        // display left off.
        if (p.get(IntKey::Solsys_ac) == 0) {
            const MessageButton a = ask(h, 5515, core::Yes | core::No | core::Cancel, core::Yes);
            if (a == core::Cancel)
                return -1;
            if (a == core::Yes) {
                p.set(IntKey::Solsys_ac, 1);
                if (h.pressToolButton)
                    h.pressToolButton(QStringLiteral("ac"));
            }
        }
        if (h.showMessage && h.messages)
            h.showMessage(h.messages->texts().text(5517) + QStringLiteral(" (") +
                          QLocale().toString(records) + h.messages->texts().text(5521) + QLatin1Char(')'));
        const auto noOrbit = [&h] {
            if (h.messages)
                h.messages->sink().show(core::MessageIcon::Warning, h.messages->texts().text(573),
                                        h.messages->texts().text(891));
            return -1;
        };
        std::vector<PlannerMinorBody> bodies;
        // All positions are computed before the first one is tested. The result is looked at only
        // after the loop, so the bodies in front of a failing record are still added and marked.
        const bool computed = h.minorBodyPositions(asteroids, comets, bodies);
        // Every record the search reaches loses its mark first; a search cut short (the list
        // full, a record without an orbit) leaves the marks of the records behind as they were.
        std::int32_t reached = 0;
        // Clears the marks in stretches that also cover records yielding no body: with bodies at
        // records 5 and 9 it clears 1 to 5, then 6 to 9. It has to run before minorBodyAdded for
        // the same record, or the new mark would be wiped again.
        const auto reach = [&](std::int32_t record) {
            if (h.minorBodiesReached && record > reached)
                h.minorBodiesReached(reached + 1, record);
            reached = std::max(reached, record);
        };
        for (const PlannerMinorBody &b : bodies) {
            reach(b.record);
            if (b.failed)
                return noOrbit();
            const int added = add(b.ra, b.de, b.magnitude, e);
            if (added == 2) {
                msg(h, 5499);
                return 0;
            }
            if (added == 0)
                continue;
            // The entry keeps the record's key, as the record number is meant for the duration of
            // the search only. A size of -1000 means unknown.
            e->Kind = b.asteroid ? 5 : 6;
            e->Catalogue = 8;
            SetEntryText(e->Name, sizeof e->Name, b.name);
            e->Size = -1000;
            e->ElementIndex = b.key;
            if (h.minorBodyAdded)
                h.minorBodyAdded(b);
        }
        // Covers a callback that reports failure without a body marked as failed.
        if (!computed)
            return noOrbit();
        // Clears what lies behind the last body, for instance 10 to 12 when the last body was
        // record 9 of 12. The save follows, so the stored table has both the cleared and the new
        // marks.
        reach(records);
        if (h.saveElementTable)
            h.saveElementTable();
        say(h, 5520);
    }
    return 0;
}

void logbookFilter(core::ParamStore &p, PlannerList &list, PlannerHost &h)
{
    if (p.get(IntKey::Plnr_ignore_logbook) != 1 || list.count <= 0)
        return;
    if (!h.openLogbook || !h.logbookHasName) {
        // The logbook is not part of this program: say so instead of keeping the objects
        // silently.
        msg(h, 9852);
        return;
    }
    // If the logbook does not open, the list stays unfiltered and the computation still counts as
    // done.
    if (!h.openLogbook())
        return;
    // Compacts the list in place. `kept` never runs ahead of `i`, so no entry is overwritten
    // before it is read, and the order is preserved: from A, B, C with B in the logbook, C moves
    // to slot 1 and the count becomes 2.
    int kept = 0;
    for (int i = 0; i < list.count; ++i)
        if (!h.logbookHasName(EntryName(list.at(i))))
            list.at(kept++) = list.at(i);
    list.count = kept;
}

} // namespace

bool PlannerMinorBodies(const core::OrbitalElementTable &table, const vur::ACPositionContext &context,
                        bool asteroids, bool comets, std::vector<PlannerMinorBody> &out)
{
    out.clear();
    auto batch = std::make_unique<vur::ACBatch>();
    std::vector<std::int32_t> records; // the batch's records
    // records[k] names the table record behind result k, so the batch and this vector must be
    // filled and emptied together. On failure the bodies already pushed remain in `out`.
    const auto flush = [&]() {
        const int count = batch->Count; // the computation empties the batch
        vur::ComputeACObjectPositions(context, *batch);
        for (int k = 0; k < count; ++k) {
            const std::int32_t n = records[std::size_t(k)];
            const core::OrbitalElementRecord &r = table.record(n);
            PlannerMinorBody b;
            b.record = n;
            b.key = r.Key;
            b.asteroid = r.IsAsteroid == 1;
            // A failed body carries only its record, key and kind; name and place keep their
            // defaults.
            if (batch->Result[k] < 0) {
                b.failed = true;
                out.push_back(b);
                return false;
            }
            const QString name = r.Name.text();
            // Record number 433 with the name Eros gives "(433) Eros"; with a number of 0 the name
            // stands alone.
            b.name = r.Number > 0 ? QStringLiteral("(%1) ").arg(r.Number) + name : name;
            b.ra = float(batch->RA[k]);
            b.de = float(batch->DE[k]);
            b.x = float(batch->X[k]);
            b.y = float(batch->Y[k]);
            b.magnitude = float(batch->Magnitude[k]);
            out.push_back(b);
        }
        records.clear();
        return true;
    };
    for (std::int32_t n = 1; n <= table.count(); ++n) {
        const core::OrbitalElementRecord &r = table.record(n);
        // Anything whose IsAsteroid is not 1 is treated as a comet, here, in the batch and in the
        // result alike.
        const bool wanted = r.IsAsteroid == 1 ? asteroids : comets;
        if (r.InUse == 0 || !wanted)
            continue;
        batch->add(std::int16_t(r.IsAsteroid == 1 ? 1 : 0), r.Elements, r.H, r.G, r.MagnitudeLaw);
        records.push_back(n);
        // A full batch is computed at once to make room for the next record, and a failure in it
        // ends the walk through the table.
        if (batch->full() && !flush())
            return false;
    }
    // The last batch is usually only part full and still has to be computed; an empty one counts
    // as success.
    return batch->Count == 0 || flush();
}

void ClearPlannerMarks(core::OrbitalElementTable &table, std::int32_t first, std::int32_t last)
{
    // Clamping both ends makes an out-of-range or reversed stretch a loop that does nothing.
    for (std::int32_t n = std::max(first, 1); n <= std::min(last, table.count()); ++n)
        table.record(n).ShowPosition = 0;
}

void MarkPlannerMinorBody(core::OrbitalElementTable &table, const PlannerMinorBody &body)
{
    // A record number outside the table, such as the default 0, is ignored.
    if (!table.contains(body.record))
        return;
    core::OrbitalElementRecord &r = table.record(body.record);
    r.Magnitude = body.magnitude;
    r.RA = body.ra;
    r.DE = body.de;
    r.X = body.x;
    r.Y = body.y;
    r.ShowPosition = 1;
}

int ComputePlannerList(core::ParamStore &p, PlannerList &list, PlannerHost &h)
{
    // The zone is built from the chart as it stands before the recomputation. The context is read
    // again later, but only its sky is used from then on.
    PlannerChartContext ctx = h.context ? h.context() : PlannerChartContext();
    CriteriaResult r = BuildPlannerCriteria(p, ctx);
    // A stop at this point has changed neither the settings nor the list.
    if (r.stopMessage) {
        msg(h, r.stopMessage);
        return -1;
    }
    vur::PlannerCriteria &c = r.criteria;
    const int source = p.get(IntKey::Plnr_object_type);
    const std::int16_t south = p.get(IntKey::South_origin_az);
    // The solar system takes its own route: no chart computation and no source criteria, with its
    // questions asked inside the search.
    if (source == 0) {
        const int status = solarSystemSearch(p, list, h, c, ctx);
        if (status != 0)
            return status;
        logbookFilter(p, list, h);
        return 0;
    }
    struct Question {
        IntKey catalogue;
        std::int16_t wanted;
        IntKey display;
        int a, b, c;
        const char *button;
    };
    // Row n - 1 belongs to source n, so the rows must stay in source order. The three numbers are
    // the questions for hidden with another catalogue, shown with another catalogue, and hidden
    // with the right one.
    static const Question questions[] = {
        {IntKey::Deepsky_database, 11, IntKey::Display_deepsky, 5511, 5512, 5513, "deepSky"},
        {IntKey::Star_database, 1, IntKey::Display_stars, 6919, 6920, 6921, "stars"},
        {IntKey::Star_database, 17, IntKey::Display_stars, 6925, 6926, 6921, "stars"},
        {IntKey::Star_database, 23, IntKey::Display_stars, 6929, 6930, 6921, "stars"},
    };
    if (source >= 1 && source <= 4) {
        const Question &q = questions[source - 1];
        if (!displayQuestion(p, h, q.catalogue, q.wanted, q.display, q.a, q.b, q.c, QString::fromLatin1(q.button)))
            return -1;
    } else {
        // Both callbacks are required before anything is asked, so a program without user
        // catalogues stops here with settings and chart untouched.
        if (!h.anyUserCatalogueChecked || !h.searchUserCatalogues) {
            // The user catalogues are not part of this program.
            msg(h, 9851);
            return -1;
        }
        if (!h.anyUserCatalogueChecked()) {
            msg(h, 7186);
            return -1;
        }
        // The answer affects only the display: after No the user catalogues are searched all the
        // same.
        if (p.get(IntKey::Display_user_catalogues) == 0 &&
            ask(h, 5240, core::Yes | core::No, core::No, core::MessageIcon::Question, 5241) == core::Yes) {
            p.set(IntKey::Display_user_catalogues, 1);
            if (h.checkMenu)
                h.checkMenu(QStringLiteral("UserCataloguesMenuItem"), true);
            if (h.pressToolButton)
                h.pressToolButton(QStringLiteral("usercat"));
        }
    }
    say(h, 5518);
    // Comes after the questions, so the chart is computed with any catalogue or display setting
    // they changed.
    if (h.computeChart)
        h.computeChart();
    // The search works for the site and instant of the computation just made.
    ctx = h.context ? h.context() : ctx;
    AddSourceCriteria(p, source, p.get(StrKey::Catalog_path), c);
    // Slot 0 only fills the place of the solar system. The clamp sends each source above 5 to the
    // last text.
    static const int progress[] = {0, 5519, 6922, 6927, 6931, 7187};
    say(h, progress[std::clamp(source, 1, 5)]);
    std::int32_t error = 0;
    std::int16_t status = 0;
    switch (source) {
    case 1: status = SearchRngcic(c, list, south, error, ctx.sky); break;
    case 2: status = vur::ComputePlannerSAO(c, list.entries.data(), south, list.count, error, ctx.sky); break;
    case 3:
        status = vur::ComputePlannerHipparcos(c, list.entries.data(), south, p.get(IntKey::Staradv_hipmagbv),
                                              list.count, error, ctx.sky);
        break;
    case 4:
        status = vur::ComputePlannerWDS(p.get(IntKey::Staradv_wdspm), c, list.entries.data(), south, list.count,
                                        error, ctx.sky);
        break;
    default:
        if (!h.searchUserCatalogues) {
            error = vur::PlannerSourceUnavailable;
            status = -1;
        } else {
            status = h.searchUserCatalogues(c, list, south, error, ctx.sky);
        }
    }
    say(h, 5520);
    // Too many objects is a soft end: the user is told and the cut list goes on to the filter. For
    // any other error the code itself is the number of the message to show, and the computation
    // stops.
    if (status < 0) {
        if (error == vur::PlannerTooManyObjects) {
            msg(h, 5499);
        } else {
            msg(h, int(error), -1);
            return -1;
        }
    }
    // The logbook is applied after the size limit, so a list that was cut can become shorter
    // still.
    logbookFilter(p, list, h);
    return 0;
}

} // namespace qor::planner
