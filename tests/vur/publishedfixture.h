#pragma once
// What the tests of the published-catalogue readers share: little-endian writers, a file
// layer that counts reads, and a small-field chart request on the default data.
#include <QDir>
#include <QFile>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/testsupport.h"
#include "vur/computeobjects.h"
#include "vur/publishedfiles.h"

namespace published_fixture {

constexpr double Deg = M_PI / 180.0;

inline void put32(unsigned char *p, std::int64_t v)
{
    const auto u = std::uint32_t(v);
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(u >> (8 * i));
}
inline void put16(unsigned char *p, int v)
{
    p[0] = std::uint8_t(std::uint16_t(v) & 0xFF);
    p[1] = std::uint8_t(std::uint16_t(v) >> 8);
}

inline void writeBytes(const std::string &path, const std::string &bytes)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path);
    f.write(bytes.data(), qint64(bytes.size()));
}

// The system's files, with every read counted by file name and bytes.
class CountingLayer : public vur::catalog::FileLayer {
public:
    std::int64_t size(const std::string &path) override { return system.size(path); }
    bool read(const std::string &path, std::uint64_t offset, void *buffer, std::size_t n) override
    {
        const std::string name = path.substr(path.rfind('/') + 1);
        reads[name] += 1;
        bytes[name] += n;
        return system.read(path, offset, buffer, n);
    }
    void clear()
    {
        reads.clear();
        bytes.clear();
    }
    vur::catalog::SystemFileLayer system;
    std::map<std::string, int> reads;
    std::map<std::string, std::size_t> bytes;
};

inline std::string dataFolder() { return QDir(qor::test::dataDir()).absolutePath().toStdString(); }

// A chart request on the default data, a small field, one object buffer of 1,000.
inline vur::ChartRequest smallField(const std::string &data, double raDeg, double decDeg, double fieldDeg)
{
    vur::ChartRequest r;
    r.ProgramFolder = data;
    r.Catalog_path = data;
    r.MilkyWayPath = data + "/vur.mkw";
    r.CentreRA = float(raDeg * Deg);
    r.CentreDE = float(decDeg * Deg);
    r.Field = float(fieldDeg * Deg);
    r.AspectX = 1.0f;
    r.AspectY = 0.75f;
    r.StarMagnitudeLimit = 16.0f;
    r.ObjectCapacity = 1000;
    r.GridCapacity = 3500;
    r.ConstellationLineCapacity = 2500;
    r.HorizonCapacity = 800;
    r.MilkyWayCapacity = 1400;
    r.FieldOnly = 1;
    return r;
}

struct ChartRun {
    std::vector<vur::ChartObject> objects = std::vector<vur::ChartObject>(1000);
    std::vector<double> grid = std::vector<double>(3500), lines = std::vector<double>(2500),
                        horizon = std::vector<double>(800), milky = std::vector<double>(1400);
    std::int16_t run(vur::ChartRequest &r)
    {
        vur::ObserverSite site;
        site.Latitude = 48.85 * Deg;
        return vur::ComputeObjectsPositions(r, 1.0, 2026.0, site, objects.data(), grid.data(), lines.data(),
                                            horizon.data(), milky.data());
    }
    // Designations of the objects of catalogue `code`.
    std::map<std::string, const vur::ChartObject *> of(const vur::ChartRequest &r, std::int16_t code) const
    {
        std::map<std::string, const vur::ChartObject *> seen;
        for (int i = 0; i < r.ObjectCount; ++i)
            if (objects[std::size_t(i)].Catalogue == code)
                seen[objects[std::size_t(i)].Designation] = &objects[std::size_t(i)];
        return seen;
    }
};

} // namespace published_fixture
