/*
 * Fills the information panel for one chart object, with one writer for each sort of object. A
 * writer takes the object and the services from the BuildContext, fetches further data through the
 * library or a hook, and puts the results in c.info, mostly twice: as a line of the running detail
 * text and as a numbered panel cell with its caption. Fields without data are skipped by tests on
 * marker values, often negative ones. Library failures are added to info.errors, and rows already
 * written stay. Some writers extend a cell's existing text or read values already in c.info, so
 * the order of calls matters.
 */
#include "info/detailsections.h"

#include "core/anglehelpers.h"
#include "core/textcodec.h"
#include "core/texthelpers.h"
#include "info/coordinateformat.h"
#include "vur/solarsystem.h"
#include "vur/vur.h"

#include <QLocale>

#include <cmath>
#include <cstring>

namespace qor::info {

using core::IntKey;

namespace {

// "Cet objet n'est plus dans la base des éléments orbitaux ..."
constexpr int kTextElementRecordGone = 11040;

// Without a settings service each setting reads as 0, which selects the first constellation name
// and leaves local time off.
int setting(const BuildContext &c, IntKey k)
{
    return c.services.settings ? c.services.settings->get(k) : 0;
}

QString chosenConstellationName(const BuildContext &c, const ConstellationNames &names)
{
    switch (setting(c, IntKey::Constellation_name_type)) {
    case 0: return names[0];
    case 1: return names[3];
    default: return names[2];
    }
}

// A record field may fill its array with no closing NUL, so the length is bounded by the array
// size.
QString cut(const char *text, std::size_t size)
{
    return core::decodeWindows1252(QByteArray(text, int(strnlen(text, size))));
}

QString dms(double radians)
{
    std::int16_t d = 0, m = 0, s = 0;
    // An integer 0 cannot carry a sign, so for an angle such as -0° 30' the minus has to come from
    // the returned flag; testing d alone would lose it.
    const int flag = core::RadiansToDmsRounded(radians, d, m, s);
    const bool negative = flag == 1 || d < 0;
    return (negative ? QStringLiteral("-") : QString()) + twoDigits(std::abs(int(d))) + QStringLiteral("° ")
           + twoDigits(m) + QStringLiteral("' ") + twoDigits(s) + QStringLiteral("\"");
}

} // namespace

// Sizes are in minutes of arc: 12 and 8 give "12' x 8'", 12 and -1 give "12'". With neither
// positive the minor value is printed as it is, so callers first test that one of them is above 0.
QString sizeText(float major, float minor)
{
    if (major > 0 && minor > 0)
        return singleText(major) + QStringLiteral("' x ") + singleText(minor) + QStringLiteral("'");
    if (major > 0)
        return singleText(major) + QStringLiteral("'");
    return singleText(minor) + QStringLiteral("'");
}

// The library status splits the work three ways: -1 records an error, another non-zero value
// leaves only the HD number if there is one, and 0 writes the whole record. The UCAC search at the
// end runs in all three cases.
void WriteSaoDetails(BuildContext &c)
{
    ObjectInfo &info = c.info;
    info.SetPanelCell(1, c.text(5935));
    // The number starts after the first four characters of the designation; text that is no number
    // gives 0.
    const std::int32_t sao = designationOf(c.object).mid(4).trimmed().toInt();
    vur::SaoStarRecord r;
    QString name;
    std::int32_t hd = 0, error = 0;
    const std::int16_t status = c.services.library->infoSao(sao, r, name, hd, error);
    auto hdRow = [&] {
        info.AppendDetailLine(QStringLiteral("HD %1").arg(hd));
        info.SetPanelCell(29, QString::number(hd), c.text(6596), QStringLiteral("HD %1").arg(hd));
    };
    if (status == -1) {
        info.errors.push_back({80, int(error)});
    } else if (status != 0) {
        if (hd > 0)
            hdRow();
    } else {
        ConstellationNames names;
        // A negative number means no constellation. The names then stay unfilled, so the Bayer,
        // Flamsteed and constellation rows all depend on this flag.
        const bool known = r.ConstellationNumber >= 0;
        if (known)
            c.services.library->constellationName(r.ConstellationNumber, c.services.englishInterface, names);
        if (!name.isEmpty()) {
            info.AppendDetailLine(name);
            info.SetPanelCell(15, name, c.text(5930));
            info.setTextStyle(15, 2);
        }
        // BayerLetter and BayerIndex count from 0, with negative meaning absent, whereas a
        // Flamsteed number of 0 already means none.
        if (known && r.BayerLetter >= 0) {
            QString line = c.services.library->greekId(r.BayerLetter) + QStringLiteral(" ");
            if (r.BayerIndex >= 0)
                line += QString::number(r.BayerIndex) + QStringLiteral(" ");
            line += names[1];
            info.AppendDetailLine(line);
            info.SetPanelCell(16, line, c.text(5931));
        }
        if (known && r.FlamsteedNumber > 0) {
            const QString line = QString::number(r.FlamsteedNumber) + QStringLiteral(" ") + names[1];
            info.AppendDetailLine(line);
            info.SetPanelCell(17, line, c.text(5932));
        }
        if (known) {
            const QString chosen = chosenConstellationName(c, names);
            info.AppendDetailLine(c.text(243) + chosen);
            info.SetPanelCell(13, chosen);
        }
        if (r.LuminosityCode >= 0) {
            const QString l = c.services.library->luminosity(r.LuminosityCode);
            info.AppendDetailLine(QStringLiteral("Type ") + l);
            info.SetPanelCell(20, l, c.text(5953));
        }
        if (r.DistanceLy > 0) {
            const QString line = QString::number(r.DistanceLy) + QStringLiteral(" ") + c.text(5955);
            info.AppendDetailLine(line);
            info.SetPanelCell(21, line, c.text(6380));
        }
        if (r.VariableFlag > 0) {
            info.AppendDetailLine(QStringLiteral("Variable"));
            info.SetPanelCell(22, c.text(5954));
        }
        if (r.MultipleFlag > 0) {
            info.AppendDetailLine(QStringLiteral("Multiple Star"));
            info.SetPanelCell(23, c.text(5954));
        }
        if (hd > 0)
            hdRow();
        if (r.HrNumber > 0) {
            info.AppendDetailLine(QStringLiteral("HR %1").arg(r.HrNumber));
            info.SetPanelCell(30, QString::number(r.HrNumber), c.text(6595), QStringLiteral("HR %1").arg(r.HrNumber));
        }
        const QString other = cut(r.OtherDesignation, sizeof r.OtherDesignation);
        if (!other.isEmpty()) {
            info.AppendDetailLine(c.text(6291) + other);
            info.SetPanelCell(19, other);
        }
        const QString bs = cut(r.BsSpectralType, sizeof r.BsSpectralType);
        if (!bs.isEmpty()) {
            info.AppendDetailLine(c.text(6588) + bs);
            info.SetPanelCell(14, bs, c.text(6587));
        }
    }
    const int db = setting(c, IntKey::Star_database);
    // The star shown may come from the SAO catalogue while a UCAC database is selected; its UCAC
    // number is then searched by position. This writes cell 19 after OtherDesignation has used it.
    if ((db == 22 || db == 28) && c.services.saoInPlaceOfStarDatabase) {
        std::int16_t zone = 0;
        std::int32_t number = 0;
        if (c.services.library->searchUcacByPosition(db, c.object.RightAscension, c.object.Declination, zone,
                                                     number) == 0) {
            // Zone and number are padded with zeros: database 22, zone 7 and number 123 give
            // "UCAC3 007-000123".
            const QString id = QStringLiteral("UCAC%1 %2-%3")
                                   .arg(db == 22 ? 3 : 4)
                                   .arg(zone, 3, 10, QLatin1Char('0'))
                                   .arg(number, 6, 10, QLatin1Char('0'));
            info.AppendDetailLine(c.text(6291) + id);
            info.SetPanelCell(19, id, QString(), id);
        }
    }
}

void WriteGscDetails(BuildContext &c)
{
    ObjectInfo &info = c.info;
    const vur::ChartObject &o = c.object;
    info.SetPanelCell(1, c.text(5944));
    // Builds the line once and uses it both as detail text and as the last argument of the cell,
    // so the two cannot differ.
    auto row = [&](int label, const QString &value, int cell, int caption) {
        const QString line = c.text(label) + value;
        info.AppendDetailLine(line);
        info.SetPanelCell(cell, value, c.text(caption), line);
    };
    // Stored as a whole number of hundredths: 25 is shown as 0.25". Number below is scaled the
    // same way, 1234 becoming 12.34; negative means absent in both.
    if (o.Attribute3 >= 0)
        row(879, fixed(o.Attribute3 / 100.0, 2) + QStringLiteral("\""), 13, 8284);
    if (o.Number >= 0)
        row(880, fixed(o.Number / 100.0, 2), 14, 8285);
    // Only the first four characters of the designation are shown here, and four spaces mean there
    // is no value. strnlen guards against an array without a NUL.
    const QByteArray raw(o.Designation, int(strnlen(o.Designation, sizeof o.Designation)));
    if (raw.left(4) != QByteArray("    "))
        row(881, core::decodeWindows1252(raw.left(4)), 15, 8286);
    if (o.ThirdValue > 0.0)
        row(8287, fixed(o.ThirdValue, 3), 16, 8288);
    if (o.Attribute4 >= 0)
        row(8289, QString::number(o.Attribute4), 17, 8290);
    if (o.Flags != 0)
        row(8291, c.text(o.Flags == 'T' ? 6543 : 6542), 18, 8292);
}

// Makes no library call: the designation is all there is to show, and it goes to both the detail
// text and the other information.
void WriteUsnoADetails(BuildContext &c)
{
    c.info.SetPanelCell(1, c.text(5939));
    const QString d = designationOf(c.object);
    c.info.AppendDetailLine(d);
    c.info.AppendOtherInformation(d);
}

void WriteHipparcosDetails(BuildContext &c)
{
    ObjectInfo &info = c.info;
    info.SetPanelCell(1, c.text(6154));
    const QString d = designationOf(c.object);
    // toInt would turn any other text into 0 and the search would run for the wrong star, so the
    // writer stops here with an error instead.
    if (!core::IsSignedInteger(d)) {
        info.errors.push_back({6156, 6155});
        return;
    }
    HipparcosDetails h;
    std::int32_t error = 0;
    if (c.services.library->infoHipparcos(d.toInt(), float(c.object.RightAscension), float(c.object.Declination), h,
                                          error)
        != 0) {
        info.errors.push_back({6156, int(error)});
        return;
    }
    // The distance needs a positive parallax, because it is a reciprocal. The parallax row further
    // down has a looser test and also shows zero and negative measurements.
    if (h.parallax > 0) {
        // Milliarcseconds to arcseconds, the reciprocal in parsecs, then light years: 100 mas is
        // 0.1", 10 parsecs, about 32.6 light years. Decimals shrink as the distance grows: two
        // below 10, one below 100, none from there on.
        const double ly = 1.0 / double(float(h.parallax / 1000.0)) * 3.261564;
        const QString text = fixed(ly, ly >= 100 ? 0 : ly >= 10 ? 1 : 2) + c.text(6677);
        info.AppendDetailLine(text);
        info.SetPanelCell(21, text, c.text(6380));
    }
    // A code outside 0 to 2 gives an empty text, and the empty line is still appended.
    const int proxyText = h.proxy == 0 ? 6164 : h.proxy == 1 ? 6165 : h.proxy == 2 ? 6166 : 0;
    const QString proxy = proxyText ? c.text(proxyText) : QString();
    info.AppendDetailLine(proxy);
    info.AppendOtherInformation(proxy);
    const QString mas = QStringLiteral(" mas");
    auto v = [](float x) { return singleText(x); };
    // The tests of this group look for values far below what the quantity can hold, since a plain
    // sign test would drop real negative ones. Proper motions run to thousands of mas a year in
    // either direction, so their limit is -10000; errors cannot be negative, so for most of them
    // -1 is enough.
    if (h.raError > -1000) {
        info.AppendDetailLine(c.text(745) + v(h.raError) + mas);
        info.SetPanelCell(27, v(h.raError), QString(), v(h.raError) + mas);
    }
    if (h.decError > -1000) {
        info.AppendDetailLine(c.text(746) + v(h.decError) + mas);
        info.SetPanelCell(28, v(h.decError), QString(), v(h.decError) + mas);
    }
    if (h.pmRA > -10000) {
        info.AppendDetailLine(c.text(716) + v(h.pmRA) + c.text(718));
        info.SetPanelCell(29, v(h.pmRA), c.text(5961), v(h.pmRA) + c.text(5965));
    }
    if (h.pmDE > -10000) {
        info.AppendDetailLine(c.text(717) + v(h.pmDE) + c.text(718));
        info.SetPanelCell(30, v(h.pmDE), c.text(5962), v(h.pmDE) + c.text(5966));
    }
    if (h.pmRAError > -1) {
        info.AppendDetailLine(c.text(727) + v(h.pmRAError) + c.text(718));
        info.SetPanelCell(31, v(h.pmRAError), c.text(5963), v(h.pmRAError) + c.text(6158));
    }
    if (h.pmDEError > -1) {
        info.AppendDetailLine(c.text(728) + v(h.pmDEError) + c.text(718));
        info.SetPanelCell(32, v(h.pmDEError), c.text(5964), v(h.pmDEError) + c.text(6159));
    }
    if (h.vTycho > -1000) {
        info.AppendDetailLine(c.text(6160) + v(h.vTycho));
        info.SetPanelCell(24, v(h.vTycho), c.text(6161), v(h.vTycho));
    }
    if (h.bTycho > -1000) {
        info.AppendDetailLine(c.text(6162) + v(h.bTycho));
        info.SetPanelCell(25, v(h.bTycho), c.text(6182), v(h.bTycho));
    }
    // For values that have no cell of their own: they go to the detail text and to the other
    // information.
    auto both = [&](const QString &line) {
        info.AppendDetailLine(line);
        info.AppendOtherInformation(line);
    };
    if (h.vTychoError > -1)
        both(c.text(734) + v(h.vTychoError) + QStringLiteral(" mag"));
    if (h.bTychoError > -1)
        both(c.text(735) + v(h.bTychoError) + QStringLiteral(" mag"));
    if (h.vJohnson > -1000)
        both(c.text(6163) + v(h.vJohnson));
    if (h.fit > -1000)
        both(c.text(6167) + v(h.fit));
    // Codes 1 to 3 select texts 6168 to 6170, and the magnitude source below continues with 6171
    // to 6173. Another non-zero code appends an empty line; 0 appends nothing.
    if (h.variability != 0)
        both(h.variability >= 1 && h.variability <= 3 ? c.text(6167 + h.variability) : QString());
    if (h.magnitudeSource != 0)
        both(h.magnitudeSource >= 1 && h.magnitudeSource <= 3 ? c.text(6170 + h.magnitudeSource) : QString());
    if (!h.spectral.isEmpty()) {
        info.AppendDetailLine(c.text(6181) + h.spectral);
        info.SetPanelCell(9, h.spectral, QString(), h.spectral);
        info.AppendOtherInformation(c.text(6181) + h.spectral);
    }
    if (h.parallax > -1000)
        both(c.text(6174) + v(h.parallax) + mas);
    if (h.parallaxError > -1)
        both(c.text(6175) + v(h.parallaxError) + mas);
    if (h.hd > -1)
        both(c.text(6176) + QString::number(h.hd));
    if (!h.bonner.isEmpty())
        both(c.text(6177) + h.bonner);
}

void WriteDeepSkyDetails(BuildContext &c)
{
    ObjectInfo &info = c.info;
    info.SetPanelCell(1, c.text(5936));
    // The names table is searched by exact designation and independently of the library, so the
    // common name appears even when the library search below fails.
    const QString common = c.services.deepSkyNames ? c.services.deepSkyNames->GetDeepSkyName(designationOf(c.object))
                                                   : QString();
    // Extends the text already in cell 2, which must therefore be filled before this writer runs:
    // "NGC 224" becomes "NGC 224 (name)".
    if (!common.isEmpty())
        info.SetPanelCell(2, info.cells[2].text + QStringLiteral(" (") + common + QStringLiteral(")"));
    DeepSkyDetails d;
    std::int32_t error = 0;
    // The record is found by position, not by designation.
    if (c.services.library->infoDeepSky(float(c.object.RightAscension), float(c.object.Declination), d, error) != 0) {
        info.errors.push_back({242, int(error)});
        return;
    }
    ConstellationNames names;
    const std::int16_t cs = c.services.library->constellationName(d.constellation, c.services.englishInterface, names);
    if (d.messier > 0) {
        const QString m = QStringLiteral("Messier %1").arg(d.messier);
        info.AppendDetailLine(m);
        info.SetPanelCell(15, m, c.text(5930));
        info.setTextStyle(15, 2);
    }
    if (cs == 0) {
        const QString chosen = chosenConstellationName(c, names);
        info.AppendDetailLine(c.text(243) + chosen);
        info.SetPanelCell(13, chosen);
    }
    if (d.ugc > 0) {
        const QString line = c.text(68) + QString::number(d.ugc);
        info.AppendDetailLine(line);
        info.SetPanelCell(19, line, c.text(5956));
    }
    // One positive axis is enough; this is the test sizeText relies on.
    if (d.major > 0 || d.minor > 0) {
        const QString s = sizeText(d.major, d.minor);
        info.AppendDetailLine(c.text(247) + s);
        info.SetPanelCell(14, s, c.text(5929));
    }
    // Zero is a real inclination, so only negative values are skipped. The angle is added to the
    // size in cell 14, which has to be written first: "12' x 8'" becomes "12' x 8' / 35°".
    if (d.inclination >= 0) {
        const QString i = QString::number(d.inclination) + QStringLiteral("°");
        info.AppendDetailLine(c.text(249) + i);
        info.SetPanelCell(14, info.cells[14].text + QStringLiteral(" / ") + i, c.text(5929));
    }
    if (!d.description.isEmpty()) {
        info.AppendDetailLine(c.text(250) + info.DetailSeparator + QStringLiteral("  ") + d.description);
        info.SetPanelCell(18, d.description, c.text(5933));
    }
}

// Attribute1 is the body's index, 0 to 9, into the arrays of solarBodies. Body 4 is Jupiter and
// body 9 the Moon, each with rows of its own; body 0 gets neither phase nor elongation.
void WriteSolarSystemDetails(BuildContext &c)
{
    ObjectInfo &info = c.info;
    const InfoServices &s = c.services;
    const int b = c.object.Attribute1;
    info.SetPanelCell(1, c.text(5940));
    // Must come before the arrays are indexed; outside the range only cell 1 is written.
    if (b < 0 || b > 9)
        return;
    const std::size_t i = std::size_t(b);
    // Diameters are held in radians. Bodies 0 and 9 are shown in minutes of arc, the others in
    // seconds: 0.5° gives 30.00' and 0.01° gives 36.00".
    const double d = vur::R2D(s.solarBodies.diameter[i]);
    const QString diameter = (b == 0 || b == 9) ? fixed(d * 60.0, 2) + QStringLiteral("'")
                                                : fixed(d * 3600.0, 2) + QStringLiteral("\"");
    info.AppendDetailLine(c.text(396) + diameter);
    info.SetPanelCell(14, diameter, c.text(6408));
    if (b != 0) {
        const QString phase = fixed(s.solarBodies.phase[i] * 100.0, 2) + QStringLiteral("%");
        info.AppendDetailLine(c.text(397) + phase);
        info.SetPanelCell(17, phase, c.text(6646));
    }
    if (b == 9) {
        // The age in days is split into whole days and hours: 10.25 gives 10 days and 6.0 hours.
        // The second day text is used only above 1, so 0 and 1 share the other.
        const double age = s.solarBodies.moonAge;
        const double n = std::floor(age);
        const QString text = doubleText(n) + c.text(n > 1 ? 6644 : 6643) + fixed((age - n) * 24.0, 1) + c.text(6645);
        info.AppendDetailLine(c.text(6647) + text);
        info.SetPanelCell(19, text, c.text(6648));
    }
    // Distances are in astronomical units. The Moon's is turned into kilometres, where 0.00257
    // gives 384467 km; six decimals of a unit would say little to a reader.
    const QString distance = b == 9 ? fixed(s.solarBodies.distance[i] * 149597900.0, 0) + QStringLiteral(" km")
                                    : fixed(s.solarBodies.distance[i], 6) + c.text(399);
    info.AppendDetailLine(c.text(398) + distance);
    info.SetPanelCell(21, distance, c.text(6380));
    if (b == 4) {
        const double jd = vur::Date2JulianDay(s.instant.Date);
        // With no hook for the spot the row is still written, with 0°.
        const double grs = s.greatRedSpotOffset ? s.greatRedSpotOffset(jd) : 0.0;
        const struct {
            double value;
            int line, caption, cell;
        } rows[] = {{grs, 7110, 7111, 13},
                    {vur::JupiterCentralMeridianI(jd), 7112, 7113, 15},
                    {vur::JupiterCentralMeridianII(jd), 7114, 7115, 16}};
        for (const auto &r : rows) {
            const QString v = fixed(r.value, 0) + QStringLiteral("°");
            info.AppendDetailLine(c.text(r.line) + v);
            info.SetPanelCell(r.cell, v, c.text(r.caption));
        }
    }
    // The elongation comes from an external script through a hook. It is the last row, so
    // returning on an empty answer costs nothing else.
    if (b != 0 && b != 9) {
        const QStringList args{QStringLiteral("elongation"), QString::number(b), core::FormatDateTimeText(s.instant.Date),
                               QStringLiteral("2")};
        const QString answer = s.runElongationScript ? s.runElongationScript(args) : QString();
        if (answer.isEmpty())
            return;
        // The leading number of the line, "." as separator, radians.
        int k = 0;
        const QString t = answer.trimmed();
        while (k < t.size() && (t.at(k).isDigit() || t.at(k) == QLatin1Char('.') || t.at(k) == QLatin1Char('-')
                                || t.at(k) == QLatin1Char('+') || t.at(k) == QLatin1Char('e') || t.at(k) == QLatin1Char('E')))
            ++k;
        bool ok = false;
        double x = t.left(k).toDouble(&ok);
        // An answer that is no finite number is shown as zero, unlike an empty one, which writes
        // no row.
        if (!ok || !std::isfinite(x))
            x = 0.0;
        const QString text = dms(x);
        info.AppendDetailLine(c.text(8691) + info.DetailSeparator + QStringLiteral("  ") + text);
        info.SetPanelCell(18, text, c.text(8692));
    }
}

void WriteNaturalSatelliteDetails(BuildContext &c)
{
    c.info.SetPanelCell(1, c.text(5948));
    // Without the hook both rows are still written, from a default mark.
    const NaturalSatelliteMark m =
        c.services.naturalSatellite ? c.services.naturalSatellite(c.object) : NaturalSatelliteMark{};
    const QString x = QStringLiteral("X = ") + singleText(m.x) + QStringLiteral("\"");
    const QString y = QStringLiteral("Y = ") + singleText(m.y) + QStringLiteral("\"");
    c.info.AppendDetailLine(x);
    c.info.AppendOtherInformation(x);
    c.info.AppendDetailLine(y);
    c.info.AppendOtherInformation(y);
}

// Catalogue 8 shows a distance. The other catalogues show a date and time, taken from the
// designation, which holds a Julian day as text.
void WriteMovingBodyDetails(BuildContext &c)
{
    ObjectInfo &info = c.info;
    const int cat = c.object.Catalogue;
    if (cat == 8) {
        info.SetPanelCell(1, c.text(5941));
        // When there is no hook to ask, the record is taken to exist.
        if (c.services.elementRecord && !c.services.elementRecord(c.object.Number)) {
            // The body was drawn before its record left the element table: no distance.
            info.AppendDetailLine(c.text(kTextElementRecordGone));
            info.AppendOtherInformation(c.text(kTextElementRecordGone));
            return;
        }
        // The distance is read from c.info, so it must have been stored there before this writer
        // runs.
        const QString d = fixed(info.asteroidDistanceAU, 6) + c.text(8944);
        info.AppendDetailLine(d);
        info.SetPanelCell(21, d, c.text(6380));
        return;
    }
    const bool planetPath = c.object.Attribute4 == 1;
    info.SetPanelCell(1, cat == 9 ? c.text(5942) : c.text(planetPath ? 5943 : 7390));
    QString jdText = designationOf(c.object);
    // The text is parsed with the locale's decimal point; if that fails, the date shown is that of
    // Julian day 0.
    const auto jd = core::ParseDoubleLocale(jdText, QLocale().decimalPoint());
    vur::DateRecord d;
    vur::JulianDay2Date(jd ? *jd : 0.0, 1, d);
    QString suffix;
    // Only catalogue 10 follows the local time setting and names its time scale; the rest keep the
    // converted date as it is, without a suffix.
    if (cat == 10) {
        const bool local = setting(c, IntKey::Time_display_local_time) == 1;
        if (local) {
            // The record starts blank and replaces d after the call, so Legal2UT is used here in
            // reverse, from UT to legal time.
            vur::DateRecord legal;
            vur::Legal2UT(legal, d, c.services.site.TimeZone, 0, 1);
            d = legal;
        }
        suffix = c.text(local ? 5927 : 5926);
    }
    // Seconds are shown whole, and rounding can give 60. The carry must go upwards in this order:
    // 23:59:59.7 becomes 23:59:60, then 23:60:00, then 24:00:00, which is 00:00:00 of the next
    // day.
    int h = d.Hour, m = d.Minute, s = int(vur::NearestInt(d.Second));
    if (s >= 60) {
        s = 0;
        ++m;
    }
    if (m >= 60) {
        m = 0;
        ++h;
    }
    if (h >= 24) {
        // The carry reaches the next day's midnight.
        vur::DateRecord midnight = d;
        midnight.Hour = midnight.Minute = 0;
        midnight.Second = 0.0;
        // Adding a day through the Julian day lets the month and year change as well: 31 December
        // becomes 1 January. The clock fields are zeroed first so that the sum falls on midnight.
        vur::JulianDay2Date(vur::Date2JulianDay(midnight) + 1.0, 1, d);
        h = 0;
    }
    const QString time = core::FormatDate(d.Day, d.Month, d.Year, std::int16_t(setting(c, IntKey::Date_format)))
                         + QStringLiteral(" ") + twoDigits(h) + QStringLiteral(":") + twoDigits(m)
                         + QStringLiteral(":") + twoDigits(s);
    const QString line = c.text(687) + time + suffix;
    if (cat == 10) {
        info.cells[19].caption = c.text(7392) + suffix;
        info.cells[19].text = time;
    }
    info.AppendDetailLine(line);
    info.AppendOtherInformation(line);
}

// The size rows need only the object itself. What follows them depends on optional hooks, and each
// one that is missing or fails ends or skips its own part while the rows above remain.
void AppendUserCatalogueDetails(BuildContext &c)
{
    ObjectInfo &info = c.info;
    const vur::ChartObject &o = c.object;
    info.AppendDetailLine(c.text(5227));
    // Sizes are stored in tenths of a minute of arc: 125 is 12.5'. A negative value means the axis
    // is absent.
    const float a = o.Attribute1 / 10.0f, b = o.Attribute2 / 10.0f;
    const int kind = o.Kind, incl = o.Attribute3;
    auto sizeLine = [&](const QString &text) {
        info.AppendDetailLine(c.text(247) + text);
        info.SetPanelCell(14, text, c.text(5929));
    };
    auto inclination = [&] {
        if (incl < 0)
            return;
        const QString i = QString::number(incl) + QStringLiteral("°");
        info.AppendDetailLine(c.text(249) + i);
        info.SetPanelCell(14, info.cells[14].text + QStringLiteral(" / ") + i, c.text(5929));
    };
    switch (kind) {
    case 8: case 9: case 10: case 12: case 13: case 14: case 15: case 16: case 20: case 27:
        // A negative second axis means a single size, shown without inclination. A second axis of
        // 0 takes the other branch, which prints one size too but adds the inclination.
        if (a > 0 && b < 0) {
            sizeLine(singleText(a) + QStringLiteral("'"));
        } else {
            if (a > 0 || b > 0)
                sizeLine(sizeText(a, b));
            inclination();
        }
        break;
    case 11: case 17: case 18: case 19: case 26:
        if (a > 0)
            sizeLine(singleText(a) + QStringLiteral("'"));
        break;
    // For this kind Magnitude, SecondValue and ThirdValue hold angles in radians, not brightness:
    // the first two are shown in degrees, minutes and seconds, the third in decimal degrees.
    case 25: {
        const QString w = dms(double(o.Magnitude)), h = dms(double(o.SecondValue));
        const QString r = doubleText(vur::R2D(o.ThirdValue)) + QStringLiteral("°");
        info.AppendDetailLine(c.text(8430) + w);
        info.SetPanelCell(13, w, c.text(8431));
        info.AppendDetailLine(c.text(8432) + h);
        info.SetPanelCell(14, h, c.text(8433));
        info.AppendDetailLine(c.text(8434) + r);
        info.SetPanelCell(15, r, c.text(8435));
        break;
    }
    default: break;
    }
    const UserCatalogueHooks &u = c.services.userCatalogues;
    QStringList paths;
    if (!u.loadList || !u.loadList(paths))
        return;
    // Attribute4 is the catalogue's position in the list just loaded, so it is checked against
    // that list's length before use.
    const int n = o.Attribute4;
    if (n < 0 || n >= paths.size())
        return;
    const QString p = paths.at(n);
    QString description;
    if (u.catalogueInfo && u.catalogueInfo(p, description) == 0 && !description.isEmpty()) {
        info.AppendDetailLine(QStringLiteral("Catalogue: ") + description);
        info.SetPanelCell(1, description);
    }
    info.AppendDetailLine(c.text(5234) + p);
    // Number says how to find the record: 0 or more is its number in a compiled catalogue, -2 asks
    // for a search of a text catalogue, and other values add nothing after the path.
    if (o.Number >= 0) {
        QString text, name;
        if (!u.compiledObject || u.compiledObject(p, o.Number, text, name) != 0)
            return;
        // Newlines and any "$£$" already in the text are brought to one marker, a single closing
        // marker is dropped, and the rest become CR LF: "a\nb\n" gives two lines with no blank one
        // after them.
        text.replace(QLatin1Char('\n'), QStringLiteral("$£$"));
        if (text.endsWith(QStringLiteral("$£$")))
            text.chop(3);
        text.replace(QStringLiteral("$£$"), QStringLiteral("\r\n"));
        info.AppendDetailLine(text);
        info.AppendOtherInformation(text);
        // The record's own name replaces the one shown so far, both in txtInfoName and in cell 2.
        if (!name.isEmpty()) {
            info.txtInfoName = name;
            info.SetPanelCell(2, name);
        }
    } else if (o.Number == -2) {
        // There is no record number here, so the object is searched by position and kind.
        QString text;
        if (!u.textObject || u.textObject(p, float(o.RightAscension), float(o.Declination), o.Kind, text) != 0)
            return;
        info.AppendDetailLine(text);
        info.AppendOtherInformation(text);
    }
}

} // namespace qor::info
