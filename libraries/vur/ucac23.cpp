#include "vur/ucac23.h"

namespace vur::catalog {

namespace {

float magnitudeOrNone(int mmag)
{
    return mmag > 0 && mmag < 20000 ? float(mmag) * 0.001f : -1000.0f;
}

} // namespace

void decodeUcac3(const unsigned char *p, Ucac3Star &s)
{
    recordPlace(Ucac3Layout, p, s.ra, s.dec);
    s.modelMagnitude = magnitudeOrNone(le16(p + 8));
    s.apertureMagnitude = magnitudeOrNone(le16(p + 10));
    const int sigmag = le16(p + 12);
    s.magnitudeError = sigmag >= 0 && sigmag < 9999 ? float(sigmag) * 0.001f : -1.0f;
    s.objectType = std::int8_t(p[14]);
    s.doubleStarFlag = std::int8_t(p[15]);
    s.raError = le16(p + 16);
    s.decError = le16(p + 18);
    s.imagesTotal = std::int8_t(p[20]);
    s.imagesUsed = std::int8_t(p[21]);
    s.cataloguesUsed = std::int8_t(p[22]);
    s.cataloguesMatched = std::int8_t(p[23]);
    s.epochRa = 1900.0f + float(le16(p + 24)) * 0.01f;
    s.epochDec = 1900.0f + float(le16(p + 26)) * 0.01f;
    s.pmRa = float(le32(p + 28)) * 0.1f;
    s.pmDec = float(le32(p + 32)) * 0.1f;
    s.pmRaError = float(le16(p + 36)) * 0.1f;
    s.pmDecError = float(le16(p + 38)) * 0.1f;
    s.twoMassId = le32(p + 40);
    s.j = magnitudeOrNone(le16(p + 44));
    s.h = magnitudeOrNone(le16(p + 46));
    s.k = magnitudeOrNone(le16(p + 48));
    for (int i = 0; i < 3; ++i) {
        s.ccFlags[i] = std::int16_t(p[50 + i] / 10);
        s.phFlags[i] = std::int16_t(p[50 + i] % 10);
        s.twoMassErrors[i] = float(std::int8_t(p[53 + i])) * 0.01f;
        s.superCosmos[i] = float(le16(p + 56 + 2 * i)) * 0.001f;
        s.superCosmosQuality[i] = std::int8_t(p[63 + i]);
    }
    s.superCosmosClass = std::int8_t(p[62]);
    // The ten catalogue flags as digits; a flag outside 0..9 ends the text.
    int n = 0;
    for (; n < 10 && p[66 + n] <= 9; ++n)
        s.mmfFlags[n] = char('0' + p[66 + n]);
    for (; n < 11; ++n)
        s.mmfFlags[n] = '\0';
    s.yaleType = std::int8_t(p[76]);
    s.yaleCatalogue = std::int8_t(p[77]);
    s.ledaFlag = std::int8_t(p[78]);
    s.twoMassExtendedFlag = std::int8_t(p[79]);
    s.mposNumber = le32(p + 80);
}

void decodeUcac2(const unsigned char *p, Ucac2Star &s)
{
    recordPlace(Ucac2Layout, p, s.ra, s.dec);
    s.magnitude = float(le16(p + 8)) * 0.01f;
    s.raError = p[10];
    s.decError = p[11];
    s.observations = p[12];
    s.observationError = p[13];
    s.positions = p[14];
    s.catalogues = std::int8_t(p[15]);
    s.epochRa = 1975.0f + float(le16(p + 16)) * 0.001f;
    s.epochDec = 1975.0f + float(le16(p + 18)) * 0.001f;
    s.pmRa = float(le32(p + 20)) * 0.1f;
    s.pmDec = float(le32(p + 24)) * 0.1f;
    s.pmRaError = float(p[28]) * 0.1f;
    s.pmDecError = float(p[29]) * 0.1f;
    s.pmRaQuality = float(p[30]) * 0.05f;
    s.pmDecQuality = float(p[31]) * 0.05f;
    s.twoMassId = le32(p + 32);
    s.j = float(le16(p + 36)) * 0.001f;
    s.h = float(le16(p + 38)) * 0.001f;
    s.k = float(le16(p + 40)) * 0.001f;
    s.phQuality = p[42];
    s.ccFlag = p[43];
}

} // namespace vur::catalog
