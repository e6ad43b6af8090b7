// Star identifiers of the catalogue in use, their forms and library searches.
#include "find/staridentifiers.h"

#include <QRegularExpression>
#include <QStringList>
#include <limits>

#include "core/textcodec.h"
#include "core/texthelpers.h"
#include "vur/findsearch.h"
#include "vur/gscstars.h"
#include "vur/publishedstars.h"

namespace qor::find {

namespace {

using Catalogue = StarIdentifierCall::Catalogue;

// The integer a text spells, when it fits [lo, hi].
bool toWidth(const QString &text, long long lo, long long hi, std::int32_t &value)
{
    // Text that is empty, not a number or beyond 64 bits fails in toLongLong itself. `value` is
    // written on success alone, so a caller's default survives a failure. With the 16-bit limits
    // "40000" is refused; a plain cast to 16 bits would have turned it into -25536.
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (!ok || v < lo || v > hi)
        return false;
    value = std::int32_t(v);
    return true;
}

constexpr long long I16Lo = std::numeric_limits<std::int16_t>::min(), I16Hi = std::numeric_limits<std::int16_t>::max();
constexpr long long I32Lo = std::numeric_limits<std::int32_t>::min(), I32Hi = std::numeric_limits<std::int32_t>::max();

// Decides whether the text has the catalogue's form. Whether the numbers fit is a separate matter,
// settled by toWidth().
bool allIntegers(const QStringList &parts)
{
    for (const QString &p : parts)
        if (!core::IsSignedInteger(p))
            return false;
    return true;
}

// UCAC3, UCAC4 and URAT1: a bare running number (form 0) or zone-number at the first "-".
bool zoneNumber(const QString &text, bool bareAllowed, StarIdentifierCall &call)
{
    // This test comes before the search for a dash, so a text that is one signed number as a whole
    // counts as a running number and is not cut at its sign.
    if (core::IsSignedInteger(text)) {
        if (!bareAllowed)
            return false;
        call.form = 0;
        call.parts[0] = 0;
        // A running number beyond 32 bits is searched as 0.
        if (!toWidth(text, I32Lo, I32Hi, call.parts[1]))
            call.parts[1] = 0;
        return true;
    }
    const int dash = text.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return false;
    const QString zone = text.left(dash), number = text.mid(dash + 1);
    if (!core::IsSignedInteger(zone) || !core::IsSignedInteger(number))
        return false;
    // "12-345" gives form 1 with parts 12 and 345. A zone beyond 16 bits clears inRange, which
    // keeps the call from the library, while a number beyond 32 bits becomes 0 and leaves inRange
    // alone.
    call.form = 1;
    call.inRange = toWidth(zone, I16Lo, I16Hi, call.parts[0]);
    if (!toWidth(number, I32Lo, I32Hi, call.parts[1]))
        call.parts[1] = 0;
    return true;
}

} // namespace

// Two kinds of refusal leave here. A text without the catalogue's form returns a default call with
// Catalogue::None; a text of the right form with a number too large keeps its catalogue and has
// inRange false. SearchStarIdentifier() returns false for both, but switches `busy` on and off for
// the second alone.
StarIdentifierCall ParseStarIdentifier(const QString &text, std::int16_t starDatabase)
{
    StarIdentifierCall call;
    const QStringList parts = text.split(QLatin1Char('-'), Qt::KeepEmptyParts);
    // Returning a new value drops whatever a case has already written into `call`.
    auto fail = [] { return StarIdentifierCall{}; };
    switch (starDatabase) {
    case 4:   // Tycho-2
    case 2: { // GSC
        if (parts.size() != (starDatabase == 4 ? 3 : 2) || !allIntegers(parts))
            return fail();
        call.catalogue = starDatabase == 4 ? Catalogue::Tycho2 : Catalogue::Gsc;
        // toWidth() stands left of the &&, so each part is converted even after an earlier one
        // failed. "70000-1-1" under Tycho-2 leaves parts 0, 1, 1 and inRange false.
        for (int i = 0; i < int(parts.size()); ++i)
            call.inRange = toWidth(parts[i], I16Lo, I16Hi, call.parts[i]) && call.inRange;
        return call;
    }
    case 17:
        // The whole text is tested here and not its dash-separated parts, since a Hipparcos number
        // is a single integer.
        if (!core::IsSignedInteger(text))
            return fail();
        call.catalogue = Catalogue::Hipparcos;
        call.inRange = toWidth(text, I32Lo, I32Hi, call.parts[0]);
        return call;
    case 18:
        // A part longer than seven characters means another form, not a number out of range. Seven
        // characters fit 32 bits in any case, so it is the 16-bit first part that can clear
        // inRange: "40000-12" does.
        if (parts.size() != 2 || !allIntegers(parts) || parts[0].size() > 7 || parts[1].size() > 7)
            return fail();
        call.catalogue = Catalogue::Nomad;
        call.inRange = toWidth(parts[0], I16Lo, I16Hi, call.parts[0]) && toWidth(parts[1], I32Lo, I32Hi, call.parts[1]);
        return call;
    case 22:
    case 28:
    case 33:
        // Catalogue 33 accepts zone-number alone; 22 and 28 also take a bare running number.
        if (!zoneNumber(text, starDatabase != 33, call))
            return fail();
        call.catalogue = starDatabase == 22 ? Catalogue::Ucac3 : starDatabase == 28 ? Catalogue::Ucac4 : Catalogue::Urat1;
        return call;
    // These three are searched by name, so there is no form to check and any text becomes a call.
    // The library's answer decides whether it names a star.
    case 19:
    case 31:
    case 20:
        call.catalogue = starDatabase == 19 ? Catalogue::Gcvs : starDatabase == 31 ? Catalogue::Gliese : Catalogue::Loneos;
        call.text = text;
        return call;
    case 23:
        // Exactly ten characters are taken: five for the first number, a sign at index 5 and four
        // for the second number, as in "00057+4549". The length is tested first, so text[5] exists
        // when it is read.
        if (text.size() != 10 || !core::IsSignedInteger(text.left(5)) ||
            (text[5] != QLatin1Char('+') && text[5] != QLatin1Char('-')) || !core::IsSignedInteger(text.mid(6)))
            return fail();
        call.catalogue = Catalogue::Wds;
        call.text = text;
        return call;
    case 16: {
        std::int32_t zone = 0;
        // Unlike the other catalogues, a zone outside 0 to 1799 is treated as a wrong form:
        // "1800-5" gives Catalogue::None, while "1799-5" is a call.
        if (parts.size() != 2 || !allIntegers(parts) || !toWidth(parts[0], 0, 1799, zone))
            return fail();
        call.catalogue = Catalogue::UsnoB;
        call.parts[0] = zone;
        call.inRange = toWidth(parts[1], I32Lo, I32Hi, call.parts[1]);
        return call;
    }
    case 36:
        // Gaia source identifiers can need 64 bits, more than parts[] holds, so the digits travel
        // on as text.
        if (!core::IsSignedInteger(text))
            return fail();
        call.catalogue = Catalogue::Gaia;
        call.text = text;
        return call;
    default:
        return fail();
    }
}

// Both numbers are parsed into a local array first, so ra and dec stay untouched unless the whole
// answer is good. "1.5;-0.2" gives ra 1.5 and dec -0.2.
bool ParseGaiaAnswer(const QString &line, double &ra, double &dec)
{
    const QStringList parts = line.split(QLatin1Char(';'));
    if (parts.size() != 2)
        return false;
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    double v[2] = {};
    for (int i = 0; i < 2; ++i) {
        bool ok = false;
        if (!decimal.match(parts[i]).hasMatch())
            return false;
        // A value of the right shape can still be too large for a double, such as "1e999"; `ok`
        // catches that.
        v[i] = parts[i].toDouble(&ok);
        if (!ok)
            return false;
    }
    ra = v[0];
    dec = v[1];
    return true;
}

// Parses the text, then sends the call to the one library search that belongs to its catalogue.
// Nothing is signalled through `busy` when the text has no usable form.
bool SearchStarIdentifier(const QString &text, std::int16_t starDatabase, const StarIdentifierSettings &s,
                          double &ra, double &dec, const std::function<void(bool)> &busy,
                          const std::function<QString(const QString &sourceId)> &gaiaScript)
{
    const StarIdentifierCall call = ParseStarIdentifier(text, starDatabase);
    if (call.catalogue == Catalogue::None)
        return false;
    if (busy)
        busy(true);
    // Starts as not found, so a part out of range or a Gaia answer that cannot be used ends as
    // false without a library call.
    std::int16_t result = -1;
    std::int32_t error = 0;
    // Encoded once for the searches that take a name. `bytes` has to outlive the switch, because
    // constData() points into it.
    const QByteArray bytes = core::encodeWindows1252(call.text);
    if (call.inRange) {
        switch (call.catalogue) {
        case Catalogue::Tycho2:
            result = vur::SearchTycho2(s.Staradv_tycho2pm, std::int16_t(call.parts[0]), std::int16_t(call.parts[1]),
                                       std::int16_t(call.parts[2]), ra, dec, error);
            break;
        case Catalogue::Hipparcos:
            result = vur::SearchHipparcos(s.Staradv_hipparcospm, call.parts[0], ra, dec, error);
            break;
        case Catalogue::Gcvs:
            result = vur::SearchGCVSbyName(bytes.constData(), ra, dec, error);
            break;
        case Catalogue::Wds:
            result = vur::SearchWDSbyName(s.Staradv_wdspm, bytes.constData(), ra, dec, error);
            break;
        case Catalogue::Gsc:
            result = vur::SearchGsc(std::int16_t(call.parts[0]), std::int16_t(call.parts[1]), ra, dec, error);
            break;
        case Catalogue::Nomad:
            result = vur::SearchUnavailableCatalogue(vur::CannotOpenNomad, ra, dec, error);
            break;
        case Catalogue::Ucac3:
            result = vur::SearchUnavailableCatalogue(vur::CannotOpenUcac3, ra, dec, error);
            break;
        case Catalogue::Ucac4:
            result = vur::SearchUnavailableCatalogue(vur::CannotOpenUcac4, ra, dec, error);
            break;
        case Catalogue::Urat1:
            result = vur::SearchUnavailableCatalogue(vur::CannotOpenUrat1, ra, dec, error);
            break;
        case Catalogue::Gliese:
            // The search text gets the prefix "gl ", so a typed "581" is looked up as "gl 581".
            // The temporary array lives until the call returns.
            result = vur::SearchGliese(QByteArray("gl " + bytes).constData(), ra, dec, error);
            break;
        case Catalogue::Loneos:
            result = vur::SearchLoneos(bytes.constData(), ra, dec, error);
            break;
        case Catalogue::UsnoB:
            result = vur::SearchUnavailableCatalogue(vur::CannotOpenUsnoB, ra, dec, error);
            break;
        case Catalogue::Gaia: {
            double approxRa = 0, approxDec = 0;
            // An unset hook gives an empty line, which ParseGaiaAnswer() refuses, so the search
            // ends as not found.
            const QString line = gaiaScript ? gaiaScript(call.text) : QString();
            if (!line.startsWith(QLatin1String("Error")) && ParseGaiaAnswer(line, approxRa, approxDec))
                result = vur::SearchTrovik3e(bytes.constData(), approxRa, approxDec, s.Staradv_gaiapm, ra, dec, error);
            break;
        }
        case Catalogue::None:
            break;
        }
    }
    // Reached on each path that switched `busy` on, since no case returns from inside the switch.
    if (busy)
        busy(false);
    return result >= 0;
}

} // namespace qor::find
