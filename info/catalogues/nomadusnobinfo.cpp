// The NOMAD and USNO-B1.0 information.
#include "info/catalogues/catalogueinfo.h"

#include <cstring>

#include "core/numbertext.h"
#include "core/uitexts.h"

namespace qor::info {

namespace {

// NOMAD source codes 1..6.
QString nomadSource(int code)
{
    // Code 1 is the first word, hence the index code - 1. Codes outside 1 to 6 give a null text
    // instead of reading beyond the table.
    static const char *const words[] = {"USNOB", "2MASS", "YB6", "UCAC2", "TYCHO2", "HIPPARCOS"};
    return code >= 1 && code <= 6 ? QString::fromLatin1(words[code - 1]) : QString();
}

// NOMAD flag words by entry; entries 2 and 3 have none.
const char *const NomadFlagWords[19] = {
    "Fails Blaise's test for USNO-B1.0 star",
    "Fails Roc's test for clean 2MASS star",
    nullptr,
    nullptr,
    "Astrometry comes from Tycho2 cat",
    "Alt correlations for same (RA,Dec)",
    "Alt correlations for same 2MASS ID",
    "Alt correlations for same UCAC-2 ID",
    "Alt correlations for same Tycho2 ID",
    "Blue magnitude from O (not J) plate",
    "Red magnitude from E (not F) plate",
    "Object found only in 2MASS cat",
    "Ast from Hipparcos (not Tycho2) cat",
    "USNO-B1.0 diffraction spike bit set",
    "Tycho2 confusion flag",
    "Bright star has nearby faint source",
    "Faint source is bright star artifact",
    "Recommended astrometric standard",
    "External, non-astrometric object",
};

// Used as the second message part when the designation itself cannot be read, where no library
// error exists yet.
constexpr std::int32_t NomadBadIdentifier = 6193;

} // namespace

// The designation is split into zone and number, which together with the position select the star.
// Values are then written just where the record has them, so an absent one leaves no line or cell.
CatalogueInfo BuildNomadInformation(const InfoObject &object, const CatalogueInfoServices &sv)
{
    CatalogueInfo r;
    const core::UiTexts &t = *sv.texts;
    auto num = [&](float v) { return core::NumberText(v, sv.locale); };
    auto integer = [](std::int64_t v) { return core::NumberText(v); };
    // The folder's catalogue type is asked for the title alone: type 2 gives text 6235, and any
    // other type or a missing service gives 6192.
    const int cellText = sv.nomadCatalogType && sv.nomadCatalogType(sv.nomadFolder) == 2 ? 6235 : 6192;
    r.cell(1, t(cellText), t(cellText));
    constexpr int FailureText = 6194;

    // Exactly two parts at "-", nothing trimmed; a part that does not convert fails as
    // a designation that does not split.
    const QStringList parts = IdentifierText(object).split(QLatin1Char('-'));
    // For example "0123-0045678" gives zone 123 and number 45678. A minus sign in front cannot
    // pass: "-5-12" splits into three parts, and "-12" has an empty first part that does not
    // convert.
    bool okZone = false, okNumber = false;
    const int zone = parts.size() == 2 ? parts[0].toInt(&okZone) : 0;
    const int number = parts.size() == 2 ? parts[1].toInt(&okNumber) : 0;
    // The range is checked because the zone is narrowed to 16 bits for the lookup; 40000 would
    // otherwise turn into another zone.
    if (!okZone || !okNumber || zone < -32768 || zone > 32767) {
        r.messageFirst = FailureText;
        r.messageSecond = NomadBadIdentifier;
        return r;
    }
    vur::catalog::NomadStar s;
    std::int32_t error = 0;
    // The order of the two tests matters, since an empty service must not be called. Both cases
    // show the same first message; the second part is 6144 without a service, else the library's
    // error.
    if (!sv.infoNomad || sv.infoNomad(std::int16_t(zone), number, float(object.rightAscension),
                                      float(object.declination), s, error) != 0) {
        r.messageFirst = FailureText;
        r.messageSecond = sv.infoNomad ? error : 6144;
        return r;
    }

    auto both = [&](const QString &l) {
        r.line(l);
        r.other(l);
    };
    // B V R J H K: labels 6195.., rows and captions.
    const struct {
        // The index is shared by this table, s.magnitudes and the labels from 6195 to 6200, so the
        // bands must keep one order in all three.
        int row, caption;
    } bands[6] = {{25, 6202}, {24, 6201}, {26, 8295}, {13, 8296}, {14, 8297}, {15, 8298}};
    for (int i = 0; i < 6; ++i)
        if (s.magnitudes[i] > -1000.0f) {
            both(t(6195 + i) + num(s.magnitudes[i]));
            r.cell(bands[i].row, t(bands[i].caption), num(s.magnitudes[i]), num(s.magnitudes[i]));
        }
    const QString mas = QStringLiteral(" mas");
    // An error of 999 or more means none; the declination error follows the same rule.
    if (s.raError < 999.0f) {
        r.line(t(745) + num(s.raError) + mas);
        r.cell(27, num(s.raError), num(s.raError) + mas);
    }
    if (s.decError < 999.0f) {
        r.line(t(746) + num(s.decError) + mas);
        r.cell(28, num(s.decError), num(s.decError) + mas);
    }
    // A zero motion or error is treated as absent. The line uses the common unit text 718, while
    // each tool tip has a unit text of its own. All four tuples must share one type for the braced
    // list to compile.
    for (const auto &[label, row, caption, tipUnit, value] :
         {std::tuple{716, 29, 5961, 5965, s.pmRa}, std::tuple{717, 30, 5962, 5966, s.pmDec},
          std::tuple{727, 31, 5963, 5967, s.pmRaError}, std::tuple{728, 32, 5964, 5968, s.pmDecError}})
        if (value != 0.0f) {
            r.line(t(label) + num(value) + t(718));
            r.cell(row, t(caption), num(value), num(value) + t(tipUnit));
        }
    if (s.epochRa > 0.0f)
        both(t(6203) + num(s.epochRa));
    if (s.epochDec > 0.0f)
        both(t(6204) + num(s.epochDec));
    // The order has to match the texts 6205 to 6209, which are picked by index; an identifier of 0
    // means no entry in that catalogue.
    const std::int32_t ids[5] = {s.usnoB, s.twoMass, s.yb6, s.ucac2, s.tycho2};
    for (int i = 0; i < 5; ++i)
        if (ids[i] != 0)
            both(t(6205 + i) + integer(ids[i]));
    // The range is tested before the call, so a code without a word gives no line at all instead
    // of a label with nothing behind it.
    for (int i = 0; i < 4; ++i)
        if (s.sources[i] >= 1 && s.sources[i] <= 6)
            both(t(6210 + i) + nomadSource(s.sources[i]));
    // The null test comes first, so the two entries without words are passed over even if their
    // flag is set.
    for (int i = 0; i < 19; ++i)
        if (NomadFlagWords[i] && s.flagEntries[i] == 1)
            both(QString::fromLatin1(NomadFlagWords[i]));
    return r;
}

// Finds the star by position and by the number in the object. The heading and the remark come from
// the object, and the other values from the record that the lookup fills.
CatalogueInfo BuildUsnoBInformation(const InfoObject &object, const CatalogueInfoServices &sv)
{
    CatalogueInfo r;
    const core::UiTexts &t = *sv.texts;
    auto num = [&](double v) { return core::NumberText(v, sv.locale); };
    auto integer = [](std::int64_t v) { return core::NumberText(v); };
    r.cell(1, t(5996), t(5996));
    auto both = [&](const QString &l) {
        r.line(l);
        r.other(l);
    };
    // Heading and remark are written before the lookup, so they stay in the result when it fails.
    // At most one remark appears: flags of 6 have both bit 2 and bit 4 set, and bit 2 wins with
    // text 6026.
    both(t(5993));
    // The first remark set, in the order diffraction spike, YS4.0, proper-motion catalogue.
    if (object.flags & 2)
        both(t(6026));
    else if (object.flags & 4)
        both(t(6027));
    else if (object.flags & 1)
        both(t(6028));

    vur::catalog::UsnoBStar s;
    std::int32_t error = 0;
    // A missing service is caught before the call and reported with 329 as the second part; a
    // failing one passes on its own error.
    if (!sv.infoUsnoB || sv.infoUsnoB(float(object.rightAscension), float(object.declination), object.number,
                                      sv.usnobFolder, s, error) != 0) {
        r.messageFirst = 6012;
        r.messageSecond = sv.infoUsnoB ? error : 329;
        return r;
    }
    // Magnitudes of the first red and blue surveys (R1, B1); -1000 means none.
    const double red = s.magnitudes[1], blue = s.magnitudes[0];
    // Any limit between -1000 and the real magnitudes would do; -100 leaves a wide margin on both
    // sides.
    if (red > -100.0) {
        r.line(t(6016) + num(red));
        r.cell(24, t(6017), num(red), num(red));
    }
    if (blue > -100.0) {
        r.line(t(6018) + num(blue));
        r.cell(25, t(5958), num(blue), num(blue));
    }
    both(t(5014) + num(s.epoch));
    const QString mas = QStringLiteral(" mas");
    // These errors are whole numbers here, and 999 or more means that none is given.
    if (s.raError < 999) {
        r.line(t(6019) + integer(s.raError) + mas);
        r.cell(27, integer(s.raError), t(6019) + integer(s.raError) + mas);
    }
    if (s.decError < 999) {
        r.line(t(6020) + integer(s.decError) + mas);
        r.cell(28, integer(s.decError), t(6020) + integer(s.decError) + mas);
    }
    // Proper motions in whole mas/yr, as the library gives them.
    const std::int32_t pmRa = std::int32_t(s.pmRa), pmDec = std::int32_t(s.pmDec);
    // The errors are converted to the same integer type as the motions, since the braced list
    // needs four tuples of one type. Zero counts as absent, so a motion of 0 gives neither a line
    // nor a cell.
    for (const auto &[label, row, caption, value] :
         {std::tuple{6021, 29, 5961, pmRa}, std::tuple{6023, 30, 5962, pmDec},
          std::tuple{6024, 31, 5963, std::int32_t(s.pmRaError)}, std::tuple{6025, 32, 5964, std::int32_t(s.pmDecError)}})
        if (value != 0) {
            r.line(t(label) + integer(value) + t(6022));
            r.cell(row, t(caption), integer(value), t(label) + integer(value) + t(6022));
        }
    // The length is bounded by the array's size, so the text may fill it without a closing NUL.
    const QString tycho = QString::fromLatin1(s.tycho2, qsizetype(strnlen(s.tycho2, sizeof s.tycho2)));
    if (!tycho.isEmpty()) {
        r.line(t(6029) + tycho);
        // The cell holds the label together with the number, unlike the magnitude cells above,
        // which show the bare value.
        r.cell(19, t(5956), t(6029) + tycho, t(6029) + tycho);
    }
    return r;
}

} // namespace qor::info
