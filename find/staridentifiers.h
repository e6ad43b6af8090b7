#pragma once
// Star identifiers of the quick search: the form of an identifier of the star catalogue
// in use (Star_database) and its library search. Only the catalogue in use is tried; a
// text of another form is no identifier. Numbers beyond their width (16 or 32 bits) are
// not found, never wrapped.
#include <QString>
#include <cstdint>
#include <functional>

namespace qor::find {

struct StarIdentifierSettings {
    std::int16_t Staradv_tycho2pm = 1, Staradv_hipparcospm = 1, Staradv_nomadpm = 1, Staradv_ucac3pm = 1,
                 Staradv_ucac4pm = 1, Staradv_urat1pm = 1, Staradv_wdspm = 1, Staradv_gaiapm = 1;
    // The USNO-B1.0 cache of the remote query: the folder "usnob" of the work folder.
    QString usnobFolder;
};

// What the library receives for an identifier that has its catalogue's form.
struct StarIdentifierCall {
    enum class Catalogue { None, Tycho2, Gsc, Hipparcos, Nomad, Ucac3, Ucac4, Urat1, Gcvs, Wds, Gliese, Loneos, UsnoB, Gaia };
    Catalogue catalogue = Catalogue::None;
    std::int16_t form = 0;       // UCAC3/UCAC4: 0 a running number alone, 1 zone-number
    std::int32_t parts[3] = {};  // Tycho-2 / GSC parts; zone and running number
    bool inRange = true;         // false: a part beyond its width (searched as not found)
    QString text;                // GCVS, WDS, Gliese, Loneos, Gaia: the text as given
};

// The call for `text` (lower case, untrimmed) under `starDatabase`; Catalogue::None when
// the text has no form of that catalogue.
StarIdentifierCall ParseStarIdentifier(const QString &text, std::int16_t starDatabase);

// Runs the call through the library; true with the place when found. `busy` (may be
// empty) is switched on before and off after the library call. A Gaia source identifier is
// first asked of the archive script (`gaiaScript`: the first line of "qor_gaia.py search
// <id>", empty when scripts are off or it failed): two decimals "ra;dec" (radians) are the
// approximate place SearchTrovik3e starts from; anything else is not found.
bool SearchStarIdentifier(const QString &text, std::int16_t starDatabase, const StarIdentifierSettings &settings,
                          double &ra, double &dec, const std::function<void(bool)> &busy = {},
                          const std::function<QString(const QString &sourceId)> &gaiaScript = {});

// The two decimals of a Gaia script answer "ra;dec" (point as separator); false otherwise.
bool ParseGaiaAnswer(const QString &line, double &ra, double &dec);

} // namespace qor::find
