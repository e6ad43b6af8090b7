#include "info/buildobjectinfo.h"

#include "core/anglehelpers.h"
#include "core/unwired.h"
#include "core/chartinstant.h"
#include "core/textcodec.h"
#include "core/texthelpers.h"
#include "info/coordinateformat.h"
#include "info/detailsections.h"
#include "vur/objectinfo.h"
#include "vur/vur.h"

#include <cmath>
#include <cstring>

namespace qor::info {

using core::IntKey;

namespace {

constexpr int kDefaultCaptions[kPanelCellCount] = {
    136,  5934, 5949, 138,  139,  5918, 5919, 5920, 5922, 5921, 5923, 5924,
    5925, 5928, 5929, 5930, 5931, 5932, 5933, 5956, 5953, 6380, 8933, 8934,
    5957, 5958, 5959, 5969, 5970, 5961, 5962, 5963, 5964, 5960};

int setting(const InfoServices &s, IntKey k)
{
    return s.settings ? s.settings->get(k) : 0;
}

// The object's stored place is of the chart date (solar-system bodies with the equinox of
// date chosen), not J2000.
bool storedOfDate(const InfoServices &s, int catalogue)
{
    return s.settings && core::StoredOfDate(catalogue, *s.settings);
}

int kindText(const vur::ChartObject &o)
{
    const int kind = o.Kind, cat = o.Catalogue;
    if (kind == 0) {
        if (cat == 2 && o.Attribute2 == 1)
            return 161;
        switch (cat) {
        case 19: return 6349;
        case 23: return 24;
        case 24: return 6894;
        case 25: return 6946;
        default: return 20;
        }
    }
    if (kind >= 1 && kind <= 7)
        return 20 + kind;
    if (kind == 8)
        return (cat == 11 && o.Attribute4 >= 1 && o.Attribute4 <= 8) ? 8399 + o.Attribute4 : 28;
    if (kind >= 9 && kind <= 21)
        return 20 + kind;
    switch (kind) {
    case 22: return 395;
    case 23: return 6980;
    case 24: return 7810;
    case 25: return 8429;
    case 26: return 8559;
    case 27: return 8560;
    case 28: return 8762;
    default: return 0;
    }
}

// A user-file look-up name comes from downloaded and user data and becomes part of a
// file pattern: only a literal file-name stem is looked up.
bool literalStem(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1String("..")))
        return false;
    for (QChar ch : name)
        if (ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch == QLatin1Char('*') || ch == QLatin1Char('?')
            || ch == QLatin1Char('[') || ch == QLatin1Char(']') || ch == QLatin1Char('{') || ch == QLatin1Char('}')
            || ch.unicode() < 32)
            return false;
    return true;
}

// Designation rows of step 7: the name box text, the designation text and the name
// for the user-file look-up.
struct Designation {
    QString box, designation, lookUp;
    bool lookUpByBox = false;
    bool noLookUp = false;
};

void designationStep(BuildContext &c)
{
    const vur::ChartObject &o = c.object;
    ObjectInfo &info = c.info;
    const QString D = designationOf(o);
    info.ObjectImageSource = 0;
    const int cat = o.Catalogue;
    if (cat < 1 || cat > 36)
        return;
    if (cat != 5)
        info.lblInfoNameEnabled = true;
    QString box, des, look;
    bool lookUp = true;
    auto prefixed = [&](int boxText, int lookText) {
        box = c.text(boxText) + D;
        des = D;
        look = c.text(lookText) + D;
    };
    auto tableName = [&](const std::function<QString(int)> &hook, int index) {
        return hook ? hook(index) : QString();
    };
    switch (cat) {
    case 1: case 14: case 21: case 24: case 25: case 34:
        box = des = look = D;
        break;
    case 2:
        if (D.left(4) == QStringLiteral("    "))
            box = des = c.text(160);
        else {
            box = QStringLiteral("GSC ") + D.mid(5);
            des = D.mid(5);
        }
        lookUp = false;
        break;
    case 3:
        box = des = c.text(332);
        lookUp = false;
        break;
    case 4: prefixed(701, 5882); break;
    case 5: {
        AtlasEntryTexts t;
        std::int16_t number = 0;
        std::int32_t error = 0;
        const std::int16_t r = c.services.library->infoAtlasField(
            float(o.RightAscension), float(o.Declination), std::int16_t(setting(c.services, IntKey::Dsadv_inmo)), t,
            number, error);
        if (r == -1) {
            info.errors.push_back({162, int(error)});
            t = AtlasEntryTexts{};
            number = 0;
        }
        info.Atlas = {number, t.name, t.otherName, t.comment, t.image};
        const QString first = !t.name.isEmpty() ? t.name : !t.otherName.isEmpty() ? t.otherName : t.comment;
        info.lblInfoNameEnabled = !first.isEmpty();
        box = des = first;
        if (!t.image.isEmpty()) {
            info.cmdInfoImageEnabled = true;
            info.ObjectImageSource = 1;
            info.AtlasImageName = t.image;
            info.AtlasHour = info.raHours;
            info.AtlasObjectName = first;
        }
        lookUp = false;
        break;
    }
    case 6: case 11:
        box = des = look = D;
        break;
    case 7:
        box = des = look = (o.Attribute1 >= 0 && o.Attribute1 < 10) ? c.services.solarBodies.name[std::size_t(o.Attribute1)]
                                                                    : QString();
        break;
    case 8: case 9: {
        const ElementRecord *r = c.services.elementRecord ? c.services.elementRecord(o.Number) : nullptr;
        if (r)
            box = (r->number > 0 ? QStringLiteral("(%1) ").arg(r->number) : QString()) + r->name;
        else if (cat == 8)
            box = D; // deleted since it was drawn: the name it was drawn with
        des = box;
        lookUp = false;
        break;
    }
    case 10:
        box = o.Attribute4 == 1
                  ? c.text(7389) + ((o.Attribute1 >= 0 && o.Attribute1 < 10)
                                        ? c.services.solarBodies.name[std::size_t(o.Attribute1)]
                                        : QString())
                  : c.text(7391);
        des = box;
        lookUp = false;
        break;
    case 12: prefixed(5028, 5883); break;
    case 13: box = des = look = c.services.naturalSatellite ? c.services.naturalSatellite(o).name : QString(); break;
    case 15: prefixed(o.Attribute3 < 0 ? 5705 : 5678, 5881); break;
    case 16: case 18: box = des = D; lookUp = false; break;
    case 17: prefixed(6139, 6140); break;
    case 19: prefixed(6343, 6344); break;
    case 20: prefixed(6426, 6427); break;
    case 22: prefixed(6738, 6739); break;
    case 23: prefixed(6826, 6827); break;
    case 26: box = des = look = tableName(c.services.asterismName, o.Attribute1); break;
    case 27: prefixed(7117, 7118); break;
    case 28: prefixed(7226, 7227); break;
    case 29: box = des = look = tableName(c.services.extendedObjectName, o.Attribute1); break;
    case 30:
        box = des = D + QStringLiteral(" (%1/%2)").arg(o.Attribute1).arg(o.Attribute2);
        lookUp = false;
        break;
    case 31: prefixed(7934, 7935); break;
    case 32: prefixed(8236, 8237); break;
    case 33: prefixed(8486, 8487); break;
    case 35:
        box = des = look = tableName(c.services.artificialSatelliteName, o.Attribute1);
        if (box.isEmpty())
            box = des = look = D; // gone from the positions since it was drawn: the name it was drawn with
        break;
    case 36: prefixed(8795, 8794); break;
    default: break;
    }
    if (cat != 5)
        info.txtInfoName = box;
    if (lookUp && c.services.findUserImage) {
        QStringList names{look};
        if ((cat == 6 || cat == 11) && o.Flags != 0)
            names << QStringLiteral("M%1").arg(o.Flags);
        names.removeIf([](const QString &n) { return !literalStem(n); });
        for (const QString &n : names) {
            if (c.services.findUserImage(n, 1)) {
                info.cmdInfoImageEnabled = true;
                info.ObjectImageSource = 2;
                break;
            }
        }
        for (const QString &n : names) {
            if (c.services.findUserImage(n, 2)) {
                info.cmdInfoObsEnabled = true;
                break;
            }
        }
    }
    info.SetPanelCell(2, des, QString(), info.txtInfoName);
}

// The place's local date record from a UT one (Legal2UT direction 0).
vur::DateRecord toLegal(vur::DateRecord ut, double zone)
{
    vur::DateRecord legal;
    vur::Legal2UT(legal, ut, zone, 0, 0);
    return legal;
}

void positionLines(BuildContext &c)
{
    const vur::ChartObject &o = c.object;
    ObjectInfo &info = c.info;
    const InfoServices &s = c.services;
    const int cat = o.Catalogue;
    const bool dateStored = storedOfDate(s, cat);
    const int dd = degreeDecimalsFor(cat, o.Flags);
    const QString raDeg = formatDecimalDegrees(vur::R2D(core::NormalizeAngle2Pi(o.RightAscension)), dd) + QStringLiteral("°");
    const QString deDeg = formatDecimalDegrees(vur::R2D(o.Declination), dd) + QStringLiteral("°");
    const QString raLine = c.text(dateStored ? 7101 : 7103) + raDeg;
    const QString deLine = c.text(dateStored ? 7102 : 7104) + deDeg;
    info.AppendDetailLine(raLine);
    info.AppendOtherInformation(raLine);
    info.AppendDetailLine(deLine);
    info.AppendOtherInformation(deLine);

    const double jd = vur::Date2JulianDay(s.instant.Date);
    double ra2 = 0, de2 = 0;
    vur::Precession(jd, dateStored ? -1 : 1, o.RightAscension, o.Declination, ra2, de2);
    const SecondsPrecision p = secondsPrecisionFor(cat, o.Flags);
    const QString raConv = c.text(dateStored ? 7103 : 7101) + formatRightAscension(ra2, p.ra);
    const QString deConv = c.text(dateStored ? 7104 : 7102) + formatDeclination(de2, p.de);
    info.AppendDetailLine(raConv);
    info.AppendOtherInformation(raConv);
    info.AppendDetailLine(deConv);
    info.AppendOtherInformation(deConv);

    // Rise, transit and set on the UT day of the chart instant. An artificial satellite
    // crosses the sky in minutes: the times of a fixed star at its place mean nothing, so
    // its cells stay empty and no line is written.
    const bool local = setting(s, IntKey::Time_display_local_time) == 1;
    const QString suffix = c.text(local ? 5927 : 5926);
    const int captions[3] = {5923, 5924, 5925};
    if (cat == 35) {
        for (int k = 0; k < 3; ++k) {
            info.SetPanelCell(10 + k, QString(), c.text(captions[k]) + suffix);
            info.setStyles(10 + k, 3, 3);
        }
        return;
    }
    vur::DateRecord day;
    vur::JulianDay2Date(jd, 1, day);
    day.Hour = day.Minute = 0;
    day.Second = 0.0;
    const double dayJd = vur::Date2JulianDay(day);
    QString times[3] = {kNoTime, kNoTime, kNoTime};
    std::int16_t status = -1;
    if (cat == 7) {
        double jds[3] = {0, 0, 0};
        status = s.sampleRiseTransitSet ? s.sampleRiseTransitSet(o.Attribute1, dayJd, jds[0], jds[1], jds[2])
                                        : std::int16_t(-2);
        for (int k = 0; k < 3; ++k) {
            if ((status == 0 || (status == 1 && k == 1)) && jds[k] > 0.0) {
                vur::DateRecord d;
                vur::JulianDay2Date(jds[k], 1, d);
                if (local)
                    d = toLegal(d, s.site.TimeZone);
                times[k] = formatRoundedTime(d.Hour, d.Minute, std::int16_t(vur::NearestInt(d.Second)));
            }
        }
    } else {
        // RiseSet takes J2000 places and carries them to each day itself: a place stored of
        // date goes back to J2000 first (the converted place above).
        double ra[3], dec[3];
        for (int k = 0; k < 3; ++k) {
            ra[k] = dateStored ? ra2 : o.RightAscension;
            dec[k] = dateStored ? de2 : o.Declination;
        }
        if (cat == 8 && s.asteroidCometPosition) {
            double a = 0, d = 0, dist = 0;
            if (s.asteroidCometPosition(o.Number, jd, a, d, dist))
                info.asteroidDistanceAU = dist;
            for (int k = 0; k < 3; ++k) {
                const double when = dayJd + (k - 1);
                if (s.asteroidCometPosition(o.Number, when, a, d, dist)) {
                    const double lst = vur::SideralTime2(when, s.site.Longitude);
                    vur::Parallax(s.site, dist, lst, a, d, ra[k], dec[k]);
                }
            }
        }
        double angles[3] = {0, 0, 0};
        status = s.library->riseSet(s.site, day, ra, dec, angles[0], angles[1], angles[2]);
        for (int k = 0; k < 3; ++k) {
            if (status == 0 || (status > 0 && k == 1)) {
                double a = angles[k];
                if (local)
                    a = core::NormalizeAngle2Pi(a + s.site.TimeZone * M_PI / 12.0);
                times[k] = formatRiseSetAngle(a);
            }
        }
    }
    if (status == 0) {
        info.AppendDetailLine(c.text(local ? 5195 : 888) + times[0] + QStringLiteral(" / ") + times[1]
                              + QStringLiteral(" / ") + times[2]);
    } else if (status > 0) {
        times[0] = times[2] = kNoTime;
        info.AppendDetailLine(c.text(890) + times[1]);
    } else {
        times[0] = times[1] = times[2] = kNoTime;
        info.AppendDetailLine(c.text(889));
    }
    for (int k = 0; k < 3; ++k) {
        info.SetPanelCell(10 + k, times[k], c.text(captions[k]) + suffix);
        info.setStyles(10 + k, 3, 3);
    }
}

// Codes with a catalogue that this program cannot read: the catalogue's own text.
void dispatch(BuildContext &c)
{
    const int cat = c.object.Catalogue;
    switch (cat) {
    case 1: WriteSaoDetails(c); return;
    case 2: WriteGscDetails(c); return;
    case 3: WriteUsnoADetails(c); return;
    case 6: WriteDeepSkyDetails(c); return;
    case 7: WriteSolarSystemDetails(c); return;
    case 8: case 9: case 10: WriteMovingBodyDetails(c); return;
    case 13: WriteNaturalSatelliteDetails(c); return;
    case 14: AppendUserCatalogueDetails(c); return;
    case 17: WriteHipparcosDetails(c); return;
    case 29: c.info.SetPanelCell(1, c.text(7386)); return;
    default: break;
    }
    const bool delegated = cat == 4 || cat == 5 || cat == 11 || cat == 12 || (cat >= 15 && cat <= 16)
                           || (cat >= 18 && cat <= 28) || (cat >= 30 && cat <= 36);
    if (!delegated)
        return;
    if (c.services.builders) {
        if (const CatalogueBuilder *b = c.services.builders->find(cat)) {
            (*b)(c);
            return;
        }
    }
    // The program registers a builder for every delegated catalogue: one missing is a fault of
    // the program, said as one, and no data is invented.
    c.info.AppendDetailLine(core::UnwiredText(*c.services.texts, c.info.txtInfoObject, QStringLiteral(" : ")));
}

} // namespace

QString designationOf(const vur::ChartObject &object)
{
    return core::decodeCatalogueField(object.Designation, sizeof object.Designation);
}

ObjectInfo ClearedObjectInformation(const core::UiTexts &texts)
{
    ObjectInfo info;
    info.lblInfoRA = texts.text(138);
    info.lblInfoDE = texts.text(139);
    for (int i = 0; i < kPanelCellCount; ++i)
        info.cells[std::size_t(i)].caption = texts.text(kDefaultCaptions[i]);
    return info;
}

std::int16_t ShowObjectEquatorialCoordinates(const vur::ChartObject &object, ObjectInfo &info)
{
    const SecondsPrecision p = secondsPrecisionFor(object.Catalogue, object.Flags);
    vur::RADetails lp;
    lp.Angle = object.RightAscension;
    vur::ComputeRADetailsLp(lp);
    std::int16_t hours = lp.Hours;
    const QString raWhole = formatRightAscension(object.RightAscension, -1);
    if (p.ra >= 0) {
        vur::RADetailsHp hp;
        hp.RA = object.RightAscension;
        vur::ComputeRADetailsHp(hp, std::int16_t(p.ra));
        hours = hp.Hours;
        info.txtInfoRA = formatRightAscension(object.RightAscension, p.ra);
    } else {
        info.txtInfoRA = raWhole;
    }
    info.txtInfoRALarge = info.txtLargeViewRA = raWhole;
    info.SetPanelCell(3, info.txtInfoRA);
    info.ShownObjectRA = float(object.RightAscension);
    const QString deWhole = formatDeclination(object.Declination, -1);
    info.txtInfoDE = p.de >= 0 ? formatDeclination(object.Declination, p.de) : deWhole;
    info.txtInfoDELarge = info.txtLargeViewDE = deWhole;
    info.SetPanelCell(4, info.txtInfoDE);
    info.ShownObjectDE = float(object.Declination);
    const bool solar = object.Kind == vur::ObjectKind::SolarSystemObject;
    info.setStyles(3, solar ? 6 : 0, solar ? 3 : 0);
    info.setStyles(4, solar ? 6 : 0, solar ? 3 : 0);
    return hours;
}

void UpdateObjectHorizontalCoordinates(const vur::ChartObject &object, const InfoServices &s, ObjectInfo &info)
{
    info.horizontalColour = s.nightVision ? QColor(255, 0, 0) : QColor(0, 64, 0);
    info.togglesEnabled = true;
    info.panelButtons[1] = info.panelButtons[2] = true;
    const bool tips = setting(s, IntKey::Display_tooltips_help) == 1;
    info.panelButtonTips[1] = info.toggleAzTip = tips ? s.texts->text(2314) : QString();
    info.panelButtonTips[2] = info.toggleAltTip = tips ? s.texts->text(2315) : QString();
    const double jd = vur::Date2JulianDay(s.instant.Date);
    // The place of date: a solar-system body computed of date is there already.
    double ra = object.RightAscension, de = object.Declination;
    if (!storedOfDate(s, object.Catalogue))
        vur::Precession(jd, 1, object.RightAscension, object.Declination, ra, de);
    double az = 0, alt = 0;
    vur::Equa2Horiz(std::int16_t(setting(s, IntKey::South_origin_az)), ra, de, s.instant.SiderealTime, s.site, az,
                    alt);
    const QString azText = formatHorizontal(az, setting(s, IntKey::Display_az_dms) == 1, true);
    const QString altText = formatHorizontal(alt, setting(s, IntKey::Display_alt_dms) == 1, false);
    info.txtInfoAz = info.txtLargeViewAz = azText;
    info.txtInfoAlt = info.txtLargeViewAlt = altText;
    // The hour angle of the place of date (azimuth and altitude use the same place).
    const double ha = core::NormalizeAnglePi(s.instant.SiderealTime - ra);
    info.txtInfoH = info.txtLargeViewH = formatHourAngle(ha, setting(s, IntKey::Horar_angle_12) == 1);
    info.SetPanelCell(5, info.txtInfoAz);
    info.SetPanelCell(6, info.txtInfoAlt);
    info.SetPanelCell(7, info.txtInfoH);
    info.setStyles(5, 1, 3);
    info.setStyles(6, 1, 3);
    info.setStyles(7, 2, 3);
}

void ColourPanelCells(ObjectInfo &info, bool greenOnBlack)
{
    for (PanelCell &cell : info.cells) {
        cell.bold = false;
        cell.foreground = QColor();
        if (cell.text.isEmpty()) {
            cell.captionEnabled = false;
            cell.background = QColor();
            continue;
        }
        cell.captionEnabled = true;
        if (greenOnBlack) {
            cell.background = QColor(0, 0, 0);
            cell.foreground = QColor(0, 255, 0);
            continue;
        }
        switch (cell.backStyle) {
        case 0: cell.background = QColor(207, 207, 255); break;
        case 5: cell.background = QColor(193, 207, 255); break;
        case 1: case 2: case 3: case 6: cell.background = QColor(207, 207, 204); break;
        case 4: cell.background = QColor(255, 220, 179); break;
        default: break; // left as it was
        }
        switch (cell.textStyle) {
        case 1: cell.bold = true; break;
        case 2: cell.foreground = QColor(128, 0, 0); cell.bold = true; break;
        case 3: cell.foreground = QColor(128, 0, 0); break;
        default: break;
        }
    }
}

ObjectInfo BuildObjectInformation(const vur::ChartObject &object, const InfoServices &services)
{
    ObjectInfo info = ClearedObjectInformation(*services.texts);
    BuildContext c{object, services, info};
    for (PanelCell &cell : info.cells)
        cell.backStyle = cell.textStyle = 0;
    info.cells[2].backStyle = 5;
    info.cells[0].textStyle = 2;
    info.cells[1].textStyle = 1;
    info.cells[2].textStyle = 0;
    info.cmdInfoImageEnabled = info.cmdInfoObsEnabled = false;

    const int kt = kindText(object);
    info.txtInfoObject = kt ? c.text(kt) : QString();
    info.SetPanelCell(0, info.txtInfoObject);

    info.raHours = ShowObjectEquatorialCoordinates(object, info);

    const int cat = object.Catalogue;
    const bool solarCatalogue = cat >= 7 && cat <= 10;
    const QString suffix = solarCatalogue && setting(services, IntKey::Solsys_equinox_date) == 1
                               ? QStringLiteral(" (date)") : QStringLiteral(" (J2000)");
    int raCaption = 138, deCaption = 139;
    if (solarCatalogue) {
        const bool topo = setting(services, IntKey::Solsys_topo) == 1;
        raCaption = topo ? 413 : 411;
        deCaption = topo ? 414 : 412;
    }
    info.lblInfoRA = c.text(raCaption);
    info.lblInfoDE = c.text(deCaption);
    info.cells[3].caption = info.lblInfoRA + suffix;
    info.cells[4].caption = info.lblInfoDE + suffix;

    if (object.Kind != vur::ObjectKind::MeteorShower && object.Kind != vur::ObjectKind::Frame) {
        if (object.Magnitude <= -1000.0f) {
            info.lblInfoMagEnabled = false;
            info.txtInfoMag.clear();
            info.cells[8].text.clear();
            info.cells[8].tip.clear();
        } else {
            info.lblInfoMagEnabled = true;
            info.txtInfoMag = singleText(object.Magnitude);
            info.SetPanelCell(8, info.txtInfoMag);
        }
    }

    designationStep(c);

    for (int b : {0, 3, 4, 5})
        info.panelButtons[std::size_t(b)] = true;
    info.cmdInfoCenterEnabled = info.cmdInfoClearTargetEnabled = true;
    const bool tips = setting(services, IntKey::Display_tooltips_help) == 1;
    info.panelButtonTips[0] = tips ? c.text(2301) : QString();
    info.panelButtonTips[3] = tips ? c.text(2316) : QString();
    info.panelButtonTips[4] = tips ? c.text(2318) : QString();
    info.panelButtonTips[5] = tips ? c.text(2321) : QString();

    if (object.Kind == 0 && (cat == 1 || cat == 14 || cat == 31)) {
        info.spectralTypeVisible = true;
        if (object.Flags != 0) {
            info.txtInfoSpectralType = QString(QChar(object.Flags));
            info.SetPanelCell(9, info.txtInfoSpectralType);
        }
    } else {
        info.spectralTypeVisible = false;
    }

    UpdateObjectHorizontalCoordinates(object, services, info);

    info.DetailText.clear();
    info.DetailSeparator.clear();
    info.txtInfoMisc.clear();
    info.OtherInfoText.clear();

    positionLines(c);

    dispatch(c);

    if (!info.OtherInfoText.isEmpty())
        info.cells[33].text = info.OtherInfoText.mid(2);
    ColourPanelCells(info, setting(services, IntKey::Info_integrate_gob) != 0);
    return info;
}

QString FormatMagnitudeOrDash(float magnitude)
{
    return magnitude >= 20.0f ? QStringLiteral("-") : singleText(magnitude);
}

QString FormatValueOrDash(float value)
{
    return value <= -1000.0f ? QStringLiteral("-") : singleText(value);
}

} // namespace qor::info
