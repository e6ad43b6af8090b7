#include "app/almanacservice.h"

#include "app/application.h"
#include "app/commands/maincommands.h"
#include "app/elementdatabase.h"
#include "app/hookfill.h"
#include "app/mainwindow.h"
#include "app/nightvision.h"
#include "app/objectinformation.h"
#include "app/printing.h"
#include "app/services.h"
#include "app/solarsystem.h"
#include "app/telescopewindows.h"
#include "app/windoworder.h"
#include "elements/windows/elementwindow.h"
#include "output/windows/pagesetupservice.h"
#include "planning/windows/ephemeriswindow.h"
#include "planning/windows/trajectorydialog.h"
#include "vur/vur.h"

#include <QAction>
#include <QPointer>
#include <QPrinter>

namespace qor::app {

using core::IntKey;

namespace {

constexpr int kEphemerisWindowCode = 2;

planning::EphemerisWindowHooks ephemerisHooks(Application &app, ProgramServices &services, MainWindow *w,
                                              std::shared_ptr<QPointer<planning::EphemerisWindow>> window)
{
    planning::EphemerisWindowHooks h;
    h.fillRequest = [&app, &services](planning::EphemerisRequest &r) {
        const chart::Solsys &solsys = services.solarSystem().solsys();
        r.site = app.site();
        r.theoryPath = solsys.theoryPath();
        r.theory = app.params().get(IntKey::Solsys_planetary_pos);
        r.firstYear = solsys.range().FirstYear;
        r.lastYear = solsys.range().LastYear;
        r.firstJd = solsys.range().FirstJulianDay;
        r.lastJd = solsys.range().LastJulianDay;
        const chart::ChartView &v = services.engine().view();
        r.centreRA = v.CentreRA;
        r.centreDE = v.CentreDE;
        r.field = v.LargerField;
        r.rotation = v.Rotation;
        r.mirror = v.MirrorBits;
        r.earthSunDistance = solsys.positions().SunDistanceAU;
    };
    h.elements = [&services] { return &services.elementDatabase().repository().table(); };
    h.editDate = [&app, &services](double &julianDay, bool boxHadDay) {
        info::DateTimeExchange x;
        x.FromJulianDay = -1;
        x.JulianDay = boxHadDay ? julianDay : vur::Date2JulianDay(app.instant().Date);
        if (!services.objectInformation().EditDateTime(x))
            return false;
        julianDay = x.JulianDay;
        return true;
    };
    h.today = [] { return core::SystemClock().read(); };
    h.saveFileName = [&app, w](const QString &folder) {
        CommandTargets &t = w->commands().targets;
        if (!t.saveFileDialog)
            return QString();
        return t.saveFileDialog(FileDialogRequest{app.texts()(847), QStringLiteral("Text (*.txt)"), folder});
    };
    h.pageSetup = [&services] { return services.printing().ShowPageSetup(true); };
    h.printer = [&services] { return services.printing().printers().newPrinter(); };
    h.mainWindowVisible = [w] { return w->isVisible(); };
    h.updateMainWindowVisibility = [&app, &services, w, window](int mode) {
        std::array<bool, kStandAloneWindowCount + 1> shown{};
        shown[kEphemerisWindowCode] = *window && (*window)->isVisible();
        auto *elementWindow = services.elementDatabase().window();
        shown[7] = elementWindow && elementWindow->isVisible();
        shown[TelescopeWindows::kHandControllerWindow] = services.telescopeWindows().handControllerShown();
        const MainVisibilityChange r =
            UpdateMainWindowVisibility(mode, kEphemerisWindowCode, app.state().StartMode, shown, w->isVisible());
        if (r.change)
            w->setVisible(r.visible);
    };
    h.listsStale = [&services]() -> std::array<std::int16_t, 2> & {
        return services.elementDatabase().EphemerisListsStale;
    };
    return h;
}

} // namespace

void WireAlmanac(Application &app, ProgramServices &services)
{
    MainWindow *w = app.mainWindow();
    if (!w)
        return;
    CommandTargets &t = w->commands().targets;

    // The ephemeris window is loaded hidden now, so that its lists and settings are ready.
    auto ephemeris = std::make_shared<QPointer<planning::EphemerisWindow>>();
    auto makeEphemeris = [&app, &services, w, ephemeris] {
        if (*ephemeris)
            return;
        auto *window = new planning::EphemerisWindow(app.params(), app.texts(), app.messages(),
                                                     ephemerisHooks(app, services, w, ephemeris), w);
        ApplyInterfaceFont(window, app.params().get(IntKey::Font_interface_truetype));
        SetWindowIcon(window, false);
        *ephemeris = window;
        app.toolWindows().registerWindow(QStringLiteral("fmEphemeris"), window, [window] {
            window->saveSettings();
            window->hide();
        });
    };
    makeEphemeris();
    FillUnsetHook(t.ephemerides, [ephemeris, makeEphemeris] {
        makeEphemeris();
        (*ephemeris)->show();
        (*ephemeris)->raise();
        (*ephemeris)->activateWindow();
    });

    // The trajectory settings: made at first use, then kept hidden between openings.
    auto trajectories = std::make_shared<QPointer<planning::TrajectoryDialog>>();
    FillUnsetHook(t.solarSystemTrajectories, [&app, &services, w, trajectories] {
        if (!*trajectories) {
            planning::TrajectoryDialogHooks h;
            h.editDate = [&app, &services](double &julianDay, bool boxHadDay) {
                info::DateTimeExchange x;
                x.FromJulianDay = -1;
                x.JulianDay = boxHadDay ? julianDay : vur::Date2JulianDay(app.instant().Date);
                if (!services.objectInformation().EditDateTime(x))
                    return false;
                julianDay = x.JulianDay;
                return true;
            };
            h.today = [] { return core::SystemClock().read(); };
            h.pressPathsButton = [w] {
                if (QAction *a = w->button(QStringLiteral("solsyspaths")))
                    a->setChecked(true);
            };
            h.requestChartRedraw = [&app] { app.RequestChartRedraw(); };
            auto *dialog = new planning::TrajectoryDialog(app.params(), app.texts(), app.messages(), std::move(h), w);
            ApplyInterfaceFont(dialog, app.params().get(IntKey::Font_interface_truetype));
            SetWindowIcon(dialog, false);
            *trajectories = dialog;
        }
        (*trajectories)->exec();
    });
}

} // namespace qor::app
