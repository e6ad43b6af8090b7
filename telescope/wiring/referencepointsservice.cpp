#include "telescope/wiring/referencepointsservice.h"

#include "chart/compute/chartengine.h"
#include "chart/layers/overlaymarks.h"
#include "core/settings/paramstore.h"
#include "telescope/mount/referencestars.h"

#include <QCursor>
#include <QGuiApplication>

namespace qor::telescope {

using core::IntKey;
using core::SngKey;
using core::StrKey;

ReferencePointsService::ReferencePointsService(const core::ServiceContext &context, chart::ChartEngine &engine,
                                               std::vector<chart::ReferencePoint> &layer, Links links)
    : m_ctx(context), m_engine(engine), m_layer(layer), m_links(std::move(links))
{
}

void ReferencePointsService::wire(const Entries &entries)
{
    entries.loadReferenceStars.answer([this] { LoadReferenceStars(); });
    entries.clearReferenceStars.answer([this] { ClearReferenceStars(); });
}

void ReferencePointsService::ClearReferenceStars()
{
    m_layer.clear();
    if (m_links.countChanged)
        m_links.countChanged(0);
}

void ReferencePointsService::LoadReferenceStars()
{
    core::ParamStore &p = m_ctx.params;
    const bool polar = p.get(IntKey::Thc_ref_star_type) != 0;
    const QString path =
        ReferenceStarFilePath(polar, m_ctx.documentsFolder, m_ctx.workFolder, p.get(StrKey::Catalog_path));
    ClearReferenceStars();

    // The hourglass stays until the view is set; each message box shows the default pointer.
    int overrides = 0;
    auto busy = [&overrides](bool hourglass) {
        if (hourglass && overrides == 0) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            ++overrides;
        } else if (!hourglass && overrides > 0) {
            QGuiApplication::restoreOverrideCursor();
            --overrides;
        }
    };
    const bool libraryMessages = m_links.libraryMessagesShown && m_links.libraryMessagesShown();
    const ReferenceStarLoad load = telescope::LoadReferenceStars(path, polar, libraryMessages, m_ctx.messages, busy);
    for (const ReferenceStar &s : load.stars)
        m_layer.push_back({s.text, s.ra, s.dec});
    if (m_links.countChanged)
        m_links.countChanged(static_cast<int>(load.stars.size()));
    if (!load.fileRead)
        return;

    busy(true);
    const ReferenceStarView v =
        ReferenceStarViewFor(polar, p.get(IntKey::Thc_polar_align_h) == 1, p.get(IntKey::Thc_polar_align_v) == 1,
                             p.get(IntKey::Latitude_south) != 0, m_ctx.instant, m_ctx.site);
    if (p.get(IntKey::Map_field) != v.mapField)
        m_engine.ResetViewHistory();
    p.set(IntKey::Map_field, v.mapField);
    if (v.mapField == 1) {
        p.set(IntKey::Map_symmetry_H, v.symmetryH);
        p.set(IntKey::Map_symmetry_V, v.symmetryV);
        p.set(SngKey::Map_field_rotation, v.rotationDeg);
    }
    if (m_links.updateToolBarToggles)
        m_links.updateToolBarToggles(v.mapField == 1 ? -1 : 0);
    m_engine.viewController().HorizonDirection = v.horizonDirection;
    m_engine.SetView(v.ra, v.de, v.width, v.height);
    busy(false);
}

} // namespace qor::telescope
