#include "elements/acpositions.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "vur/acposition.h"

namespace qor::elements {

using core::IntKey;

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
    for (auto &r : table.records()) {
        if (r.InUse != 1 || r.ShowPosition != 1)
            continue;
        if (kind != 2 && (r.IsAsteroid == 1) != (kind == 1))
            continue;
        ++run.computed;
        float distance = 0;
        if (vur::ComputeACObjectPositionAt(context, r.IsAsteroid, r.Elements, r.H, r.G, r.MagnitudeLaw, r.RA, r.DE,
                                           r.X, r.Y, r.Magnitude, distance) < 0) {
            r.RA = r.DE = r.X = r.Y = r.Magnitude = vur::ACNotComputed;
            ++run.failed;
        }
    }
    if (run.failed > 0 && showFailure)
        messages.sink().show(core::MessageIcon::Warning, t.text(573), t.text(891));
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
