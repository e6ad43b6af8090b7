#pragma once
// Records of the published UCAC3 (Zacharias et al. 2010, AJ 139, 2184: 360 zone files
// of 0.5 degree, 84-byte records) and UCAC2 (Zacharias et al. 2004, AJ 127, 3043: 288
// zone files of 0.5 degree, 44-byte records) catalogues, decoded for the information
// window. The zone files are read by ZonedCatalogue (ucac4.h).
#include <cstdint>

#include "vur/ucac4.h"

namespace vur::catalog {

// One UCAC3 star. Magnitudes in magnitudes (-1000 = none), errors of position in mas,
// epochs in years, proper motions and their errors in mas/yr (RA with cos DE).
struct Ucac3Star {
    int zone = 0, number = 0;
    double ra = 0.0, dec = 0.0;           // degrees, J2000
    float modelMagnitude = -1000.0f, apertureMagnitude = -1000.0f;
    float magnitudeError = -1.0f;         // below 0 = none
    std::int16_t objectType = 0, doubleStarFlag = 0;
    std::int16_t raError = 0, decError = 0;
    std::int16_t imagesTotal = 0, imagesUsed = 0, cataloguesUsed = 0, cataloguesMatched = 0;
    float epochRa = 0.0f, epochDec = 0.0f;
    float pmRa = 0.0f, pmDec = 0.0f, pmRaError = 0.0f, pmDecError = 0.0f;
    std::int32_t twoMassId = 0;
    float j = -1000.0f, h = -1000.0f, k = -1000.0f;
    std::int16_t ccFlags[3] = {}, phFlags[3] = {};
    float twoMassErrors[3] = {};          // magnitudes
    float superCosmos[3] = {};            // B, R2, I
    std::int16_t superCosmosClass = 0, superCosmosQuality[3] = {};
    char mmfFlags[11] = {};               // one digit per catalogue, NUL-ended when shorter
    std::int16_t yaleType = 0, yaleCatalogue = 0, ledaFlag = 0, twoMassExtendedFlag = 0;
    std::int32_t mposNumber = 0;
};
constexpr std::size_t Ucac3RecordSize = 84;

// Decodes one 84-byte record: ra, spd (mas); im1, im2, sigmag (mmag; 0 or >= 20000 no
// magnitude); objt, dsf; sigra, sigdc (mas); na1, nu1, us1, cn1; cepra, cepdc (0.01 yr
// after 1900); pmrac, pmdc (0.1 mas/yr, 32-bit); sigpmr, sigpmd (0.1 mas/yr); id2m;
// jmag, hmag, kmag (mmag, 0 = none); icqflg (cc_flg * 10 + ph_qual); e2mpho (cmag); smB,
// smR2, smI (mmag); clbl, qfB, qfR2, qfI; catflg[10]; g1, c1, leda, x2m; rn.
void decodeUcac3(const unsigned char *record, Ucac3Star &star);

// One UCAC2 star: place in degrees, magnitudes in magnitudes, errors in mas, epochs in
// years, proper motions in mas/yr (RA with cos DE), quality of fit in its units (0.05
// per step of the catalogue). The number is the catalogue's running number over the
// zone files.
struct Ucac2Star {
    std::int32_t number = 0;
    double ra = 0.0, dec = 0.0;
    float magnitude = 0.0f;
    std::int16_t raError = 0, decError = 0, observations = 0, observationError = 0, positions = 0;
    std::int16_t catalogues = 0;
    float epochRa = 0.0f, epochDec = 0.0f;
    float pmRa = 0.0f, pmDec = 0.0f, pmRaError = 0.0f, pmDecError = 0.0f, pmRaQuality = 0.0f,
          pmDecQuality = 0.0f;
    std::int32_t twoMassId = 0;
    float j = 0.0f, h = 0.0f, k = 0.0f;
    std::int16_t phQuality = 0, ccFlag = 0;
};
constexpr std::size_t Ucac2RecordSize = 44;

// Decodes one 44-byte record: ra, dec (mas); u2rmag (cmag); e_ra, e_dec, nobs, e_pos,
// ncat, cflg (bytes); epra, epdec (0.001 yr after 1975); pmra, pmdec (0.1 mas/yr);
// e_pmra, e_pmdec (0.1 mas/yr); q_pmra, q_pmdec (0.05); 2m_id; J, H, Ks (mmag); ph, cc.
void decodeUcac2(const unsigned char *record, Ucac2Star &star);

} // namespace vur::catalog
