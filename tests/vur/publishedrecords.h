#pragma once
// Records of the published zoned catalogues in their layouts, and their zone files, for the
// tests of the readers that use them: UCAC3 and UCAC2 (0.5-degree zones "z001"..), NOMAD and
// USNO-B1.0 (0.1-degree zones "ddd/bdddd.cat" with their accelerators).
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "publishedfixture.h"
#include "vur/ucac23.h"

namespace published_fixture {

using vur::catalog::Ucac2RecordSize;
using vur::catalog::Ucac3RecordSize;

inline std::string ucac3Record(double ra, double dec, int im1 = 12345, int rn = 777)
{
    unsigned char r[Ucac3RecordSize] = {};
    put32(r, std::llround(ra * 3.6e6));
    put32(r + 4, std::llround((dec + 90.0) * 3.6e6));
    put16(r + 8, im1);
    put16(r + 10, 12400);
    put16(r + 12, 35);       // 0.035
    r[14] = std::uint8_t(-1);
    r[15] = 5;
    put16(r + 16, 21);
    put16(r + 18, 22);
    r[20] = 9; r[21] = 8; r[22] = 7; r[23] = 6;
    put16(r + 24, 10012);    // 2000.12
    put16(r + 26, 9950);     // 1999.5
    put32(r + 28, -1234);    // -123.4
    put32(r + 32, 567);
    put16(r + 36, 25);
    put16(r + 38, 30);
    put32(r + 40, 987654321);
    put16(r + 44, 10100);
    put16(r + 46, 0);        // no H
    put16(r + 48, 10300);
    r[50] = 14; r[51] = 25; r[52] = 36;   // cc 1 2 3, ph 4 5 6
    r[53] = 3; r[54] = 4; r[55] = 5;
    put16(r + 56, 14100);
    put16(r + 58, 13200);
    put16(r + 60, 12300);
    r[62] = 7; r[63] = 1; r[64] = 2; r[65] = 3;
    for (int i = 0; i < 10; ++i)
        r[66 + i] = std::uint8_t(i % 4);
    r[76] = 2; r[77] = 6; r[78] = 1; r[79] = 0;
    put32(r + 80, rn);
    return std::string(reinterpret_cast<const char *>(r), sizeof r);
}

inline std::string ucac2Record(double ra, double dec, int cmag = 1234, int cflg = 3)
{
    unsigned char r[Ucac2RecordSize] = {};
    put32(r, std::llround(ra * 3.6e6));
    put32(r + 4, std::llround(dec * 3.6e6));
    put16(r + 8, cmag);
    r[10] = 15; r[11] = 16; r[12] = 3; r[13] = 20; r[14] = 4; r[15] = std::uint8_t(cflg);
    put16(r + 16, 24500);    // 1999.5
    put16(r + 18, 25000);    // 2000
    put32(r + 20, -25);      // -2.5
    put32(r + 24, 30);       // 3
    r[28] = 25; r[29] = 30;  // 2.5, 3
    r[30] = 20; r[31] = 10;  // 1, 0.5
    put32(r + 32, 123456789);
    put16(r + 36, 10100);
    put16(r + 38, 10200);
    put16(r + 40, 10300);
    r[42] = 5; r[43] = 6;
    return std::string(reinterpret_cast<const char *>(r), sizeof r);
}

inline void writeZone(const QTemporaryDir &dir, int zone, const std::string &bytes)
{
    char name[8];
    std::snprintf(name, sizeof name, "z%03d", zone);
    writeBytes(dir.filePath(QString::fromLatin1(name)).toStdString(), bytes);
}

struct ZoneStar {
    double ra, dec;
    int vmmag = 12000;   // NOMAD V in mmag
};

inline std::string nomadRecord(const ZoneStar &s)
{
    unsigned char r[88] = {};
    put32(r, std::llround(s.ra * 3.6e6));
    put32(r + 4, std::llround((s.dec + 90.0) * 3.6e6));
    // The published order: errors of RA and SPD (mas), proper motions and their errors
    // (0.1 mas/yr), central epochs (0.001 yr).
    put32(r + 8, 45);
    put32(r + 12, 60);
    put32(r + 16, -123);
    put32(r + 20, 456);
    put32(r + 24, 12);
    put32(r + 28, 34);
    put32(r + 32, 1987250);
    put32(r + 36, 1990500);
    put32(r + 40, 13100);       // B
    put32(r + 44, s.vmmag);     // V
    put32(r + 48, 30000);       // R: none
    put32(r + 52, 10500);
    put32(r + 56, 10200);
    put32(r + 60, 10100);
    put32(r + 64, 123456789);
    put32(r + 84, 0x401);
    return std::string(reinterpret_cast<const char *>(r), sizeof r);
}

// The short edition's 32 bytes of the same star.
inline std::string nomadShortRecord(const ZoneStar &s)
{
    unsigned char r[32] = {};
    put32(r, std::llround(s.ra * 3.6e6));
    put32(r + 4, std::llround((s.dec + 90.0) * 3.6e6));
    put32(r + 8, -123);
    put32(r + 12, 456);
    const int mags[6] = {13100, s.vmmag, 30000, 10500, 10200, 10100};
    for (int i = 0; i < 6; ++i)
        put16(r + 16 + 2 * i, mags[i]);
    put32(r + 28, 0x401);
    return std::string(reinterpret_cast<const char *>(r), sizeof r);
}

inline std::string usnoBRecord(const ZoneStar &s)
{
    unsigned char r[80] = {};
    put32(r, std::llround(s.ra * 360000.0));
    put32(r + 4, std::llround((s.dec + 90.0) * 360000.0));
    // i P DDDD RRRR: flag 1, probability 7, pmDE +20 mas/yr, pmRA -10 mas/yr.
    put32(r + 8, 1000000000 + 700000000 + 5010 * 10000 + 4995);
    put32(r + 20, 2 * 100000000 + 1 * 10000000 + 123 * 10000 + 1345);  // B1 13.45, survey 1, field 123
    put32(r + 24, 1245);                                                // R1 12.45
    put32(r + 36, 0);                                                   // I: none
    return std::string(reinterpret_cast<const char *>(r), sizeof r);
}

inline int zoneOf(double dec) { return std::min(1799, int(std::floor((dec + 90.0) * 10.0))); }

// Zone files in "ddd/" subfolders with their accelerators (unless `withAcc` is false).
// NOMAD's short edition with `shortNomad`.
inline std::string writeCatalogue(const QTemporaryDir &dir, char prefix, std::vector<ZoneStar> stars, bool withAcc = true,
                           bool shortNomad = false)
{
    std::sort(stars.begin(), stars.end(), [](const ZoneStar &a, const ZoneStar &b) { return a.ra < b.ra; });
    std::map<int, std::vector<ZoneStar>> zones;
    for (const ZoneStar &s : stars)
        zones[zoneOf(s.dec)].push_back(s);
    for (const auto &z : zones) {
        char base[32];
        std::snprintf(base, sizeof base, "%03d/%c%04d", z.first / 10, prefix, z.first);
        QDir(dir.path()).mkpath(QString::asprintf("%03d", z.first / 10));
        std::string cat, acc;
        for (const ZoneStar &s : z.second)
            cat += prefix == 'm' ? (shortNomad ? nomadShortRecord(s) : nomadRecord(s)) : usnoBRecord(s);
        int next = 1;
        for (int q = 0; q < 96; ++q) {
            const int n = int(std::count_if(z.second.begin(), z.second.end(),
                                            [&](const ZoneStar &s) { return int(s.ra / 3.75) == q; }));
            char line[64];
            std::snprintf(line, sizeof line, "%5.2f %8d %8d\n", q * 0.25, next, n);
            acc += line;
            next += n;
        }
        writeBytes(dir.filePath(QString::fromLatin1(base) + ".cat").toStdString(), cat);
        if (withAcc)
            writeBytes(dir.filePath(QString::fromLatin1(base) + ".acc").toStdString(), acc);
    }
    return dir.path().toStdString();
}

} // namespace published_fixture
