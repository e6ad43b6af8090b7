/*
 * Ties the options dialog to the running program. The constructor builds one context and one
 * dialog and fills them with callbacks into the chart engine, the solar system, the settings and
 * the outside links, so that the dialog reaches those parts through what it is handed here. The
 * object filter takes a detour: its accepted values wait in the shared state, marked by
 * ObjectFilterPending at -1, until Apply takes them up. ShowOptionsDialog refreshes the magnitude
 * limits of the last chart before it opens the dialog.
 */
#include "options/wiring/optionsservice.h"

#include "chart/compute/chartengine.h"
#include "chart/solarsystem/solsys.h"
#include "chart/windows/deepskyfilterwindow.h"
#include "core/wiring/programwindows.h"
#include "options/objectfilterbutton.h"
#include "options/windows/compoundmagdialog.h"
#include "vur/vur.h"

#include <QApplication>

namespace qor::options {

namespace {

// A link run when it is set.
std::function<void()> optional(const std::function<void()> &link)
{
    // The link is copied into the wrapper and tested when the wrapper runs, not now. Calling an
    // empty std::function would throw std::bad_function_call; wrapped, it does nothing.
    return [link] {
        if (link)
            link();
    };
}

// The flags do not follow one rule: the type, class, sizeWithout and magWithout flags are true for
// any nonzero value, the two Messier flags for 1 alone. A stored 2 thus reads as true in
// sizeWithout and as false in messierOnly.
chart::DeepSkyFilterWindowValues windowValuesOf(const ObjectFilterValues &f)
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

// The way back from windowValuesOf. Flags come out as 1 or 0, so a round trip normalises them: a
// type flag of 2 goes in as true and returns as 1.
ObjectFilterValues optionsValuesOf(const chart::DeepSkyFilterWindowValues &v)
{
    ObjectFilterValues f;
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

OptionsService::OptionsService(const core::ServiceContext &context, vur::ObserverSite &site,
                               vur::ChartInstant &instant, chart::ChartEngine &engine, chart::Solsys &solsys,
                               core::LocationList &locations, const core::Clock &clock, ChartColourArray &colours,
                               MainWindowMirrors &mirrors, Links links)
    : m_services(context), m_engine(engine), m_links(std::move(links))
{
    m_context = std::make_unique<OptionsContext>(context.params, context.messages, site, instant, locations, clock,
                                                 engine.constellationNames(), colours, mirrors);
    OptionsContext &c = *m_context;
    // A code without a case counts as passed, so a catalogue that needs a folder test must be
    // given its own case here. The engine's checks answer with a number, nonzero for success.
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
    // The limits of the last chart computation, shown by the magnitude boxes.
    c.readLimitsInForce = [&engine, &c] {
        // The context is held by reference, which works because it sits on the heap behind
        // m_context and itself holds this callback.
        c.autoStarMagLimitActive = engine.autoMagnitude().StarMagnitudeAuto;
        c.starMagLimitInForce = engine.results().CurrentStarMagnitudeLimit;
        c.deepSkyMagLimitInForce = engine.results().CurrentDeepSkyMagnitudeLimit;
    };
    c.setDeepSkyFilter = m_links.setDeepSkyFilter;
    c.deepSkyFilterFlags = m_links.deepSkyFilterFlags;
    // The theory chosen on the solar-system tab is selected before the fixed date is
    // checked against its years.
    c.selectPlanetaryTheory = [&solsys] { solsys.SelectPlanetaryTheory(); };
    c.theoryYears = [&solsys] { return std::pair<int, int>(solsys.range().FirstYear, solsys.range().LastYear); };

    AfterApplyActions a;
    a.updateRefraction = [&context] {
        vur::UpdateRefractionInDLL(context.params.get(core::IntKey::Refraction_used));
    };
    a.loadLocations = optional(m_links.loadLocations);
    a.initSolarSystem = optional(m_links.initSolarSystem);
    // CenterOnHorizonDirection takes no argument; the direction reaches the controller through its
    // field, so the field is written first.
    a.centerOnHorizonDirection = [&engine](std::int16_t direction) {
        engine.viewController().HorizonDirection = direction;
        engine.viewController().CenterOnHorizonDirection();
    };
    a.validateView = [&engine] { engine.ValidateView(); };
    a.updateHorizonCentre = [&context, &engine] {
        engine.UpdateHorizonCentre(context.params.get(core::DblKey::Az), context.params.get(core::DblKey::Alt));
    };
    // Without a pictureSize hook the scale stays as it was. The hook is tested at each call, so it
    // may be set after this constructor has run.
    a.setProjectionScale = [&engine] {
        if (engine.hooks.pictureSize) {
            const QSizeF size = engine.hooks.pictureSize();
            engine.SetProjectionScale(static_cast<float>(size.width()), static_cast<float>(size.height()));
        }
    };
    a.computeChart = [&engine] { engine.ComputeChart(0, 1); };
    a.updateLegendTexts = optional(m_links.updateLegendTexts);
    a.requestChartRedraw = [&engine] { engine.RequestChartRedraw(); };
    // A changed panel choice rebuilds the side panel and lays the window out again.
    a.prepareSidePanel = optional(m_links.prepareSidePanel);
    a.positionToolBars = optional(m_links.positionToolBars);
    a.refreshTrackedObjectInfo = optional(m_links.refreshTrackedObjectInfo);
    // With no link the answer is false, as for a window that is not shown. Capturing this ties the
    // callback to the service, which must stay at its address while the dialog lives.
    a.toolWindowShown = [this](int window) { return m_links.toolWindowShown && m_links.toolWindowShown(window); };
    a.keepOnTop = [this](int window, bool onTop) {
        if (m_links.keepOnTop)
            m_links.keepOnTop(window, onTop);
    };
    // Owned by the main window: above it, and on its screen.
    m_dialog = std::make_unique<OptionsDialog>(m_state, c, std::move(a), context.windows.mainWindow());
    // m_dialog is the last member declared, so it is destroyed first, while the state, context and
    // links its callbacks use still exist.
    m_dialog->hooks.reloadLocations = optional(m_links.loadLocations);
    // The chart colours listed in the order of colorlkp.txt; the main window minimised while
    // an index is rebuilt.
    m_dialog->hooks.colourLookup = [&engine] { return engine.colourLookup(); };
    m_dialog->hooks.compoundMagnitudes = [&context](int catalogue, int mode) {
        OpenCompoundMagDialog(catalogue, mode, context.params, context.messages.texts(), QLocale(),
                              QApplication::activeModalWidget());
    };
    m_dialog->hooks.putWindowsAside = [&context] {
        if (QWidget *w = context.windows.mainWindow())
            w->showMinimized();
    };
    // fmObjfilter: filled from the stored filter, or from the values that wait for the
    // Apply (its OK, or the clear button); the button's colour follows what it holds.
    m_dialog->hooks.subDialogs[QStringLiteral("cmdOptionsDeepSkyObjectFilter")] = [this] { openObjectFilter(); };
}

OptionsService::~OptionsService() = default;

void OptionsService::openObjectFilter()
{
    // The window is a child of the dialog, created at the first use and found again afterwards, so
    // later openings reuse it.
    auto *window = m_dialog->findChild<chart::DeepSkyFilterWindow *>();
    if (!window)
        window = new chart::DeepSkyFilterWindow(m_services.texts, m_dialog.get());
    // Values accepted earlier but not yet applied go back into the window; filling it from the
    // stored filter here would lose them.
    if (m_state.flags.ObjectFilterPending == -1) {
        window->setValues(windowValuesOf(m_state.objectFilter));
    } else {
        std::array<std::int16_t, 9> types{1, 1, 1, 1, 1, 1, 1, 1, 1};
        std::array<std::int16_t, 8> classes{1, 1, 1, 1, 1, 1, 1, 1};
        if (m_links.deepSkyFilterFlags) {
            const auto [t, c] = m_links.deepSkyFilterFlags();
            std::copy(t.begin(), t.end(), types.begin());
            std::copy(c.begin(), c.end(), classes.begin());
        }
        // The window is reused, so the mark left by an earlier OK is cleared before the stored
        // filter is shown; otherwise a Cancel now would pass for an acceptance below.
        window->setAccepted(false);
        window->fill(types, classes, m_services.params);
    }
    window->exec();
    if (window->accepted()) {
        m_state.objectFilter = optionsValuesOf(window->values());
        m_state.flags.ObjectFilterPending = -1;
    }
    m_dialog->SetObjectFilterButtonColorFromDialog(window->restricts());
}

int OptionsService::ShowOptionsDialog(int tab)
{
    m_context->readLimitsInForce();
    return m_dialog->ShowOptionsDialog(tab);
}

} // namespace qor::options
