/*
 * Unpacks a raw 80-byte URAT1 zone record into typed values in display units, picks the magnitude
 * a chart uses for it, and supplies the layout and error numbers that ZonedCatalogue takes for
 * these files.
 */
#include "vur/urat1.h"

namespace vur::catalog {

const ZoneLayout Urat1Layout{900, 0.2, Urat1RecordSize, true, "", nullptr, nullptr};
const ZoneErrors Urat1Errors{Urat1Error::CannotAccess, Urat1Error::CannotAccess, Urat1Error::CannotAccess,
                             Urat1Error::NotFound};

// Fields are read by byte offset, so each offset must keep to the record layout. The star's zone
// and number are not in the record and stay as the caller left them.
void decodeUrat1(const unsigned char *p, Urat1Star &s)
{
    recordPlace(Urat1Layout, p, s.ra, s.dec);
    s.scatterError = le16(p + 8);
    s.modelError = le16(p + 10);
    s.setsTotal = p[12];
    s.setsUsed = p[13];
    // The stored epoch counts thousandths of a year from 2000: 13500 becomes 2013500 and then
    // 2013.5.
    s.epoch = scaledValue(2000000 + le16(p + 14), 1000.0);
    s.magnitude = scaledValue(le16(p + 16), 1000.0);
    s.magnitudeError = scaledValue(le16(p + 18), 1000.0);
    s.magnitudeSets = p[20];
    s.referenceFlag = p[21];
    s.imagesTotal = le16(p + 22);
    s.imagesUsed = le16(p + 24);
    s.firstOrderTotal = p[26];
    s.firstOrderUsed = p[27];
    s.pmRa = scaledValue(le16(p + 28), 10.0);
    s.pmDec = scaledValue(le16(p + 30), 10.0);
    s.pmError = scaledValue(le16(p + 32), 10.0);
    s.twoMassMatch = p[34];
    s.apassMatch = p[35];
    s.twoMassId = le32(p + 36);
    s.j = scaledValue(le16(p + 40), 1000.0);
    s.h = scaledValue(le16(p + 42), 1000.0);
    s.k = scaledValue(le16(p + 44), 1000.0);
    for (int i = 0; i < 3; ++i) {
        s.twoMassErrors[i] = scaledValue(le16(p + 46 + 2 * i), 1000.0);
        s.ccFlags[i] = p[52 + i];
        s.phFlags[i] = p[55 + i];
    }
    for (int i = 0; i < 5; ++i) {
        s.apass[i] = scaledValue(le16(p + 58 + 2 * i), 1000.0);
        s.apassErrors[i] = scaledValue(le16(p + 68 + 2 * i), 1000.0);
    }
    s.apassNights = p[78];
    s.apassObservations = p[79];
}

float urat1ChartMagnitude(const Urat1Star &s)
{
    // Magnitudes are signed millimagnitudes: 0 and below are the brightest stars. A
    // missing one is written 30,000 (30 mag) or more, and 20 is the chart's "none".
    if (s.magnitude < 20.0f)
        return s.magnitude;
    // Index 1 is V. A stored 30000 decodes to 30.0, fails this test too and ends as 20.
    if (s.apass[1] < 20.0f)
        return s.apass[1];
    return 20.0f;
}

} // namespace vur::catalog
