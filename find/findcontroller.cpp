/*
 * Turns the entries of the find controls into sky searches. Each find command checks its input,
 * puts up the busy indications, asks a search routine or a service for ra and dec, and ends in
 * ShowSearchResult or in a message. Load fills the lists that the handlers index, and Activate
 * refreshes those whose names can change. The click and change handlers keep the selections in
 * members, some of them also in the parameter store, and the find commands read these members. The
 * quick search resolves free text and replays a match through the same handlers, so the controls
 * end up set as if used by hand.
 */
#include "find/findcontroller.h"

#include <QLocale>
#include <cmath>

#include "core/settings/paramstore.h"
#include "core/textcodec.h"
#include "core/texthelpers.h"
#include "find/findgroups.h"
#include "find/nametables.h"
#include "info/deepskynames.h"
#include "vur/findsearch.h"
#include "vur/publishedstars.h"
#include "vur/vur.h"

namespace qor::find {

using core::IntKey;
using core::StrKey;

namespace {

// Messages of the star group, by catalogue: missing, malformed, not found.
struct StarMessages {
    // A 0 for malformed marks a catalogue whose branch accepts free text and so has no such
    // refusal.
    int missing, malformed, notFound;
};

// Callers that pass constData() into a search keep the result in a local, because the pointer
// lives only as long as the array.
QByteArray bytes(const QString &text) { return core::encodeWindows1252(text); }

} // namespace

// Reads a decimal number in the user's locale, then in the C locale, and rounds it. `value` is
// written only on success, so a caller must test the result before using it.
bool DecimalToInt32(const QString &text, std::int32_t &value)
{
    bool ok = false;
    double v = QLocale().toDouble(text, &ok);
    if (!ok)
        v = QLocale::c().toDouble(text, &ok);
    // NaN has to go here: it compares false with both limits below and would reach the cast.
    if (!ok || !std::isfinite(v))
        return false;
    // The default rounding mode rounds halves to the even neighbour.
    const double r = std::nearbyint(v);
    // The range is tested after rounding and before the cast, which is undefined outside 32 bits:
    // 2147483647.4 rounds to 2147483647 and passes, 2147483647.5 rounds to 2147483648 and is
    // refused.
    if (r < -2147483648.0 || r > 2147483647.0)
        return false;
    value = std::int32_t(r);
    return true;
}

FindController::FindController(core::ParamStore &params, FindServices services)
    : m_params(params), m_services(std::move(services))
{
}

// Like the other small wrappers here, this skips a service that is not set, so the searches run
// without a user interface. In this file code 10 opens a search and code 1 ends it.
void FindController::status(int code) const
{
    if (m_services.status)
        m_services.status(code);
}

void FindController::message(int uiText) const
{
    if (m_services.message)
        m_services.message(uiText);
}

void FindController::hourglass(bool on) const
{
    if (m_services.hourglass)
        m_services.hourglass(on);
}

void FindController::focus(FindControl c) const
{
    // The quick search runs the same find commands, so the focus may be asked for while the find
    // window is not visible; then nothing moves.
    if (findVisible() && m_services.focus)
        m_services.focus(c);
}

void FindController::Load(const QStringList &solsys, const QStringList &constellations,
                          const QStringList &commonNames, const QString &nameEntry)
{
    // Both busy flags start clear; they are non-zero only while cbStarName_Click or
    // txtStarData_Change is changing the other's value.
    StarNameClickBusy = StarDataChangeBusy = 0;
    solsysNames = solsys;
    solsysIndex = solsysNames.isEmpty() ? -1 : 0;
    // The empty first entry stands for "no catalogue"; with it cmdFindOstraatlas_Click searches by
    // the typed number alone.
    ostraNames = QStringList{QString()} + AtlasCatalogueNames();
    ostraIndex = -1;
    starChoices = StarCatalogueChoices(nameEntry);
    lstFindStar_Click(0);
    // The name list starts disabled whatever the selection of entry 0 has just set.
    starNameEnabled = false;
    starNames = ProperStarNames();
    starNameIndex = -1;
    deepSkyNames = DeepSkyCatalogueChoices();
    deepSkyIndex = 0;
    deepSkyCommonNames = commonNames.mid(0, 512);
    deepSkyCommonIndex = deepSkyCommonNames.isEmpty() ? -1 : 0;
    // Must come before ActivateConstellations, which skips selecting a constellation while this
    // flag is set.
    BayerListFailed = 0;
    ActivateConstellations(constellations);
}

// Takes up names that have changed since Load. The constellations are rebuilt each time their
// service is set, the deep-sky common names only when the list differs.
void FindController::Activate()
{
    if (m_services.constellationNames)
        ActivateConstellations(m_services.constellationNames());
    if (!m_services.deepSkyCommonNames)
        return;
    const QStringList names = m_services.deepSkyCommonNames().mid(0, 512);
    if (names == deepSkyCommonNames)
        return;
    // The chosen name is read before the list is replaced, so the selection follows the name and
    // not the row: the second of A, B, C is found again as the third of X, A, B. An index of -1
    // gives an empty string.
    const QString chosen = deepSkyCommonNames.value(deepSkyCommonIndex);
    deepSkyCommonNames = names;
    deepSkyCommonIndex = chosen.isEmpty() ? -1 : int(deepSkyCommonNames.indexOf(chosen));
    // A name that has gone, or no earlier choice, falls back to the first row; -1 is left only for
    // an empty list.
    if (deepSkyCommonIndex < 0)
        deepSkyCommonIndex = deepSkyCommonNames.isEmpty() ? -1 : 0;
}

// Lighter than Activate: an unchanged list is left alone, so the selected constellation and
// designation stay as they are.
void FindController::followConstellationNames()
{
    if (!m_services.constellationNames)
        return;
    const QStringList names = m_services.constellationNames();
    // mid(1) leaves out the empty entry that ActivateConstellations puts in front of the names.
    if (constellationEntries.isEmpty() || constellationEntries.mid(1) != names)
        ActivateConstellations(names);
}

// Rebuilds the constellation list behind an empty first entry and selects the remembered name
// again. Row 0 therefore means no constellation, and a service name at position i stands in row i
// + 1.
void FindController::ActivateConstellations(const QStringList &activeConstellationNames)
{
    bayerFlams.clear();
    bayerFlamsIndex = -1;
    bayerFlamsEnabled = false;
    constellationEntries.clear();
    // Read before the constellation is selected, because cbConstellationName_Click loads Bayer or
    // Flamsteed designations according to it.
    flamsteedOption = m_params.get(IntKey::Constellation_BF) != 0;
    constellationEntries << QString() << activeConstellationNames;
    int entry = int(constellationEntries.indexOf(m_params.get(StrKey::Constellation_find_name)));
    // A remembered name that is not in this list, for instance after the names changed language,
    // selects the empty entry.
    if (entry < 0)
        entry = 0;
    // Once the Bayer list has failed to load, activating again does not try it again or repeat its
    // message; Load clears the flag.
    if (!BayerListFailed)
        cbConstellationName_Click(entry);
}

// ---------------------------------------------------------------- stars

void FindController::lstFindStar_Click(int index)
{
    // The row is stored unchecked; cmdFindStar_Click tests its range.
    starChoice = index;
    starNameEnabled = index == StarChoiceName;
}

// Picking a name and typing an identifier exclude each other. While StarNameClickBusy is set,
// txtStarData_Change keeps starNameIndex, so the new pick survives if clearing the text brings a
// change event.
void FindController::cbStarName_Click(int index)
{
    starNameIndex = index;
    StarNameClickBusy = -1;
    if (!StarDataChangeBusy)
        starData.clear();
    StarNameClickBusy = 0;
}

void FindController::txtStarData_Change(const QString &text)
{
    starData = text;
    if (StarNameClickBusy)
        return;
    // The counterpart of StarNameClickBusy: a list click arising from the reset of starNameIndex
    // leaves the typed text alone.
    StarDataChangeBusy = -1;
    starNameIndex = -1;
    StarDataChangeBusy = 0;
}

// Finds a star by the chosen catalogue. Each branch first sets its messages, then refuses missing
// or malformed input before any busy indication, then searches. An identifier that is well formed
// but out of range counts as not found, not as malformed.
void FindController::cmdFindStar_Click()
{
    if (starChoice < 0 || starChoice >= starChoices.size())
        return;
    const QString entry = starChoices[starChoice];
    const QString id = starData;
    double ra = 0, dec = 0;
    std::int32_t error = 0;
    std::int16_t result = -1;
    bool keepFocus = false;
    StarMessages m{};
    // Runs the call between the busy indications and reports; false when not found.
    auto run = [&](const std::function<std::int16_t()> &call) {
        // `m` and `keepFocus` are captured by reference and must be set before run is called; `ra`
        // and `dec` are read after the call has filled them.
        status(10);
        hourglass(true);
        result = call();
        status(1);
        hourglass(false);
        // Zero and above mean found. ShowSearchResult ends the busy state a second time, which
        // changes nothing.
        if (result >= 0) {
            ShowSearchResult(ra, dec);
            return;
        }
        message(m.notFound);
        if (!keepFocus)
            focus(FindControl::StarData);
    };
    auto refuse = [&](int text) {
        // Nothing has been started at this point, so there is no hourglass or status to take back.
        message(text);
        focus(FindControl::StarData);
    };
    const auto pm = [this](IntKey k) { return m_params.get(k); };
    std::int32_t n = 0;
    if (entry == QLatin1String("SAO") || entry == QLatin1String("HD")) {
        const bool sao = entry == QLatin1String("SAO");
        m = sao ? StarMessages{82, 81, 83} : StarMessages{6820, 6821, 6823};
        if (id.isEmpty())
            return refuse(m.missing);
        // This asks only whether the text is a number in either locale; whether it fits 32 bits is
        // settled separately, since the two cases give different messages.
        bool number = false;
        QLocale().toDouble(id, &number);
        if (!number)
            QLocale::c().toDouble(id, &number);
        if (!number)
            return refuse(m.malformed);
        // For SAO, "abc" was refused above with 81, while 99999999999 is a number that does not
        // fit: the call gives -1 and message 83. A fraction is rounded, so 2.5 searches for 2.
        const bool fits = DecimalToInt32(id, n);
        return run([&]() -> std::int16_t {
            if (!fits)
                return -1;
            return sao ? vur::SearchSaoNum(n, ra, dec) : vur::SearchHD(n, ra, dec, error);
        });
    }
    if (entry == QLatin1String("Tycho-2")) {
        m = {753, 755, 754};
        if (id.isEmpty())
            return refuse(m.missing);
        const StarIdentifierCall c = ParseStarIdentifier(id, 4);
        if (c.catalogue == StarIdentifierCall::Catalogue::None)
            return refuse(m.malformed);
        return run([&]() -> std::int16_t {
            // inRange is tested before the parts are narrowed to 16 bits, as a part cut short
            // could name another star.
            if (!c.inRange)
                return -1;
            return vur::SearchTycho2(pm(IntKey::Staradv_tycho2pm), std::int16_t(c.parts[0]), std::int16_t(c.parts[1]),
                                     std::int16_t(c.parts[2]), ra, dec, error);
        });
    }
    if (entry == QLatin1String("Hipparcos")) {
        m = {6178, 6179, 6180};
        if (id.isEmpty())
            return refuse(m.missing);
        // Here the integer test decides what is malformed; the parser's result serves for the
        // range and the number.
        if (!core::IsSignedInteger(id))
            return refuse(m.malformed);
        const StarIdentifierCall c = ParseStarIdentifier(id, 17);
        return run([&]() -> std::int16_t {
            return c.inRange ? vur::SearchHipparcos(pm(IntKey::Staradv_hipparcospm), c.parts[0], ra, dec, error) : -1;
        });
    }
    if (entry == QLatin1String("UCAC3") || entry == QLatin1String("UCAC4") || entry == QLatin1String("URAT1")) {
        const bool urat = entry == QLatin1String("URAT1");
        m = entry == QLatin1String("UCAC3") ? StarMessages{6810, 6811, 6812}
            : urat                          ? StarMessages{8532, 8533, 8534}
                                            : StarMessages{7272, 7273, 7274};
        if (id.isEmpty())
            return refuse(m.missing);
        // URAT1 turns down a bare integer before the parser sees it; for the UCAC catalogues the
        // parser alone decides.
        if (urat && core::IsSignedInteger(id))
            return message(m.malformed); // the focus stays where it is
        const StarIdentifierCall c = ParseStarIdentifier(id, urat ? 33 : 22);
        if (c.catalogue == StarIdentifierCall::Catalogue::None)
            return refuse(m.malformed);
        const bool ucac3 = entry == QLatin1String("UCAC3");
        return run([&]() -> std::int16_t {
            if (!c.inRange)
                return -1;
            const auto zone = std::int16_t(c.parts[0]);
            if (urat)
                return vur::SearchURAT1(zone, c.parts[1], pm(IntKey::Staradv_urat1pm), ra, dec, error);
            // Both UCAC searches also need the form the parser recognised, because it tells them
            // how to take the two parts.
            return ucac3 ? vur::SearchUCAC3ByID(c.form, zone, c.parts[1], pm(IntKey::Staradv_ucac3pm), ra, dec, error)
                         : vur::SearchUCAC4ByID(c.form, zone, c.parts[1], pm(IntKey::Staradv_ucac4pm), ra, dec, error);
        });
    }
    if (entry == QLatin1String("NOMAD")) {
        m = {6215, 6216, 6217};
        if (id.isEmpty())
            return refuse(m.missing);
        const StarIdentifierCall c = ParseStarIdentifier(id, 18);
        if (c.catalogue == StarIdentifierCall::Catalogue::None)
            return refuse(m.malformed);
        return run([&]() -> std::int16_t {
            return c.inRange ? vur::SearchNOMAD(pm(IntKey::Staradv_nomadpm), std::int16_t(c.parts[0]), c.parts[1], ra,
                                                dec, error)
                             : -1;
        });
    }
    if (entry == QLatin1String("GCVS")) {
        m = {6401, 0, 6402};
        if (id.isEmpty())
            return refuse(m.missing);
        const QByteArray b = bytes(id);
        // The lambda only borrows `b`; that holds because run makes the call before it returns.
        return run([&] { return vur::SearchGCVSbyName(b.constData(), ra, dec, error); });
    }
    if (entry == QLatin1String("WDS")) {
        m = {6870, 6872, 6871};
        if (id.isEmpty())
            return refuse(m.missing);
        if (ParseStarIdentifier(id, 23).catalogue == StarIdentifierCall::Catalogue::None)
            return refuse(m.malformed);
        const QByteArray b = bytes(id);
        return run([&] { return vur::SearchWDSbyName(pm(IntKey::Staradv_wdspm), b.constData(), ra, dec, error); });
    }
    if (entry == QLatin1String("Gliese") || entry == QLatin1String("Loneos")) {
        const bool gliese = entry == QLatin1String("Gliese");
        m = gliese ? StarMessages{7961, 0, 7962} : StarMessages{6435, 0, 6436};
        if (id.isEmpty())
            return refuse(m.missing);
        const QByteArray b = bytes(id);
        return run([&] {
            // The prefix is added here, so the user types the bare designation: "581" is searched
            // as "gl 581".
            return gliese ? vur::SearchGliese(QByteArray("gl " + b).constData(), ra, dec, error)
                          : vur::SearchLoneos(b.constData(), ra, dec, error);
        });
    }
    if (starChoice == StarChoiceName) {
        m = {86, 0, 87};
        QString name = id;
        // Typed text wins over the list; the picked name is used only when the text is empty.
        if (name.isEmpty() && starNameIndex >= 0 && starNameIndex < starNames.size())
            name = starNames[starNameIndex];
        if (name.isEmpty())
            return refuse(m.missing);
        // A name that is not found leaves the focus where it is; a missing name has already been
        // refused above, with the focus moved.
        keepFocus = true;
        const QByteArray b = bytes(name);
        std::int32_t sao = 0;
        return run([&] { return vur::SearchSaoName(b.constData(), ra, dec, sao); });
    }
}

// ---------------------------------------------------------------- constellations

void FindController::optConstellBF_Click(bool flamsteed)
{
    // The option is set before the constellation is selected again, because that call reads it to
    // choose the list and the remembered designation.
    flamsteedOption = flamsteed;
    m_params.set(IntKey::Constellation_BF, flamsteed ? 1 : 0);
    cbConstellationName_Click(constellationIndex);
}

// Selects a constellation, loads its designations for the current option and selects the one
// remembered for that option. An empty entry only disables the designation list; the remembered
// constellation name is kept.
void FindController::cbConstellationName_Click(int index)
{
    constellationIndex = index;
    const QString name = index >= 0 && index < constellationEntries.size() ? constellationEntries[index] : QString();
    if (name.isEmpty()) {
        bayerFlamsEnabled = false;
        return;
    }
    m_params.set(StrKey::Constellation_find_name, name);
    bool ok = false;
    const QStringList list = ConstellationDesignations(name, flamsteedOption, &ok);
    if (!ok) {
        // A failed Flamsteed list is reported each time. A failed Bayer list also sets
        // BayerListFailed, which stops the automatic selection in ActivateConstellations, and is
        // reported only if data error messages are enabled.
        if (flamsteedOption) {
            message(930);
        } else {
            BayerListFailed = -1;
            if (m_services.dataErrorMessagesEnabled && m_services.dataErrorMessagesEnabled())
                message(929);
        }
        return;
    }
    bayerFlams = list;
    bayerFlamsIndex = -1;
    // Bayer and Flamsteed designations are remembered apart, so switching the option back and
    // forth does not mix them.
    const QString remembered =
        m_params.get(flamsteedOption ? StrKey::Constellation_find_flamsteed : StrKey::Constellation_find_bayer);
    int select = int(bayerFlams.indexOf(remembered));
    if (select < 0)
        select = 0;
    // The click also stores the selection, so when the remembered designation does not occur in
    // this constellation, the first one replaces it in the parameters.
    if (!bayerFlams.isEmpty())
        cbConstellationBayerFlams_Click(select);
    bayerFlamsEnabled = true;
}

void FindController::cbConstellationBayerFlams_Click(int index)
{
    bayerFlamsIndex = index;
    if (index < 0 || index >= bayerFlams.size())
        return;
    const QString text = bayerFlams[index];
    if (!flamsteedOption)
        m_params.set(StrKey::Constellation_find_bayer, text);
    else
        m_params.set(StrKey::Constellation_find_flamsteed, core::IsSignedInteger(text) ? text : QStringLiteral("0"));
}

// Searches for the constellation, or for one of its stars if a designation is selected.
void FindController::cmdFindConstellation_Click()
{
    const QString name = constellationIndex >= 0 && constellationIndex < constellationEntries.size()
                             ? constellationEntries[constellationIndex]
                             : QString();
    if (name.isEmpty()) {
        message(84);
        focus(FindControl::ConstellationName);
        return;
    }
    status(10);
    hourglass(true);
    const QString entry = bayerFlamsIndex >= 0 && bayerFlamsIndex < bayerFlams.size() ? bayerFlams[bayerFlamsIndex]
                                                                                      : QString();
    const QByteArray n = bytes(name);
    // Only one of `letter` and `number` carries the designation. With Flamsteed and entry "61" the
    // letter is empty and the number 61; with Bayer the letter is the entry and the number -1.
    // With no entry both stay blank, as "" and -1.
    const QByteArray letter = bytes(flamsteedOption ? QString() : entry);
    const std::int16_t number = flamsteedOption && !entry.isEmpty() ? std::int16_t(entry.toShort()) : std::int16_t(-1);
    double ra = 0, dec = 0;
    std::int32_t error = 0;
    const bool found = vur::SearchConstellation(n.constData(), letter.constData(), number, ra, dec, error) >= 0;
    endSearch(found, ra, dec, 85, FindControl::ConstellationName);
}

// ---------------------------------------------------------------- deep sky

void FindController::cmdFindDeepSky_Click()
{
    const QString catalogue = deepSkyIndex >= 0 && deepSkyIndex < deepSkyNames.size() ? deepSkyNames[deepSkyIndex]
                                                                                       : QString();
    // The catalogue code for the searches below; PGC has its own search and does not use it.
    const std::uint8_t code = catalogue == QLatin1String("NGC")       ? 1
                              : catalogue == QLatin1String("IC")      ? 2
                              : catalogue == QLatin1String("Messier") ? 3
                                                                      : 0;
    const bool pgc = catalogue == QLatin1String("PGC");
    const QString number = deepSkyNumber;
    bool accepted = !number.isEmpty();
    // Only PGC and Messier entries must be plain numbers. The others may carry a suffix or
    // component, which is left to the search or to ParseCatalogueDesignation.
    if (accepted && (pgc || code == 3)) {
        QLocale().toDouble(number, &accepted);
        if (!accepted)
            QLocale::c().toDouble(number, &accepted);
    }
    if (!accepted) {
        message(254);
        focus(FindControl::DeepSkyNumber);
        return;
    }
    if (m_services.warnIfFiltersActive)
        m_services.warnIfFiltersActive();
    status(10);
    hourglass(true);
    double ra = 0, dec = 0;
    std::int32_t error = 0;
    std::int16_t result = -1;
    const std::int16_t database = m_params.get(IntKey::Deepsky_database);
    // With these three databases the designation is split into number, suffix and component and
    // searched by these parts; with the others the text goes to the search as typed. PGC takes its
    // own way whatever the database.
    if (!pgc && (database == 11 || database == 21 || database == 34)) {
        std::int16_t n = 0, component = 0;
        QString suffix;
        if (!info::ParseCatalogueDesignation(number, n, suffix, component)) {
            // The busy state has already begun, so this early exit must end it itself.
            hourglass(false);
            message(979);
            focus(FindControl::DeepSkyNumber);
            status(1);
            return;
        }
        // A suffix made of one null character means no suffix and is passed as an empty string.
        const QByteArray s = bytes(suffix == QString(QChar(0)) ? QString() : suffix);
        result = vur::SearchRngcicObject(code, n, s.constData(), component, ra, dec, error);
    } else if (pgc) {
        std::int32_t n = 0;
        // A number beyond 32 bits is no PGC number: not found.
        result = DecimalToInt32(number, n) ? vur::SearchPgc(n, ra, dec, error) : std::int16_t(-3);
    } else {
        const QByteArray b = bytes(number);
        result = vur::SearchDeepSkyObject(code, b.constData(), ra, dec, error);
    }
    if (result >= 0) {
        ShowSearchResult(ra, dec);
        return;
    }
    status(1);
    hourglass(false);
    // -2 and -3 have messages of their own; every other negative result is reported together with
    // the error code of the search.
    if (result == -2)
        message(255);
    else if (result == -3)
        message(6717);
    else if (m_services.errorMessage2)
        m_services.errorMessage2(256, error);
    focus(FindControl::DeepSkyNumber);
}

void FindController::cmdFindDeepSkyCommonNames_Click()
{
    const QString name = deepSkyCommonIndex >= 0 && deepSkyCommonIndex < deepSkyCommonNames.size()
                             ? deepSkyCommonNames[deepSkyCommonIndex]
                             : QString();
    // Without a lookup the identifier stays empty and is refused like an unknown name, before the
    // busy state begins.
    const QString id = deepSkyIdByName ? deepSkyIdByName(name, 0) : QString();
    // Only identifiers of these three catalogues are passed on to SearchDeepSkyIdentifier.
    if (id.isEmpty() || !(id.startsWith(QLatin1String("NGC")) || id.startsWith(QLatin1String("IC")) ||
                          id.startsWith(QLatin1String("Messier")))) {
        message(8301);
        return;
    }
    status(10);
    hourglass(true);
    double ra = 0, dec = 0;
    const bool ok = SearchDeepSkyIdentifier(id, m_params.get(IntKey::Deepsky_database), ra, dec);
    hourglass(false);
    if (ok) {
        // The common-name search only centres and marks the chart.
        if (m_services.ensureVisible)
            m_services.ensureVisible(ra, dec);
        status(1);
        return;
    }
    message(8301);
    status(1);
}

// ---------------------------------------------------------------- solar system

void FindController::cmdFindSolsys_Click()
{
    // The busy state is ended here although this method has not started it, so the exit leaves the
    // idle indications in any case.
    if (solsysIndex < 0 || solsysIndex >= solsysNames.size()) {
        status(1);
        hourglass(false);
        message(426);
        focus(FindControl::SolsysName);
        return;
    }
    m_params.set(StrKey::Solsys_find_object, solsysNames[solsysIndex]);
    status(10);
    hourglass(true);
    double ra = 0, dec = 0;
    // The service gets the row and not the name, so the order of solsysNames must match the
    // numbering it expects.
    if (m_services.solarSystemPosition)
        m_services.solarSystemPosition(solsysIndex, ra, dec);
    ShowSearchResult(ra, dec);
}

void FindController::cmdFindOstraatlas_Click()
{
    const QString catalogue = ostraNames.value(ostraIndex);
    const QString object = ostraObjects.value(ostraObjectIndex);
    // Refused with 91: neither catalogue nor number, or a catalogue other than the NGC without an
    // object. The NGC without an object is told apart below, by whether a number was typed.
    if ((catalogue.isEmpty() && ostraNumber.isEmpty()) || (!catalogue.isEmpty() && object.isEmpty() &&
                                                           catalogue != QLatin1String("New General Catalogue (NGC)"))) {
        message(91);
        return;
    }
    if (catalogue == QLatin1String("New General Catalogue (NGC)") && object.isEmpty()) {
        message(ostraNumber.isEmpty() ? 89 : 90);
        return;
    }
    if (m_services.warnIfFiltersActive)
        m_services.warnIfFiltersActive();
    status(10);
    hourglass(true);
    double ra = 0, dec = 0;
    // The typed number is passed only when no catalogue is chosen; otherwise catalogue and object
    // identify the target. An unset service counts as not found.
    const bool ok = m_services.searchAtlasObject &&
                    m_services.searchAtlasObject(catalogue.isEmpty() ? ostraNumber : QString(), catalogue, object, ra, dec);
    endSearch(ok, ra, dec, 92, FindControl::FindOstrapredef);
}

// Common ending of the constellation and atlas searches. The caller has begun the busy state, and
// both ways out end it.
void FindController::endSearch(bool found, double ra, double dec, int notFoundText, FindControl then)
{
    if (found) {
        ShowSearchResult(ra, dec);
        return;
    }
    status(1);
    hourglass(false);
    message(notFoundText);
    focus(then);
}

// ---------------------------------------------------------------- common ending

void FindController::ShowSearchResult(double ra, double dec)
{
    // Centring comes first and with full precision, while the busy state still shows; the
    // information step below uses values narrowed to float.
    if (m_services.ensureVisible)
        m_services.ensureVisible(ra, dec);
    status(1);
    hourglass(false);
    // Without an information display the search ends here, and the find window is not activated
    // either.
    if (!(m_services.informationShown && m_services.informationShown()))
        return;
    const float r = float(ra), d = float(dec);
    // If no object can be selected at the place, the bare position is shown instead.
    if (m_services.selectObjectByCoordinates && m_services.selectObjectByCoordinates(r, d)) {
        if (m_services.showCurrentObjectInformation)
            m_services.showCurrentObjectInformation();
    } else if (m_services.showFoundPosition) {
        m_services.showFoundPosition(r, d);
    }
    // Done last, so the find window is the active one even if showing the information activated
    // another.
    if (findVisible() && m_services.activateFind)
        m_services.activateFind();
}

// ---------------------------------------------------------------- quick search

QuickSearchSettings FindController::quickSettings() const
{
    const core::ParamStore &p = m_params;
    // A copy of the parameters for one search; a setting changed later takes effect at the next
    // call.
    QuickSearchSettings s;
    s.Star_database = p.get(IntKey::Star_database);
    s.Display_stars = p.get(IntKey::Display_stars);
    s.Solsys_display = p.get(IntKey::Solsys_display);
    s.Deepsky_database = p.get(IntKey::Deepsky_database);
    s.Display_deepsky = p.get(IntKey::Display_deepsky);
    s.Deepsky_extobj = p.get(IntKey::Deepsky_extobj);
    s.Display_user_catalogues = p.get(IntKey::Display_user_catalogues);
    s.Display_dynamic_catalogues = p.get(IntKey::Display_dynamic_catalogues);
    s.Display_asterisms = p.get(IntKey::Display_asterisms);
    s.Display_artificial_satellites = p.get(IntKey::Display_artificial_satellites);
    s.Solsys_ac = p.get(IntKey::Solsys_ac);
    s.Constellation_name_type = p.get(IntKey::Constellation_name_type);
    if (m_services.largerFieldSide)
        s.largerFieldSide = m_services.largerFieldSide();
    s.star.Staradv_tycho2pm = p.get(IntKey::Staradv_tycho2pm);
    s.star.Staradv_hipparcospm = p.get(IntKey::Staradv_hipparcospm);
    s.star.Staradv_nomadpm = p.get(IntKey::Staradv_nomadpm);
    s.star.Staradv_ucac3pm = p.get(IntKey::Staradv_ucac3pm);
    s.star.Staradv_ucac4pm = p.get(IntKey::Staradv_ucac4pm);
    s.star.Staradv_urat1pm = p.get(IntKey::Staradv_urat1pm);
    s.star.Staradv_wdspm = p.get(IntKey::Staradv_wdspm);
    s.star.Staradv_gaiapm = p.get(IntKey::Staradv_gaiapm);
    // Without a work folder the USNO-B folder keeps its default.
    if (!workFolder.isEmpty())
        s.star.usnobFolder = workFolder + QStringLiteral("/usnob");
    return s;
}

// Replays the match as if the user had set the controls and pressed Find. The indices of the
// outcome refer to the lists that txtQuickSearch_Enter handed to the resolver.
void FindController::applyHandOver(const QuickSearchOutcome &o)
{
    switch (o.group) {
    case FindGroup::SolarSystem:
        solsysIndex = o.listIndex;
        cmdFindSolsys_Click();
        break;
    case FindGroup::Star:
        lstFindStar_Click(o.listIndex);
        // Either call cancels the other kind of input: the name click empties the text, which
        // would otherwise win in cmdFindStar_Click, and the text change drops the picked name.
        if (o.listIndex == StarChoiceName) {
            cbStarName_Click(o.secondIndex);
        } else {
            txtStarData_Change(o.text);
        }
        cmdFindStar_Click();
        break;
    case FindGroup::Constellation:
        cbConstellationName_Click(o.listIndex);
        // Comes after the constellation is chosen, since changing the option reloads the
        // designations of the current constellation.
        if (flamsteedOption != o.flamsteed)
            optConstellBF_Click(o.flamsteed);
        // Loading the list has selected a remembered designation. It is dropped here, so a match
        // on the constellation alone, with a negative secondIndex, does not search for that star.
        bayerFlamsIndex = -1;
        if (o.secondIndex >= 0)
            cbConstellationBayerFlams_Click(o.secondIndex);
        cmdFindConstellation_Click();
        break;
    case FindGroup::DeepSky:
        deepSkyIndex = o.listIndex;
        deepSkyNumber = o.text;
        cmdFindDeepSky_Click();
        break;
    case FindGroup::Atlas: {
        ostraIndex = o.listIndex;
        ostraNumber = o.text;
        bool ok = false;
        // The object list is fetched first because secondIndex is a row in it, and
        // cmdFindOstraatlas_Click reads the object from there.
        ostraObjects = m_services.atlasObjectList ? m_services.atlasObjectList(ostraNames.value(ostraIndex), o.text, ok)
                                                  : QStringList();
        ostraObjectIndex = o.secondIndex;
        cmdFindOstraatlas_Click();
        break;
    }
    case FindGroup::None:
        break;
    }
}

// Resolves the quick search text, acts on the outcome and also returns it to the caller. An empty
// text gives a default outcome and touches nothing.
QuickSearchOutcome FindController::txtQuickSearch_Enter()
{
    QuickSearchOutcome o;
    if (quickSearchText.isEmpty())
        return o;
    // Must precede the copying of the tables, so that a constellation row in the outcome fits the
    // list applyHandOver will index.
    followConstellationNames();
    QuickSearchTables tables = quickTables;
    if (m_services.chartPlaces)
        m_services.chartPlaces(tables);
    // The controller's own lists are set after chartPlaces has run, so they replace whatever it
    // put there and the returned rows stay valid for the controls.
    tables.solsysNames = solsysNames;
    tables.starNames = starNames;
    tables.constellationEntries = constellationEntries;
    tables.ostraNames = ostraNames;
    tables.deepSkyNames = deepSkyNames;
    QuickSearchHooks hooks = quickHooks;
    // Hooks set from outside take precedence; the defaults fill only the empty ones, in a local
    // copy that leaves quickHooks as it was.
    if (!hooks.bayerFlamsList)
        hooks.bayerFlamsList = [](const QString &entry, bool flamsteed) {
            return ConstellationDesignations(entry, flamsteed);
        };
    if (!hooks.deepSkyIdByName)
        hooks.deepSkyIdByName = deepSkyIdByName;
    if (!hooks.busy)
        hooks.busy = [this](bool on) {
            status(on ? 10 : 1);
            hourglass(on);
        };
    o = ResolveQuickSearch(quickSearchText, quickSettings(), tables, hooks);
    switch (o.kind) {
    case QuickSearchOutcome::Kind::HandOver:
        applyHandOver(o);
        break;
    case QuickSearchOutcome::Kind::Position:
        ShowSearchResult(o.ra, o.dec);
        break;
    case QuickSearchOutcome::Kind::NotFound:
        if (m_services.quickSearchNotFound)
            m_services.quickSearchNotFound();
        break;
    case QuickSearchOutcome::Kind::Nothing:
        break;
    }
    return o;
}

} // namespace qor::find
