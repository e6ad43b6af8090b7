#pragma once
// The element table of the running-program tests on picked asteroids and comets: the example
// element file's Ceres, Vesta and 2P/Encke (the comet given its number 2), as vur.ac holds
// them, each shown on the chart.
#include "core/orbitalelementtable.h"
#include "vur/acrecord.h"

#include <QByteArray>
#include <QString>
#include <initializer_list>

namespace qor::test {

struct Body {
    bool asteroid;
    std::int32_t number;
    const char *name;
    double elements[9]; // M, a, q, e, peri, node, incl, T, epoch
    float h, g;
    std::int16_t law;
};
inline const Body kBodies[] = {
    {true, 1, "Ceres",
     {334.3271698971151, 2.766619044655007, 2.549063861972717, 0.07863575691875528, 73.53162522557164,
      80.2664361119415, 10.58679512153367, 2459920.3653660864, 2459800.5},
     3.33F, 0.12F, 0},
    {true, 4, "Vesta",
     {61.19229900418838, 2.361987199696643, 2.153183058247677, 0.08840189374260063, 151.2577798334132,
      103.800809741353, 7.140782834645754, 2459575.1233051405, 2459800.5},
     3.2F, 0.32F, 0},
    {false, 2, "2P/Encke",
     {233.6340497857276, 2.2196817712410137, 0.337456, 0.847971, 187.0986, 334.2307, 11.4366, 2460239.4963,
      2459815.5},
     11.5F, 6.0F, 1},
};

// vur.ac holding `bodies` in that order, each shown on the chart.
inline QByteArray elementFile(std::initializer_list<Body> bodies)
{
    QByteArray bytes;
    for (const Body &b : bodies) {
        core::OrbitalElementRecord r;
        r.InUse = 1;
        r.IsAsteroid = b.asteroid ? 1 : 0;
        r.ShowPosition = 1;
        r.Name = QString::fromLatin1(b.name);
        r.Number = b.number;
        vur::SetElementBlock(r.Elements, b.elements);
        r.H = b.h;
        r.G = b.g;
        r.MagnitudeLaw = b.law;
        QByteArray one(vur::ACRecordSize, '\0');
        vur::EncodeACRecord(r, reinterpret_cast<unsigned char *>(one.data()));
        bytes += one;
    }
    return bytes;
}

// vur.ac holding the three bodies above in that order.
inline QByteArray elementFile()
{
    return elementFile({kBodies[0], kBodies[1], kBodies[2]});
}

} // namespace qor::test
