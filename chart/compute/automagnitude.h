#pragma once
// Automatic magnitude limits: the faintest magnitude shown follows the field size through
// two small tables kept in the settings (Automag_star, Automag_deepsky).
#include <QString>
#include <cstdint>

namespace qor::core {
class ParamStore;
}

namespace qor::chart {

// The display flags of the three dynamic catalogues (Be stars, exoplanet transits, meteor
// showers) that the chart reads; -1 = shown / the catalogue ignores the magnitude filter.
struct DynamicCatalogueFlags {
    struct Entry {
        std::int16_t displayed = 0;
        std::int16_t ignoreMagnitudeFilter = 0;
        std::int16_t highlighted = 0; // -1: the drawing marks the catalogue's objects
    };
    Entry beStars;
    Entry exoplanetTransits;
    Entry meteorShowers;
};

inline const QString kAutomagStarDefault = QStringLiteral("5.5,6,6.5,7,7.5,8,8.5,9,10,11,12,13,10,11");
inline const QString kAutomagDeepSkyDefault = QStringLiteral("12,13,14,15");

// True for the deep star catalogues (Star_database codes 2, 3, 12, 15, 16, 18, 22, 27, 28,
// 32, 33, 36).
bool isDeepStarCatalogue(int starDatabase);

class AutoMagnitude {
public:
    AutoMagnitude(core::ParamStore &params, const DynamicCatalogueFlags &dynamicCatalogues);

    // Star limit for a field (radians, the larger side); sets StarMagnitudeAuto.
    float AutoStarMagnitudeLimit(float field);
    // Deep-sky limit for a field (1000 = none); sets DeepSkyMagnitudeAuto.
    float AutoDeepSkyMagnitudeLimit(float field);
    // Shifts the values in use by `step` (kept within -1..30), or starts again from the
    // default list when reset = -1; rewrites the setting. starCatalogueFallback is the flag
    // of the last chart computation (-1 when SAO replaced the chosen catalogue).
    void LoadAutoMagnitudeStars(std::int16_t reset, double step, std::int16_t starCatalogueFallback);
    void LoadAutoMagnitudeDeepSky(std::int16_t reset, double step);

    // -1 when the last limit came from the automatic table, 0 when it is the fixed filter.
    std::int16_t StarMagnitudeAuto = 0;
    std::int16_t DeepSkyMagnitudeAuto = 0;

private:
    core::ParamStore &m_params;
    const DynamicCatalogueFlags &m_dynamic;
};

// The values of a comma-separated list (decimal point, leading blanks ignored, unreadable
// numbers 0), or the default list when the count differs.
QList<double> readMagnitudeList(const QString &text, int count, const QString &defaultList);
// Values joined by ",", each with a decimal point and a leading blank when not negative.
QString writeMagnitudeList(const QList<double> &values);

} // namespace qor::chart
