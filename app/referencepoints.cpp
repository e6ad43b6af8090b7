/*
 * Loads the telescope's reference stars into the chart and turns the view to them. The wiring puts
 * two actions into the main window's command table: one reads the list, the other empties it. Both
 * change the layer's list and ReferenceStarCount together, so that the two agree. After a read,
 * the new view's settings go to the parameter store before the engine sets centre and field.
 */
#include "app/referencepoints.h"

#include "app/application.h"
#include "app/commands/maincommands.h"
#include "app/mainwindow.h"
#include "app/services.h"
#include "telescope/mount/referencestars.h"

#include <QGuiApplication>

namespace qor::app {

namespace {

using core::IntKey;
using core::SngKey;
using core::StrKey;

void loadReferenceStars(Application &app, ProgramServices &services)
{
    core::ParamStore &p = app.params();
    const bool polar = p.get(IntKey::Thc_ref_star_type) != 0;
    const AppState &st = app.state();
    const QString path =
        telescope::ReferenceStarFilePath(polar, st.DocumentsFolder, st.WorkFolder, p.get(StrKey::Catalog_path));
    ChartLayers &layers = services.drawing().layers();
    // Emptied before the read, so a failed load does not leave the previous stars on the chart.
    layers.referenceStars.clear();
    app.state().ReferenceStarCount = 0;

    // The hourglass stays until the view is set; each message box shows the default pointer.
    int overrides = 0;
    // overrides is 0 or 1, so equal calls do not stack cursors: true, true, false sets once and
    // restores once.
    auto busy = [&overrides](bool hourglass) {
        if (hourglass && overrides == 0) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            ++overrides;
        } else if (!hourglass && overrides > 0) {
            QGuiApplication::restoreOverrideCursor();
            --overrides;
        }
    };
    const telescope::ReferenceStarLoad load =
        telescope::LoadReferenceStars(path, polar, st.LibraryMessagesOn == -1, app.messages(), busy);
    for (const telescope::ReferenceStar &s : load.stars)
        layers.referenceStars.push_back({s.text, s.ra, s.dec});
    app.state().ReferenceStarCount = static_cast<int>(load.stars.size());
    if (!load.fileRead)
        return;

    busy(true);
    const telescope::ReferenceStarView v =
        telescope::ReferenceStarViewFor(polar, p.get(IntKey::Thc_polar_align_h) == 1, p.get(IntKey::Thc_polar_align_v) == 1,
                                        p.get(IntKey::Latitude_south) != 0, app.instant(), app.site());
    chart::ChartEngine &engine = services.engine();
    // Compared before the new value is stored below; afterwards the two would be equal and the
    // history would stay.
    if (p.get(IntKey::Map_field) != v.mapField)
        engine.ResetViewHistory();
    p.set(IntKey::Map_field, v.mapField);
    if (v.mapField == 1) {
        p.set(IntKey::Map_symmetry_H, v.symmetryH);
        p.set(IntKey::Map_symmetry_V, v.symmetryV);
        p.set(SngKey::Map_field_rotation, v.rotationDeg);
    }
    if (app.hooks.updateToolBarToggles)
        app.hooks.updateToolBarToggles(v.mapField == 1 ? -1 : 0);
    engine.viewController().HorizonDirection = v.horizonDirection;
    engine.SetView(v.ra, v.de, v.width, v.height);
    busy(false);
}

} // namespace

void WireReferencePoints(Application &app, ProgramServices &services)
{
    MainWindow *w = app.mainWindow();
    if (!w)
        return;
    CommandTargets &t = w->commands().targets;
    // The lambda keeps references, so the application and the services must outlive the use of
    // this command.
    if (!t.loadReferenceStars)
        t.loadReferenceStars = [&app, &services] { loadReferenceStars(app, services); };
    if (!t.clearReferenceStars)
        t.clearReferenceStars = [&app, &services] {
            services.drawing().layers().referenceStars.clear();
            app.state().ReferenceStarCount = 0;
        };
}

} // namespace qor::app
