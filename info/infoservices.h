#pragma once
// What BuildObjectInformation reads besides the object: the computation library's
// look-ups (InfoLibrary, a class so that tests give a fake), the settings, UI texts,
// chart instant and site, and the tables of other subsystems through hooks. An unset
// hook answers "nothing known" (no name, no user image, no script answer).
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "info/deepskynames.h"
#include "vur/chartrecords.h"
#include "vur/vurtypes.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <map>

namespace qor::info {

struct HipparcosDetails {
    std::int16_t proxy = 0;
    float raError = -1000, decError = -1000, pmRA = -10000, pmDE = -10000;
    float pmRAError = -1, pmDEError = -1, fit = -1000, vJohnson = -1000, vTycho = -1000, bTycho = -1000;
    float bTychoError = -1, vTychoError = -1;
    std::int16_t variability = 0, magnitudeSource = 0;
    float parallax = -1000, parallaxError = -1;
    std::int32_t hd = -1;
    QString bonner, spectral;
};

struct DeepSkyDetails {
    std::int16_t messier = 0, ugc = 0, constellation = -1;
    float major = 0, minor = 0;
    std::int16_t inclination = -1;
    QString description;
};

// The four texts of the image-atlas look-up.
struct AtlasEntryTexts {
    QString name, otherName, comment, image;
};

// The four names of ConstellationName: Latin, genitive, common name, abbreviation.
using ConstellationNames = std::array<QString, 4>;

class InfoLibrary {
public:
    virtual ~InfoLibrary() = default;
    // Statuses and error numbers as the computation library gives them.
    virtual std::int16_t infoSao(std::int32_t sao, vur::SaoStarRecord &record, QString &name,
                                 std::int32_t &hd, std::int32_t &error);
    virtual std::int16_t constellationName(std::int16_t code, bool english, ConstellationNames &names);
    virtual QString greekId(std::int16_t letter);
    virtual QString luminosity(std::int16_t code);
    virtual std::int16_t infoHipparcos(std::int32_t hip, float ra, float dec, HipparcosDetails &out,
                                       std::int32_t &error);
    virtual std::int16_t infoDeepSky(float ra, float dec, DeepSkyDetails &out, std::int32_t &error);
    // RiseSet of the library: body -1, UT day at 0 h, three J2000 places.
    virtual std::int16_t riseSet(const vur::ObserverSite &site, const vur::DateRecord &day, const double ra[3],
                                 const double dec[3], double &rise, double &transit, double &set);
    // UCAC3 (22) or UCAC4 (28) star at a place: no UCAC catalogue is read here, so the
    // default answers "none" (-1).
    virtual std::int16_t searchUcacByPosition(int catalogue, double ra, double dec, std::int16_t &zone,
                                              std::int32_t &number);
    // The image-atlas look-up (InfoBTinField over the data folder's vur.bti): -1 with
    // the atlas's "cannot open" text when no index is installed.
    virtual std::int16_t infoAtlasField(float ra, float dec, std::int16_t inMo, AtlasEntryTexts &texts,
                                        std::int16_t &number, std::int32_t &error);
};

// The solar-system values of the chart instant (SolarSystemPositions and the Moon's age).
struct SolarBodies {
    std::array<QString, 10> name;
    std::array<double, 10> diameter{}; // radians
    std::array<double, 10> phase{};    // 0..1
    std::array<double, 10> distance{}; // AU
    double moonAge = 0.0;              // days
};

struct NaturalSatelliteMark {
    QString name;
    float x = 0.0f, y = 0.0f; // arcseconds from the planet
};

// A record of the asteroid and comet element table (1-based index = source index).
struct ElementRecord {
    QString name;
    std::int32_t number = 0;
};

// The user-catalogue calls (additional catalogues); unset: no list.
struct UserCatalogueHooks {
    std::function<bool(QStringList &paths)> loadList;
    std::function<std::int16_t(const QString &path, QString &description)> catalogueInfo;
    std::function<std::int16_t(const QString &path, std::int32_t index, QString &info, QString &name)> compiledObject;
    std::function<std::int16_t(const QString &path, float ra, float dec, std::int16_t kind, QString &text)> textObject;
};

struct BuildContext;
// A catalogue builder of another subsystem (codes 4, 5, 11, 12, 15, 16, 18..28, 30..36):
// it reads context.object and writes only through context.info's writers.
using CatalogueBuilder = std::function<void(BuildContext &context)>;

// The catalogue builders registered by the catalogue-information subsystems, by code.
class CatalogueBuilderRegistry {
public:
    void registerBuilder(int catalogueCode, CatalogueBuilder builder) { m_builders[catalogueCode] = std::move(builder); }
    const CatalogueBuilder *find(int catalogueCode) const
    {
        const auto it = m_builders.find(catalogueCode);
        return it == m_builders.end() ? nullptr : &it->second;
    }

private:
    std::map<int, CatalogueBuilder> m_builders;
};

struct InfoServices {
    const core::ParamStore *settings = nullptr;
    const core::UiTexts *texts = nullptr;
    InfoLibrary *library = nullptr;
    const CatalogueBuilderRegistry *builders = nullptr;
    const DeepSkyNames *deepSkyNames = nullptr;
    vur::ChartInstant instant;   // UT date and local sidereal time
    vur::ObserverSite site;
    bool nightVision = false;
    bool englishInterface = false;
    bool saoInPlaceOfStarDatabase = false;

    SolarBodies solarBodies;
    // Sun, Moon and planets: status and UT Julian days (-1 / 0 when not found).
    std::function<std::int16_t(std::int16_t body, double julianDay, double &rise, double &transit, double &set)>
        sampleRiseTransitSet;
    std::function<double(double julianDay)> greatRedSpotOffset; // degrees
    // The elongation script's first line ("" when unavailable) for its argument vector
    // ("elongation", body, date, "2").
    std::function<QString(const QStringList &arguments)> runElongationScript;
    std::function<bool(const QString &name, int mode)> findUserImage;
    // A natural satellite chart object's name and offsets, as the object carries them.
    std::function<NaturalSatelliteMark(const vur::ChartObject &object)> naturalSatellite;
    std::function<QString(int index)> asterismName;
    std::function<QString(int index)> extendedObjectName;
    std::function<QString(int index)> artificialSatelliteName;
    // Catalogues 8 and 9: the element record whose key is the object's source index; null
    // for a record no longer in the table.
    std::function<const ElementRecord *(std::int32_t key)> elementRecord;
    // Catalogue 8: geocentric J2000 place (radians) and distance from the Earth (AU) of the
    // element record at a UT Julian day; false when the element database cannot compute it.
    std::function<bool(std::int32_t key, double julianDay, double &ra, double &dec, double &distance)>
        asteroidCometPosition;
    UserCatalogueHooks userCatalogues;
};

} // namespace qor::info
