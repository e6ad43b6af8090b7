// The quick search's order of sources: meteor-shower word, solar-system bodies, proper
// star names, SAO and HD numbers, constellations with a letter or number, star
// identifiers, SAC, NGC/IC/Messier/PGC designations, user catalogues, extended objects,
// deep-sky common names (exact), dynamic catalogues, asterisms, artificial satellites,
// asteroids and comets, deep-sky common names (contained), then not found.
#include "find/quicksearch.h"

#include "chart/compute/referencelists.h"
#include "core/textcodec.h"
#include "core/texthelpers.h"
#include "find/nametables.h"
#include "info/deepskynames.h"
#include "vur/findsearch.h"

namespace qor::find {

namespace {

using Outcome = QuickSearchOutcome;

Outcome handOver(int step, FindGroup group, int listIndex, int secondIndex = -1, const QString &text = {},
                 bool flamsteed = false)
{
    Outcome o;
    o.kind = Outcome::Kind::HandOver;
    o.step = step;
    o.group = group;
    o.listIndex = listIndex;
    o.secondIndex = secondIndex;
    o.text = text;
    o.flamsteed = flamsteed;
    return o;
}

Outcome found(int step, double ra, double dec)
{
    Outcome o;
    o.kind = Outcome::Kind::Position;
    o.step = step;
    o.ra = ra;
    o.dec = dec;
    return o;
}

int firstLowerEqual(const QStringList &list, const QString &text)
{
    for (int i = 0; i < list.size(); ++i)
        if (list[i].toLower() == text)
            return i;
    return -1;
}

bool searchPlaces(const std::vector<NamedPlace> &places, const QString &text, double &ra, double &dec)
{
    for (const NamedPlace &p : places)
        if (p.name.toLower() == text) {
            ra = p.ra;
            dec = p.dec;
            return true;
        }
    return false;
}

bool isInteger(const QString &t) { return core::IsSignedInteger(t); }

// Step 4: an SAO (1) or HD (11) selection with the number text; false when none.
bool saoOrHd(const QString &text, const QString &first, const QString &rest, std::int16_t starDatabase, int &choice,
             QString &number)
{
    auto take = [&](int c, const QString &n) {
        choice = c;
        number = n;
        return true;
    };
    if (first == QLatin1String("sao") && isInteger(rest))
        return take(StarChoiceSao, rest);
    if (first == QLatin1String("s") && isInteger(rest))
        return take(StarChoiceSao, rest);
    if (isInteger(text) && starDatabase != 17 && starDatabase != 22 && starDatabase != 28 && starDatabase != 33 &&
        starDatabase != 36)
        return take(StarChoiceSao, text);
    if (text.size() > 3 && text.startsWith(QLatin1String("sao")))
        return isInteger(text.mid(3)) && take(StarChoiceSao, text.mid(3));
    if (text.size() > 1 && text.startsWith(QLatin1Char('s')))
        return isInteger(text.mid(1)) && take(StarChoiceSao, text.mid(1));
    if (first == QLatin1String("hd") && isInteger(rest))
        return take(StarChoiceHd, rest);
    if (text.size() > 2 && text.startsWith(QLatin1String("hd")) && isInteger(text.mid(2)))
        return take(StarChoiceHd, text.mid(2));
    return false;
}

// Step 8: catalogue 1 NGC, 2 IC, 3 Messier, 4 PGC and the number text; false when none.
bool deepSkyDesignation(const QString &text, const QString &first, const QString &rest, int &catalogue,
                        QString &number)
{
    if (!first.isEmpty()) {
        if (first == QLatin1String("n") || first == QLatin1String("ngc"))
            catalogue = 1;
        else if (first == QLatin1String("m") || first == QLatin1String("messier"))
            catalogue = 3;
        else if (first == QLatin1String("i") || first == QLatin1String("ic"))
            catalogue = 2;
        else if (first == QLatin1String("p") || first == QLatin1String("pgc"))
            catalogue = 4;
        else
            return false;
        number = rest;
        return true;
    }
    struct Prefix {
        const char *text;
        int longerThan;
        int catalogue;
    };
    static const Prefix prefixes[] = {{"messier", 7, 3}, {"ngc", 3, 1}, {"ic", 2, 2}, {"n", 2, 1},
                                      {"m", 1, 3},       {"i", 2, 2},   {"pgc", 3, 4}, {"p", 2, 4}};
    for (const Prefix &p : prefixes) {
        const QLatin1String prefix(p.text);
        if (text.size() > p.longerThan && text.startsWith(prefix)) {
            const QString after = text.mid(prefix.size());
            if (!isInteger(after))
                return false;
            catalogue = p.catalogue;
            number = after;
            return true;
        }
    }
    return false;
}

} // namespace

bool SearchDeepSkyIdentifier(const QString &identifier, std::int16_t deepskyDatabase, double &ra, double &dec)
{
    std::uint8_t code = 0;
    QString number;
    if (identifier.startsWith(QLatin1String("NGC"))) {
        code = 1;
        number = identifier.mid(4);
    } else if (identifier.startsWith(QLatin1String("IC"))) {
        code = 2;
        number = identifier.mid(3);
    } else if (identifier.startsWith(QLatin1String("Messier"))) {
        code = 3;
        number = identifier.mid(8);
    } else {
        return false;
    }
    std::int32_t error = 0;
    if (deepskyDatabase == 11) {
        std::int16_t n = 0, component = 0;
        QString suffix;
        if (!info::ParseCatalogueDesignation(number, n, suffix, component))
            return false;
        const QByteArray s = core::encodeWindows1252(suffix == QString(QChar(0)) ? QString() : suffix);
        return vur::SearchRngcicObject(code, n, s.constData(), component, ra, dec, error) >= 0;
    }
    const QByteArray n = core::encodeWindows1252(number);
    return vur::SearchDeepSkyObject(code, n.constData(), ra, dec, error) >= 0;
}

QuickSearchOutcome ResolveQuickSearch(const QString &typed, const QuickSearchSettings &s,
                                      const QuickSearchTables &t, const QuickSearchHooks &h)
{
    Outcome none;
    if (typed.isEmpty())
        return none;
    QString text = typed.toLower();
    QString first, rest;
    auto cut = [&] {
        first.clear();
        rest.clear();
        const int blank = text.indexOf(QLatin1Char(' '));
        if (blank >= 1) {
            first = text.left(blank);
            rest = text.mid(blank + 1);
        }
    };
    cut();
    double ra = 0.0, dec = 0.0;
    auto busySearch = [&](const QuickSearchHooks::PlaceSearch &search) {
        if (!search)
            return false;
        if (h.busy)
            h.busy(true);
        const bool ok = search(text, ra, dec);
        if (h.busy)
            h.busy(false);
        return ok;
    };

    // 1. "météore <name>": the meteor showers, then the later sources with the name alone.
    bool meteorJump = false;
    if (!first.isEmpty() && first == t.meteorWord.toLower() && s.Display_dynamic_catalogues == 1 && h.meteorShowers) {
        text = rest;
        cut();
        meteorJump = true;
    }

    if (!meteorJump) {
        // 2. Solar-system bodies.
        if (s.Solsys_display == 1) {
            const int i = firstLowerEqual(t.solsysNames, text);
            if (i >= 0)
                return handOver(2, FindGroup::SolarSystem, i);
        }
        if (s.Display_stars == 1) {
            // 3. Proper star names: the fixed list, then the French or other names the
            // library knows, mapped to the list entry of the same star.
            int i = firstLowerEqual(t.starNames, text);
            if (i < 0) {
                std::int32_t sao = 0, other = 0;
                double r = 0, d = 0;
                const QByteArray bytes = core::encodeWindows1252(text);
                if (vur::SearchProperName(bytes.constData(), r, d, sao) == 0) {
                    for (int k = 0; k < t.starNames.size() && i < 0; ++k) {
                        const QByteArray entry = core::encodeWindows1252(t.starNames[k]);
                        if (vur::SearchProperName(entry.constData(), r, d, other) == 0 && other == sao)
                            i = k;
                    }
                }
            }
            if (i >= 0)
                return handOver(3, FindGroup::Star, StarChoiceName, i);
            // 4. SAO and HD numbers.
            int choice = 0;
            QString number;
            if (saoOrHd(text, first, rest, s.Star_database, choice, number))
                return handOver(4, FindGroup::Star, choice, -1, number);
            // 5. Constellations with a Bayer letter or a Flamsteed number.
            if (t.constellations) {
                QString designation, candidate = text;
                if (!first.isEmpty() && (isInteger(first) || GreekLetterNames().contains(first))) {
                    designation = first;
                    candidate = rest;
                }
                int code = -1;
                for (int c = 0; c < chart::kConstellationCount && code < 0; ++c)
                    if (t.constellations->LatinNames[c].toLower() == candidate ||
                        t.constellations->Abbreviations[c].toLower() == candidate ||
                        t.constellations->FrenchNames[c].toLower() == candidate ||
                        t.constellations->Genitives[c].toLower() == candidate)
                        code = c;
                int entry = -1;
                if (code >= 0) {
                    QString label;
                    switch (s.Constellation_name_type) {
                    case 0: label = t.constellations->LatinNames[code]; break;
                    case 1: label = t.constellations->Abbreviations[code]; break;
                    case 2: label = t.constellations->FrenchNames[code]; break;
                    default: break;
                    }
                    if (!label.isEmpty())
                        entry = int(t.constellationEntries.indexOf(label));
                }
                if (entry >= 0) {
                    const bool flamsteed = !designation.isEmpty() && isInteger(designation);
                    const QStringList list = h.bayerFlamsList ? h.bayerFlamsList(t.constellationEntries[entry], flamsteed)
                                                              : QStringList();
                    if (designation.isEmpty())
                        // An empty letter list searches the constellation itself.
                        return handOver(5, FindGroup::Constellation, entry, list.isEmpty() ? -1 : 0);
                    const int k = flamsteed ? int(list.indexOf(designation)) : firstLowerEqual(list, designation);
                    if (k >= 0)
                        return handOver(5, FindGroup::Constellation, entry, k, {}, flamsteed);
                }
            }
            // 6. Identifiers of the star catalogue in use.
            const bool ok = h.starIdentifier ? busySearch(h.starIdentifier)
                                             : SearchStarIdentifier(text, s.Star_database, s.star, ra, dec, h.busy, h.gaiaScript);
            if (ok)
                return found(6, ra, dec);
        }
        // 7. SAC.
        if (s.Deepsky_database == 34) {
            std::int32_t error = 0;
            const QByteArray bytes = core::encodeWindows1252(text);
            if (vur::SearchSacObject(bytes.constData(), ra, dec, error) >= 0)
                return found(7, ra, dec);
        }
        // 8. NGC, Messier, IC and PGC designations.
        int catalogue = 0;
        QString number;
        if (deepSkyDesignation(text, first, rest, catalogue, number) && s.Display_deepsky == 1) {
            if (s.Deepsky_database == 5) {
                const char *names[] = {"", "New General Catalogue (NGC)", "Index Catalogue (IC)", "Messier", ""};
                const int entry = catalogue == 4 ? -1 : int(t.ostraNames.indexOf(QLatin1String(names[catalogue])));
                if (entry >= 0) {
                    const QStringList objects =
                        h.atlasObjects ? h.atlasObjects(t.ostraNames[entry], catalogue == 1 ? number : QString())
                                       : QStringList();
                    if (catalogue == 1) {
                        if (!objects.isEmpty() && objects.first() == number) {
                            Outcome o = handOver(8, FindGroup::Atlas, entry, 0, number);
                            return o;
                        }
                    } else {
                        const int k = int(objects.indexOf(number));
                        if (k >= 0)
                            return handOver(8, FindGroup::Atlas, entry, k);
                    }
                }
            } else {
                const char *names[] = {"", "NGC", "IC", "Messier", "PGC"};
                const int entry = int(t.deepSkyNames.indexOf(QLatin1String(names[catalogue])));
                if (entry >= 0)
                    return handOver(8, FindGroup::DeepSky, entry, -1, number);
            }
        }
        // 9. User catalogues.
        if (s.Display_user_catalogues == 1 && busySearch(h.userCatalogues))
            return found(9, ra, dec);
        // 10. Extended objects, on charts up to a quarter turn wide.
        if (s.Display_deepsky == 1 && s.Deepsky_extobj == 1 && s.largerFieldSide <= 3.14159265359 / 2 &&
            searchPlaces(t.extendedObjects, text, ra, dec))
            return found(10, ra, dec);
        // 11. Deep-sky common names, exact.
        if (s.Display_deepsky == 1 && h.deepSkyIdByName) {
            const QString id = h.deepSkyIdByName(text, 0);
            if (!id.isEmpty() && SearchDeepSkyIdentifier(id, s.Deepsky_database, ra, dec))
                return found(11, ra, dec);
        }
        // 12. Dynamic catalogues.
        if (s.Display_dynamic_catalogues == 1) {
            for (const auto *search : {&h.beStars, &h.exoplanetTransits, &h.meteorShowers})
                if (*search && (*search)(text, ra, dec))
                    return found(12, ra, dec);
        }
    } else if ((*(&h.meteorShowers))(text, ra, dec)) {
        return found(12, ra, dec);
    }
    // 13. Asterisms.
    if (s.Display_asterisms == 1 && searchPlaces(t.asterisms, text, ra, dec))
        return found(13, ra, dec);
    // 14. Artificial satellites.
    if (s.Display_artificial_satellites == 1 && searchPlaces(t.satellites, text, ra, dec))
        return found(14, ra, dec);
    // 15. Asteroids and comets: equal names, then contained names.
    if (s.Solsys_ac == 1 && h.asteroidComet)
        for (int pass = 0; pass < 2; ++pass)
            if (h.asteroidComet(text, pass, ra, dec))
                return found(15, ra, dec);
    // 16. Deep-sky common names, contained.
    if (s.Display_deepsky == 1 && h.deepSkyIdByName) {
        const QString id = h.deepSkyIdByName(text, 1);
        if (!id.isEmpty() && SearchDeepSkyIdentifier(id, s.Deepsky_database, ra, dec))
            return found(16, ra, dec);
    }
    Outcome o;
    o.kind = Outcome::Kind::NotFound;
    o.step = 17;
    return o;
}

} // namespace qor::find
