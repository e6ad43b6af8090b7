// The default InfoLibrary: the computation library's look-ups.
#include "info/infoservices.h"

#include "core/textcodec.h"
#include "vur/computeobjects.h"
#include "vur/imageatlas.h"
#include "vur/objectinfo.h"

#include <cstring>

namespace qor::info {

namespace {

QString fromBuffer(const char *buffer, std::size_t size)
{
    return core::decodeWindows1252(QByteArray(buffer, int(strnlen(buffer, size))));
}

} // namespace

std::int16_t InfoLibrary::infoSao(std::int32_t sao, vur::SaoStarRecord &record, QString &name, std::int32_t &hd,
                                  std::int32_t &error)
{
    char buffer[32] = {};
    const std::int16_t r = vur::InfoSao(sao, record, buffer, hd, error);
    name = fromBuffer(buffer, sizeof buffer);
    return r;
}

std::int16_t InfoLibrary::constellationName(std::int16_t code, bool english, ConstellationNames &names)
{
    char b[4][32] = {};
    const std::int16_t r = vur::ConstellationName(code, english ? 1 : 0, b[0], b[1], b[2], b[3]);
    for (int i = 0; i < 4; ++i)
        names[std::size_t(i)] = fromBuffer(b[i], 32);
    return r;
}

QString InfoLibrary::greekId(std::int16_t letter)
{
    char b[32] = {};
    vur::GreekId(letter, b);
    return fromBuffer(b, sizeof b);
}

QString InfoLibrary::luminosity(std::int16_t code)
{
    char b[32] = {};
    vur::Luminosity(code, b);
    return fromBuffer(b, sizeof b);
}

std::int16_t InfoLibrary::infoHipparcos(std::int32_t hip, float ra, float dec, HipparcosDetails &h,
                                        std::int32_t &error)
{
    std::int32_t r1 = 0, r2 = 0, r3 = 0;
    char bonner[11] = {}, spectral[13] = {};
    const std::int16_t r = vur::InfoHipparcos(
        hip, ra, dec, r1, h.proxy, r2, r3, h.raError, h.decError, h.pmRA, h.pmDE, h.pmRAError, h.pmDEError, h.fit,
        h.vJohnson, h.vTycho, h.bTycho, h.bTychoError, h.vTychoError, h.variability, h.magnitudeSource, h.parallax,
        h.parallaxError, h.hd, bonner, spectral, error);
    h.bonner = fromBuffer(bonner, sizeof bonner);
    h.spectral = fromBuffer(spectral, sizeof spectral);
    return r;
}

std::int16_t InfoLibrary::infoDeepSky(float ra, float dec, DeepSkyDetails &d, std::int32_t &error)
{
    char description[21] = {};
    const std::int16_t r = vur::InfoDeepSky(ra, dec, d.messier, d.ugc, d.constellation, d.major, d.minor,
                                            d.inclination, description, error);
    d.description = fromBuffer(description, sizeof description);
    return r;
}

std::int16_t InfoLibrary::riseSet(const vur::ObserverSite &site, const vur::DateRecord &day, const double ra[3],
                                  const double dec[3], double &rise, double &transit, double &set)
{
    return vur::RiseSet(-1, site, day, ra, dec, rise, transit, set);
}

std::int16_t InfoLibrary::searchUcacByPosition(int, double, double, std::int16_t &zone, std::int32_t &number)
{
    zone = 0;
    number = 0;
    return -1;
}

std::int16_t InfoLibrary::infoAtlasField(float ra, float dec, std::int16_t inMo, AtlasEntryTexts &texts,
                                         std::int16_t &number, std::int32_t &error)
{
    char name[9] = {}, other[10] = {}, comment[14] = {}, image[9] = {};
    const std::int16_t r = vur::InfoBTinField(ra, dec, inMo, name, other, comment, image, number, error);
    texts.name = fromBuffer(name, sizeof name);
    texts.otherName = fromBuffer(other, sizeof other);
    texts.comment = fromBuffer(comment, sizeof comment);
    texts.image = fromBuffer(image, sizeof image);
    return r;
}

} // namespace qor::info
