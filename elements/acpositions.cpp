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

namespace {
constexpr int kTextRecordNumber = 9318;
} // namespace

ACPositionRun UpdateAsteroidCometPositions(ACrepository &repository, const core::ParamStore &params,
                                           core::Messages &messages, const ElementProgress &progress,
                                           std::int16_t kind, const ACComputeInputs &in, std::int32_t listRows,
                                           bool showFailure)
{
    ACPositionRun run;
    core::OrbitalElementTable &table = repository.table();
    if (table.count() == 0)
        return run;
    run.ran = true;
    const core::UiTexts &t = messages.texts();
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
                                  in.theoryPath.constData(), context);
    // Records are independent: the table is cut into contiguous slices, one per core, each
    // writing only its own records and counting its own results. Within a slice the records
    // go to the bulk computation in batches; its results do not depend on how the records
    // are grouped, so the places do not depend on the number of threads.
    auto &records = table.records();
    const std::size_t count = records.size();
    constexpr std::size_t MinimumSlice = 16384; // below this a thread costs more than it saves
    const std::size_t cores =
        in.threads > 0 ? in.threads : std::max(1u, std::thread::hardware_concurrency());
    const std::size_t slices = std::max<std::size_t>(1, std::min(cores, count / MinimumSlice));
    std::vector<ACPositionRun> parts(slices);
    // The records of each slice whose position failed, in table order.
    std::vector<std::vector<std::size_t>> failures(slices);
    const auto computeSlice = [&](std::size_t begin, std::size_t end, ACPositionRun &part,
                                  std::vector<std::size_t> &failed) {
        auto batch = std::make_unique<vur::ACBatch>();
        std::size_t index[vur::ACBatch::Capacity];
        // next: the first record after the batch, whose followers are read while it is computed.
        const auto flush = [&](std::size_t next) {
            const int n = batch->Count;
            const std::size_t ahead = std::min(end - next, std::size_t(vur::ACBatch::Capacity));
            batch->Prefetch = records.data() + next;
            batch->PrefetchBytes = ahead * sizeof(records[next]);
            vur::ComputeACObjectPositions(context, *batch);
            for (int k = 0; k < n; ++k) {
                auto &r = records[index[k]];
                if (batch->Result[k] < 0) {
                    r.RA = r.DE = r.X = r.Y = r.Magnitude = vur::ACNotComputed;
                    ++part.failed;
                    failed.push_back(index[k]);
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
                for (std::size_t line = 0; line < sizeof(records[i]); line += 64)
                    __builtin_prefetch(next + line, 1);
            }
            const auto &r = records[i];
            if (r.InUse != 1 || r.ShowPosition != 1)
                continue;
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
    std::vector<std::thread> workers;
    workers.reserve(slices - 1);
    for (std::size_t k = 1; k < slices; ++k)
        workers.emplace_back(computeSlice, count * k / slices, count * (k + 1) / slices, std::ref(parts[k]),
                             std::ref(failures[k]));
    computeSlice(0, count / slices, parts[0], failures[0]);
    for (auto &w : workers)
        w.join();
    for (const auto &part : parts) {
        run.computed += part.computed;
        run.failed += part.failed;
    }
    if (run.failed > 0 && showFailure) {
        // Each failing record is named once per run: a damaged record would otherwise bring
        // the same box at every refresh and every zoom.
        QStringList named;
        for (const auto &slice : failures)
            for (std::size_t i : slice) {
                const auto &r = records[i];
                const QString name = r.Name.text().trimmed();
                // A record without a name or a number is named by its place in the table.
                const bool anonymous = name.isEmpty() && r.Number <= 0;
                const std::string key = anonymous ? "#" + std::to_string(i + 1)
                                                  : name.toStdString() + '\x1F' + std::to_string(r.Number);
                if (!repository.ReportedPositionFailures.insert(key).second)
                    continue;
                if (anonymous)
                    named << t.text(kTextRecordNumber) + u' ' + QString::number(i + 1);
                else
                    named << (r.Number > 0 ? QStringLiteral("(%1) %2").arg(r.Number).arg(name).trimmed() : name);
            }
        if (!named.isEmpty()) {
            constexpr int Shown = 10;
            QString list = named.mid(0, Shown).join(QStringLiteral("\n"));
            if (named.size() > Shown)
                list += QStringLiteral("\n… (%1)").arg(named.size());
            messages.sink().show(core::MessageIcon::Warning, t.text(573), t.text(891) + QStringLiteral("\n") + list);
        }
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

} // namespace qor::elements
