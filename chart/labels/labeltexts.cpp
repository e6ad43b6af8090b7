#include "chart/labels/labeltexts.h"

#include "chart/painter/chartframe.h"
#include "core/textcodec.h"
#include "vur/computeobjects.h"
#include "vur/vur.h"

#include <QByteArray>
#include <array>
#include <cstring>

namespace qor::chart {

namespace {

// Light-years (Julian years of light travel) in one parsec.
constexpr double kLightYearsPerParsec = 3.261564;

// The whole number at the start of `text`, after blanks ("113271" of " 113271"); digits
// stop at the first other character, none gives 0. Saturates instead of overflowing.
std::int32_t leadingNumber(const QString &text)
{
    int i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    std::int64_t n = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        n = n * 10 + (text[i].unicode() - '0');
        if (n > 2147483647)
            return negative ? -2147483647 : 2147483647;
    }
    return std::int32_t(negative ? -n : n);
}

QString textUpToNul(const char *buffer, std::size_t size)
{
    std::size_t n = 0;
    while (n < size && buffer[n] != '\0')
        ++n;
    return core::decodeWindows1252(QByteArray(buffer, qsizetype(n)));
}

QString saoLabel(const vur::ChartObject &object, double &distance, const LabelTextSources &sources)
{
    const QString designation = designationText(object);
    const std::int32_t sao = leadingNumber(designation.mid(4));
    vur::SaoStarRecord record;
    char name[32] = {};
    std::int32_t hd = 0, error = 0;
    const std::int16_t status = sources.infoSao ? sources.infoSao(sao, record, name, hd, error)
                                                : vur::InfoSao(sao, record, name, hd, error);
    if (status == -1)
        return {};
    if (status != 0)
        return designation;
    if (record.DistanceLy > 0)
        distance = record.DistanceLy;

    QString constellation;
    if (record.ConstellationNumber >= 0 && sources.constellations
        && record.ConstellationNumber < kConstellationCount)
        constellation = sources.constellations->Abbreviations[std::size_t(record.ConstellationNumber)];
    auto withConstellation = [&](QString label) {
        if (sources.appendConstellation && !constellation.isEmpty())
            label += QLatin1Char(' ') + constellation;
        return label;
    };

    const QString properName = textUpToNul(name, sizeof name);
    if (!properName.isEmpty())
        return properName;
    if (record.ConstellationNumber < 0)
        return designation;
    // A letter code the library does not know has no name: the star is then treated
    // as one without a Bayer letter.
    const QString letter = record.BayerLetter >= 0 ? GreekId(record.BayerLetter) : QString();
    if (!letter.isEmpty()) {
        QString label = letter;
        if (record.BayerIndex >= 0)
            label += QLatin1Char(' ') + QString::number(record.BayerIndex);
        return withConstellation(label);
    }
    if (record.FlamsteedNumber > 0)
        return withConstellation(QString::number(record.FlamsteedNumber));
    return designation;
}

// Distance from a Hipparcos parallax in micro-arcseconds, rounded to the precision the
// parallax supports at that range.
double hipparcosDistance(std::int32_t microArcseconds)
{
    if (microArcseconds <= 0)
        return -1.0;
    const double d = kLightYearsPerParsec / (double(microArcseconds) / 1000000.0);
    if (d >= 100.0)
        return vur::NearestInt(d);
    if (d >= 10.0)
        return vur::NearestInt(d * 10.0) / 10.0;
    return vur::NearestInt(d * 100.0) / 100.0;
}

} // namespace

QString GreekId(int bayerLetter)
{
    static const std::array<const char *, 24> names = {
        "alpha", "beta", "gamma",   "delta", "epsilon", "zeta", "eta", "theta", "iota", "kappa", "lambda", "mu",
        "nu",    "xi",   "omicron", "pi",    "rho",     "sigma", "tau", "upsilon", "phi", "chi", "psi", "omega"};
    if (bayerLetter < 1 || bayerLetter > 24)
        return {};
    return QString::fromLatin1(names[std::size_t(bayerLetter - 1)]);
}

QString GetObjectLabelText(const vur::ChartObject &object, double &distance, const LabelTextSources &sources)
{
    distance = -1.0;
    switch (object.Catalogue) {
    case vur::CatalogueCode::Sao:
        return saoLabel(object, distance, sources);
    case vur::CatalogueCode::DeepSky:
    case vur::CatalogueCode::RngcIc: {
        // The deep-sky records carry their distance in parsecs (0: unknown).
        const double ly = object.ThirdValue > 0.0 ? vur::NearestInt(object.ThirdValue * kLightYearsPerParsec) : 0.0;
        if (object.Flags != 0) {
            distance = ly;
            return QStringLiteral("M ") + QString::number(object.Flags);
        }
        if (ly > 0.0)
            distance = ly;
        return designationText(object);
    }
    case vur::CatalogueCode::Hipparcos:
        distance = hipparcosDistance(object.Number);
        return designationText(object);
    default:
        return designationText(object);
    }
}

} // namespace qor::chart
