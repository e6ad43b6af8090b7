/*
 * Connects the chart's mouse actions and the main window's command targets to the mount, and
 * carries out the side panel's telescope command. The installed callbacks hold references to the
 * application, the services and the mount session, so these must outlive them; the mount control
 * is looked up at each call. The chart has separate hooks for the local and the remote mount,
 * while the side panel command chooses between the two itself from Telescope_type.
 */
#include "app/mountcommands.h"

#include "app/application.h"
#include "app/chartmouse.h"
#include "app/commands/maincommands.h"
#include "app/hookfill.h"
#include "app/mainwindow.h"
#include "app/mountsession.h"
#include "app/objectinformation.h"
#include "app/services.h"
#include "observatory/wiring/observatoryservice.h"
#include "chart/windows/sidepanel.h"
#include "observatory/windows/consolecommands.h"
#include "app/telescopewindows.h"
#include "libraries/vur/vur.h"
#include "telescope/windows/telescopemodels.h"

#include <QAction>
#include <QLineEdit>

namespace qor::app {

using core::IntKey;

namespace {

// The hand controller's six target boxes take the position (J2000, radians) in the
// coordinate kind the controller is set to, at the chart's instant.
void fillHandControllerTarget(Application &app, ProgramServices &services, double ra, double dec)
{
    const core::ParamStore &p = app.params();
    const vur::ChartInstant &instant = app.instant();
    // The texts come back in the order of kBoxes, since text i goes into box i; a change to one
    // order needs the same change in the other.
    const telescope::TargetTexts texts = telescope::HandControllerTargetTexts(
        ra, dec, p.get(IntKey::Thc_calibr_alpha_ra), p.get(IntKey::Thc_alpha_12) == 1, p.get(IntKey::South_origin_az),
        vur::Date2JulianDay(instant.Date), instant.SiderealTime, app.site());
    static const char *const kBoxes[6] = {"txtCalibrRAh", "txtCalibrRAm", "txtCalibrRAs",
                                          "txtCalibrDEd", "txtCalibrDEm", "txtCalibrDEs"};
    telescope::HandController &hand = services.telescopeWindows().handController();
    // Boxes are found by their Qt object name. One that is not found is skipped and the others are
    // still filled, so a renamed box stays unfilled without any message.
    for (int i = 0; i < 6; ++i)
        if (auto *box = hand.findChild<QLineEdit *>(QString::fromLatin1(kBoxes[i])))
            box->setText(texts[std::size_t(i)]);
}

} // namespace

// The two halves are independent: without a chart mouse only the first is skipped, and without a
// main window the function ends before the second. Nothing here tries again later, so both should
// exist when this is called.
void WireMountCommands(Application &app, ProgramServices &services)
{
    MountSession &mount = services.mount();
    if (ChartMouse *mouse = services.mouse()) {
        chart::ChartActionTargets &a = mouse->interaction().targets;
        FillUnsetHook(a.slewTelescope, [&mount](float ra, float de) { mount.control().SlewTelescopeTo(ra, de); });
        FillUnsetHook(a.syncTelescope, [&mount](float ra, float de) { mount.control().SyncTelescopeTo(ra, de); });
        FillUnsetHook(a.fillHandController, [&app, &services](float ra, float de) {
            fillHandControllerTarget(app, services, ra, de);
        });
        // The remote observatory's mount (Telescope_type 3) goes through the console.
        FillUnsetHook(a.slewRemoteMount, [&services](float ra, float de) {
            observatory::ConsoleOf(services.observatory().window()).slewMountTo(double(ra), double(de));
        });
        FillUnsetHook(a.calibrateRemoteMount, [&services](float ra, float de) {
            observatory::ConsoleOf(services.observatory().window()).CalibrateMountAt(double(ra), double(de));
        });
    }
    MainWindow *w = app.mainWindow();
    if (!w)
        return;
    CommandTargets &t = w->commands().targets;
    // The polled position, already brought to J2000 by the poll.
    FillUnsetHook(t.telescopePosition, [&mount]() -> std::optional<std::pair<double, double>> {
        // Both coordinates must lie strictly above kNoPosition; if either one does not, the caller
        // gets no value instead of half a position.
        const telescope::TelescopeState &s = mount.state();
        if (s.PolledRA > telescope::kNoPosition && s.PolledDec > telescope::kNoPosition)
            return std::pair<double, double>(s.PolledRA, s.PolledDec);
        return std::nullopt;
    });
    FillUnsetHook(t.flipTelescope, [&mount] { mount.control().FlipTelescopeNow(); });
}

void SidePanelTelescopeCommand(Application &app, ProgramServices &services, int shift)
{
    // The whole modifier value is compared, not just the Shift bit: Shift with Ctrl gives 3, which
    // is neither 0 nor 1, and the command ends without doing anything.
    const bool calibrate = shift == 1;
    if (shift != 0 && !calibrate)
        return;
    if (!services.objectInformation().hasObject())
        return;
    core::ParamStore &p = app.params();
    // No is the preselected answer, and an answer other than Yes returns before the mount is
    // commanded and before the focus moves.
    if (p.get(IntKey::Thc_confirm_cs) == 1
        && app.messages().sink().ask(core::MessageIcon::Warning, app.texts().text(calibrate ? 7801 : 7803),
                                     app.texts().text(calibrate ? 7802 : 7804), core::Yes | core::No,
                                     core::No) != core::Yes)
        return;
    // The object as the panel last showed it, in single precision.
    const vur::ChartObject &o = services.objectInformation().currentObject();
    // Rounding here gives the local mount and the remote console the same values, as the console's
    // doubles are widened from these floats. Between 4 and 8 radians neighbouring floats lie 2^-21
    // rad apart, about 0.1 arcsecond.
    const float ra = float(o.RightAscension), de = float(o.Declination);
    if (p.get(IntKey::Telescope_type) == 3) {
        observatory::ConsoleController &console = observatory::ConsoleOf(services.observatory().window());
        if (calibrate)
            console.CalibrateMountAt(double(ra), double(de));
        else
            console.slewMountTo(double(ra), double(de));
    } else if (calibrate) {
        services.mount().control().SyncTelescopeTo(ra, de);
    } else {
        services.mount().control().SlewTelescopeTo(ra, de);
    }
    if (chart::SidePanel *panel = services.sidePanel())
        if (QLineEdit *cell = panel->cell(2))
            cell->setFocus();
}

} // namespace qor::app
