#pragma once
// The quick search as a resolver: one typed line, the settings and the tables in; a
// hand-over to a group of the Find window (its selections and texts), a position found,
// or not found out. Sources are tried in a fixed order; the first that recognises the
// text decides. The caller (FindController) applies the outcome: it sets the group's
// controls and runs its search, or ends with ShowSearchResult, or shows UI text 932.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "find/staridentifiers.h"

namespace qor::chart {
struct ConstellationNameTable;
}

namespace qor::find {

struct QuickSearchSettings {
    std::int16_t Star_database = 1;
    std::int16_t Display_stars = 1;
    std::int16_t Solsys_display = 1;
    std::int16_t Deepsky_database = 0;
    std::int16_t Display_deepsky = 1;
    std::int16_t Deepsky_extobj = 1;
    std::int16_t Display_user_catalogues = 0;
    std::int16_t Display_dynamic_catalogues = 1;
    std::int16_t Display_asterisms = 0;
    std::int16_t Display_artificial_satellites = 0;
    std::int16_t Solsys_ac = 1;
    std::int16_t Constellation_name_type = 2;
    double largerFieldSide = 1.0; // radians, of the chart view
    StarIdentifierSettings star;  // proper-motion options of step 6
};

struct NamedPlace {
    QString name;
    double ra = 0.0, dec = 0.0; // radians
};

// The lists of the Find window and the program's tables the search reads.
struct QuickSearchTables {
    QStringList solsysNames;          // cbSolsysName, body order
    QStringList starNames;            // cbStarName (ProperStarNames)
    const chart::ConstellationNameTable *constellations = nullptr;
    QStringList constellationEntries; // cbConstellationName: empty entry, then names
    QStringList ostraNames;           // cbOstraName: empty entry, then AtlasCatalogueNames
    QStringList deepSkyNames;         // cbDeepSkyName
    QString meteorWord;               // UI text 7839
    std::vector<NamedPlace> extendedObjects, asterisms, satellites;
};

// Services outside the resolver; an unset hook is a source with nothing in it.
struct QuickSearchHooks {
    using PlaceSearch = std::function<bool(const QString &text, double &ra, double &dec)>;
    // What cbConstellationBayerFlams lists once the constellation entry is chosen.
    std::function<QStringList(const QString &entry, bool flamsteed)> bayerFlamsList;
    // What cbFindOstrapredef lists for an atlas catalogue, filtered by an NGC number.
    std::function<QStringList(const QString &catalogue, const QString &numberFilter)> atlasObjects;
    std::function<QString(const QString &name, int contained)> deepSkyIdByName;
    PlaceSearch userCatalogues, beStars, exoplanetTransits, meteorShowers;
    // Step 15: pass 0 equal names, pass 1 contained names.
    std::function<bool(const QString &text, int pass, double &ra, double &dec)> asteroidComet;
    PlaceSearch starIdentifier; // step 6; unset: SearchStarIdentifier with the settings
    // Step 6 under Star_database 36: the first line of "qor_gaia.py search <id>" (empty when
    // scripts are off, the script failed or timed out).
    std::function<QString(const QString &sourceId)> gaiaScript;
    std::function<void(bool on)> busy;
};

enum class FindGroup { None, SolarSystem, Star, Constellation, Atlas, DeepSky };

struct QuickSearchOutcome {
    enum class Kind { Nothing, HandOver, Position, NotFound };
    Kind kind = Kind::Nothing;
    int step = 0; // the step that decided (17: not found)
    FindGroup group = FindGroup::None;
    // Hand-over: the first list's selection (cbSolsysName, lstFindStar,
    // cbConstellationName, cbOstraName, cbDeepSkyName), the second list's selection
    // (cbStarName, cbConstellationBayerFlams, cbFindOstrapredef; -1 none), the option and
    // the text (txtStarData, txtDeepSkyNumber, txtOstraNumber).
    int listIndex = -1;
    int secondIndex = -1;
    bool flamsteed = false;
    QString text;
    double ra = 0.0, dec = 0.0; // position found, radians
};

QuickSearchOutcome ResolveQuickSearch(const QString &typed, const QuickSearchSettings &settings,
                                      const QuickSearchTables &tables, const QuickSearchHooks &hooks);

// The deep-sky identifier search of steps 11 and 16 ("NGC 1976", "IC 434", "Messier 42"):
// found with the place, or false.
bool SearchDeepSkyIdentifier(const QString &identifier, std::int16_t deepskyDatabase, double &ra, double &dec);

} // namespace qor::find
