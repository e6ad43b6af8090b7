// The meteor-shower, Be-star and exoplanet-transit information: most values travel in
// the chart object's fields, the rest come from the downloaded lists vur.met and vur.etd.
#include "info/catalogues/catalogueinfo.h"

#include <cmath>

#include "core/anglehelpers.h"
#include "core/numbertext.h"
#include "vur/vur.h"

namespace qor::info {

namespace {

// Pads to at least two characters and cuts nothing: 7 gives "07", while 123 stays "123".
QString two(int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); }

// Line label & value, cell with caption and the value as tool tip.
void both(CatalogueInfo &r, const QString &label, const QString &value, int row, const QString &caption)
{
    // Nothing is put between label and value, so a caller's label must bring its own separator,
    // such as " : ".
    r.line(label + value);
    r.cell(row, caption, value, value);
}

// The sign of the value chooses the wording: 0 gives "Annuelle", 2015 gives " 2015 erruption" and
// -2015 gives " 2015 seulement", both with a leading blank. The value -1 matches no branch and
// gives a null text, so the caller's line then ends after its label.
QString activityText(std::int16_t v)
{
    if (v == 0)
        return QStringLiteral("Annuelle");
    if (v > 0)
        return QLatin1Char(' ') + QString::number(v) + QStringLiteral(" erruption");
    // Negating after the conversion to int keeps the full range: -32768 gives 32768, which would
    // not fit in 16 bits.
    if (v < -1)
        return QLatin1Char(' ') + QString::number(-int(v)) + QStringLiteral(" seulement");
    return QString();
}

// Two pairs of codes share a word, 0 with 4 and 1 with 6. A code without a case, such as 3 or 5,
// reads "Inconnu" instead of failing.
QString statusWord(std::int32_t code)
{
    switch (code) {
    case 0: case 4: return QStringLiteral("Evaluation");
    case 1: case 6: return QStringLiteral("Etabli");
    case 2: return QStringLiteral("A évaluer");
    case 10: return QStringLiteral("Pro tempore");
    case -1: return QStringLiteral("A enlever");
    case -2: return QStringLiteral("Enlevée");
    default: return QStringLiteral("Inconnu");
    }
}

// The date of a Julian day with its seconds rounded once to a whole number and carried into
// the minutes, hours and days, for the date and the clock written from it.
vur::DateRecord roundedDate(double julianDay)
{
    vur::DateRecord d;
    vur::JulianDay2Date(julianDay, 1, d);
    // Rounding the whole record rather than the seconds alone matters at the end of a day:
    // 23:59:59.7 becomes 00:00:00 of the next day, not a second 60 on the old date.
    return core::RoundDateTimeSeconds(d, 0);
}

// "hh:mm:ss" of a date whose seconds are rounded.
QString clockText(const vur::DateRecord &d)
{
    // The cast to int cuts the fraction, so the record must have gone through roundedDate first; a
    // raw 59.7 would read 59.
    return two(d.Hour) + QLatin1Char(':') + two(d.Minute) + QLatin1Char(':') + two(int(d.Second));
}

} // namespace

// Joins two sources: attribute1 and attribute2 select the record m with name, motions, velocity
// and parent body, while activity, status, solar longitude, peak, class and rate are read from the
// object's own fields.
CatalogueInfo BuildMeteorShowerInformation(const InfoObject &object, const CatalogueInfoServices &sv)
{
    CatalogueInfo r;
    const QString catalogue = QStringLiteral("IAU Meteor Shower");
    r.cell(1, catalogue, catalogue);
    // Without the service the gap is reported through unwired, but the build goes on: the object's
    // values are still shown, and those from m are what a newly made record holds.
    MeteorShowerRecord m;
    if (sv.infoMeteorShower)
        sv.infoMeteorShower(object.attribute1, object.attribute2, m);
    else
        r.unwired(*sv.texts, catalogue);
    auto real = [&](double v) { return core::NumberText(v, sv.locale); };
    // A value of -1000 or less means none and reads "Inconnu" without its unit; the unit is added
    // just to a real number.
    auto known = [&](double v, const QString &unit) {
        return v <= -1000.0 ? QStringLiteral("Inconnu") : real(v) + unit;
    };
    // The peak's Julian day travels in the single-precision magnitude field.
    vur::DateRecord peak;
    vur::JulianDay2Date(double(object.magnitude), 1, peak);
    // Format 0 puts the day first and any other value the month: 12 August reads "12/08" or
    // "08/12". The year is left out of the peak text.
    const QString dayMonth = sv.dateFormat == 0 ? two(peak.Day) + QLatin1Char('/') + two(peak.Month)
                                                : two(peak.Month) + QLatin1Char('/') + two(peak.Day);
    const QString peakText = dayMonth + QLatin1Char(' ') + two(peak.Hour) + QLatin1Char(':') + two(peak.Minute)
                             + QStringLiteral(" TU");
    const std::uint8_t cls = object.flags;
    const QString classWord = cls == 1   ? QStringLiteral("Major")
                              : cls == 2 ? QStringLiteral("Minor")
                              : cls == 3 ? QStringLiteral("Variable")
                              : cls == 4 ? QStringLiteral("Weak")
                                         : QStringLiteral("Aucune");
    // Small negative values are codes, not rates: -1 reads "var", -2 reads "<2", and -100 or below
    // reads "?". Any other value is printed as it stands, including 0.
    const std::int16_t z = object.attribute4;
    const QString rate = z <= -100 ? QStringLiteral("?")
                         : z == -1 ? QStringLiteral("var")
                         : z == -2 ? QStringLiteral("<2")
                                   : QString::number(z);
    // Each call names its cell row itself, so the rows need not follow the order of the lines. A
    // new entry has to take a row not used by another call here.
    both(r, QStringLiteral("Activité : "), activityText(object.attribute3), 13, QStringLiteral("Activité"));
    both(r, QStringLiteral("Nom de la pluie de météores : "), m.name, 19, QStringLiteral("Nom de la pluie de météores"));
    both(r, QStringLiteral("Statut : "), statusWord(object.number), 14, QStringLiteral("Statut"));
    both(r, QStringLiteral("Longitude éclitique du Soleil : "), real(object.thirdValue), 15,
         QStringLiteral("Long. écl. du Soleil"));
    both(r, QStringLiteral("Date du pic d'activité : "), peakText, 16, QStringLiteral("Date pic d'activité"));
    // The empty unit leaves both daily motions as bare numbers, while the velocity below gets "
    // km/s".
    both(r, QStringLiteral("Mouvement journalier AD : "), known(m.raMotion, {}), 29, QStringLiteral("Mvt AD"));
    both(r, QStringLiteral("Mouvement journalier DE : "), known(m.deMotion, {}), 30, QStringLiteral("Mvt DE"));
    both(r, QStringLiteral("Vitesse géocentrique : "), known(m.velocity, QStringLiteral(" km/s")), 17,
         QStringLiteral("Vitesse géo."));
    both(r, QStringLiteral("Corps parent : "), m.parentBody, 18, QStringLiteral("Corps parent"));
    both(r, QStringLiteral("Classe : "), classWord, 21, QStringLiteral("Classe"));
    both(r, QStringLiteral("ZHR : "), rate, 20, QStringLiteral("ZHR"));
    return r;
}

// Works from the object's fields alone; the services supply nothing but the date format, so there
// is no lookup that can fail and no message to set.
CatalogueInfo BuildBeStarInformation(const InfoObject &object, const CatalogueInfoServices &sv)
{
    CatalogueInfo r;
    r.line(QStringLiteral("Etoile Be ArasBeam"));
    r.line(QStringLiteral("Catalogue: ArasBeAM"));
    r.cell(1, QStringLiteral("ArasBeAM"), QStringLiteral("ArasBeAM"));
    // Zero or a negative number means the star has no HD number, and then both the line and cell
    // 29 are left out.
    if (object.number > 0) {
        const QString hd = QString::number(object.number);
        r.line(QStringLiteral("HD ") + hd);
        r.cell(29, QStringLiteral("HD"), hd, QStringLiteral("HD ") + hd);
    }
    const QString priority = QString::number(object.attribute2);
    r.line(QStringLiteral("Priorité : ") + priority);
    r.cell(30, QStringLiteral("Priorité"), priority, QStringLiteral("Priorité : ") + priority);
    // The time starts as a copy of the date's dashes, so a star without an observation shows
    // "------" in both rows.
    QString date = QStringLiteral("------"), time = date;
    // Exactly -1 marks a star never observed.
    if (object.thirdValue != -1.0) {
        // Date and clock are written from the same rounded record and so cannot disagree:
        // 23:59:59.8 on the 4th reads 00:00:00 on the 5th in both rows.
        const vur::DateRecord d = roundedDate(object.thirdValue);
        date = core::FormatDate(d.Day, d.Month, d.Year, sv.dateFormat);
        time = clockText(d);
    }
    both(r, QStringLiteral("Dernière observation : "), date, 13, QStringLiteral("Dernière obs."));
    both(r, QStringLiteral("Heure : "), time, 14, QStringLiteral("Heure"));
    both(r, QStringLiteral("Période observation : "), QString::number(object.attribute3), 15,
         QStringLiteral("Période obs."));
    // A category of zero or less counts as absent and leaves row 16 unset.
    if (object.attribute4 > 0)
        both(r, QStringLiteral("Catégorie : "), QString::number(object.attribute4), 16, QStringLiteral("Catégorie"));
    return r;
}

// The object's own values are written first, so they remain in the result when the list service is
// absent or the search fails. What follows the search needs the record e.
CatalogueInfo BuildExoplanetTransitInformation(const InfoObject &object, const CatalogueInfoServices &sv)
{
    CatalogueInfo r;
    auto real = [&](double v) { return core::NumberText(v, sv.locale); };
    r.line(QStringLiteral("Etoile avec un transit d'exoplanète"));
    r.line(QStringLiteral("Catalogue: ETD"));
    r.cell(1, QStringLiteral("ETD"), QStringLiteral("ETD"));
    both(r, QStringLiteral("Numéro : "), QString::number(object.attribute2), 15, QStringLiteral("Numéro"));
    both(r, QStringLiteral("Nombre de données : "), QString::number(object.attribute3), 14,
         QStringLiteral("Nb. de données"));
    // The depth travels as a whole number of thousandths of a magnitude: 15 is shown as 0.015.
    // Dividing by a double keeps the fraction that an integer division would lose.
    both(r, QStringLiteral("Profondeur en magnitude : "), real(double(object.number) / 1000.0), 17,
         QStringLiteral("Profondeur (mag)"));
    both(r, QStringLiteral("Période (jours) : "), real(object.thirdValue), 16, QStringLiteral("Période (jours)"));
    if (!sv.searchEtd) {
        r.unwired(*sv.texts, QStringLiteral("ETD"));
        return r;
    }
    EtdRecord e;
    // A non-zero result ends the build quietly: the part already written is returned and no
    // message is set.
    if (sv.searchEtd(object.attribute2, e) != 0)
        return r;
    r.line(QStringLiteral("Constellation: ") + e.constellation);
    r.cell(13, e.constellation, e.constellation);
    both(r, QStringLiteral("Durée (minutes) : "), real(e.duration), 18, QStringLiteral("Durée (minutes)"));
    const QString slash = QStringLiteral(" / ");
    both(r, QStringLiteral("Mesures de / à / dernier changement: "),
         e.firstMeasure + slash + e.lastMeasure + slash + e.lastChange, 19,
         QStringLiteral("Mesures de / à / dernier changement"));
    both(r, QStringLiteral("Epoque : "), real(e.epoch), 21, QStringLiteral("Epoque"));
    // The epoch is shown both as the plain Julian day and as a calendar date. The calendar text is
    // year-month-day whatever sv.dateFormat says, for example "2010-03-07 04:05:06", with the year
    // not padded.
    const vur::DateRecord d = roundedDate(e.epoch);
    const QString calendar = QString::number(d.Year) + QLatin1Char('-') + two(d.Month) + QLatin1Char('-') + two(d.Day)
                             + QLatin1Char(' ') + clockText(d);
    r.line(QStringLiteral("Epoque : ") + calendar);
    r.other(QStringLiteral("Epoque : ") + calendar);
    return r;
}

} // namespace qor::info
