/*
 * Decodes raw UCAC3 and UCAC2 records, taken at fixed byte offsets, into floating-point
 * magnitudes, degrees, years and mas per year. Neither decoder checks a length, so the caller must
 * pass a whole record of 84 or 44 bytes. The star's zone and running number are left untouched,
 * because they follow from the record's place in the zone files.
 */
#include "vur/ucac23.h"

namespace vur::catalog {

namespace {

float magnitudeOrNone(int mmag)
{
    return mmag > 0 && mmag < 20000 ? scaledValue(mmag, 1000.0) : -1000.0f;
}

} // namespace

void decodeUcac3(const unsigned char *p, Ucac3Star &s)
{
    recordPlace(Ucac3Layout, p, s.ra, s.dec);
    s.modelMagnitude = magnitudeOrNone(le16(p + 8));
    s.apertureMagnitude = magnitudeOrNone(le16(p + 10));
    const int sigmag = le16(p + 12);
    // Zero is a valid error here, unlike a zero magnitude; negative values and those from 9999 up
    // become -1.
    s.magnitudeError = sigmag >= 0 && sigmag < 9999 ? scaledValue(sigmag, 1000.0) : -1.0f;
    s.objectType = std::int8_t(p[14]);
    s.doubleStarFlag = std::int8_t(p[15]);
    s.raError = le16(p + 16);
    s.decError = le16(p + 18);
    s.imagesTotal = std::int8_t(p[20]);
    s.imagesUsed = std::int8_t(p[21]);
    s.cataloguesUsed = std::int8_t(p[22]);
    s.cataloguesMatched = std::int8_t(p[23]);
    // The century is added in hundredths before scaling: 10012 gives 200012, hence 2000.12.
    s.epochRa = scaledValue(190000 + le16(p + 24), 100.0);
    s.epochDec = scaledValue(190000 + le16(p + 26), 100.0);
    s.pmRa = scaledValue(le32(p + 28), 10.0);
    s.pmDec = scaledValue(le32(p + 32), 10.0);
    s.pmRaError = scaledValue(le16(p + 36), 10.0);
    s.pmDecError = scaledValue(le16(p + 38), 10.0);
    s.twoMassId = le32(p + 40);
    s.j = magnitudeOrNone(le16(p + 44));
    s.h = magnitudeOrNone(le16(p + 46));
    s.k = magnitudeOrNone(le16(p + 48));
    for (int i = 0; i < 3; ++i) {
        // Two decimal digits share the byte: 23 gives ccFlags 2 and phFlags 3.
        s.ccFlags[i] = std::int16_t(p[50 + i] / 10);
        s.phFlags[i] = std::int16_t(p[50 + i] % 10);
        s.twoMassErrors[i] = scaledValue(std::int8_t(p[53 + i]), 100.0);
        s.superCosmos[i] = scaledValue(le16(p + 56 + 2 * i), 1000.0);
        s.superCosmosQuality[i] = std::int8_t(p[63 + i]);
    }
    s.superCosmosClass = std::int8_t(p[62]);
    // The ten catalogue flags as digits; a flag outside 0..9 ends the text.
    int n = 0;
    for (; n < 10 && p[66 + n] <= 9; ++n)
        s.mmfFlags[n] = char('0' + p[66 + n]);
    // Clearing the rest removes digits left by an earlier record when the star is reused, and
    // keeps the eleventh character NUL.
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
    // This layout stores declination itself, so recordPlace subtracts no 90 degrees.
    recordPlace(Ucac2Layout, p, s.ra, s.dec);
    s.magnitude = scaledValue(le16(p + 8), 100.0);
    s.raError = p[10];
    s.decError = p[11];
    s.observations = p[12];
    s.observationError = p[13];
    s.positions = p[14];
    s.catalogues = std::int8_t(p[15]);
    s.epochRa = scaledValue(1975000 + le16(p + 16), 1000.0);
    s.epochDec = scaledValue(1975000 + le16(p + 18), 1000.0);
    s.pmRa = scaledValue(le32(p + 20), 10.0);
    s.pmDec = scaledValue(le32(p + 24), 10.0);
    s.pmRaError = scaledValue(p[28], 10.0);
    s.pmDecError = scaledValue(p[29], 10.0);
    s.pmRaQuality = float(p[30]) * 0.05f;
    s.pmDecQuality = float(p[31]) * 0.05f;
    s.twoMassId = le32(p + 32);
    // These are scaled as stored: a zero stays 0.0 and does not become the -1000 used for UCAC3.
    s.j = scaledValue(le16(p + 36), 1000.0);
    s.h = scaledValue(le16(p + 38), 1000.0);
    s.k = scaledValue(le16(p + 40), 1000.0);
    s.phQuality = p[42];
    s.ccFlag = p[43];
}

} // namespace vur::catalog
