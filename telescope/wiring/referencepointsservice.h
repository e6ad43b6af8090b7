#pragma once
// The reference-star list of the running program: the Telescope menu's reference points
// read vur.vrs or vur.prs into the chart's layer and turn the chart to the list's view.
#include "core/wiring/hookslot.h"
#include "core/wiring/servicecontext.h"

#include <functional>
#include <vector>

namespace qor::chart {
class ChartEngine;
struct ReferencePoint;
} // namespace qor::chart

namespace qor::telescope {

class ReferencePointsService {
public:
    // What the service calls in the rest of the program.
    struct Links {
        // True while the library's messages are shown (a list's bad lines are then said).
        std::function<bool()> libraryMessagesShown;
        // The number of stars now in the layer.
        std::function<void(int count)> countChanged;
        // The tool bar's toggles follow the settings again (-1: the field map was chosen).
        std::function<void(int flag)> updateToolBarToggles;
    };
    // The hooks it answers.
    struct Entries {
        core::HookSlot<void()> loadReferenceStars;  // Telescope menu: the list read
        core::HookSlot<void()> clearReferenceStars; // the entry unticked: the layer emptied
    };

    // `layer` is the chart drawing's reference-star layer.
    ReferencePointsService(const core::ServiceContext &context, chart::ChartEngine &engine,
                           std::vector<chart::ReferencePoint> &layer, Links links);

    void LoadReferenceStars();
    void ClearReferenceStars();
    void wire(const Entries &entries);

private:
    core::ServiceContext m_ctx;
    chart::ChartEngine &m_engine;
    std::vector<chart::ReferencePoint> &m_layer;
    Links m_links;
};

} // namespace qor::telescope
