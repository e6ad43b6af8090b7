#pragma once
// USNO-A zone files written as the distribution's read-use notes describe them, for the
// tests of the readers: per zone "zoneNNNN.cat", 12-byte records of three big-endian 32-bit
// integers (right ascension and south-polar distance in 0.01", the magnitude word
// SQFFFBBBRRR, negative for a star matched to the reference catalogue), sorted by right
// ascension, and its accelerator "zoneNNNN.acc" of 96 lines (f5.2, 2i12): the quarter
// hour, its first record from 1 and its count. And WCSTools' scat, which reads the same
// files, as the reference.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace usnoa_fixture {

struct UaStar {
    double ra, dec;          // degrees
    int blue = 150, red = 140;  // tenths of a magnitude as written (three digits)
    int field = 123;
    bool matched = false;
    int doubtful = 0;
};

// The zone (0, 75, ... 1725) of a declination.
inline int zoneOf(double dec)
{
    return std::clamp(int(std::floor((dec + 90.0) / 7.5)), 0, 23) * 75;
}

inline std::uint32_t unitsOf(double degrees) { return std::uint32_t(std::llround(degrees * 360000.0)); }

inline std::string record(const UaStar &s)
{
    std::string r(12, '\0');
    auto put = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            r[std::size_t(at + i)] = char(std::uint8_t(v >> (24 - 8 * i)));
    };
    const std::int64_t word = std::int64_t(s.doubtful) * 1000000000 + std::int64_t(s.field) * 1000000 +
                              std::int64_t(s.blue) * 1000 + s.red;
    put(0, unitsOf(s.ra));
    put(4, unitsOf(s.dec + 90.0));
    put(8, std::uint32_t(std::int32_t(s.matched ? -word : word)));
    return r;
}

struct ZoneFiles {
    std::string cat, acc;
};

// The bytes of a zone: its stars in the order of their right ascension.
inline ZoneFiles zoneBytes(std::vector<UaStar> stars)
{
    std::stable_sort(stars.begin(), stars.end(),
                     [](const UaStar &a, const UaStar &b) { return unitsOf(a.ra) < unitsOf(b.ra); });
    ZoneFiles z;
    for (const UaStar &s : stars)
        z.cat += record(s);
    std::size_t at = 0;
    for (int q = 0; q < 96; ++q) {
        std::size_t n = 0;
        while (at + n < stars.size() && (q == 95 || unitsOf(stars[at + n].ra) < unitsOf((q + 1) * 3.75)))
            ++n;
        char line[40];
        std::snprintf(line, sizeof line, "%5.2f%12zu%12zu\n", q * 0.25, at + 1, n);
        z.acc += line;
        at += n;
    }
    return z;
}

// The stars of a list by their names "zzzz-nnnnnnnn": zone, then rank in the zone's file.
inline std::map<std::string, UaStar> numbered(const std::vector<UaStar> &stars)
{
    std::map<int, std::vector<UaStar>> zones;
    for (const UaStar &s : stars)
        zones[zoneOf(s.dec)].push_back(s);
    std::map<std::string, UaStar> out;
    for (auto &[zone, list] : zones) {
        std::stable_sort(list.begin(), list.end(),
                         [](const UaStar &a, const UaStar &b) { return unitsOf(a.ra) < unitsOf(b.ra); });
        for (std::size_t i = 0; i < list.size(); ++i) {
            char id[40];
            std::snprintf(id, sizeof id, "%04d-%08d", zone, int(i + 1));
            out[id] = list[i];
        }
    }
    return out;
}

inline void writeBytes(const QString &path, const std::string &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    f.write(bytes.data(), qint64(bytes.size()));
}

// Writes the zones of `stars` into `folder` (in their case: "zone0750.cat" or
// "ZONE0750.CAT"), with or without accelerators.
inline void writeZones(const QString &folder, const std::vector<UaStar> &stars, bool accelerators = true,
                       bool upper = false)
{
    std::map<int, std::vector<UaStar>> zones;
    for (const UaStar &s : stars)
        zones[zoneOf(s.dec)].push_back(s);
    for (const auto &[zone, list] : zones) {
        const ZoneFiles z = zoneBytes(list);
        const QString base = QDir(folder).filePath(QString::fromLatin1(upper ? "ZONE%1." : "zone%1.")
                                                       .arg(zone, 4, 10, QLatin1Char('0')));
        writeBytes(base + (upper ? QStringLiteral("CAT") : QStringLiteral("cat")), z.cat);
        if (accelerators)
            writeBytes(base + (upper ? QStringLiteral("ACC") : QStringLiteral("acc")), z.acc);
    }
}

// One star as scat lists it.
struct ScatStar {
    int zone = 0;
    std::int32_t number = 0;
    double ra = 0, dec = 0, blue = 0, red = 0;
    int plate = 0;
};

inline bool haveScat() { return !QStandardPaths::findExecutable(QStringLiteral("scat")).isEmpty(); }

// A folder for scat's catalogues: scat keeps a catalogue's path in a short buffer and ends
// on a longer one, so the folder's name is short.
inline QString shortTemplate() { return QDir::tempPath() + QStringLiteral("/uaXXXXXX"); }

// The stars scat finds within `radius` arc seconds of (ra, dec) (a positive -r: its
// output's "radsec"; each star once, as scat lists a star twice across 0h), of catalogue
// `catalogue` (ua2, usa2, ua1, usa1) in the folder that `variable` names (UA2_PATH,
// USA2_PATH...; UA2_ROOT for the disc sub-folders).
inline std::vector<ScatStar> scat(const char *catalogue, const char *variable, const QString &folder, double ra,
                                  double dec, double radius)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(variable), folder);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("scat"),
            {QStringLiteral("-c"), QString::fromLatin1(catalogue), QStringLiteral("-t"), QStringLiteral("-d"),
             QStringLiteral("-n"), QStringLiteral("20000"), QStringLiteral("-r"), QString::number(radius, 'f', 1),
             QString::number(ra, 'f', 7), QString::number(dec, 'f', 7), QStringLiteral("J2000")});
    std::vector<ScatStar> out;
    if (!p.waitForFinished(30000))
        return out;
    const QStringList lines = QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    bool table = false;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("-----"))) {
            table = true;
            continue;
        }
        if (!table || line.trimmed().isEmpty())
            continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() < 6)
            continue;
        ScatStar s;
        // "0750.00000001": the zone, then the record number as eight decimals.
        const QString id = f[0].trimmed();
        s.zone = id.section(QLatin1Char('.'), 0, 0).toInt();
        s.number = id.section(QLatin1Char('.'), 1, 1).toInt();
        s.ra = f[1].trimmed().toDouble();
        s.dec = f[2].trimmed().toDouble();
        s.blue = f[3].trimmed().toDouble();
        s.red = f[4].trimmed().toDouble();
        s.plate = f[5].trimmed().toInt();
        if (std::none_of(out.begin(), out.end(), [&](const ScatStar &o) { return o.zone == s.zone && o.number == s.number; }))
            out.push_back(s);
    }
    return out;
}

} // namespace usnoa_fixture
