// The logbook's store and report layout on 10,000 generated entries in a temporary folder:
// a filtered listing, the look-up of one entry and of a name, an update (with its fsync),
// an export and an import of 1,000 entries, the layout of a 1,000-entry report.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/uitexts.h"
#include "logbook/logbookpdf.h"
#include "logbook/logbookrules.h"
#include "vur/logbookstore.h"

namespace {

// Times the logbook store and the report layout on one generated logbook. A single static Fixture
// writes a text file of entries, imports it into a store in a temporary folder and keeps the
// listed ids, which the benchmarks use to pick entries. They share that store, so the names
// written by the update benchmark stay in it for those that run later. The import benchmark
// instead fills a new store on each pass, and the report is laid out into a sink that only counts.
struct Fixture {
    QTemporaryDir dir;
    // Declared after the folder, so it is destroyed first, before the folder and the database in
    // it are removed.
    vur::LogbookStore store;
    std::vector<std::int32_t> ids;
    Fixture()
    {
        store.LogbookOpen((dir.path() + QStringLiteral("/Logbook.sqlite")).toStdString());
        // Filled by one import (one transaction): the benchmarks measure the calls, not
        // 10,000 synchronous writes.
        const std::string seed = (dir.path() + QStringLiteral("/seed.lgb")).toStdString();
        // The last number is the count of rows written by the loop below; change both together.
        std::string text = "QORLGB\t1\t10000\n";
        for (int i = 0; i < 10000; ++i) {
            // Row 1000 gets the date 2450370.000000, Observer 14, NGC 1000, the value 1 and
            // "Dobson 200". The step of 0.37 spreads the dates over about 3,700 days, and the 200
            // letters at the end give each entry some notes to carry.
            text += std::to_string(2450000 + i * 0.37) + "\t-1000\tObserver " + std::to_string(i % 17) + "\t\tNGC "
                    + std::to_string(i) + "\t\t0\t-1000\t-1000\t-1000\t\t-1\t" + std::to_string(1 + i % 2)
                    + "\t\t" + (i % 3 ? "Dobson 200" : "Lunette 80") + "\t\t\t\t0\t-1\t\t\t\t"
                    + std::string(200, 'n') + "\n";
        }
        FILE *f = std::fopen(seed.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        // Closed before the import, so that the buffered text is in the file when the store reads
        // it.
        std::fclose(f);
        store.LogbookImportEntries(seed);
        // The listing fills arrays supplied by the caller and returns the number used in n, so
        // they are sized for the longest listing and cut to n afterwards.
        std::vector<std::int32_t> all(vur::kLogbookMaxListed);
        std::vector<double> dates(vur::kLogbookMaxListed);
        std::int32_t n = 0;
        vur::LogbookEntry filter = vur::EmptyLogbookFilter();
        store.LogbookListEntries(filter, all.data(), dates.data(), n);
        ids.assign(all.begin(), all.begin() + n);
    }
};

Fixture &fixture()
{
    // Built on the first call, which each benchmark makes before its timed loop.
    static Fixture f;
    return f;
}

void BM_FilteredListing(benchmark::State &state)
{
    Fixture &f = fixture();
    std::vector<std::int32_t> ids(vur::kLogbookMaxListed);
    std::vector<double> dates(vur::kLogbookMaxListed);
    for (auto _ : state) {
        vur::LogbookEntry filter = vur::EmptyLogbookFilter();
        // Lower case, while the seed holds "Dobson 200". Of the seeded rows, 3,333 have both a
        // Dobson and the value 1.
        vur::SetLogbookFieldText(filter.scopeDesc, "dobson");
        filter.obsType = 1;
        std::int32_t n = 0;
        f.store.LogbookListEntries(filter, ids.data(), dates.data(), n);
        // The sort takes whole vectors, so the used part is copied out first; the copies and the
        // sort count in the time.
        std::vector<std::int32_t> i2(ids.begin(), ids.begin() + n);
        std::vector<double> d2(dates.begin(), dates.begin() + n);
        qor::logbook::SortEntryList(i2, d2, 2);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_FilteredListing)->Unit(benchmark::kMillisecond);

void BM_LookupEntry(benchmark::State &state)
{
    Fixture &f = fixture();
    std::vector<char> notes(vur::kLogbookNotesSize);
    std::size_t k = 0;
    for (auto _ : state) {
        vur::LogbookEntry e;
        // A stride of 7919 jumps about the logbook instead of reading neighbours: with 10,000 ids
        // the indices run 0, 7919, 5838. It shares no factor with 10,000, so each id comes up once
        // before one repeats.
        e.entryId = f.ids[(k++ * 7919) % f.ids.size()];
        benchmark::DoNotOptimize(f.store.LogbookLookupEntry(e, notes.data()));
    }
}
BENCHMARK(BM_LookupEntry)->Unit(benchmark::kMicrosecond);

void BM_LookupName(benchmark::State &state)
{
    Fixture &f = fixture();
    int k = 0;
    // A seeded name in another case, a name the seed lacks, a seeded name as written, and a second
    // one it lacks.
    const std::string names[] = {"ngc 5000", "m 31", "NGC 9999", "nothing"};
    for (auto _ : state)
        benchmark::DoNotOptimize(f.store.LogbookLookupName(names[k++ % 4]));
}
BENCHMARK(BM_LookupName)->Unit(benchmark::kMicrosecond);

void BM_UpdateWithFsync(benchmark::State &state)
{
    Fixture &f = fixture();
    std::vector<char> notes(vur::kLogbookNotesSize);
    vur::LogbookEntry e;
    e.entryId = f.ids[42];
    // The whole entry and its notes are read first, because the update is handed all of them and
    // only the target name is meant to change.
    f.store.LogbookLookupEntry(e, notes.data());
    int k = 0;
    for (auto _ : state) {
        // A new name on each pass, so that the row really differs from what is stored.
        vur::SetLogbookFieldText(e.targetName, "name " + std::to_string(k++));
        benchmark::DoNotOptimize(f.store.LogbookUpdateEntry(e, notes.data()));
    }
}
BENCHMARK(BM_UpdateWithFsync)->Unit(benchmark::kMillisecond);

void BM_Export1000(benchmark::State &state)
{
    Fixture &f = fixture();
    const std::string out = (f.dir.path() + QStringLiteral("/x.lgb")).toStdString();
    for (auto _ : state) {
        // The count given here matches the number of entries written before the close. Each pass
        // writes to the same path.
        f.store.LogbookExportOpen(1000, out);
        for (int i = 0; i < 1000; ++i)
            f.store.LogbookExportEntry(f.ids[std::size_t(i)]);
        benchmark::DoNotOptimize(f.store.LogbookExportClose());
    }
}
BENCHMARK(BM_Export1000)->Unit(benchmark::kMillisecond);

void BM_Import1000(benchmark::State &state)
{
    Fixture &f = fixture();
    const std::string out = (f.dir.path() + QStringLiteral("/x.lgb")).toStdString();
    // Makes its own file, so this benchmark also works when run without BM_Export1000.
    f.store.LogbookExportOpen(1000, out);
    for (int i = 0; i < 1000; ++i)
        f.store.LogbookExportEntry(f.ids[std::size_t(i)]);
    f.store.LogbookExportClose();
    for (auto _ : state) {
        // Each pass imports into a new, empty database, made while the clock is stopped. The store
        // and its folder are destroyed at the end of the body, after the clock has restarted, so
        // that belongs to the figure.
        state.PauseTiming();
        QTemporaryDir d;
        vur::LogbookStore other;
        other.LogbookOpen((d.path() + QStringLiteral("/L.sqlite")).toStdString());
        state.ResumeTiming();
        benchmark::DoNotOptimize(other.LogbookImportEntries(out));
    }
}
BENCHMARK(BM_Import1000)->Unit(benchmark::kMillisecond);

// Takes the place of a PDF writer, so that the time is that of the layout and not of drawing.
class NullSink : public qor::logbook::ReportSink {
public:
    void newPage() override { ++pages; }
    // Half the font size per character, so that text has a plausible width without loading a font:
    // 8 characters at size 10 measure 40.
    float textWidth(qor::logbook::PdfFont, float size, const QString &t) override { return float(t.size()) * size * 0.5f; }
    void text(qor::logbook::PdfFont, float, float, float, const QString &t) override { chars += t.size(); }
    void headerBox(float, float, float, float) override {}
    int pages = 0;
    qsizetype chars = 0;
};

void BM_ReportLayout1000(benchmark::State &state)
{
    Fixture &f = fixture();
    qor::core::UiTexts texts = qor::core::UiTexts::fromTsv(QStringLiteral("7602\tDébut de session : \n7624\tNotes : \n"));
    qor::logbook::LogbookPdfInput in;
    in.ids.assign(f.ids.begin(), f.ids.begin() + 1000);
    // Reads through the shared store, so the database look-ups made during the layout are part of
    // the time.
    in.lookup = [&f](std::int32_t id, vur::LogbookEntry &e, qor::logbook::LogbookNotes &n) {
        e.entryId = id;
        return f.store.LogbookLookupEntry(e, n.data());
    };
    for (auto _ : state) {
        // A new sink for each pass, so its counts start from zero.
        NullSink sink;
        benchmark::DoNotOptimize(qor::logbook::LayOutLogbookReport(in, texts, sink).pages);
    }
}
BENCHMARK(BM_ReportLayout1000)->Unit(benchmark::kMillisecond);

} // namespace
