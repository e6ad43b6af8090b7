// The RNGC/IC information (catalogue 11): the record found by the object's place, and
// the image-atlas information (catalogue 5): the atlas entry the common section fetched.
#include "info/catalogues/catalogueinfo.h"

#include "core/anglehelpers.h"
#include "core/numbertext.h"
#include "core/texthelpers.h"
#include "core/textcodec.h"
#include "core/uitexts.h"

namespace qor::info {

namespace {

// Stops at the first NUL even when the string's own length goes beyond it, so that padding after
// the text is not decoded.
QString libraryText(const std::string &text)
{
    return core::decodeWindows1252(QByteArray(text.c_str(), qsizetype(std::strlen(text.c_str()))));
}

// The size of a major axis a and a minor axis b (arcminutes), in the order of tests of
// the deep-sky builders; `inclinationAllowed` false after a major axis with a negative (or
// not-a-number) minor one. Empty when neither is above 0.
QString sizeText(float a, float b, const QLocale &loc, bool &inclinationAllowed)
{
    // A major axis of 12.5 with a minor one of 3 gives "12.5' x 3'" (decimal sign by locale). With
    // a minor axis of 0 it gives "12.5'" and the inclination stays allowed; with -1 it gives the
    // same text but the inclination is refused. The test is written as !(b >= 0) so that a
    // not-a-number takes the refused branch too.
    auto num = [&](float v) { return core::NumberText(v, loc); };
    inclinationAllowed = true;
    if (a > 0.0f && !(b >= 0.0f)) {
        inclinationAllowed = false;
        return num(a) + QStringLiteral("'");
    }
    if (a > 0.0f && b > 0.0f)
        return num(a) + QStringLiteral("' x ") + num(b) + QStringLiteral("'");
    if (a > 0.0f)
        return num(a) + QStringLiteral("'");
    if (b > 0.0f)
        return num(b) + QStringLiteral("'");
    return {};
}

// Appends a value to cell 19 (other designations), joined by ";  ".
void appendOther(CatalogueInfo &r, QString &cell19, const QString &caption, const QString &value)
{
    // Each call writes row 19 again with the whole text so far, because a later write of a row
    // replaces the earlier one. The caller must pass the same cell19 throughout: "PGC 10" followed
    // by "X" leaves "PGC 10;  X".
    cell19 = cell19.isEmpty() ? value : cell19 + QStringLiteral(";  ") + value;
    r.cell(19, caption, cell19, cell19);
}

} // namespace

QString DistanceText(std::int32_t lightYears, const core::UiTexts &t, const QLocale &loc)
{
    // The tests run from the largest unit down: 2,500,000 becomes 2.5 with the millions unit,
    // 9,999 becomes 9.999 with the thousands unit, and 9,998 stays a whole number of light-years.
    if (lightYears >= 1000000)
        return core::NumberText(double(lightYears) / 1000000.0, loc) + t(6680);
    // 9,999 and above in thousands (9,999, not 10,000).
    if (lightYears >= 9999)
        return core::NumberText(double(lightYears) / 1000.0, loc) + t(6679);
    return core::NumberText(std::int64_t(lightYears)) + t(6677);
}

// The record is found by place, the common name by designation, and the distance comes from the
// chart object itself. Row 14 and row 19 are built up in steps, so the order of the blocks
// matters.
CatalogueInfo BuildRngcIcInformation(const InfoObject &object, const CatalogueInfoServices &sv)
{
    CatalogueInfo r;
    const core::UiTexts &t = *sv.texts;
    const QLocale &loc = sv.locale;
    auto num = [&](float v) { return core::NumberText(v, loc); };
    auto integer = [](std::int64_t v) { return core::NumberText(v); };
    r.cell(1, t(5937), t(5937));
    const QString commonName = sv.deepSkyName ? sv.deepSkyName(IdentifierText(object)) : QString();
    vur::RngcIcRecord d;
    std::int32_t error = 0;
    // An unset service is reported through the same message as a failed look-up, with 106 in place
    // of the library's error number. The common name found above is then dropped.
    if (!sv.infoRngcic || sv.infoRngcic(float(object.rightAscension), float(object.declination), d, error) != 0) {
        r.messageFirst = 242;
        r.messageSecond = sv.infoRngcic ? error : 106;
        return r;
    }
    if (d.messier > 0) {
        // Replaces the designation already in row 2, so the text from the common section has to be
        // repeated in front of the Messier number.
        const QString cell2 = sv.designationCell + QStringLiteral(" / Messier ") + integer(d.messier);
        r.cell(2, cell2, cell2);
    }
    if (!commonName.isEmpty()) {
        r.line(commonName);
        r.cell(15, t(8300), commonName, commonName);
        r.textStyles.push_back({15, 3});
    }
    const QString description = libraryText(d.description);
    r.line(t(980) + description);
    r.cell(18, t(5933), description, description);
    // The record's magnitude goes to the magnitude box and row 8 only when the chart object has
    // none of its own.
    const bool noObjectMagnitude = object.magnitude <= -1000.0f;
    if (d.vMagnitude > -1000.0f) {
        r.line(t(5477) + num(d.vMagnitude));
        r.cell(24, t(5957), num(d.vMagnitude), num(d.vMagnitude));
        if (noObjectMagnitude) {
            r.magnitudeBox = num(d.vMagnitude);
            r.cell(8, t(7220), r.magnitudeBox, r.magnitudeBox);
        }
    }
    if (d.bMagnitude > -1000.0f) {
        r.line(t(5478) + num(d.bMagnitude));
        r.cell(25, t(5958), num(d.bMagnitude), num(d.bMagnitude));
        // The V magnitude has priority: B fills the box only when V is missing, with its own
        // caption in row 8.
        if (noObjectMagnitude && !(d.vMagnitude > -1000.0f)) {
            r.magnitudeBox = num(d.bMagnitude);
            r.cell(8, t(7221), r.magnitudeBox, r.magnitudeBox);
        }
    }
    if (d.bv > -1000.0f) {
        r.line(t(977) + num(d.bv));
        r.cell(27, t(7404), num(d.bv), num(d.bv));
    }
    if (d.surfaceBrightness > -1000.0f) {
        r.line(t(5479) + num(d.surfaceBrightness));
        r.cell(26, num(d.surfaceBrightness), num(d.surfaceBrightness));
    }
    if (const QString name = sv.constellationText ? sv.constellationText(d.constellation) : QString();
        !name.isEmpty()) {
        r.line(t(243) + name);
        r.cell(13, name, name);
    }
    // Collects the PGC number, the other designation and the identifications, in that order, for
    // row 19.
    QString cell19;
    if (d.pgc > 0) {
        r.line(t(974) + integer(d.pgc));
        appendOther(r, cell19, t(5956), QStringLiteral("PGC ") + integer(d.pgc));
    }
    if (d.precisePosition == 1) {
        r.line(t(975));
        r.other(t(975));
    }
    if (d.inDreyer == 1) {
        r.line(t(5476));
        r.other(t(5476));
    }
    bool inclinationAllowed = true;
    const QString size = sizeText(d.major, d.minor, loc, inclinationAllowed);
    if (!size.isEmpty()) {
        r.line(t(247) + size);
        r.cell(14, t(5929), size, size);
    }
    // An inclination of 0 is a value; only a negative one is missing. Row 14 is written a second
    // time with both parts, such as "10.5' x 3' / 70°", which replaces the size written just
    // above.
    if (inclinationAllowed && d.inclination >= 0) {
        const QString inc = integer(d.inclination) + QStringLiteral("°");
        r.line(t(249) + inc);
        const QString cell14 = size + QStringLiteral(" / ") + inc;
        r.cell(14, t(5929), cell14, cell14);
    }
    // The distance the chart object carries, in light-years.
    if (object.number > 0) {
        // The "+" button is asked for only along with a distance, since it stands beside that
        // cell.
        if (d.moreDistances == 1)
            r.moreDistanceButton = true;
        const QString distance = DistanceText(object.number, t, loc);
        r.line(distance);
        r.cell(21, t(6380), distance, distance);
    }
    if (d.redshift > -1000.0f) {
        r.line(t(7405) + num(d.redshift));
        r.cell(20, t(7406), num(d.redshift), t(7405) + num(d.redshift));
    }
    if (d.redshiftDistance > -1000.0f) {
        r.line(t(7407) + num(d.redshiftDistance));
        r.cell(22, t(7408), num(d.redshiftDistance), t(7407) + num(d.redshiftDistance));
    }
    if (d.metricDistance > -1000.0f) {
        r.line(t(7409) + num(d.metricDistance));
        r.cell(23, t(7410), num(d.metricDistance), t(7409) + num(d.metricDistance));
    }
    if (const QString same = libraryText(d.otherDesignation); !same.isEmpty()) {
        r.line(t(978) + same);
        appendOther(r, cell19, t(5956), t(978) + same);
    }
    if (const QString who = libraryText(d.discoverer); !who.isEmpty()) {
        r.line(t(6681) + who);
        r.cell(16, t(6682), who, who);
        r.colourGroups.push_back({16, 4});
    }
    // The date is as precise as the record: with no month it is the year alone, with no day month
    // 7 of 1785 reads "07/1785", and only a full date follows the user's date format.
    if (d.year > 0) {
        QString date;
        if (d.month < 1)
            date = integer(d.year);
        else if (d.day < 1)
            date = QStringLiteral("%1/%2").arg(d.month, 2, 10, QLatin1Char('0')).arg(d.year);
        else
            date = core::FormatDate(d.day, d.month, d.year, sv.dateFormat);
        r.line(t(6683) + date);
        r.cell(17, t(6684), date, date);
        r.colourGroups.push_back({17, 4});
    }
    if (d.instrument > 0) {
        // Values 1 and 2 have their own texts, and 3 or more share the last one. Zero or below
        // writes nothing.
        const QString text = t(d.instrument == 1 ? 6687 : d.instrument == 2 ? 6688 : 6689);
        r.line(t(6685) + text);
        r.cell(29, t(6686), text, text);
        r.colourGroups.push_back({29, 4});
    }
    if (d.aperture > 0) {
        // The aperture is stored in tenths: 187 reads 18.7 followed by the double-prime sign.
        const QString text = core::NumberText(double(d.aperture) / 10.0, loc) + QStringLiteral("\"");
        r.line(t(6690) + text);
        r.cell(30, t(6691), text, text);
        r.colourGroups.push_back({30, 4});
    }
    if (d.observation > 0) {
        const QString text = t(d.observation == 1 ? 6694 : d.observation == 2 ? 6695 : 6696);
        r.line(t(6692) + text);
        r.cell(31, t(6693), text, text);
        r.colourGroups.push_back({31, 4});
    }
    if (const QString h = libraryText(d.herschel); !h.isEmpty()) {
        r.line(t(7411) + h);
        r.other(t(7411) + h);
    }
    bool first = true;
    // lastSlot is the index of the last slot, included in the loop; the bound of 11 keeps a larger
    // value within the slots read here, and a negative one skips the loop. The heading line waits
    // for the first slot that has a text, so it does not appear above an empty list.
    for (int k = 0; k <= d.lastSlot && k < 11; ++k) {
        const QString id = libraryText(d.identifications[k]);
        if (id.isEmpty())
            continue;
        if (first)
            r.line(t(976));
        first = false;
        r.line(QStringLiteral("  ") + id);
        appendOther(r, cell19, t(5956), id);
    }
    return r;
}

// The atlas entry was fetched beforehand and is read from the services, so no look-up can fail
// here and no message is set.
CatalogueInfo BuildDEZuzivObjectInformation(const InfoObject &object, const CatalogueInfoServices &sv)
{
    CatalogueInfo r;
    const core::UiTexts &t = *sv.texts;
    const QLocale &loc = sv.locale;
    auto integer = [](std::int64_t v) { return core::NumberText(v); };
    r.cell(1, t(5938), t(5938));
    // "N" or "I" and a number: an NGC or IC object, whose common name is looked up.
    const QString d = IdentifierText(object);
    // The size test comes first because at(0) needs a character, and a lone letter has no number
    // after it. "N224" is looked up as "NGC 224" and "I342" as "IC 342"; other designations leave
    // row 2 as it was.
    if (d.size() > 1 && (d.at(0) == QLatin1Char('N') || d.at(0) == QLatin1Char('I')) &&
        core::IsSignedInteger(d.mid(1))) {
        const QString id = (d.at(0) == QLatin1Char('N') ? QStringLiteral("NGC ") : QStringLiteral("IC ")) + d.mid(1);
        if (const QString name = sv.deepSkyName ? sv.deepSkyName(id) : QString(); !name.isEmpty()) {
            const QString cell2 = sv.designationCell + QStringLiteral(" (") + name + QStringLiteral(")");
            r.cell(2, cell2, cell2);
        }
    }
    r.line(t(339));
    const AtlasEntryView &e = sv.atlasEntry;
    if (e.number != 0) {
        const QString m = QStringLiteral("Messier ") + integer(e.number);
        r.line(m);
        r.cell(15, t(5930), m, m);
        r.textStyles.push_back({15, 2});
    }
    const QString tab = QStringLiteral(":\t");
    QString cell19;
    // The entry's name is not written itself but decides what is: with a name, the other name and
    // the comment each appear if present; without one, the comment appears only when there is also
    // another name.
    if (!e.name.isEmpty()) {
        if (!e.otherName.isEmpty()) {
            r.line(t(55) + tab + e.otherName);
            appendOther(r, cell19, t(5956), e.otherName);
        }
        if (!e.comment.isEmpty()) {
            r.line(t(56) + tab + e.comment);
            appendOther(r, cell19, t(5956), e.comment);
        }
    } else if (!e.otherName.isEmpty() && !e.comment.isEmpty()) {
        r.line(t(56) + tab + e.comment);
        appendOther(r, cell19, t(5956), e.comment);
    }
    if (!e.image.isEmpty()) {
        r.line(t(57) + tab + e.image);
        appendOther(r, cell19, t(5956), QStringLiteral("Image: ") + e.image);
    }
    // Sizes in tenths of an arcminute: divided in 64-bit reals, kept as 32-bit ones.
    const float a = float(double(object.attribute1) / 10.0), b = float(double(object.attribute2) / 10.0);
    bool inclinationAllowed = true;
    // Attributes of 125 and 30 give 12.5 and 3 arcminutes. A negative second attribute after a
    // positive first one gives a single size and suppresses the inclination below.
    const QString size = sizeText(a, b, loc, inclinationAllowed);
    if (!size.isEmpty()) {
        r.line(t(247) + size);
        r.cell(14, t(5929), size, size);
    }
    // The third attribute is the inclination in whole degrees, negative when there is none. As in
    // the RNGC/IC builder, the second write of row 14 replaces the size alone.
    if (inclinationAllowed && object.attribute3 >= 0) {
        const QString inc = integer(object.attribute3) + QStringLiteral("°");
        r.line(t(249) + inc);
        const QString cell14 = size + QStringLiteral(" / ") + inc;
        r.cell(14, t(5929), cell14, cell14);
    }
    return r;
}

} // namespace qor::info
