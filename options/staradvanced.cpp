#include "options/staradvanced.h"

#include "core/texthelpers.h"

namespace qor::options {

using core::IntKey;

const std::array<StarAdvancedTick, kStarAdvancedTickCount> &StarAdvancedTicks()
{
    // Proper-motion boxes share caption 5702, "ignore" boxes 7213 and tool tip 2183.
    static const std::array<StarAdvancedTick, kStarAdvancedTickCount> ticks{{
        {"chkGscDisplayNso", IntKey::Staradv_gscnso, 0, 756, 1115},
        {"chkGscEliminateMo", IntKey::Staradv_gscemo, 0, 8293, 2345},
        {"chkUsnoMagRB", IntKey::Staradv_usnomagrb, 1, 705, 1116},
        {"chkUsnoIgnoreNoMagStars", IntKey::Staradv_usnoinms, 1, 7213, 2183},
        {"chkTycho2ProperMotions", IntKey::Staradv_tycho2pm, 2, 5702, 1791},
        {"chkTycho2MagBV", IntKey::Staradv_tycmagbv, 2, 706, 1117},
        {"chkHipparcosColoredStars", IntKey::Staradv_hipparcoscolor, 3, 6183, 1918},
        {"chkHipparcosMagBV", IntKey::Staradv_hipmagbv, 3, 6148, 1917},
        {"chkHipparcosProperMotions", IntKey::Staradv_hipparcospm, 3, 6147, 1916},
        {"chkUCACproperMotions", IntKey::Staradv_ucacpm, 4, 5702, 1783},
        {"chkUCAC3properMotions", IntKey::Staradv_ucac3pm, 5, 5702, 2056},
        {"chkUCAC4properMotions", IntKey::Staradv_ucac4pm, 6, 5702, 2193},
        {"chkUcac4IgnoreNoMagStars", IntKey::Staradv_ucac4inms, 6, 7213, 2183},
        {"chkNOMADproperMotions", IntKey::Staradv_nomadpm, 7, 5702, 1919},
        {"chkNOMADexcludeUncertainStars", IntKey::Staradv_nomadex, 7, 6278, 1956},
        {"chkNOMADIgnoreNoMagStars", IntKey::Staradv_nomadinms, 7, 7213, 2183},
        {"chkPPMXLproperMotions", IntKey::Staradv_ppmxlpm, 8, 5702, 2158},
        {"chkPPMXLexcludeUncertainStars", IntKey::Staradv_ppmxlex, 8, 6278, 2159},
        {"chkPpmxlIgnoreNoMagStars", IntKey::Staradv_ppmxlinms, 8, 7213, 2183},
        {"chkWDSMultipleStarSymbols", IntKey::Staradv_multstarsym, 9, 6910, 2073},
        {"chkWDSColoredStars", IntKey::Staradv_wdscolor, 9, 6966, 2085},
        {"chkWDSProperMotions", IntKey::Staradv_wdspm, 9, 5702, 2364},
        {"chkGlieseColoredStars", IntKey::Staradv_gliesecolor, 11, 7937, 2313},
        {"chkCmc15IgnoreNoMagStars", IntKey::Staradv_cmc15inms, 12, 7213, 2183},
        {"chkURAT1properMotions", IntKey::Staradv_urat1pm, 13, 5702, 2406},
        {"chkUrat1IgnoreNoMagStars", IntKey::Staradv_urat1inms, 13, 7213, 2183},
        {"chkGaiaProperMotions", IntKey::Staradv_gaiapm, 14, 5702, 2407},
        {"chkGaiaIgnoreNoMagStars", IntKey::Staradv_gaiainms, 14, 7213, 2183},
        {"chkGaiaTrovikVar", IntKey::Staradv_trovikvar, 14, 8951, 2433},
    }};
    return ticks;
}

namespace {

std::vector<int> numbered(int first, int count)
{
    std::vector<int> out;
    for (int i = 0; i < count; ++i)
        out.push_back(first + i);
    return out;
}

QStringList words(const char *const *list, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QString::fromUtf8(list[i]);
    return out;
}

std::array<StarAdvancedBandGroup, kStarAdvancedBandGroupCount> makeGroups()
{
    static const char *const nomad[] = {"B", "V", "R", "J", "H", "K"};
    static const char *const ppmxl[] = {"Jmag", "Hmag", "Kmag", "b1mag", "b2mag", "r1mag", "r2mag", "imag"};
    static const char *const ucac3[] = {"Fit Model (V-R)", "Aperture (V-R)", "2MASS J", "2MASS H", "2MASS K_s"};
    static const char *const ucac4[] = {"Fit Model (V-R)", "Aperture (V-R)", "2MASS J", "2MASS H", "2MASS K_s",
                                        "APASS B",         "APASS V",        "APASS g", "APASS r", "APASS i"};
    static const char *const urat1[] = {"Mean URAT model fit magnitude", "2MASS J", "2MASS H", "2MASS K_s", "APASS B",
                                        "APASS V", "APASS g", "APASS r", "APASS i"};
    static const char *const cmc15[] = {"Sloan r' (ABv scale)", "2MASS J", "2MASS H", "2MASS Ks"};
    static const char *const gaia[] = {"G Magnitude", "BP Magnitude", "RP Magnitude"};
    std::array<StarAdvancedBandGroup, kStarAdvancedBandGroupCount> g;
    g[0] = {"optNOMADmag", IntKey::Staradv_nomadmag, 7, 6187, words(nomad, 6), numbered(1920, 6), 6, 7, 3, 1,
            "cmdNOMADpriorities", "cmdNOMADcompound"};
    g[1] = {"optPPMXLmag", IntKey::Staradv_ppmxlmag, 8, 7122, words(ppmxl, 8), numbered(2160, 8), 8, 9, 4, 0,
            "cmdPPMXLpriorities", "cmdPPMXLcompound"};
    g[2] = {"optUCAC3mag", IntKey::Staradv_ucac3mag, 5, 7122, words(ucac3, 5), {2057, 2058, 1914, 2059, 2060}, 5, 6, 1,
            0, "cmdUCAC3priorities", "cmdUCAC3compound"};
    g[3] = {"optUCAC4mag", IntKey::Staradv_ucac4mag, 6, 7122, words(ucac4, 10), numbered(2194, 10), 10, 11, 2, 0,
            "cmdUCAC4priorities", "cmdUCAC4compound"};
    g[4] = {"optURAT1mag", IntKey::Staradv_urat1mag, 13, 7122, words(urat1, 9), {}, 9, 10, 5, 0,
            "cmdURAT1priorities", "cmdURAT1compound"};
    g[5] = {"optCMC15mag", IntKey::Staradv_cmc15mag, 12, 7122, words(cmc15, 4), numbered(2341, 4), -1, -1, 0, 0};
    g[6] = {"optGaiaMag", IntKey::Staradv_gaiamag, 14, 7122, words(gaia, 3), numbered(2408, 3), -1, -1, 0, 0};
    return g;
}

} // namespace

const std::array<StarAdvancedBandGroup, kStarAdvancedBandGroupCount> &StarAdvancedBandGroups()
{
    static const auto groups = makeGroups();
    return groups;
}

int ShownBandOption(const StarAdvancedBandGroup &group, int stored)
{
    return stored >= 0 && stored < group.optionCount() ? stored : group.fallback;
}

StarAdvancedValues LoadStarAdvanced(const core::ParamStore &params)
{
    StarAdvancedValues v;
    const auto &ticks = StarAdvancedTicks();
    // A hand-edited value other than 1 shows unticked; OK then stores 0.
    for (int i = 0; i < kStarAdvancedTickCount; ++i)
        v.ticks[i] = params.get(ticks[i].key) == 1 ? 1 : 0;
    const auto &groups = StarAdvancedBandGroups();
    for (int i = 0; i < kStarAdvancedBandGroupCount; ++i)
        v.bands[i] = ShownBandOption(groups[i], params.get(groups[i].key));
    const std::int16_t size = params.get(IntKey::Staradv_asterism_size);
    v.asterismSize = size >= 1 ? QString::number(size) : QString();
    return v;
}

BandChoice ChooseBandOption(const StarAdvancedBandGroup &group, int index)
{
    BandChoice c;
    if (group.firstAvailable >= 0 && index == group.firstAvailable)
        c.prioritiesEnabled = c.storedAtOnce = true;
    else if (group.compound >= 0 && index == group.compound)
        c.compoundEnabled = c.storedAtOnce = true;
    return c;
}

std::int16_t AsterismSizeSetting(const QString &text)
{
    if (text.isEmpty() || !core::IsSignedInteger(text))
        return -1;
    bool ok = false;
    const int value = text.toInt(&ok);
    // Beyond 16 bits the size cannot be stored: no limit, as for any other unusable text.
    if (!ok || value < INT16_MIN || value > INT16_MAX)
        return -1;
    return static_cast<std::int16_t>(value);
}

bool StoreStarAdvanced(const StarAdvancedValues &values, core::ParamStore &params)
{
    bool changed = false;
    const auto &ticks = StarAdvancedTicks();
    for (int i = 0; i < kStarAdvancedTickCount; ++i) {
        changed |= params.get(ticks[i].key) != values.ticks[i];
        params.set(ticks[i].key, static_cast<std::int16_t>(values.ticks[i]));
    }
    const auto &groups = StarAdvancedBandGroups();
    for (int i = 0; i < kStarAdvancedBandGroupCount; ++i) {
        const int band = values.bands[i] < 0 ? 0 : values.bands[i];
        changed |= params.get(groups[i].key) != band;
        params.set(groups[i].key, static_cast<std::int16_t>(band));
    }
    params.set(IntKey::Staradv_asterism_size, AsterismSizeSetting(values.asterismSize));
    return changed;
}

} // namespace qor::options
