#include "app/toolbars/toolbartable.h"

#include <cstring>

namespace qor::app {

namespace {

using S = ButtonStyle;

constexpr ToolBarRow kMain[] = {
    {"open", 1, S::Button, 1415, 0},
    {"save", 2, S::Button, 1416, 0},
    {"", 0, S::Separator, 0, 0},
    {"zoomIn", 3, S::Button, 1247, 0},
    {"zoomOut", 4, S::Button, 1249, 0},
    {"back", 5, S::Button, 1250, 0},
    {"next", 6, S::Button, 1251, 0},
    {"right", 7, S::Button, 1281, 0},
    {"left", 8, S::Button, 1282, 0},
    {"up", 9, S::Button, 1283, 0},
    {"down", 10, S::Button, 1284, 0},
    {"", 0, S::Separator, 0, 0},
    {"fieldDef", 11, S::Button, 1288, 0},
    {"find", 12, S::Button, 1289, 0},
    {"", 0, S::Separator, 0, 0},
    {"grid", 13, S::Check, 1252, 0},
    {"gridType", 14, S::DropDown, 1253, 0},
    {"meridian", 15, S::Check, 1402, 0},
    {"constellations", 16, S::Check, 1254, 0},
    {"constellationNames", 17, S::Check, 1255, 0},
    {"milkyway", 18, S::Check, 1841, 0},
    {"horizon", 19, S::Check, 1256, 0},
    {"ecliptic", 20, S::Check, 1257, 0},
    {"equator", 21, S::Button, 2336, 0},
    {"labels", 22, S::Check, 1905, 0},
    {"tags", 23, S::Check, 2038, 0},
    {"starsBw", 24, S::Check, 1285, 0},
    {"syntheticSky", 25, S::Check, 2039, 0},
    {"skybackground", 26, S::Check, 1877, 0},
    {"fullscreen", 27, S::Button, 1904, 0},
    {"nightVision", 28, S::Check, 2040, 0},
    {"", 0, S::Separator, 0, 0},
    {"stars", 29, S::Check, 1258, 0},
    {"deepSky", 30, S::Check, 1259, 0},
    {"solsys", 31, S::Check, 1260, 0},
    {"solsyspaths", 32, S::Check, 1404, 0},
    {"ac", 33, S::Check, 1261, 0},
    {"artsat", 34, S::Check, 2398, 0},
    {"usercat", 35, S::Check, 2062, 0},
    {"dynacat", 36, S::Check, 2063, 0},
    {"asterisms", 37, S::Check, 2098, 0},
    {"", 0, S::Separator, 0, 0},
    {"south", 38, S::Button, 1262, 0},
    {"north", 39, S::Button, 1263, 0},
    {"east", 40, S::Button, 1264, 0},
    {"west", 41, S::Button, 1265, 0},
    {"field", 42, S::Button, 1266, 0},
    {"horizview", 43, S::Button, 1546, 0},
    {"", 0, S::Separator, 0, 0},
    {"location", 44, S::Button, 1267, 0},
    {"date", 45, S::Button, 1268, 0},
    {"control", 46, S::Check, 1903, 0},
    {"", 0, S::Separator, 0, 0},
    {"solsystraj", 47, S::Button, 2331, 0},
    {"actool", 48, S::Button, 1269, 0},
    {"ephemeris", 49, S::Button, 1338, 0},
    {"sunriseset", 50, S::Button, 2312, 0},
    {"moonPhases", 51, S::Button, 2041, 0},
    {"logbook", 52, S::Button, 2274, 0},
    {"planetPos", 53, S::Button, 2042, 0},
    {"planetVisi", 54, S::Button, 2142, 0},
    {"eclipticView", 55, S::Button, 2043, 0},
    {"visibility", 56, S::Button, 2332, 0},
    {"fieldMarkers", 57, S::Button, 1290, 0},
    {"snap", 58, S::Button, 1270, 0},
    {"options", 59, S::Button, 1291, 0},
    {"", 0, S::Separator, 0, 0},
    {"imageProcessor", 60, S::Button, 1789, 0},
    {"imageAnalysis", 61, S::Button, 2241, 0},
    {"backImages", 62, S::Button, 1790, 0},
    {"DSS", 63, S::Button, 1547, 0},
    {"ESODSS", 64, S::Button, 1548, 0},
    {"BT", 65, S::Button, 1549, 0},
    {"userImaObs", 66, S::Button, 2044, 0},
    {"", 0, S::Separator, 0, 0},
    {"telescope", 67, S::Button, 1618, 0},
    {"telescopeOptions", 68, S::Button, 2045, 0},
    {"obsPlanner", 69, S::Button, 2046, 0},
    {"obsScheduler", 70, S::Button, 2275, 0},
    {"trackDriftAnalysis", 71, S::Button, 2047, 0},
    {"referencePoints", 72, S::Button, 2048, 0},
    {"pdfPolarClock", 73, S::Button, 2049, 0},
    {"prePointTrackTelescope", 74, S::Button, 1271, 0},
};

constexpr ToolBarRow kSecondary[] = {
    {"global", 1, S::Button, 1550, 0},
    {"", 0, S::Separator, 0, 0},
    {"120d", 2, S::Button, 1551, 0},
    {"90d", 3, S::Button, 2225, 0},
    {"60d", 4, S::Button, 1552, 0},
    {"30d", 5, S::Button, 1553, 0},
    {"10d", 6, S::Button, 1554, 0},
    {"5d", 7, S::Button, 1555, 0},
    {"2d", 8, S::Button, 1556, 0},
    {"1d", 9, S::Button, 1557, 0},
    {"30m", 10, S::Button, 1558, 0},
    {"10m", 11, S::Button, 1559, 0},
    {"5m", 12, S::Button, 1560, 0},
    {"1m", 13, S::Button, 1561, 0},
    {"", 0, S::Separator, 0, 0},
    {"M1", 14, S::Button, 1562, 0},
    {"M2", 15, S::Button, 1563, 0},
    {"M3", 16, S::Button, 1564, 0},
    {"", 0, S::Separator, 0, 0},
    {"", 0, S::Placeholder, 0, 715},
    {"", 0, S::Separator, 0, 0},
    {"hSym", 20, S::Check, 1286, 0},
    {"vSym", 21, S::Check, 1287, 0},
    {"", 0, S::Placeholder, 0, 800},
    {"clearRot", 22, S::Button, 2037, 0},
    {"", 0, S::Separator, 0, 0},
    {"incrMinus", 23, S::Button, 1615, 0},
    {"incrPlus", 24, S::Button, 1616, 0},
    {"incrEqual", 25, S::Button, 1617, 0},
};

static_assert(std::size(kMain) == 83);
static_assert(std::size(kSecondary) == 29);

constexpr const char *kDefaultMainKeys[] = {
    "zoomIn", "zoomOut", "back", "next", "grid", "gridType", "meridian", "constellations", "constellationNames",
    "milkyway", "horizon", "ecliptic", "labels", "tags", "skybackground", "fullscreen", "stars", "deepSky",
    "solsys", "solsyspaths", "ac", "artsat", "usercat", "asterisms", "south", "north", "east", "west", "field",
    "horizview", "location", "date", "control", "actool", "ephemeris", "sunriseset", "logbook", "fieldMarkers",
    "imageProcessor", "backImages", "telescope"};
static_assert(std::size(kDefaultMainKeys) == 41);

} // namespace

std::span<const ToolBarRow> mainToolBarRows()
{
    return kMain;
}

std::span<const ToolBarRow> secondaryToolBarRows()
{
    return kSecondary;
}

const ToolBarRow *toolBarRow(const QString &key)
{
    if (key.isEmpty())
        return nullptr;
    for (const auto *rows : {&kMain[0], &kSecondary[0]}) {
        const std::size_t n = rows == kMain ? std::size(kMain) : std::size(kSecondary);
        for (std::size_t i = 0; i < n; ++i)
            if (key == QLatin1String(rows[i].key))
                return &rows[i];
    }
    return nullptr;
}

bool isDefaultMainKey(const char *key)
{
    for (const char *k : kDefaultMainKeys)
        if (std::strcmp(k, key) == 0)
            return true;
    return false;
}

QString toolBarIconPath(const QString &key)
{
    return QStringLiteral(":/qor/toolbar/%1.svg").arg(key);
}

void SetDefaultToolBarIcons(std::vector<std::int16_t> &workFlags, ToolBarIconFlagArray &flags, bool apply)
{
    if (workFlags.size() < std::size(kMain) + 1)
        workFlags.resize(std::size(kMain) + 1, 0);
    int k = 0;
    for (const ToolBarRow &row : kMain) {
        if (row.style == S::Separator)
            continue;
        ++k;
        workFlags[std::size_t(k)] = isDefaultMainKey(row.key) ? 1 : 0;
    }
    if (!apply)
        return;
    for (int r = 1; r <= k; ++r)
        flags[std::size_t(r)] = workFlags[std::size_t(r)];
}

std::vector<bool> ToolBarRowVisibility(const ToolBarIconFlagArray &flags)
{
    std::vector<bool> visible(std::size(kMain), false);
    int k = 0;
    int shownInGroup = 0;
    for (std::size_t i = 0; i < std::size(kMain); ++i) {
        if (kMain[i].style == S::Separator) {
            visible[i] = shownInGroup != 0;
            shownInGroup = 0;
            continue;
        }
        ++k;
        const std::int16_t f = k < int(flags.size()) ? flags[std::size_t(k)] : 0;
        visible[i] = f != 0;
        // The separator rule counts flags of exactly 1, the button rule any non-zero flag.
        if (f == 1)
            ++shownInGroup;
    }
    return visible;
}

} // namespace qor::app
