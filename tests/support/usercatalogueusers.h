#pragma once
// A user catalogue as users make them: stars and galaxies of magnitude 13 to 16 (fainter
// than the wide views' automatic limits, within the narrow ones'), and objects of several
// kinds without a magnitude, spread evenly over the whole sky or over a region of it (a
// Fibonacci lattice, the kinds shuffled over it so that every part holds each of them). The
// kinds and magnitudes are drawn from a fixed seed, so every machine builds the same catalogue.
#include "vur/usercatalogues.h"
#include "vur/chartrecords.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace qor::test {

struct UsersCatalogueMix {
    int stars = 500;       // kind 0, magnitude 13..16
    int galaxies = 500;    // kind 8, magnitude 13..16
    int unmeasured = 200;  // no magnitude: open clusters, nebulae, stars and user objects in turn
    std::string prefix = {}; // before every name
    // The objects spread over a cap of this radius (degrees) about (capRA, capDE), degrees;
    // 180: the whole sky.
    double capRadius = 180.0, capRA = 0.0, capDE = 90.0;
    int total() const { return stars + galaxies + unmeasured; }
};

// Named prefix + "<letter><index>": S for the stars, G for the galaxies, N for those without a
// magnitude.
inline std::vector<vur::UserCatalogueRecord> UsersCatalogue(const UsersCatalogueMix &mix = {},
                                                            std::uint32_t seed = 113)
{
    std::mt19937 draws(seed);
    // The kinds in their proportions, shuffled over the lattice's points.
    std::vector<char> kinds;
    kinds.insert(kinds.end(), std::size_t(mix.stars), 'S');
    kinds.insert(kinds.end(), std::size_t(mix.galaxies), 'G');
    kinds.insert(kinds.end(), std::size_t(mix.unmeasured), 'N');
    std::shuffle(kinds.begin(), kinds.end(), draws);
    std::uniform_real_distribution<float> magnitude(13.0f, 16.0f);
    const std::int16_t unmeasuredKinds[] = {vur::ObjectKind::OpenCluster, vur::ObjectKind::DiffuseNebula,
                                            vur::ObjectKind::Star, vur::ObjectKind::UserObject};
    const int n = int(kinds.size());
    std::vector<vur::UserCatalogueRecord> records;
    records.reserve(kinds.size());
    int stars = 0, galaxies = 0, unmeasured = 0;
    for (int i = 0; i < n; ++i) {
        vur::UserCatalogueRecord r;
        // The lattice over the cap about the pole, then turned to the cap's centre.
        const double z = 1.0 - (1.0 - std::cos(mix.capRadius * M_PI / 180.0)) * (i + 0.5) / n;
        const double a = std::fmod(i * M_PI * (3.0 - std::sqrt(5.0)), 2 * M_PI);
        const double rho = std::sqrt(std::max(0.0, 1.0 - z * z));
        const double p[3] = {rho * std::cos(a), rho * std::sin(a), z};
        const double ca = mix.capRA * M_PI / 180.0, cd = mix.capDE * M_PI / 180.0;
        // Rows: the cap's east, north and centre directions.
        const double e[3] = {-std::sin(ca), std::cos(ca), 0.0};
        const double north[3] = {-std::sin(cd) * std::cos(ca), -std::sin(cd) * std::sin(ca), std::cos(cd)};
        const double c[3] = {std::cos(cd) * std::cos(ca), std::cos(cd) * std::sin(ca), std::sin(cd)};
        double v[3];
        for (int k = 0; k < 3; ++k)
            v[k] = p[0] * e[k] + p[1] * north[k] + p[2] * c[k];
        r.declination = std::asin(std::clamp(v[2], -1.0, 1.0));
        r.rightAscension = std::atan2(v[1], v[0]);
        if (r.rightAscension < 0.0)
            r.rightAscension += 2 * M_PI;
        if (kinds[std::size_t(i)] == 'S') {
            r.kind = vur::ObjectKind::Star;
            r.magnitude = magnitude(draws);
            r.name = mix.prefix + "S" + std::to_string(stars++);
        } else if (kinds[std::size_t(i)] == 'G') {
            r.kind = vur::ObjectKind::Galaxy;
            r.magnitude = magnitude(draws);
            r.majorSize = 2.0f;
            r.minorSize = 1.0f;
            r.inclination = 30.0f;
            r.name = mix.prefix + "G" + std::to_string(galaxies++);
        } else {
            r.kind = unmeasuredKinds[unmeasured % 4];
            r.name = mix.prefix + "N" + std::to_string(unmeasured++);
        }
        records.push_back(r);
    }
    return records;
}

// The planner's object-list text (*.qor) of `records`: a description comment, then one line an
// object ("galaxie, 05 34 31.94, +22 00 52.3, 13.4, 2 1 30, "G7"", "?" for no magnitude).
// The places are written to 0.01 s of time and 0.1": `records` takes the places as the text
// gives them.
inline std::string UsersCatalogueText(std::vector<vur::UserCatalogueRecord> &records)
{
    // The planner's words (its "objet" is the user object).
    static const char *const words[] = {"etoile", "etoile simple", "etoile binaire", "etoile triple",
                                        "etoile multiple", "asteroide", "comet", "satellite", "galaxie",
                                        "amas galaxies", "amas ouvert", "amas globulaire", "nebuleuse diffuse",
                                        "nebuleuse obscure", "nebuleuse planetaire",
                                        "amas ouvert + nebuleuse diffuse", "nebuleuse diffuse + galaxie",
                                        "supernova", "pulsar", "quasar", "objet"};
    std::string text = "# Mes objets\r\n";
    char line[160];
    for (vur::UserCatalogueRecord &r : records) {
        const long centiseconds = std::lround(r.rightAscension * 12.0 / M_PI * 360000.0) % (24L * 360000L);
        const long tenths = std::lround(std::fabs(r.declination) * 180.0 / M_PI * 36000.0);
        r.rightAscension = double(centiseconds) / 360000.0 * M_PI / 12.0;
        r.declination = std::copysign(double(tenths) / 36000.0 * M_PI / 180.0, r.declination);
        char magnitude[16] = "?";
        if (r.magnitude > -1000.0f) {
            std::snprintf(magnitude, sizeof magnitude, "%.2f", double(r.magnitude));
            r.magnitude = std::stof(magnitude);
        }
        std::snprintf(line, sizeof line, "%s, %02ld %02ld %05.2f, %c%02ld %02ld %04.1f, %s, %g %g %g, \"%s\"\r\n",
                      words[r.kind], centiseconds / 360000, centiseconds / 6000 % 60, double(centiseconds % 6000) / 100.0,
                      r.declination < 0 ? '-' : '+', tenths / 36000, tenths / 600 % 60, double(tenths % 600) / 10.0,
                      magnitude, r.majorSize > 0.0f ? double(r.majorSize) : 1.0, double(r.minorSize),
                      double(r.inclination), r.name.c_str());
        text += line;
    }
    return text;
}

} // namespace qor::test
