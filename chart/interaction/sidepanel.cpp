#include "chart/interaction/sidepanel.h"

#include "core/settings/paramstore.h"

#include <cmath>
#include <limits>

namespace qor::chart {

using core::IntKey;

SidePanelLayout PrepareSidePanel(const core::ParamStore &p, float clientWidth)
{
    SidePanelLayout l;
    const bool panel = p.get(IntKey::Control_pannel) == 1;
    const bool find = p.get(IntKey::Find_integrate) == 1, field = p.get(IntKey::Field_integrate) == 1,
               info = p.get(IntKey::Info_integrate) == 1;
    l.search = find && panel;
    l.separator0 = l.search && (info || field);
    l.fields = field && panel;
    l.separator1 = l.fields && info;
    l.info = info && panel;
    l.heightBoxesEnabled = p.get(IntKey::Field_square) == 0;
    if (clientWidth < 0.0f)
        return l;
    if (!panel || !(find || field || info)) {
        l.chartWidth = clientWidth;
    } else {
        l.chartLeft = kSidePanelWidthTwips;
        l.chartWidth = std::max(0.0f, clientWidth - kSidePanelWidthTwips);
    }
    return l;
}

std::array<QString, 12> FieldBoxTexts(const core::ParamStore &p)
{
    const IntKey keys[12] = {IntKey::Ra_h,      IntKey::Ra_m,      IntKey::Ra_s,      IntKey::De_d,
                             IntKey::De_m,      IntKey::De_s,      IntKey::Field_x_d, IntKey::Field_x_m,
                             IntKey::Field_x_s, IntKey::Field_y_d, IntKey::Field_y_m, IntKey::Field_y_s};
    std::array<QString, 12> t;
    for (int i = 0; i < 12; ++i)
        t[std::size_t(i)] = QString::number(p.get(keys[i]));
    if (p.get(IntKey::De_negzero) == 1)
        t[3] = QStringLiteral("-") + t[3];
    if (p.get(IntKey::Field_square) != 0)
        for (int i = 9; i < 12; ++i)
            t[std::size_t(i)].clear();
    return t;
}

namespace {

// The leading number of a text (point as decimal mark), 0 when it does not begin with one.
double leadingNumber(const QString &text)
{
    const QString t = text.trimmed();
    int end = 0;
    if (end < t.size() && (t[end] == QLatin1Char('-') || t[end] == QLatin1Char('+')))
        ++end;
    bool dot = false;
    while (end < t.size() && (t[end].isDigit() || (!dot && t[end] == QLatin1Char('.')))) {
        dot |= t[end] == QLatin1Char('.');
        ++end;
    }
    bool ok = false;
    const double v = t.left(end).toDouble(&ok);
    return ok ? v : 0.0;
}

} // namespace

bool ApplyFieldBoxes(const std::array<QString, 12> &boxes, core::ParamStore &p)
{
    std::array<std::int16_t, 12> v{};
    for (std::size_t i = 0; i < 12; ++i) {
        const double r = std::nearbyint(leadingNumber(boxes[i]));
        if (r < std::numeric_limits<std::int16_t>::min() || r > std::numeric_limits<std::int16_t>::max())
            return false;
        v[i] = std::int16_t(r);
    }
    const bool square = p.get(IntKey::Field_square) != 0;
    const IntKey keys[9] = {IntKey::Ra_h, IntKey::Ra_m, IntKey::Ra_s, IntKey::De_d, IntKey::De_m,
                            IntKey::De_s, IntKey::Field_x_d, IntKey::Field_x_m, IntKey::Field_x_s};
    for (int i = 0; i < 9; ++i)
        p.set(keys[i], v[std::size_t(i)]);
    p.set(IntKey::De_negzero,
          std::int16_t(boxes[3].contains(QLatin1Char('-')) && v[3] == 0 && (v[4] != 0 || v[5] != 0) ? 1 : 0));
    const IntKey heights[3] = {IntKey::Field_y_d, IntKey::Field_y_m, IntKey::Field_y_s};
    for (int i = 0; i < 3; ++i)
        p.set(heights[i], v[std::size_t(square ? 6 + i : 9 + i)]);
    return true;
}

} // namespace qor::chart
