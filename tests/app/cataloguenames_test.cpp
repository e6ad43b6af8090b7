// One reading of a user-catalogue name wherever the program shows or passes it on: the
// chart's labels, the picked object (context menu, observation list, logbook), the object's
// designation, the visibility graphs' target and the planner's list all read the same bytes
// the same way, whether the catalogue was saved in Windows-1252 or in UTF-8.
#include "chart/interaction/picking.h"
#include "chart/layers/designation.h"
#include "chart/painter/chartframe.h"
#include "core/uitexts.h"
#include "planner/plannerlist.h"
#include "planning/visibility/visibilitytarget.h"
#include "vur/chartrecords.h"
#include "vur/planner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace qor;

namespace {

vur::ChartObject userObject(const QByteArray &name)
{
    vur::ChartObject o;
    o.Catalogue = vur::CatalogueCode::UserCatalogue;
    o.Kind = 12;
    std::memcpy(o.Designation, name.constData(), std::min<std::size_t>(23, std::size_t(name.size())));
    return o;
}

} // namespace

TEST(UserCatalogueNames, EveryReaderGivesTheSameName)
{
    const core::UiTexts texts;
    const struct {
        const char *name;
        std::function<QString(const vur::ChartObject &)> read;
    } readers[] = {
        {"chart label", [](const vur::ChartObject &o) { return chart::designationText(o); }},
        {"picked object", [](const vur::ChartObject &o) { return chart::DesignationText(o); }},
        {"designation",
         [&texts](const vur::ChartObject &o) {
             return chart::FormatObjectDesignation(o.Catalogue, o.Designation, o.Attribute1, o.Flags, texts, {})
                 .designation;
         }},
        {"visibility target",
         [](const vur::ChartObject &o) {
             planning::VisibilityTarget t;
             planning::SetVisibilityTarget(t, 1, &o);
             return t.Name;
         }},
        {"planner entry",
         [](const vur::ChartObject &o) {
             vur::PlannerEntry e;
             std::memcpy(e.Name, o.Designation, sizeof o.Designation);
             return planner::EntryName(e);
         }},
    };
    const struct {
        const char *name;
        QByteArray bytes;
    } files[] = {
        {"Windows-1252", QByteArray("N\xe9" "buleuse5")},
        {"UTF-8", QByteArray("N\xc3\xa9" "buleuse5")},
    };
    for (const auto &f : files)
        for (const auto &r : readers)
            EXPECT_EQ(r.read(userObject(f.bytes)).toStdString(), "Nébuleuse5") << r.name << ", " << f.name;
}
