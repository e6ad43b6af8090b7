#pragma once
// The integrated side panel's logic: which groups show and where the chart starts, the
// twelve field boxes filled from the view settings and read back on Enter.
#include <QString>
#include <array>
#include <cstdint>

namespace qor::core {
class ParamStore;
}

namespace qor::chart {

inline constexpr float kSidePanelWidthTwips = 2700.0f;

struct SidePanelLayout {
    bool search = false, fields = false, info = false;
    bool separator0 = false, separator1 = false;
    float chartLeft = 0.0f, chartWidth = 0.0f; // twips
    bool heightBoxesEnabled = false;
};

// Prepare_2I_interface's choices for a client area `clientWidth` twips wide.
SidePanelLayout PrepareSidePanel(const core::ParamStore &params, float clientWidth);

// The texts of field boxes 0..11 from the settings (box 3 "-0" when De_negzero is 1;
// 9..11 empty while the field is square).
std::array<QString, 12> FieldBoxTexts(const core::ParamStore &params);

// Enter in a field box: the centre and field settings from the boxes (each its leading
// number, point as decimal mark, rounded half to even; a value beyond 16 bits is refused
// and leaves every setting as it was). False when refused.
bool ApplyFieldBoxes(const std::array<QString, 12> &boxes, core::ParamStore &params);

} // namespace qor::chart
