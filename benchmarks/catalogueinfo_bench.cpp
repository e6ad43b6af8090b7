// Speed of the star-catalogue information builders on a filled record (the library
// look-up replaced by a copy), and of the UCAC4 look-up itself in catalog_bench.
//
//   Ucac4Builder    BuildUcac4Information: 31 lines, 20 cells, the number texts
//   Tycho2Builder   BuildTycho2Information: 32 lines with the sexagesimal positions
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cstring>

#include "core/uitexts.h"
#include "info/catalogues/catalogueinfo.h"

namespace {

using namespace qor::info;

const qor::core::UiTexts &texts()
{
    static int argc = 1;
    static char name[] = "catalogueinfo_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static const qor::core::UiTexts t;
    return t;
}

void Ucac4Builder(benchmark::State &state)
{
    CatalogueInfoServices sv;
    sv.texts = &texts();
    sv.locale = QLocale(QLocale::French, QLocale::France);
    vur::catalog::Ucac4Star star;
    star.modelMagnitude = 12.345f;
    star.apertureMagnitude = 12.4f;
    star.magnitudeError = 0.05f;
    star.pmRa = -12.3f;
    star.pmRaError = 25.3f;
    for (float &a : star.apass)
        a = 13.2f;
    sv.infoUcac4 = [&](std::int16_t, std::int32_t, float, float, vur::catalog::Ucac4Star &s, std::int32_t &e) {
        s = star;
        e = 0;
        return std::int16_t(0);
    };
    InfoObject o;
    std::memcpy(o.designation, "451-000002", 10);
    for (auto _ : state) {
        CatalogueInfo info = BuildUcac4Information(o, sv);
        benchmark::DoNotOptimize(info.detailLines.size());
    }
}

void Tycho2Builder(benchmark::State &state)
{
    CatalogueInfoServices sv;
    sv.texts = &texts();
    sv.locale = QLocale(QLocale::French, QLocale::France);
    vur::Tycho2Record record{};
    record.pmRa = 12.5f;
    record.vt = 9.5f;
    record.correlation = -0.2f;
    sv.infoTycho2 = [&](std::int16_t, std::int16_t, std::int16_t, float, float, vur::Tycho2Record &r, std::int32_t &e) {
        r = record;
        e = 0;
        return std::int16_t(0);
    };
    sv.raDetailsHp = [](double, std::int16_t &h, std::int16_t &m, double &s) { h = 5; m = 34; s = 31.94; };
    sv.deDetailsHp = [](double, std::int16_t &g, std::int16_t &d, std::int16_t &m, double &s) {
        g = 0; d = 12; m = 3; s = 4.5;
    };
    InfoObject o;
    std::memcpy(o.designation, "1-8-1", 5);
    for (auto _ : state) {
        CatalogueInfo info = BuildTycho2Information(o, sv);
        benchmark::DoNotOptimize(info.detailLines.size());
    }
}

} // namespace

BENCHMARK(Ucac4Builder)->Unit(benchmark::kMicrosecond);
BENCHMARK(Tycho2Builder)->Unit(benchmark::kMicrosecond);
