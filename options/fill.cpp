#include "options/fill.h"

#include "core/anglehelpers.h"
#include "options/numbertext.h"
#include "vur/vur.h"

#include <QFileInfo>

namespace qor::options {

using core::DblKey;
using core::IntKey;
using core::LngKey;
using core::SngKey;
using core::StrKey;

namespace {

int copied(std::int16_t v) { return v == 0 ? 0 : (v == 2 ? 2 : 1); }
int tested(std::int16_t v) { return v == 1 ? 1 : 0; }

QString intText(int v) { return QString::number(v); }

// The file name after the last "/" (or "\" in a path written on another system).
QString fileNameOf(const QString &path)
{
    const auto cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

} // namespace

const std::array<core::StrKey, kPathBoxCount> &pathKeys();

const std::array<core::StrKey, kPathBoxCount> &pathKeys()
{
    static const std::array<StrKey, kPathBoxCount> keys{
        StrKey::Catalog_path, StrKey::BT_images_path, StrKey::User_images_path, StrKey::User_obs_path,
        StrKey::GuideStar_path, StrKey::Tycho2_path, StrKey::Usnoa_path, StrKey::Usnoa_path_alt,
        StrKey::Ucac1_path, StrKey::Ucac2_path, StrKey::Ucac3_path, StrKey::Ucac4_path,
        StrKey::Nomad_path, StrKey::Ppmxl_path, StrKey::Cmc15_path, StrKey::Urat1_path,
        StrKey::Gaia_path, StrKey::Logbook_path};
    return keys;
}

QString ConstellationNameOf(const chart::ConstellationNameTable &table, int nameType, int code)
{
    if (code < 0 || code >= chart::kConstellationCount)
        return {};
    switch (nameType) {
    case 0: return table.LatinNames[code];
    case 1: return table.Abbreviations[code];
    case 2: return table.FrenchNames[code];
    default: return {};
    }
}

int AzimuthShown(int stored, int southOrigin)
{
    if (southOrigin != 1)
        return stored;
    // Counted from the South: 30 shows 210, 200 shows 20.
    return stored - 180 >= 0 ? stored - 180 : stored + 180;
}

void FillFromPredefinedLocation(LocationTab &tab, const core::LocationList &list, int k, const QLocale &locale)
{
    if (k < 1 || k > list.count())
        return;
    const core::LocationEntry &e = list.entries[static_cast<std::size_t>(k - 1)];
    tab.east = e.east ? 0 : 1;
    tab.lonD = intText(e.longitudeDegrees);
    tab.lonM = intText(e.longitudeMinutes);
    tab.lonS = FormatDouble(e.longitudeSeconds, locale);
    tab.south = e.north ? 1 : 0;
    tab.latD = intText(e.latitudeDegrees);
    tab.latM = intText(e.latitudeMinutes);
    tab.latS = FormatDouble(e.latitudeSeconds, locale);
    tab.altitude = intText(e.altitude);
    tab.offsetUtc = FormatDouble(e.timeZone, locale);
    tab.predefined = k;
}

void FillChartDate(DateTab &dt, const OptionsContext &c)
{
    const core::ParamStore &p = c.params;
    const QLocale &loc = c.locale;
    dt.source = p.get(IntKey::Date_PC_time) == 1 ? 0 : 1;
    const std::int16_t localTime = p.get(IntKey::Date_local_time);
    dt.clockScale = localTime == 1 ? 0 : (localTime == 0 ? 1 : 2);
    dt.timeZone = FormatSingle(p.get(SngKey::Date_time_zone), loc);
    const std::int16_t inputLoc = p.get(IntKey::Date_input_loc);
    dt.inputScale = inputLoc == 0 ? 0 : 1;
    if (inputLoc == 0) {
        dt.fixed = {intText(p.get(IntKey::Date_day)), intText(p.get(IntKey::Date_month)),
                    intText(p.get(IntKey::Date_year)), intText(p.get(IntKey::Date_hours)),
                    intText(p.get(IntKey::Date_minutes)), intText(p.get(IntKey::Date_seconds))};
    } else {
        vur::DateRecord r;
        r.Day = p.get(IntKey::Date_day);
        r.Month = p.get(IntKey::Date_month);
        r.Year = p.get(IntKey::Date_year);
        r.Hour = p.get(IntKey::Date_hours);
        r.Minute = p.get(IntKey::Date_minutes);
        r.Second = p.get(IntKey::Date_seconds);
        const double offset = inputLoc == 1 ? c.site.TimeZone : p.get(SngKey::Date_time_zone);
        vur::DateRecord out;
        vur::JulianDay2Date(vur::Date2JulianDay(r) + offset / 24.0, 1, out);
        // Halves to even, then 60 carried into the minute, the hour and the date.
        out.Second = RoundHalfEven(out.Second);
        out = core::RoundDateTimeSeconds(out, 0);
        dt.fixed = {intText(out.Day), intText(out.Month), intText(out.Year), intText(out.Hour),
                    intText(out.Minute), intText(static_cast<int>(out.Second))};
    }
}

void FillObserverPlace(LocationTab &l, const OptionsContext &c)
{
    const core::ParamStore &p = c.params;
    const QLocale &loc = c.locale;
    // The fields first, then the list, whose choice rewrites them.
    l.lonD = intText(p.get(IntKey::Longitude_d));
    l.lonM = intText(p.get(IntKey::Longitude_m));
    l.lonS = FormatDouble(p.get(DblKey::Longitude_s), loc);
    l.east = p.get(IntKey::Longitude_east) == 1 ? 0 : 1;
    l.latD = intText(p.get(IntKey::Latitude_d));
    l.latM = intText(p.get(IntKey::Latitude_m));
    l.latS = FormatDouble(p.get(DblKey::Latitude_s), loc);
    l.south = p.get(IntKey::Latitude_south) == 1 ? 0 : 1;
    l.altitude = intText(p.get(IntKey::Altitude));
    l.offsetUtc = FormatDouble(p.get(DblKey::Delta_gmt), loc);
    const int items = c.locations.count() + 1;
    const std::int16_t predef = p.get(IntKey::Predef_loc);
    l.predefined = (predef >= 0 && predef < items) ? predef : 0;
    FillFromPredefinedLocation(l, c.locations, l.predefined, loc);
}

OptionsValues ValuesFromSettings(OptionsContext &c, const QString &currentUtcText)
{
    core::ParamStore &p = c.params;
    const QLocale &loc = c.locale;
    OptionsValues v;

    // Tab 0, stars.
    StarsTab &s = v.stars;
    s.displayStars = copied(p.get(IntKey::Display_stars));
    s.coloredSao = copied(p.get(IntKey::Colored_SAO_stars));
    s.databaseName = copied(p.get(IntKey::Star_database_name));
    s.magFilterLabel = copied(p.get(IntKey::Star_mag_filter_label));
    s.labelNames = tested(p.get(IntKey::Stars_label_names));
    s.identifyStarFirst = p.get(IntKey::Display_identify_DSO_first) != 1 ? 1 : 0;
    s.highContrast = tested(p.get(IntKey::High_contrast_stars));
    s.highContrastColour = static_cast<std::uint32_t>(p.get(LngKey::Color_high_contrast_stars));
    if (c.autoStarMagLimitActive == -1) {
        s.magFilterEnabled = false;
        s.magFilter = FormatSingle(c.starMagLimitInForce, loc);
    } else {
        s.magFilterEnabled = true;
        const float m = p.get(SngKey::Star_mag_filter);
        s.magFilter = m == 1000.0f ? QString() : FormatSingle(m, loc);
    }
    const std::int16_t starCode = p.get(IntKey::Star_database);
    const std::int16_t other = p.get(IntKey::Star_other_database);
    s.otherIndex = (other >= 0 && other <= 3) ? other : 0;
    s.catalogueButton = -1;
    for (int i = 0; i < kOtherStarCatalogueButton; ++i)
        if (kStarCatalogueCodes[i] == starCode)
            s.catalogueButton = i;
    for (int i = 0; i < 4; ++i)
        if (kOtherStarCatalogueCodes[i] == starCode) {
            s.catalogueButton = kOtherStarCatalogueButton;
            s.otherIndex = i;
        }
    s.otherListEnabled = s.catalogueButton == kOtherStarCatalogueButton;

    // Tab 1, deep sky.
    DeepSkyTab &d = v.deepSky;
    d.display = copied(p.get(IntKey::Display_deepsky));
    d.databaseName = copied(p.get(IntKey::Dso_database_name));
    d.filterLabel = copied(p.get(IntKey::Dso_filter_label));
    d.extendedObjects = copied(p.get(IntKey::Deepsky_extobj));
    d.labelNames = tested(p.get(IntKey::Deepsky_label_names));
    d.identifyDsoFirst = tested(p.get(IntKey::Display_identify_DSO_first));
    d.autoFilter = copied(p.get(IntKey::Auto_DS_filter));
    d.warningOnSearch = copied(p.get(IntKey::Warning_on_search));
    d.magFilterEnabled = p.get(IntKey::Auto_DS_filter) != 1;
    d.magFilter = c.deepSkyMagLimitInForce == 1000.0f ? QString() : FormatSingle(c.deepSkyMagLimitInForce, loc);
    d.catalogueButton = 0;
    for (int i = 1; i < 5; ++i)
        if (kDeepSkyCatalogueCodes[i] == p.get(IntKey::Deepsky_database))
            d.catalogueButton = i;

    // Tab 2, solar system.
    SolarSystemTab &ss = v.solarSystem;
    ss.display = tested(p.get(IntKey::Solsys_display));
    ss.ecliptic = tested(p.get(IntKey::Solsys_ecliptic));
    ss.equator = tested(p.get(IntKey::Solsys_equator));
    ss.asteroidsComets = tested(p.get(IntKey::Solsys_ac));
    ss.artificialSatellites = tested(p.get(IntKey::Display_artificial_satellites));
    ss.paths = tested(p.get(IntKey::Solsys_paths));
    ss.labelNames = tested(p.get(IntKey::Solsys_label_names));
    ss.planetImages = tested(p.get(IntKey::Solsys_planet_images));
    ss.cometTail = tested(p.get(IntKey::Solsys_comet_tail));
    ss.analemma = tested(p.get(IntKey::Solsys_analemma_sun));
    ss.labelDates = tested(p.get(IntKey::Solsys_label_dates));
    ss.everySecond = tested(p.get(IntKey::Solsys_every_second));
    ss.topocentric = p.get(IntKey::Solsys_topo) == 1 ? 0 : 1;
    ss.planetaryTheory = p.get(IntKey::Solsys_planetary_pos) == 1 ? 1 : 0;
    ss.equinox = p.get(IntKey::Solsys_equinox_date) == 1 ? 0 : 1;
    ss.trajectorySteps = intText(p.get(IntKey::Solsys_traj_date_steps));

    // Tab 3, maps.
    MapTab &m = v.map;
    m.mapType = p.get(IntKey::Map_field) == 1 ? 0 : 1;
    m.horizonDirection = -1;
    m.rotation = FormatSingle(p.get(SngKey::Map_field_rotation), loc);
    m.horizonAzimuth = intText(AzimuthShown(p.get(IntKey::Map_horizon_azimut), p.get(IntKey::South_origin_az)));
    m.symmetryH = copied(p.get(IntKey::Map_symmetry_H));
    m.symmetryV = copied(p.get(IntKey::Map_symmetry_V));
    m.identificationTarget = copied(p.get(IntKey::Identification_target));
    m.mapTypeToggle = copied(p.get(IntKey::Map_type_toggle));
    const auto inRange = [](int value, int last, int fallback) { return value >= 0 && value <= last ? value : fallback; };
    m.refreshHorizon = inRange(p.get(IntKey::Refresh_index), 7, 4);
    m.refreshAc = inRange(p.get(IntKey::Refresh_ac_index), 9, 6);
    m.refreshArtSat = inRange(p.get(IntKey::Refresh_artsat_index), 9, 6);
    m.maxLabels = inRange(p.get(IntKey::Max_labels_index), 8, 4);

    // Tab 4, field.
    FieldTab &f = v.field;
    f.fullFieldVisible = copied(p.get(IntKey::FullFieldVisible));
    f.border = copied(p.get(IntKey::Field_border));
    f.horizon = copied(p.get(IntKey::Display_horizon));
    f.mapTypeLabel = copied(p.get(IntKey::Display_map_type));
    f.userHorizon = copied(p.get(IntKey::User_horizon));
    f.grid = copied(p.get(IntKey::Grid_displayed));
    f.meridian = copied(p.get(IntKey::Meridian_displayed));
    f.constellations = copied(p.get(IntKey::Constellation_displayed));
    f.constellationNames = copied(p.get(IntKey::Constellation_names_displayed));
    f.milkyWay = copied(p.get(IntKey::Milkyway_displayed));
    f.milkyWayFilled = copied(p.get(IntKey::Milkyway_filled));
    f.boundaries = copied(p.get(IntKey::Constellation_boundaries_displayed));
    f.fillBoundaries = copied(p.get(IntKey::Constellation_fill_boundaries));
    f.refraction = copied(p.get(IntKey::Refraction_used));
    f.zoomBeep = copied(p.get(IntKey::Zoom_beep));
    f.squareField = f.fullFieldVisible == 1 ? copied(p.get(IntKey::Field_square)) : 1;
    f.circle = f.squareField == 1 ? copied(p.get(IntKey::Field_circle)) : 0;
    f.squareFieldEnabled = f.fullFieldVisible == 1;
    f.circleEnabled = f.squareField == 1;
    f.userHorizonFile = fileNameOf(p.get(StrKey::User_horizon_path));
    f.userHorizonName = p.get(StrKey::User_horizon_name);
    f.userHorizonControlsEnabled = f.horizon == 1;
    f.zoomFactor = FormatSingle(p.get(SngKey::Zoom_factor), loc);
    f.translationFactor = FormatSingle(p.get(SngKey::Translation_factor), loc);
    f.globalField = inRange(p.get(IntKey::Global_field_index), 8, 7);
    f.gridTypeEnabled = f.grid == 1;
    const std::int16_t gridType = p.get(IntKey::Grid_type);
    f.gridType = (gridType == 0 || gridType == 1) ? gridType : -1;
    f.boundaryListEnabled = p.get(IntKey::Constellation_boundaries_displayed) == 1;
    const std::int16_t boundary = p.get(IntKey::Constellation_boundaries_name_index);
    f.boundaryName = boundary < 0 ? QString()
                                  : ConstellationNameOf(c.constellations, p.get(IntKey::Constellation_name_type), boundary);
    f.nameType = inRange(p.get(IntKey::Constellation_name_type), 2, 0);

    // Tab 5, date.
    DateTab &dt = v.date;
    FillChartDate(dt, c);
    if (p.get(IntKey::Time_increment) < 0 || p.get(IntKey::Time_increment) > 7)
        p.set(IntKey::Time_increment, 2);
    dt.timeIncrement = p.get(IntKey::Time_increment);
    dt.timeIncrementValue = intText(p.get(IntKey::Time_increment_val));
    if (p.get(IntKey::Date_format) < 0 || p.get(IntKey::Date_format) > 2)
        p.set(IntKey::Date_format, 0);
    dt.dateFormat = p.get(IntKey::Date_format);
    dt.displayLocalTime = copied(p.get(IntKey::Time_display_local_time));
    dt.displayBesselian = copied(p.get(IntKey::Time_display_besselian_date));

    // Tab 6, location.
    LocationTab &l = v.location;
    Q_UNUSED(currentUtcText);
    FillObserverPlace(l, c);
    l.summerTime = copied(p.get(IntKey::Summer_time));
    l.southOriginAzimuth = copied(p.get(IntKey::South_origin_az));

    // Tab 7, paths.
    for (int i = 0; i < kPathBoxCount; ++i)
        v.paths[i] = p.get(pathKeys()[i]);

    // Tab 8, image atlas.
    v.atlas.autoRefresh = tested(p.get(IntKey::Display_auto_refresh));
    v.atlas.imageFormat = p.get(IntKey::Bt_format) != 0 ? 1 : 0;

    // Tab 10, miscellaneous.
    MiscTab &mi = v.misc;
    mi.hourAngle12 = copied(p.get(IntKey::Horar_angle_12));
    mi.enableCnv = copied(p.get(IntKey::Enable_cnv));
    mi.loadDefaultConfig = copied(p.get(IntKey::Load_default_config));
    mi.toolTips = copied(p.get(IntKey::Display_tooltips_help));
    mi.textEditor = p.get(StrKey::Text_editor);
    mi.gpsPort = p.get(StrKey::Gps_nmea_device).isEmpty() ? intText(p.get(IntKey::Gps_nmea_port))
                                                          : p.get(StrKey::Gps_nmea_device);
    mi.gpsBaud = inRange(p.get(IntKey::Gps_nmea_baud), 11, 6);
    return v;
}

OptionsSnapshot TakeOptionsSnapshot(const OptionsContext &c, const QString &utcOffsetTextBefore, int userHorizonTick)
{
    OptionsSnapshot s{c.params, 0, 0, 0, 0, 0, QString(), 0};
    s.siteLongitude = c.site.Longitude;
    s.siteLatitude = c.site.Latitude;
    s.siteTimeZone = c.site.TimeZone;
    s.siteAltitude = c.site.Altitude;
    s.siderealTime = c.instant.SiderealTime;
    s.utcOffsetText = utcOffsetTextBefore;
    s.userHorizonTick = userHorizonTick;
    return s;
}

bool FillOptions(OptionsState &state, OptionsContext &context)
{
    state.flags.AzimutEditArmed = 0;
    if (state.flags.OptionsDialogFilled == -1)
        return false;
    state.flags.OptionsDialogFilled = -1;
    const QString utcBefore = state.values.location.offsetUtc;
    state.values = ValuesFromSettings(context);
    state.shownDate = state.values.date;
    state.shownPlace = state.values.location;
    state.userHorizonFullPath = context.params.get(StrKey::User_horizon_path);
    state.editedColours = context.chartColours;
    state.openingPanel = {context.params.get(IntKey::Control_pannel), context.params.get(IntKey::Info_integrate),
                          context.params.get(IntKey::Find_integrate), context.params.get(IntKey::Field_integrate)};
    state.snapshot = TakeOptionsSnapshot(context, utcBefore, state.values.field.userHorizon);
    state.flags.HorizonViewDirection = -1;
    state.flags.OptionsRedrawPending = 0;
    state.flags.OptionsRecomputePending = 0;
    state.flags.OptionsViewChanged = 0;
    return true;
}

} // namespace qor::options
