#include "app/toolbars/toolbarlayout.h"

#include <algorithm>

namespace qor::app {

namespace {

// Rows of the object-information cells: labels and boxes by index, the reference box that
// the next row stacks under, and the buttons placed on the row.
struct InfoRow {
    std::vector<int> labels;
    std::vector<int> boxes;
    int reference; // -1: last row
};

const std::vector<InfoRow> &infoRows()
{
    static const std::vector<InfoRow> rows = {
        {{}, {0}, 0},
        {{1}, {1}, 1},
        {{2}, {2}, 2},
        {{3, 4}, {3, 4}, 3},
        {{5, 6}, {5, 6}, 5},
        {{7, 9, 8}, {7, 9, 8}, 7},
        {{10, 11, 12}, {10, 11, 12}, 10},
        {{13, 14}, {13, 14}, 14},
        {{15, 16}, {15, 16}, 15},
        {{17, 18}, {17, 18}, 17},
        {{19}, {19}, 19},
        {{20, 21, 22, 23}, {20, 21, 22, 23}, 20},
        {{24, 25, 26, 27, 28}, {24, 25, 26, 27, 28}, 24},
        {{29, 30, 31, 32}, {29, 30, 31, 32}, 29},
        {{33}, {33}, -1},
    };
    return rows;
}

QString box(int i)
{
    return QStringLiteral("txt_2I(%1)").arg(i);
}
QString lbl(int i)
{
    return QStringLiteral("lbl_2I(%1)").arg(i);
}
QString cmd(int i)
{
    return QStringLiteral("cmd2I(%1)").arg(i);
}

} // namespace

ToolBarLayout PositionToolBars(const ToolBarLayoutInput &in)
{
    ToolBarLayout out;
    const auto h = [&in](const QString &name) { return in.heightOf ? in.heightOf(name) : 0.0f; };

    // The boxes hosted on the secondary bar sit 15 twips left of their placeholders, which
    // are 15 twips narrower than the boxes.
    out.fieldValuePlaceholderWidth = in.fieldValueBoxWidth - 15;
    out.fieldValueBoxLeft = in.fieldValuePlaceholderLeft - 15;
    out.rotationPlaceholderWidth = in.rotationBoxWidth - 15;
    out.rotationBoxLeft = in.rotationPlaceholderLeft - 15;

    float change = 0;
    if (in.changeMain)
        change += in.displayMain == 1 ? kToolBarHeightTwips : -kToolBarHeightTwips;
    if (in.changeSecondary)
        change += in.displaySecondary == 1 ? kToolBarHeightTwips : -kToolBarHeightTwips;
    out.heightChange = change;

    float top = 0;
    out.mainVisible = in.displayMain == 1;
    if (out.mainVisible)
        top = kToolBarHeightTwips;
    out.secondaryVisible = in.displaySecondary == 1;
    if (out.secondaryVisible)
        top += kToolBarHeightTwips;
    out.pictureTop = top;

    out.windowHeight = in.windowHeight;
    out.pictureHeight = in.pictureHeight;
    if (in.state == WindowSizeState::Normal) {
        out.windowHeight = in.windowHeight + change;
        out.windowResized = change != 0;
    } else if (in.state == WindowSizeState::Maximized) {
        // A picture lower than a tool bar would get a negative height: it stops at 0.
        out.pictureHeight = std::max(0.0f, in.pictureHeight - change);
    }

    if (in.controlPanel != 1)
        return out;
    float y = top + 15;
    if (in.findIntegrate == 1) {
        const float labelTop = y;
        const float boxTop = labelTop + h(QStringLiteral("lbl_2I_search"));
        out.cells.push_back({QStringLiteral("lbl_2I_search"), labelTop});
        out.cells.push_back({QStringLiteral("txt_2I_search"), boxTop});
        const float boxHeight = h(QStringLiteral("txt_2I_search"));
        y = boxTop + boxHeight + 120;
        out.cells.push_back({cmd(6), boxTop + (boxHeight - h(cmd(6))) / 2});
        out.separators.push_back({QStringLiteral("linSeparator(0)"), y - 60});
    }
    if (in.fieldIntegrate == 1) {
        for (int i = 0; i <= 5; ++i)
            out.cells.push_back({QStringLiteral("txt_2I_field(%1)").arg(i), y});
        out.cells.push_back({QStringLiteral("lbl_2I_field(0)"), y + 30});
        out.cells.push_back({QStringLiteral("lbl_2I_field(1)"), y + 30});
        y += h(QStringLiteral("txt_2I_field(0)")) + 30;
        for (int i = 6; i <= 11; ++i)
            out.cells.push_back({QStringLiteral("txt_2I_field(%1)").arg(i), y});
        out.cells.push_back({QStringLiteral("lbl_2I_field(2)"), y + 45});
        out.cells.push_back({QStringLiteral("lbl_2I_field(3)"), y + 45});
        y += h(QStringLiteral("txt_2I_field(6)")) + 120;
        out.separators.push_back({QStringLiteral("linSeparator(1)"), y - 60});
    }
    if (in.infoIntegrate == 1) {
        float referenceTop = 0, referenceHeight = 0;
        bool first = true;
        for (const InfoRow &row : infoRows()) {
            float labelTop = 0, boxTop = y;
            if (!first) {
                // The caption overlaps the box above and the box overlaps its caption.
                labelTop = referenceTop + referenceHeight - 7.5f;
                boxTop = labelTop + h(lbl(row.labels.front())) - 37.5f;
            }
            for (int l : row.labels)
                out.cells.push_back({lbl(l), labelTop});
            for (int b : row.boxes)
                out.cells.push_back({box(b), boxTop});
            const int firstBox = row.boxes.front();
            auto centred = [&](int button, int onBox) {
                return boxTop + (h(box(onBox)) - h(cmd(button))) / 2;
            };
            switch (firstBox) {
            case 0: out.cells.push_back({cmd(3), centred(3, 0)}); break;
            case 1:
                out.cells.push_back({cmd(4), centred(4, 1)});
                out.cells.push_back({cmd(5), centred(4, 1)});
                break;
            case 2: out.cells.push_back({cmd(0), centred(0, 2) - 15}); break;
            case 5:
                out.cells.push_back({cmd(1), centred(1, 5)});
                out.cells.push_back({cmd(2), centred(1, 5)});
                break;
            case 20: out.cells.push_back({QStringLiteral("cmdMoreDistanceInfo"), boxTop + 30}); break;
            default: break;
            }
            if (row.reference >= 0) {
                referenceTop = boxTop;
                referenceHeight = h(box(row.reference));
            }
            first = false;
        }
    }
    return out;
}

float cellTop(const ToolBarLayout &layout, const QString &name)
{
    for (const CellTop &c : layout.cells)
        if (c.name == name)
            return c.top;
    for (const CellTop &c : layout.separators)
        if (c.name == name)
            return c.top;
    return -1;
}

} // namespace qor::app
