/*
 * Fills in sky place and magnitude for the table records of the requested kind that are in use and
 * shown, then reports those that failed. The shared context is prepared before any thread starts.
 * Each slice filters its records into a batch, and a flush copies the results back into the
 * records by saved index. After all workers are joined, the slice counts and failure lists are
 * merged, and the calling thread alone shows the message box and legends. The failure report
 * remembers a hash of each record it has handled, so repeated runs stay quiet.
 */
#include "elements/acpositions.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "vur/acposition.h"

#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace qor::elements {

using core::IntKey;

ACPositionRun UpdateAsteroidCometPositions(ACrepository &repository, const core::ParamStore &params,
                                           core::Messages &messages, const ElementProgress &progress,
                                           std::int16_t kind, const ACComputeInputs &in, std::int32_t listRows,
                                           PositionFailureReport *failures)
{
    ACPositionRun run;
    core::OrbitalElementTable &table = repository.table();
    if (table.count() == 0)
        return run;
    run.ran = true;
    const core::UiTexts &t = messages.texts();
    // Sampled once, so the pointer call at the end matches the one made here even if the window's
    // visibility changes during the run.
    const bool visible = progress.windowVisible && progress.windowVisible();
    if (visible) {
        if (progress.legend)
            progress.legend(t.text(580));
        if (progress.pointer)
            progress.pointer(true);
    }
    vur::ACPositionContext context;
    vur::PrepareACPositionContext(params.get(IntKey::Solsys_equinox_date), params.get(IntKey::Solsys_topo),
                                  in.julianDay, in.site, in.centreRA, in.centreDE, in.field, in.rotation, in.mirror,
                                  in.theoryPath.constData(), context, in.refraction);
    // Records are independent: the table is cut into contiguous slices, one per core, each
    // writing only its own records and counting its own results. Within a slice the records
    // go to the bulk computation in batches; its results do not depend on how the records
    // are grouped, so the places do not depend on the number of threads.
    auto &records = table.records();
    const std::size_t count = records.size();
    const auto computeSlice = [&](std::size_t begin, std::size_t end, ACPositionRun &part) {
        auto batch = std::make_unique<vur::ACBatch>();
        // Table index of each batch entry. Filtered records leave gaps, so entry k need not be
        // record begin + k.
        std::size_t index[vur::ACBatch::Capacity];
        // next: the first record after the batch, whose followers are read while it is computed.
        const auto flush = [&](std::size_t next) {
            // Copied before the computation. Nothing here resets Count, so filling can go on only
            // if the call hands the batch back empty.
            const int n = batch->Count;
            // next never exceeds end, so the subtraction cannot wrap. The last flush passes end
            // itself, which gives 0 records to read ahead.
            const std::size_t ahead = std::min(end - next, std::size_t(vur::ACBatch::Capacity));
            batch->Prefetch = records.data() + next;
            batch->PrefetchBytes = ahead * sizeof(records[next]);
            vur::ComputeACObjectPositions(context, *batch);
            for (int k = 0; k < n; ++k) {
                auto &r = records[index[k]];
                if (batch->Result[k] < 0) {
                    // All five results are overwritten, so no place from an earlier run survives a
                    // failure.
                    r.RA = r.DE = r.X = r.Y = r.Magnitude = vur::ACNotComputed;
                    ++part.failed;
                    // Table record numbers start at 1: vector index 0 is reported as record 1.
                    part.failedRecords.push_back(std::int32_t(index[k] + 1));
                    continue;
                }
                r.RA = static_cast<float>(batch->RA[k]);
                r.DE = static_cast<float>(batch->DE[k]);
                r.X = static_cast<float>(batch->X[k]);
                r.Y = static_cast<float>(batch->Y[k]);
                r.Magnitude = static_cast<float>(batch->Magnitude[k]);
            }
        };
        // The records are read once, 192 bytes each over three cache lines: asking for them
        // a few records ahead overlaps the memory latency of one with the work on others.
        constexpr std::size_t Ahead = 12;
        for (std::size_t i = begin; i < end; ++i) {
            if (i + Ahead < end) {
                const char *next = reinterpret_cast<const char *>(&records[i + Ahead]);
                // The second argument, 1, asks for the line with intent to write, since results go
                // back into the same record.
                for (std::size_t line = 0; line < sizeof(records[i]); line += 64)
                    __builtin_prefetch(next + line, 1);
            }
            const auto &r = records[i];
            if (r.InUse != 1 || r.ShowPosition != 1)
                continue;
            // With kind 1 a comet gives false != true and is skipped; with kind 0 it gives false
            // != false and is kept. Skipped records keep their previous results.
            if (kind != 2 && (r.IsAsteroid == 1) != (kind == 1))
                continue;
            ++part.computed;
            index[batch->Count] = i;
            batch->add(r.IsAsteroid, r.Elements, r.H, r.G, r.MagnitudeLaw);
            if (batch->full())
                flush(i + 1);
        }
        if (batch->Count > 0)
            flush(end);
    };
    constexpr std::size_t MinimumSlice = 16384; // below this a thread costs more than it saves
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
    const std::size_t cores =
        in.threads > 0 ? in.threads : std::max(1u, std::thread::hardware_concurrency());
    // 50,000 records allow at most 3 slices; fewer than 32,768 stay on the calling thread.
    const std::size_t slices = std::max<std::size_t>(1, std::min(cores, count / MinimumSlice));
    std::vector<ACPositionRun> parts(slices);
    std::vector<std::thread> workers;
    workers.reserve(slices - 1);
    // Neighbouring slices share a bound, so no record is missed or done twice: 50,000 in 3 gives
    // 0-16,666, 16,666-33,333 and 33,333-50,000. parts is never resized, which keeps the
    // references valid.
    for (std::size_t k = 1; k < slices; ++k)
        workers.emplace_back(computeSlice, count * k / slices, count * (k + 1) / slices, std::ref(parts[k]));
    computeSlice(0, count / slices, parts[0]);
    for (auto &w : workers)
        w.join();
    // Merging in slice order keeps the failed numbers ascending.
    for (const auto &part : parts) {
        run.computed += part.computed;
        run.failed += part.failed;
        run.failedRecords.insert(run.failedRecords.end(), part.failedRecords.begin(), part.failedRecords.end());
    }
    if (run.failed > 0) {
        PositionFailureReport once;
        (failures ? *failures : once).report(table, run.failedRecords, messages);
    }
    if (visible) {
        if (progress.legend)
            progress.legend(t.text(581));
        if (progress.pointer)
            progress.pointer(false);
    }
    if (progress.legend)
        progress.legend(t.text(5646) + QStringLiteral(" - ") + QString::number(table.count()) + QLatin1Char(' ') +
                        t.text(5645) + QStringLiteral(" / ") + QString::number(listRows) + QLatin1Char(' ') +
                        t.text(5611));
    return run;
}

namespace {
std::uint64_t recordKey(const core::OrbitalElementRecord &r)
{
    // FNV-1a over the kind and the name bytes.
    std::uint64_t h = 14695981039346656037ULL;
    const auto mix = [&h](unsigned char c) {
        h ^= c;
        h *= 1099511628211ULL;
    };
    mix(r.IsAsteroid);
    for (char c : r.Name.Bytes)
        mix(static_cast<unsigned char>(c));
    return h;
}
} // namespace

bool PositionFailureReport::report(const core::OrbitalElementTable &table, const std::vector<std::int32_t> &failed,
                                   core::Messages &messages)
{
    constexpr int Named = 5;
    QStringList names;
    int fresh = 0;
    for (std::int32_t n : failed) {
        // The bounds check must come before record(n). Insertion marks a record as named even when
        // it falls past the five listed, so it is not reported later either.
        if (!table.contains(n) || !m_named.insert(recordKey(table.record(n))).second)
            continue;
        ++fresh;
        if (names.size() < Named) {
            const auto &r = table.record(n);
            const QString name = r.Name.text();
            names << (name.isEmpty() ? QStringLiteral("(%1)").arg(r.Number) : name);
        }
    }
    if (fresh == 0)
        return false;
    const core::UiTexts &t = messages.texts();
    QString text = t.text(891) + core::kCrLf + t.text(9252) + core::kCrLf + names.join(QStringLiteral(", "));
    // The figure is the total, not the remainder: 7 new failures show five names, then (7).
    if (fresh > names.size())
        text += QStringLiteral(", … (%1)").arg(fresh);
    messages.sink().show(core::MessageIcon::Warning, t.text(573), text);
    return true;
}

} // namespace qor::elements
