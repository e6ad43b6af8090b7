// Speed of the star-catalogue information builders on a filled record (the library
// look-up replaced by a copy), and of the UCAC4 look-up itself in catalog_bench.
//
//   Ucac4Builder    BuildUcac4Information: 31 lines, 20 cells, the number texts
//   Tycho2Builder   BuildTycho2Information: 32 lines with the sexagesimal positions
//   ZonedBuilders   URAT1, UCAC3, UCAC2, NOMAD, USNO-B, SAC and PGC builders (argument 0..6)
//   GcvsBuilder     BuildGcvsInformation with every field of the record set: 28 lines
//   GcvsLookUp      InfoGCVS of one name in the vur.gcv of QOR_DATA_DIR (index built once)
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

#include "core/uitexts.h"
#include "info/catalogues/catalogueinfo.h"
#include "vur/catalogstore.h"

namespace {

using namespace qor::info;

// Shares one set of texts among the benchmarks, built at the first call. The callers ask for it
// before their loops, so its construction is not timed.
const qor::core::UiTexts &texts()
{
    // QCoreApplication takes argc by reference and keeps using argc and argv for its whole life,
    // hence static storage for all three.
    static int argc = 1;
    static char name[] = "catalogueinfo_bench";
    static char *argv[] = {name, nullptr};
    // Declared before the texts, so it is built first and destroyed last: the texts never outlive
    // the application object.
    static QCoreApplication app(argc, argv);
    static const qor::core::UiTexts t;
    return t;
}

void Ucac4Builder(benchmark::State &state)
{
    CatalogueInfoServices sv;
    sv.texts = &texts();
    // A fixed locale makes the number texts the same on every machine, whatever its regional
    // settings.
    sv.locale = QLocale(QLocale::French, QLocale::France);
    vur::catalog::Ucac4Star star;
    star.modelMmag = 12345;
    star.apertureMmag = 12400;
    star.magnitudeErrorCmag = 5;
    star.pmRa = -123;
    star.pmRaError = 253;
    // The loop runs by reference; a copy of each element would leave the array unchanged.
    for (int &a : star.apass)
        a = 13200;
    sv.infoUcac4 = [&](std::int16_t, std::int32_t, float, float, vur::catalog::Ucac4Star &s, std::int32_t &e) {
        s = star;
        e = 0;
        return std::int16_t(0);
    };
    InfoObject o;
    // Copies the ten characters without a terminating null; the rest of the field stays as the new
    // object has it. The count must follow the text if it changes.
    std::memcpy(o.designation, "451-000002", 10);
    for (auto _ : state) {
        // The result is built and destroyed inside the loop, so the cost of allocating and freeing
        // its lines is counted.
        CatalogueInfo info = BuildUcac4Information(o, sv);
        benchmark::DoNotOptimize(info.detailLines.size());
    }
}

void Tycho2Builder(benchmark::State &state)
{
    CatalogueInfoServices sv;
    sv.texts = &texts();
    sv.locale = QLocale(QLocale::French, QLocale::France);
    // The braces give the fields not set below a defined value instead of leaving them
    // indeterminate.
    vur::Tycho2Record record{};
    record.pmRa = 12.5f;
    record.vt = 9.5f;
    record.correlation = -0.2f;
    sv.infoTycho2 = [&](std::int16_t, std::int16_t, std::int16_t, float, float, vur::Tycho2Record &r, std::int32_t &e) {
        r = record;
        e = 0;
        return std::int16_t(0);
    };
    // Constant parts replace the angle conversions, so the timing covers the formatting of a
    // position but not its splitting into hours, minutes and seconds.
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

// One builder of the zoned and deep-sky catalogues on a record with every value present.
void ZonedBuilders(benchmark::State &state)
{
    // Every look-up is installed whatever the argument; the table further down then picks the
    // builder that is run. This set-up lies before the loop and is not timed.
    CatalogueInfoServices sv;
    sv.texts = &texts();
    sv.locale = QLocale(QLocale::French, QLocale::France);
    // Common ending of the look-ups below: clears the error and returns 0. They capture it by
    // reference, which holds because it lives until the function ends.
    auto ok = [](std::int32_t &e) {
        e = 0;
        return std::int16_t(0);
    };
    sv.infoUrat1 = [&](std::int16_t, std::int32_t, float, float, vur::catalog::Urat1Star &s, std::int32_t &e) {
        // Starting from a fresh star wipes whatever the caller's record held, so each pass sees
        // the same values. The other look-ups here do likewise.
        s = vur::catalog::Urat1Star{};
        s.magnitude = 14.5f;
        s.referenceFlag = 1;
        return ok(e);
    };
    sv.infoUcac3 = [&](std::int16_t, std::int32_t, float, float, vur::catalog::Ucac3Star &s, std::int32_t &e) {
        s = vur::catalog::Ucac3Star{};
        s.modelMagnitude = 14.5f;
        s.j = s.h = s.k = 12.25f;
        return ok(e);
    };
    sv.infoUcac2 = [&](std::int32_t, float, float, vur::catalog::Ucac2Star &s, std::int32_t &e) {
        s = vur::catalog::Ucac2Star{};
        s.ra = 83.8;
        s.dec = -5.4;
        return ok(e);
    };
    sv.raDetailsHp = [](double, std::int16_t &h, std::int16_t &m, double &s) { h = 5; m = 34; s = 31.94; };
    sv.deDetailsHp = [](double, std::int16_t &g, std::int16_t &d, std::int16_t &m, double &s) {
        g = 1; d = 5; m = 24; s = 4.5;
    };
    sv.nomadCatalogType = [](const QString &) { return std::int16_t(1); };
    sv.infoNomad = [&](std::int16_t, std::int32_t, float, float, vur::catalog::NomadStar &s, std::int32_t &e) {
        s = vur::catalog::NomadStar{};
        // Filling from begin to end covers the whole array, whatever its length.
        std::fill(std::begin(s.magnitudes), std::end(s.magnitudes), 12.5f);
        s.pmRa = s.pmDec = s.pmRaError = s.pmDecError = 1.5f;
        s.epochRa = s.epochDec = 1990.5f;
        s.usnoB = s.twoMass = 42;
        std::fill(std::begin(s.flagEntries), std::end(s.flagEntries), std::int16_t(1));
        return ok(e);
    };
    sv.infoUsnoB = [&](float, float, std::int32_t, const QString &, vur::catalog::UsnoBStar &s, std::int32_t &e) {
        s = vur::catalog::UsnoBStar{};
        // Just the first two magnitudes are given; the others keep the value of a fresh star.
        s.magnitudes[0] = s.magnitudes[1] = 15.5f;
        s.pmRa = s.pmDec = 6.0f;
        s.pmRaError = s.pmDecError = 3;
        return ok(e);
    };
    sv.infoSac = [&](float, float, vur::SacRecord &r, std::int32_t &e) {
        r = vur::SacRecord{};
        r.magnitude = 3.4f;
        r.major = 190.0f;
        r.minor = 60.0f;
        r.description = "eB,vvL,vmE";
        return ok(e);
    };
    sv.infoPgc = [&](float, float, vur::PgcRecord &r, std::int32_t &e) {
        r = vur::PgcRecord{};
        r.major = 3.5f;
        r.minor = 1.2f;
        r.inclination = 40;
        return ok(e);
    };
    using Builder = CatalogueInfo (*)(const InfoObject &, const CatalogueInfoServices &);
    // The row order gives the benchmark argument its meaning: 0 runs URAT1, 3 runs NOMAD and 6
    // runs PGC. Each designation is written in the form used for its own catalogue, so builder and
    // text must move together.
    const struct {
        Builder build;
        const char *designation;
    } builders[] = {{BuildUrat1Information, "423-000042"}, {BuildUcac3Information, "170-000042"},
                    {BuildUcac2Information, "12345678"},   {BuildNomadInformation, "1234-567"},
                    {BuildUsnoBInformation, "1234-0000056"}, {BuildSacInformation, "M 31"},
                    {BuildPgcInformation, "PGC 2557"}};
    const auto &b = builders[state.range(0)];
    InfoObject o;
    // The length leaves out the terminating null. The longest text, "1234-0000056", needs 12
    // characters in the field.
    std::memcpy(o.designation, b.designation, std::strlen(b.designation));
    for (auto _ : state) {
        CatalogueInfo info = b.build(o, sv);
        benchmark::DoNotOptimize(info.detailLines.size());
    }
}

void GcvsBuilder(benchmark::State &state)
{
    CatalogueInfoServices sv;
    sv.texts = &texts();
    sv.locale = QLocale(QLocale::French, QLocale::France);
    sv.constellationText = [](std::int16_t) { return QStringLiteral("Lion"); };
    vur::GcvsRecord g;
    // Clears the numbers and makes every text empty. It must come before the assignments, which it
    // would erase, and it is valid only while the record stays a plain, trivially copyable type.
    std::memset(&g, 0, sizeof g);
    g.number = 1;
    g.component = 10;
    g.positionPrecision = g.maxFlag = g.maxAlternativeSystem = g.minFlag = g.novaYearFlag = 1;
    g.periodUncertain = g.riseDurationUncertain = g.maxKind = g.periodRelation = 1;
    g.minKind = g.epochQualifier = g.periodQualifier = 3;
    g.maxMagnitude = 4.4f;
    g.minMagnitude = 11.3f;
    g.epoch = 2445766.5;
    g.period = 309.95;
    g.novaYear = 1901;
    g.riseDuration = 43;
    // These copies write a terminating null and check no length, so each text must fit its field
    // with one character to spare.
    std::strcpy(g.variabilityType, "M");
    std::strcpy(g.minAlternativeSystem, "p");
    std::strcpy(g.photometricSystem, "V");
    std::strcpy(g.spectralType, "M8IIIe-M9.5e");
    std::strcpy(g.starReference, "1234");
    std::strcpy(g.chartReference, "5678");
    std::strcpy(g.otherName, "HD 84748");
    sv.infoGcvs = [&](const QString &, float, float, vur::GcvsRecord &r, std::int32_t &e) {
        r = g;
        e = 0;
        return std::int16_t(0);
    };
    InfoObject o;
    std::memcpy(o.designation, "R Leo", 5);
    for (auto _ : state) {
        CatalogueInfo info = BuildGcvsInformation(o, sv);
        benchmark::DoNotOptimize(info.detailLines.size());
    }
}

void GcvsLookUp(benchmark::State &state)
{
    // An unset variable gives an empty text, and the test below then looks for /vur.gcv at the
    // root of the disk.
    const QString data = qEnvironmentVariable("QOR_DATA_DIR");
    if (!QFileInfo::exists(data + QStringLiteral("/vur.gcv"))) {
        // Marks the benchmark as failed with this message while the others go on; the return keeps
        // the library from being pointed at a folder without the catalogue.
        state.SkipWithError("QOR_DATA_DIR has no vur.gcv");
        return;
    }
    vur::catalog::libraryStore().setFolder(data.toStdString());
    vur::GcvsRecord g;
    std::int32_t error = 0;
    // An untimed first look-up builds the index, so the loop measures a search in an index already
    // in memory.
    vur::InfoGCVS("R Leo", 0.0f, 0.0f, g, error);
    for (auto _ : state)
        benchmark::DoNotOptimize(vur::InfoGCVS("R Leo", 0.0f, 0.0f, g, error));
}

} // namespace

// Both ends of the range are included, giving seven runs, one per row of the builders' table. A
// row added or removed there calls for a new upper bound here, since the argument is used directly
// as the index.
BENCHMARK(ZonedBuilders)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ucac4Builder)->Unit(benchmark::kMicrosecond);
BENCHMARK(Tycho2Builder)->Unit(benchmark::kMicrosecond);
BENCHMARK(GcvsBuilder)->Unit(benchmark::kMicrosecond);
BENCHMARK(GcvsLookUp)->Unit(benchmark::kMicrosecond);
