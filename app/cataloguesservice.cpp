/*
 * Fills the hooks and command targets through which the program reaches its user, dynamic and
 * remote catalogues. The lookups for object information and chart tips are wired first, as they
 * need no main window; the three catalogue windows follow only when there is one. Each window is
 * built at first use and kept in a shared QPointer, so later calls find the same window and a
 * deleted one reads as null. The windows act on the chart through callbacks to the engine, while
 * catalogue paths and texts are converted between QString and byte strings on their way to and
 * from the reader.
 */
#include "app/cataloguesservice.h"

#include "app/application.h"
#include "app/chartmouse.h"
#include "app/commands/maincommands.h"
#include "app/hookfill.h"
#include "app/mainwindow.h"
#include "app/nightvision.h"
#include "app/objectinformation.h"
#include "app/observationlistservice.h"
#include "app/services.h"
#include "catalogues/usercataloguelist.h"
#include "catalogues/windows/dynamiccataloguesdialog.h"
#include "catalogues/windows/remotecatalogwindow.h"
#include "catalogues/windows/usercataloguedialog.h"
#include "chart/interaction/chartgeometry.h"
#include "chart/compute/referencelists.h"
#include "core/messages.h"
#include "elements/elementtransfer.h"
#include "info/windows/dialogs.h"
#include "chart/compute/chartengine.h"
#include "core/settings/paramstore.h"
#include "vur/usercatalogues.h"
#include "vur/vur.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QProcess>
#include <memory>

namespace qor::app {

using core::IntKey;

namespace {

// Gives a path as the bytes Qt uses for file names on this system. It is meant for paths only;
// texts read from a catalogue come back through decoded().
std::string encoded(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

// Going through c_str() ends the text at its first zero byte, so anything stored after it is
// dropped.
QString decoded(const std::string &text)
{
    return QString::fromLocal8Bit(text.c_str());
}

void wireInformation(Application &app, ProgramServices &services)
{
    // Copied once and captured by value, so these lookups keep the folder that was set at wiring
    // time.
    const QString work = app.state().WorkFolder;
    info::UserCatalogueHooks &u = services.objectInformation().userCatalogues;
    // The list is loaded again at each call. The paths are replaced even when loading fails, so
    // the caller has to look at the result.
    u.loadList = [work](QStringList &paths) {
        std::vector<catalogues::UserCatalogueEntry> entries;
        const bool read = catalogues::LoadUserCatalogueEntries(work, entries);
        paths.clear();
        for (const catalogues::UserCatalogueEntry &e : entries)
            paths << e.path;
        return read;
    };
    u.catalogueInfo = [](const QString &path, QString &description) {
        std::string d;
        std::int16_t kind = 0;
        std::int32_t count = 0;
        const std::int16_t r = vur::GetUserCatalogueInfo(encoded(path), d, kind, count);
        // Set whatever the return code, which is handed on unchanged; the description counts only
        // when the code is 0.
        description = decoded(d);
        return r;
    };
    u.compiledObject = [](const QString &path, std::int32_t index, QString &text, QString &name) -> std::int16_t {
        vur::UserCatalogueRecord r;
        // Every non-zero code of the reader becomes -1, and text and name then keep the values the
        // caller gave them.
        if (vur::InfoUserCatalogueObject(encoded(path), index, r) != 0)
            return -1;
        text = decoded(r.text);
        name = decoded(r.name);
        return 0;
    };
    u.textObject = [](const QString &path, float ra, float de, std::int16_t kind, QString &text) -> std::int16_t {
        vur::UserCatalogueRecord r;
        if (vur::InfoTextCatalogueObject(encoded(path), ra, de, kind, r) != 0)
            return -1;
        // For a text catalogue the answer is taken from the record's name field, not from its text
        // field as above.
        text = decoded(r.name);
        return 0;
    };
    // The chart mouse can be absent; the information hooks above are set all the same.
    if (ChartMouse *mouse = services.mouse()) {
        mouse->hooks.userCatalogueObject = [work](int place, std::int32_t index) -> std::optional<chart::UserCatalogueObject> {
            std::vector<catalogues::UserCatalogueEntry> entries;
            // Place counts from 0: with two entries, 0 and 1 are valid and 2 gives no object. The
            // negative test has to come before the cast to size_t, which would turn -1 into a huge
            // index.
            if (!catalogues::LoadUserCatalogueEntries(work, entries) || place < 0 || place >= int(entries.size()))
                return std::nullopt;
            chart::UserCatalogueObject found;
            std::string description;
            std::int16_t kind = 0;
            std::int32_t count = 0;
            const std::string path = encoded(entries[std::size_t(place)].path);
            // The two lookups are independent: if one fails, its field stays as constructed and
            // the other is still filled.
            if (vur::GetUserCatalogueInfo(path, description, kind, count) == 0)
                found.description = decoded(description);
            vur::UserCatalogueRecord r;
            if (vur::InfoUserCatalogueObject(path, index, r) == 0)
                found.name = decoded(r.name);
            return found;
        };
    }
}


// fmDynamicCatalogues, made hidden at start-up: its load fills the table the chart reads and
// starts the one-minute schedule.
void wireDynamicCatalogues(Application &app, ProgramServices &services, MainWindow *w)
{
    // Shared by the loading hook and the menu command below, so both see the one dialog after this
    // function has returned.
    auto dialog = std::make_shared<QPointer<catalogues::DynamicCataloguesDialog>>();
    FillUnsetHook(app.hooks.loadDynamicCatalogues, [&app, &services, w, dialog] {
        // A repeated load changes nothing while the dialog exists.
        if (*dialog)
            return;
        chart::ChartEngine &engine = services.engine();
        chart::DynamicCatalogueAddresses &user = engine.dynamicCatalogueAddresses();
        // Has to run before the dialog is built, because the constructor below receives the three
        // address lists held in user.
        chart::LoadDynamicCatalogueList(user, QDir(app.state().WorkFolder).filePath(QStringLiteral("dynamic_catalogues.txt")));
        catalogues::DynamicCataloguesWindowHooks h;
        h.now = [] { return QDateTime::currentDateTime(); };
        h.transfer = [](const core::TransferRequest &r) {
            // This flag is local and nothing here sets it, so the hook gives its caller no way to
            // cancel; the remote catalogue's transfer takes the caller's flag instead.
            std::atomic<bool> cancel{false};
            return elements::RunTransferWhileEventsRun(r, cancel);
        };
        h.status = [w](int name, int code) {
            // Stored before the status code is set, so that the name is in place when the status
            // line changes.
            w->status().DynamicCatalogueNameText = name;
            w->status().SetStatusText(code);
        };
        h.refreshChart = [&engine] { engine.RefreshChart(-1, 0); };
        h.tableChanged = [&engine](const catalogues::DynamicCatalogueTable &t) {
            chart::DynamicCatalogueFlags &f = engine.dynamicCatalogues();
            // The order ties each flag to a table row: 0 for Be stars, 1 for exoplanet transits, 2
            // for meteor showers. The address lists passed to the dialog follow the same order, so
            // a change to one needs the same change in the other.
            chart::DynamicCatalogueFlags::Entry *entries[3] = {&f.beStars, &f.exoplanetTransits, &f.meteorShowers};
            for (int i = 0; i < 3; ++i) {
                entries[i]->displayed = t[std::size_t(i)].Displayed;
                entries[i]->ignoreMagnitudeFilter = t[std::size_t(i)].IgnoreMagnitudeFilter;
                entries[i]->highlighted = t[std::size_t(i)].Highlighted;
            }
        };
        h.switchDisplayOn = [&app] {
            // Looked up when the hook runs, so a menu command handler set after the wiring is
            // still found.
            if (app.hooks.menuCommand)
                app.hooks.menuCommand(QStringLiteral("DynamicCataloguesMenuItem"));
        };
        // Takes the chart's date, which can differ from the computer clock that the now hook
        // returns.
        h.chartJulianDay = [&app] { return vur::Date2JulianDay(app.instant().Date); };
        const catalogues::DynamicCatalogueHosts hosts = catalogues::DynamicCatalogueHostsFromSettings(app.params());
        *dialog = new catalogues::DynamicCataloguesDialog(
            app.params(), app.messages(), app.state().WorkFolder, hosts,
            {user.beStars, user.exoplanetTransits, user.meteorShowers}, std::move(h), w);
        ApplyInterfaceFont(*dialog, app.params().get(IntKey::Font_interface_truetype));
        SetWindowIcon(*dialog, false);
        (*dialog)->load();
    });
    CommandTargets &t = w->commands().targets;
    FillUnsetHook(t.dynamicCatalogueList, [&app, dialog] {
        // Loads the dialog if that has not happened yet. The second test is needed because the
        // load hook may be unset or may leave no dialog behind.
        if (!*dialog && app.hooks.loadDynamicCatalogues)
            app.hooks.loadDynamicCatalogues();
        if (!*dialog)
            return;
        (*dialog)->activate();
        (*dialog)->exec();
    });
}

// fmRemoteCatalog: a modeless tool window above the main window.
void wireRemoteCatalogue(Application &app, ProgramServices &services, MainWindow *w)
{
    auto window = std::make_shared<QPointer<catalogues::RemoteCatalogWindow>>();
    // The window is built at the first command in any mode, so a call with -1 can create it
    // without showing it here.
    FillUnsetHook(w->commands().targets.remoteCatalogue, [&app, &services, w, window](int mode) {
        if (!*window) {
            chart::ChartEngine &engine = services.engine();
            catalogues::RemoteCatalogueHooks h;
            // Read from the settings at each call, so a changed server takes effect without
            // rebuilding the window.
            h.server = [&app] { return catalogues::VizierServerFromSettings(app.params()); };
            h.transfer = [](const core::TransferRequest &r, std::atomic<bool> &cancel) {
                return elements::RunTransferWhileEventsRun(r, cancel);
            };
            h.view = [&engine](double &ra, double &de, double &width, double &height) {
                const chart::ChartView &v = engine.view();
                ra = v.CentreRA;
                de = v.CentreDE;
                width = v.FieldWidth;
                height = v.FieldHeight;
            };
            h.setView = [&engine](float ra, float de, float width, float height) { engine.SetView(ra, de, width, height); };
            h.picturePlace = [&engine](double fx, double fy, double &ra, double &de) {
                const chart::ChartView &v = engine.view();
                // fx and fy are fractions of the picture, and twice the screen centre is its full
                // size. With ScreenCentreX at 400, fx 0.5 gives 400, the centre, and fx 0.25 gives
                // 200, halfway to the left edge.
                const chart::PointerPlane plane =
                    chart::PlaneOfPointer(v, fx * 2.0 * v.ScreenCentreX, fy * 2.0 * v.ScreenCentreY);
                const chart::PointerSky sky = chart::SkyOfPlane(plane, v);
                // The sky position is in radians and leaves here in degrees, so a declination of
                // pi/4 becomes 45. The view hook above passes the engine's centre on without such
                // a conversion.
                ra = double(sky.ra) * 180.0 / M_PI;
                de = double(sky.de) * 180.0 / M_PI;
                return true;
            };
            h.refreshChart = [&engine] { engine.RefreshChart(-1, 0); };
            h.starsButtonPressed = [w] {
                if (QAction *a = w->button(QStringLiteral("stars")))
                    a->setChecked(true);
            };
            *window = new catalogues::RemoteCatalogWindow(app.params(), app.messages(), app.state().WorkFolder,
                                                          std::move(h), w);
            ApplyInterfaceFont(*window, app.params().get(IntKey::Font_interface_truetype));
            SetWindowIcon(*window, false);
        }
        // Mode -1 skips showing and raising, and reaches activate() as true.
        if (mode != -1) {
            (*window)->show();
            (*window)->raise();
        }
        (*window)->activate(mode == -1);
    });
}

} // namespace

void WireCatalogues(Application &app, ProgramServices &services)
{
    wireInformation(app, services);
    MainWindow *w = app.mainWindow();
    if (!w)
        return;
    wireDynamicCatalogues(app, services, w);
    wireRemoteCatalogue(app, services, w);
    CommandTargets &t = w->commands().targets;
    auto dialog = std::make_shared<QPointer<catalogues::UserCatalogueDialog>>();
    // The dialog is built once and reused. Since exec() is modal, the command returns only after
    // the dialog is closed.
    FillUnsetHook(t.userCatalogues, [&app, &services, w, dialog] {
        if (!*dialog) {
            catalogues::UserCatalogueDialogHooks h;
            h.openFile = [w](const QString &filter, int &index, const QString &folder) {
                const QStringList filters = filter.split(QStringLiteral(";;"));
                // The index counts from 1 while the list counts from 0: index 2 preselects
                // filters[1]. An index outside the list gives an empty string, so no filter is
                // preselected.
                QString selected = filters.value(index - 1);
                const QString path = QFileDialog::getOpenFileName(w, QString(), folder, filter, &selected,
                                                                  QFileDialog::ReadOnly);
                // Reports the filter the user ended on, again counted from 1, so position 2 in the
                // list becomes 3. After a cancel the index keeps its old value.
                if (!path.isEmpty() && filters.contains(selected))
                    index = int(filters.indexOf(selected)) + 1;
                return path;
            };
            h.startDetached = [](const QString &program, const QStringList &arguments) {
                // A detached process goes on running when this program ends.
                return QProcess::startDetached(program, arguments);
            };
            h.refreshChart = [&services] { services.engine().RefreshChart(-1, 0); };
            h.tagObjectsChecked = [w](bool checked) {
                if (QAction *a = w->entry(QStringLiteral("TagUserObjectsMenuItem")))
                    a->setChecked(checked);
            };
            h.displaySwitchedOn = [w] {
                if (QAction *a = w->entry(QStringLiteral("UserCataloguesMenuItem")))
                    a->setChecked(true);
                if (QAction *a = w->button(QStringLiteral("usercat")))
                    a->setChecked(true);
            };
            h.chartObjects = [&services](std::int16_t fieldOnly) {
                chart::ChartEngine &engine = services.engine();
                // With fieldOnly 0 the chart is computed anew before the buffer is read; other
                // values take the objects it already holds. restoreField below computes once more
                // with different arguments, to bring the field's own objects back.
                if (fieldOnly == 0)
                    engine.ComputeChart(0, 0);
                const chart::ChartObjectList &list = engine.buffers().ChartObjects;
                // Only the first count records are taken, since count and not the size of the
                // array says how many are in use. The result is a copy, so a later chart
                // computation does not alter it.
                return std::vector<vur::ChartObject>(list.records.begin(), list.records.begin() + list.count);
            };
            h.restoreField = [&services] { services.engine().ComputeChart(0, 1); };
            h.addToObservationList = [&services](const QString &name, double ra, double de, double magnitude,
                                                 double start) {
                // The start time loses its fraction in the cast: 3600.9 becomes 3600.
                return services.observationList().AppendObject(name, ra, de, magnitude, std::int32_t(start), -1,
                                                               QString(), -1);
            };
            h.chartSecondsOfDay = [&app] {
                const vur::DateRecord &d = app.instant().Date;
                // For 01:30:15 this gives 3600 + 1800 + 15 = 5415. The 3600.0 and 60.0 keep the
                // sum in floating point.
                return d.Hour * 3600.0 + d.Minute * 60.0 + d.Second;
            };
            *dialog = new catalogues::UserCatalogueDialog(app.params(), app.messages(), app.state().WorkFolder,
                                                          std::move(h), w);
            ApplyInterfaceFont(*dialog, app.params().get(IntKey::Font_interface_truetype));
            SetWindowIcon(*dialog, false);
        }
        (*dialog)->activate();
        (*dialog)->exec();
    });
}

} // namespace qor::app
