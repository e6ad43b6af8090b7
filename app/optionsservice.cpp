/*
 * Runs the options dialog over the program's live state. The constructor builds the context the
 * dialog reads and the actions it runs after Apply, and wireProgram later adds those that need the
 * other services. Apply reaches the main window through Mirrors and the rest through hooks that
 * are looked up when called, so they may be filled after this object is made. A deep-sky filter
 * accepted in its window waits in m_state as pending, apart from the flags in use.
 * ShowOptionsDialog copies the limits in force into the context before each opening.
 */
#include "app/optionsservice.h"

#include "app/application.h"
#include "app/crosswiring.h"
#include "find/wiring/findservice.h"
#include "app/hookfill.h"
#include "app/mainwindow.h"
#include "app/services.h"
#include "chart/wiring/solarsystemservice.h"
#include "app/windoworder.h"
#include "chart/compute/chartengine.h"
#include "chart/windows/deepskyfilterwindow.h"
#include "options/objectfilterbutton.h"
#include "options/windows/compoundmagdialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace qor::app {

using core::IntKey;

// The main window's menu entries and tool-bar buttons by name; a missing one is skipped.
class OptionsService::Mirrors : public options::MainWindowMirrors {
public:
    // Keeps the application, not the main window, and asks for the window at each call, so it can
    // be made before that window exists.
    explicit Mirrors(Application &app) : m_app(app) {}
    void setMenuChecked(const QString &name, bool on) override
    {
        // QAction::setChecked emits toggled but not triggered, so a command connected to triggered
        // does not run when the entry merely follows a setting.
        if (MainWindow *w = m_app.mainWindow())
            if (QAction *a = w->entry(name))
                a->setChecked(on);
    }
    void setToolButton(const QString &key, int value) override
    {
        if (MainWindow *w = m_app.mainWindow())
            if (QAction *a = w->button(key))
                a->setChecked(value == 1);
    }
    void setToolButtonEnabled(const QString &key, bool on) override
    {
        if (MainWindow *w = m_app.mainWindow())
            if (QAction *a = w->button(key))
                a->setEnabled(on);
    }
    void setTimeIncrementType(int index) override
    {
        // The list itself may be missing even when the window exists, hence the second test.
        if (MainWindow *w = m_app.mainWindow(); w && w->timeIncrementList())
            w->timeIncrementList()->setCurrentIndex(index);
    }
    void setTimeIncrementText(const QString &text) override
    {
        if (MainWindow *w = m_app.mainWindow(); w && w->timeIncrementValue())
            w->timeIncrementValue()->setText(text);
    }
    void showSquareFieldLegend(bool square) override
    {
        if (MainWindow *w = m_app.mainWindow())
            w->applyLegendBoxes(square);
    }
    void disableFastPlanetTimer() override
    {
        if (MainWindow *w = m_app.mainWindow())
            w->cancelFastPlanet();
    }
    void unloadAtlasWindow() override
    {
        // The atlas is reached through an application hook; while it is unset the call does
        // nothing.
        if (m_app.hooks.unloadAtlasWindow)
            m_app.hooks.unloadAtlasWindow();
    }
    void setAtlasImageFormat() override
    {
        if (m_app.hooks.setAtlasImageFormat)
            m_app.hooks.setAtlasImageFormat();
    }
    void setLocationLabel(const QString &text) override
    {
        if (MainWindow *w = m_app.mainWindow())
            if (QLabel *l = w->label(QStringLiteral("lblLoc")))
                l->setText(text);
    }

private:
    Application &m_app;
};

// The mirrors are made in the initialiser list because the context built in the body takes a
// reference to them. The members are declared in the order mirrors, state, context, dialog, so on
// destruction the dialog goes first and what it was given goes after it.
OptionsService::OptionsService(Application &app, chart::ChartEngine &engine, core::LocationList &locations,
                               const core::Clock &clock)
    : m_app(app), m_mirrors(std::make_unique<Mirrors>(app))
{
    m_context = std::make_unique<options::OptionsContext>(
        app.params(), app.messages(), app.site(), app.instant(), locations, clock, engine.constellationNames(),
        app.lists().ColourPreferences, *m_mirrors);
    options::OptionsContext &c = *m_context;
    // Turns a star catalogue's code into its folder check and the check's number into yes or no:
    // code 17 runs CheckHipparcosPath, and a result other than 0 accepts the folder. A code not
    // listed has no check here and is accepted. A new catalogue that needs a folder must get its
    // own case, or it passes unchecked.
    c.checkStarCatalogueFolder = [&engine](std::int16_t code) {
        chart::CatalogueFolderChecks &f = engine.folderChecks();
        const auto warn = chart::FolderWarning::Always;
        switch (code) {
        case 2: return f.CheckGscCdrom() != 0;
        case 3: return f.CheckUsnoCdrom() != 0;
        case 4: return f.CheckTycho2Path(warn) != 0;
        case 12: return f.CheckUcac1Path(warn) != 0;
        case 15: return f.CheckUcac2Path(warn) != 0;
        case 17: return f.CheckHipparcosPath(warn) != 0;
        case 18: return f.CheckNomadPath(warn) != 0;
        case 22: return f.CheckUcac3Path(warn) != 0;
        case 27: return f.CheckPpmxlPath(warn) != 0;
        case 28: return f.CheckUcac4Path(warn) != 0;
        case 32: return f.CheckCmc15Path(warn) != 0;
        case 33: return f.CheckUrat1Path(warn) != 0;
        case 36: return f.CheckGaiaPath(warn) != 0;
        default: return true;
        }
    };
    c.resetViewHistory = [&engine] { engine.ResetViewHistory(); };
    // Writes straight into the application's filter flags. The array sizes, 9 types and 8 galaxy
    // classes, must stay in step with the loops here and with the conversions between window and
    // option values further down.
    c.setDeepSkyFilter = [&app](bool active, const std::array<int, 9> &types, const std::array<int, 8> &classes) {
        DeepSkyFilter &f = app.lists().DeepSkyFilterFlags;
        f.active = active;
        for (int i = 0; i < 9; ++i)
            f.typeFlags[i] = static_cast<std::int16_t>(types[i]);
        for (int i = 0; i < 8; ++i)
            f.galaxyClassFlags[i] = static_cast<std::int16_t>(classes[i]);
    };
    // The reverse of setDeepSkyFilter, but without the active flag: only the type and class flags
    // are handed back.
    c.deepSkyFilterFlags = [&app] {
        const DeepSkyFilter &f = app.lists().DeepSkyFilterFlags;
        std::pair<std::array<int, 9>, std::array<int, 8>> out;
        for (int i = 0; i < 9; ++i)
            out.first[i] = f.typeFlags[i];
        for (int i = 0; i < 8; ++i)
            out.second[i] = f.galaxyClassFlags[i];
        return out;
    };

    // The actions keep a reference to the hooks and test each one when it runs, so a hook filled
    // after this constructor is still found, and an unset one is skipped.
    StartupHooks &h = app.hooks;
    options::AfterApplyActions a;
    a.loadLocations = [&h] {
        if (h.loadLocations)
            h.loadLocations();
    };
    a.initSolarSystem = [&h] {
        if (h.initSolarSystem)
            h.initSolarSystem();
    };
    a.centerOnHorizonDirection = [&engine](std::int16_t direction) {
        // The direction has to be stored first, since the centring call takes no argument and
        // works from the view controller's state.
        engine.viewController().HorizonDirection = direction;
        engine.viewController().CenterOnHorizonDirection();
    };
    a.validateView = [&engine] { engine.ValidateView(); };
    a.updateHorizonCentre = [&app, &engine] {
        // Azimuth and altitude are read from the settings when the action runs, so it has to come
        // after they are stored.
        engine.UpdateHorizonCentre(app.params().get(core::DblKey::Az), app.params().get(core::DblKey::Alt));
    };
    a.setProjectionScale = [&engine] {
        // Without a picture there is no size to scale to, and the projection keeps its present
        // scale.
        if (engine.hooks.pictureSize) {
            const QSizeF size = engine.hooks.pictureSize();
            engine.SetProjectionScale(static_cast<float>(size.width()), static_cast<float>(size.height()));
        }
    };
    a.computeChart = [&engine] { engine.ComputeChart(0, 1); };
    a.updateLegendTexts = [&h] {
        if (h.updateLegendTexts)
            h.updateLegendTexts();
    };
    a.requestChartRedraw = [&engine] { engine.RequestChartRedraw(); };
    // Owned by the main window: above it, and on its screen.
    m_dialog = std::make_unique<options::OptionsDialog>(m_state, c, std::move(a), app.mainWindow());
    m_dialog->hooks.reloadLocations = [&h] {
        if (h.loadLocations)
            h.loadLocations();
    };
    // The chart colours listed in the order of colorlkp.txt; the main window minimised while
    // an index is rebuilt.
    m_dialog->hooks.colourLookup = [&engine] { return engine.colourLookup(); };
    // The parent is whichever modal window is active at the call, normally the options dialog, so
    // the box opens above it instead of behind it.
    m_dialog->hooks.compoundMagnitudes = [&app](int catalogue, int mode) {
        options::OpenCompoundMagDialog(catalogue, mode, app.params(), app.messages().texts(), QLocale(),
                                       QApplication::activeModalWidget());
    };
    m_dialog->hooks.putWindowsAside = [&app] {
        if (MainWindow *w = app.mainWindow())
            w->showMinimized();
    };
    // Kept for ShowOptionsDialog, which reads the results of the last computation from it.
    m_engine = &engine;
}

// Defined here and not in the header because Mirrors is complete only in this file, and unique_ptr
// needs the complete type to delete it.
OptionsService::~OptionsService() = default;

namespace {

// Turns the stored numbers into the window's booleans. The tests differ: for types, classes and
// the two "without" flags anything but 0 is true, while the two Messier flags are true only at 1,
// so -1 counts as set in the first group and as not set in the second.
chart::DeepSkyFilterWindowValues windowValuesOf(const options::ObjectFilterValues &f)
{
    chart::DeepSkyFilterWindowValues v;
    for (std::size_t i = 0; i < 9; ++i)
        v.types[i] = f.types[i] != 0;
    for (std::size_t i = 0; i < 8; ++i)
        v.classes[i] = f.galaxyClasses[i] != 0;
    v.sizeMin = f.sizeMin;
    v.sizeMax = f.sizeMax;
    v.magMin = f.magMin;
    v.magMax = f.magMax;
    v.sizeWithoutIgnored = f.sizeWithout != 0;
    v.magWithoutIgnored = f.magWithout != 0;
    v.messierOnly = f.messierOnly == 1;
    v.messierMarks = f.messierMarks == 1;
    return v;
}

// The way back writes only 1 or 0, so a type flag of -1 that passes through the window returns as
// 1. Size and magnitude limits pass unchanged.
options::ObjectFilterValues optionsValuesOf(const chart::DeepSkyFilterWindowValues &v)
{
    options::ObjectFilterValues f;
    for (std::size_t i = 0; i < 9; ++i)
        f.types[i] = v.types[i] ? 1 : 0;
    for (std::size_t i = 0; i < 8; ++i)
        f.galaxyClasses[i] = v.classes[i] ? 1 : 0;
    f.sizeMin = v.sizeMin;
    f.sizeMax = v.sizeMax;
    f.magMin = v.magMin;
    f.magMax = v.magMax;
    f.sizeWithout = v.sizeWithoutIgnored ? 1 : 0;
    f.magWithout = v.magWithoutIgnored ? 1 : 0;
    f.messierOnly = v.messierOnly ? 1 : 0;
    f.messierMarks = v.messierMarks ? 1 : 0;
    return f;
}

} // namespace

void OptionsService::wireProgram(ProgramServices &services)
{
    Application &app = m_app;
    StartupHooks &h = app.hooks;
    // The actions were moved into the dialog at construction, so later additions must go into the
    // dialog's own copy, by reference.
    options::AfterApplyActions &a = m_dialog->afterApplyActions();
    // A changed panel choice rebuilds the side panel and lays the window out again.
    FillUnsetHook(a.prepareSidePanel, [&h] {
        if (h.prepareSidePanel)
            h.prepareSidePanel();
    });
    FillUnsetHook(a.positionToolBars, [&h] {
        if (h.positionToolBars)
            h.positionToolBars();
    });
    FillUnsetHook(a.refreshTrackedObjectInfo, [&app, &services] { RefreshTrackedObjectInfo(app, services); });
    // Window 0 the information window, 1 Find, 2 the field window.
    static const char *const kWindows[3] = {"fmInfo", "fmFind", "fmField"};
    FillUnsetHook(a.toolWindowShown, [&app](int window) {
        // An index outside 0 to 2, or a window that is not there, counts as not shown.
        const QWidget *w = window >= 0 && window < 3 ? app.toolWindows().window(QString::fromLatin1(kWindows[window]))
                                                     : nullptr;
        return w && w->isVisible();
    });
    FillUnsetHook(a.keepOnTop, [&app](int window, bool onTop) {
        ToolWindowRegistry &r = app.toolWindows();
        // The same numbering as above; another index changes nothing.
        if (window == 0)
            KeepInfoOnTop(r, 0, onTop ? 1 : 0);
        else if (window == 1)
            KeepFindOnTop(r, onTop ? 1 : 0);
        else if (window == 2)
            KeepFieldOnTop(r, onTop ? 1 : 0);
    });
    // The theory chosen on the solar-system tab is selected before the fixed date is
    // checked against its years.
    chart::Solsys &solsys = services.solarSystem().solsys();
    FillUnsetHook(m_context->selectPlanetaryTheory, [&solsys] { solsys.SelectPlanetaryTheory(); });
    // The years are read at each call, so after selectPlanetaryTheory they are those of the newly
    // chosen theory.
    FillUnsetHook(m_context->theoryYears, [&solsys] {
        return std::pair<int, int>(solsys.range().FirstYear, solsys.range().LastYear);
    });
    // fmObjfilter: filled from the stored filter, or from the values that wait for the
    // Apply (its OK, or the clear button); the button's colour follows what it holds.
    auto &filterOpener = m_dialog->hooks.subDialogs[QStringLiteral("cmdOptionsDeepSkyObjectFilter")];
    FillUnsetHook(filterOpener, [this] {
        // The window is a child of the options dialog, which finds it again at the next opening
        // and deletes it in the end.
        auto *window = m_dialog->findChild<chart::DeepSkyFilterWindow *>();
        if (!window)
            window = new chart::DeepSkyFilterWindow(m_app.texts(), m_dialog.get());
        // At -1 an earlier OK still waits for Apply, so those values are shown again; otherwise
        // the user would see the filter in use and lose sight of the pending choice.
        if (m_state.flags.ObjectFilterPending == -1) {
            window->setValues(windowValuesOf(m_state.objectFilter));
        } else {
            const DeepSkyFilter &f = m_app.lists().DeepSkyFilterFlags;
            // The window is reused, so the mark of an earlier OK is cleared before the filter in
            // use is loaded.
            window->setAccepted(false);
            window->fill(f.typeFlags, f.galaxyClassFlags, m_app.params());
        }
        window->exec();
        if (window->accepted()) {
            // OK only stores the values and marks them pending; the application's filter flags are
            // not touched here.
            m_state.objectFilter = optionsValuesOf(window->values());
            m_state.flags.ObjectFilterPending = -1;
        }
        // Done after a cancel as well, so the button follows what the window holds in both cases.
        m_dialog->SetObjectFilterButtonColorFromDialog(window->restricts());
    });
}

// The limits are copied, not linked: they are those of the moment of opening and do not follow a
// computation made while the dialog is up. The dialog's result is passed on unchanged.
int OptionsService::ShowOptionsDialog(int tab)
{
    // The limits of the last chart computation, shown by the magnitude boxes.
    m_context->autoStarMagLimitActive = m_engine->autoMagnitude().StarMagnitudeAuto;
    m_context->starMagLimitInForce = m_engine->results().CurrentStarMagnitudeLimit;
    m_context->deepSkyMagLimitInForce = m_engine->results().CurrentDeepSkyMagnitudeLimit;
    return m_dialog->ShowOptionsDialog(tab);
}

} // namespace qor::app
