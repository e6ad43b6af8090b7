#include "chart/compute/automagnitude.h"

#include "core/settings/paramstore.h"

#include <QStringList>

namespace qor::chart {

using core::IntKey;
using core::SngKey;
using core::StrKey;

namespace {

constexpr double kPi12 = 3.14159265359;

// Field thresholds, compared in single precision; "above" is strictly greater.
bool above(float field, double threshold)
{
    return field > static_cast<float>(threshold);
}

} // namespace

bool isDeepStarCatalogue(int code)
{
    switch (code) {
    case 2: case 3: case 12: case 15: case 16: case 18: case 22: case 27: case 28: case 32:
    case 33: case 36:
        return true;
    default:
        return false;
    }
}

QList<double> readMagnitudeList(const QString &text, int count, const QString &defaultList)
{
    QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != count)
        parts = defaultList.split(QLatin1Char(','));
    QList<double> values;
    values.reserve(count);
    for (const QString &p : parts) {
        bool ok = false;
        const double v = p.trimmed().toDouble(&ok);
        values.append(ok ? v : 0.0);
    }
    return values;
}

QString writeMagnitudeList(const QList<double> &values)
{
    QStringList parts;
    for (double v : values) {
        const QString n = QString::number(v, 'g', 15);
        parts.append(v < 0.0 ? n : QLatin1Char(' ') + n);
    }
    return parts.join(QLatin1Char(','));
}

AutoMagnitude::AutoMagnitude(core::ParamStore &params, const DynamicCatalogueFlags &dynamicCatalogues)
    : m_params(params), m_dynamic(dynamicCatalogues)
{
}

float AutoMagnitude::AutoStarMagnitudeLimit(float field)
{
    const int db = m_params.get(IntKey::Star_database);
    auto fixedFilter = [this] {
        StarMagnitudeAuto = 0;
        return m_params.get(SngKey::Star_mag_filter);
    };
    if (db == 19 || db == 20 || db == 23 || db == 31)
        return fixedFilter();
    if (m_params.get(IntKey::Display_stars) == 0 && m_params.get(IntKey::Display_dynamic_catalogues) == 1
        && (m_dynamic.beStars.displayed == -1 || m_dynamic.exoplanetTransits.displayed == -1))
        return fixedFilter();

    const QList<double> v = readMagnitudeList(m_params.get(StrKey::Automag_star), 14, kAutomagStarDefault);
    StarMagnitudeAuto = -1;
    int index = 0; // 1-based value number; 0 = the fixed filter
    if (above(field, 15.70796326795 / 6))
        index = 1;
    else if (above(field, 6.28318530718 / 3))
        index = 2;
    else if (above(field, kPi12 / 2))
        index = 3;
    else if (above(field, kPi12 / 3))
        index = 4;
    else if (above(field, kPi12 / 4))
        index = 5;
    else if (above(field, kPi12 / 5))
        index = 6;
    else if (above(field, kPi12 / 8))
        index = 7;
    else if (above(field, kPi12 / 12))
        index = 8;
    else if (isDeepStarCatalogue(db)) {
        if (above(field, kPi12 / 18))
            index = 9;
        else if (above(field, kPi12 / 22.5))
            index = 10;
        else if (above(field, kPi12 / 30))
            index = 11;
        else if (above(field, kPi12 / 60))
            index = 12;
    } else if (db == 4) {
        if (above(field, kPi12 / 15))
            index = 13;
        else if (above(field, kPi12 / 22.5))
            index = 14;
    }
    if (index == 0)
        return fixedFilter();
    return static_cast<float>(v[index - 1]);
}

float AutoMagnitude::AutoDeepSkyMagnitudeLimit(float field)
{
    DeepSkyMagnitudeAuto = 0;
    const QList<double> v = readMagnitudeList(m_params.get(StrKey::Automag_deepsky), 4, kAutomagDeepSkyDefault);
    if (m_params.get(IntKey::Auto_DS_filter) == 0)
        return m_params.get(SngKey::Deepsky_mag_filter);
    DeepSkyMagnitudeAuto = -1;
    if (above(field, 15.70796326795 / 6))
        return static_cast<float>(v[0]);
    if (above(field, 6.28318530718 / 3))
        return static_cast<float>(v[1]);
    if (above(field, kPi12 / 3))
        return static_cast<float>(v[2]);
    if (above(field, kPi12 / 6))
        return static_cast<float>(v[3]);
    DeepSkyMagnitudeAuto = 0;
    return 1000.0f;
}

namespace {

void shiftValues(QList<double> &values, int first, int last, double step)
{
    for (int i = first; i <= last; ++i) {
        const double shifted = values[i - 1] + step;
        if (shifted >= -1.0 && shifted <= 30.0)
            values[i - 1] = shifted;
    }
}

} // namespace

void AutoMagnitude::LoadAutoMagnitudeStars(std::int16_t reset, double step, std::int16_t starCatalogueFallback)
{
    QList<double> v = readMagnitudeList(reset == -1 ? kAutomagStarDefault : m_params.get(StrKey::Automag_star),
                                        14, kAutomagStarDefault);
    const int db = m_params.get(IntKey::Star_database);
    int first = 1, last = 8;
    if (db == 1 || db == 17 || starCatalogueFallback == -1) {
        first = 1;
        last = 8;
    } else if (isDeepStarCatalogue(db)) {
        first = 9;
        last = 12;
    } else if (db == 4) {
        first = 13;
        last = 14;
    }
    shiftValues(v, first, last, step);
    m_params.set(StrKey::Automag_star, writeMagnitudeList(v));
}

void AutoMagnitude::LoadAutoMagnitudeDeepSky(std::int16_t reset, double step)
{
    QList<double> v = readMagnitudeList(reset == -1 ? kAutomagDeepSkyDefault : m_params.get(StrKey::Automag_deepsky),
                                        4, kAutomagDeepSkyDefault);
    shiftValues(v, 1, 4, step);
    m_params.set(StrKey::Automag_deepsky, writeMagnitudeList(v));
}

} // namespace qor::chart
