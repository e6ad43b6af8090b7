// The SAC and PGC deep-sky information: the record found by the object's place.
#include "info/catalogues/catalogueinfo.h"

#include <cmath>
#include <cstring>

#include "core/numbertext.h"
#include "core/textcodec.h"
#include "core/uitexts.h"

namespace qor::info {

namespace {

// Builds the SAC and PGC texts from records found by right ascension and declination, not by
// identifier. Both builders write the name cell first, call their look-up, then test each optional
// field against its own "no value" limit before writing it. They part on failure: SAC sets a
// message pair, PGC returns with the name cell alone. Record strings pass through this helper,
// which stops at the first NUL and decodes the rest as Windows-1252, so a padded field holding
// only NULs counts as empty and is skipped by the callers.
QString libraryText(const std::string &text)
{
    return core::decodeWindows1252(QByteArray(text.c_str(), qsizetype(std::strlen(text.c_str()))));
}

} // namespace

CatalogueInfo BuildSacInformation(const InfoObject &object, const CatalogueInfoServices &sv)
{
    CatalogueInfo r;
    const core::UiTexts &t = *sv.texts;
    auto num = [&](float v) { return core::NumberText(v, sv.locale); };
    auto integer = [](std::int64_t v) { return core::NumberText(v); };
    r.cell(1, t(8542), t(8542));
    // The identifier serves only to find a common name; without that service the name stays empty
    // and its line and cell are left out.
    const QString commonName = sv.deepSkyName ? sv.deepSkyName(IdentifierText(object)) : QString();
    vur::SacRecord s;
    std::int32_t error = 0;
    // The service is tested first, so the call is made only when there is one. Without it the
    // second message number is 106 instead of the look-up's own error.
    if (!sv.infoSac || sv.infoSac(float(object.rightAscension), float(object.declination), s, error) != 0) {
        r.messageFirst = 8541;
        r.messageSecond = sv.infoSac ? error : 106;
        return r;
    }
    if (!commonName.isEmpty()) {
        r.line(commonName);
        r.cell(15, t(8300), commonName, commonName);
        r.textStyles.push_back({15, 3});
    }
    const QString other = libraryText(s.otherDesignation);
    if (!other.isEmpty()) {
        r.line(t(8546) + other);
        r.cell(19, other, other);
    }
    // A missing service and an unknown constellation end alike, with an empty name and nothing
    // written.
    if (const QString name = sv.constellationText ? sv.constellationText(s.constellation) : QString();
        !name.isEmpty()) {
        r.line(t(243) + name);
        r.cell(13, name, name);
    }
    const QString cls = libraryText(s.objectClass);
    if (!cls.isEmpty()) {
        r.line(t(8544) + cls);
        r.cell(18, t(8543), cls, cls);
    }
    // The magnitude gets no line of its own: it goes to the magnitude box and to cell 8.
    if (s.magnitude > -1000.0f) {
        r.magnitudeBox = num(s.magnitude);
        r.cell(8, r.magnitudeBox, r.magnitudeBox);
    }
    if (s.surfaceBrightness > -100.0f) {
        r.line(t(8545) + num(s.surfaceBrightness));
        r.cell(26, num(s.surfaceBrightness), t(8545) + num(s.surfaceBrightness));
    }
    // Sizes: a major axis with a negative (or not-a-number) minor axis stands alone and
    // takes no inclination.
    const float a = s.major, b = s.minor;
    QString size;
    bool inclinationAllowed = true;
    // The negated test also catches not-a-number, which a plain b < 0 would let through. With a =
    // 10, b = -1 gives "10'" and bars the inclination, b = 0 gives "10'" and still allows it, and
    // b = 5 gives "10' x 5'".
    if (a > 0.0f && !(b >= 0.0f)) {
        size = num(a) + QStringLiteral("'");
        inclinationAllowed = false;
    } else if (a > 0.0f && b > 0.0f) {
        size = num(a) + QStringLiteral("' x ") + num(b) + QStringLiteral("'");
    } else if (a > 0.0f) {
        size = num(a) + QStringLiteral("'");
    } else if (b > 0.0f) {
        size = num(b) + QStringLiteral("'");
    }
    if (!size.isEmpty()) {
        r.line(t(247) + size);
        r.cell(14, t(5929), size, size);
    }
    // An inclination of 0 is a real value, so only negative ones are left out.
    if (inclinationAllowed && s.inclination >= 0) {
        const QString inc = integer(s.inclination) + QStringLiteral("°");
        r.line(t(249) + inc);
        // Cell 14 is written a second time, now with size and inclination together, so this step
        // must follow the size: "10' x 5'" and 30 give "10' x 5' / 30°".
        const QString cellText = size + QStringLiteral(" / ") + inc;
        r.cell(14, t(5929), cellText, cellText);
    }
    // Atlas pages and charts are numbered from 1: 0 is a page the source does not give.
    if (s.uranometria > 0) {
        r.line(t(8547) + integer(s.uranometria));
        r.cell(16, t(8548), integer(s.uranometria), t(8547) + integer(s.uranometria));
    }
    if (s.tirion > 0) {
        r.line(t(8549) + integer(s.tirion));
        r.cell(17, t(8550), integer(s.tirion), t(8549) + integer(s.tirion));
    }
    if (s.stars > 0) {
        r.line(t(8551) + integer(s.stars));
        r.cell(22, t(8552), integer(s.stars), t(8551) + integer(s.stars));
    }
    if (s.brightestStar > -1000.0f) {
        r.line(t(8553) + num(s.brightestStar));
        r.cell(23, t(8554), num(s.brightestStar), t(8553) + num(s.brightestStar));
    }
    if (const QString codes = libraryText(s.catalogues); !codes.isEmpty()) {
        r.line(t(8555) + codes);
        r.cell(20, t(8556), codes, t(8555) + codes);
    }
    // The pairs hold pointers into the record, so the strings are not copied; s must outlive the
    // loop.
    for (const auto &[label, text] : {std::pair{8557, &s.description}, std::pair{8558, &s.notes}})
        if (const QString value = libraryText(*text); !value.isEmpty()) {
            r.line(t(label) + value);
            r.other(t(label) + value);
        }
    return r;
}

CatalogueInfo BuildPgcInformation(const InfoObject &object, const CatalogueInfoServices &sv)
{
    CatalogueInfo r;
    const core::UiTexts &t = *sv.texts;
    auto num = [&](float v) { return core::NumberText(v, sv.locale); };
    auto integer = [](std::int64_t v) { return core::NumberText(v); };
    r.cell(1, t(6703), t(6703));
    vur::PgcRecord p;
    std::int32_t error = 0;
    // A look-up that fails ends the builder without a message.
    if (!sv.infoPgc || sv.infoPgc(float(object.rightAscension), float(object.declination), p, error) != 0)
        return r;
    // Types 1 and 2 have their own texts; any other number falls to 6714.
    const QString type = t(p.type == 1 ? 6712 : p.type == 2 ? 6713 : 6714);
    r.line(t(6715) + type);
    r.cell(17, t(6716), type, type);
    if (const QString morph = libraryText(p.morphology); !morph.isEmpty()) {
        r.line(t(6710) + morph);
        r.cell(18, t(6711), morph, morph);
    }
    const float a = p.major, b = p.minor;
    QString size;
    if (a > 0.0f && !(b >= 0.0f)) {
        size = num(a) + QStringLiteral("'");
        r.line(t(247) + size);
        r.cell(14, t(5929), size, size);
    } else if (a > 0.0f && b > 0.0f) {
        r.line(t(247) + num(a) + QStringLiteral("' x ") + num(b) + QStringLiteral("'"));
        // The line keeps the spaced form, but the cell closes up when an inclination will follow:
        // 10, 5 and 30 give the cell "10'x5' / 30°". With a negative inclination it stays "10' x
        // 5'".
        size = num(a) + (p.inclination < 0 ? QStringLiteral("' x ") : QStringLiteral("'x")) + num(b) +
               QStringLiteral("'");
        r.cell(14, t(5929), size, size);
    }
    if (p.inclination >= 0) {
        const QString inc = integer(p.inclination) + QStringLiteral("°");
        r.line(t(249) + inc);
        const QString cellText = size + QStringLiteral(" / ") + inc;
        r.cell(14, t(5929), cellText, cellText);
    }
    if (p.diameterError > 0.0f) {
        const QString v = num(p.diameterError) + QStringLiteral("'");
        r.line(t(6706) + v);
        r.cell(15, t(6707), v, v);
    }
    if (p.ratioError > 0.0f) {
        r.line(t(6708) + num(p.ratioError));
        r.cell(16, t(6709), num(p.ratioError), num(p.ratioError));
    }
    // Other names: slots 0..lastName, trailing blanks removed, empty slots skipped; one
    // item for all of them.
    QString item, cellText;
    // lastName is an index, not a count: 2 reads slots 0, 1 and 2, and a negative value reads
    // none. The second test keeps k within twelve slots whatever the record says.
    for (int k = 0; k <= p.lastName && k < 12; ++k) {
        QString name = libraryText(p.names[k]);
        while (name.endsWith(QLatin1Char(' ')))
            name.chop(1);
        if (name.isEmpty())
            continue;
        // An empty item means no name has been written yet, so the heading appears once, and only
        // if there is a name to follow it.
        if (item.isEmpty()) {
            r.line(t(6704));
            item = t(6704) + QStringLiteral("  ") + name;
        } else {
            item += QStringLiteral(";  ") + name;
        }
        r.line(QStringLiteral("  ") + name);
        // The cell is written again for each name with the text grown so far. Slots "A ", "" and
        // "B" give first "A", then "A;  B".
        cellText = cellText.isEmpty() ? name : cellText + QStringLiteral(";  ") + name;
        r.cell(19, t(6705), cellText, cellText);
    }
    if (!item.isEmpty())
        r.other(item);
    return r;
}

} // namespace qor::info
