#pragma once
// What the options logic reads and changes outside the dialog: the settings, the messages,
// the site and the instant, the location list, the chart's name table and colours, and the
// main window's menus and tool bar, reached through MainWindowMirrors so that tests can
// record every switch.
#include "chart/compute/referencelists.h"
#include "core/chartinstant.h"
#include "core/messages.h"
#include "core/settings/locationlist.h"
#include "core/settings/paramstore.h"
#include "options/optionsvalues.h"

#include <QLocale>
#include <QString>
#include <functional>

namespace qor::options {

// The main window's switches that Apply mirrors. Every member does nothing by default, so a
// window that lacks one of them simply does not follow.
class MainWindowMirrors {
public:
    virtual ~MainWindowMirrors() = default;
    // Menu entries named as in the main window ("LabelMenuItem(0)", "GridMenuItem", ...).
    virtual void setMenuChecked(const QString &, bool) {}
    // Tool-bar buttons by key ("stars", "grid", ...): value 1 pressed, 0 released.
    virtual void setToolButton(const QString &, int) {}
    virtual void setToolButtonEnabled(const QString &, bool) {}
    // Drop-down entries of a tool-bar button ("gridTypeE", "gridTypeA").
    virtual void setToolMenuEntryEnabled(const QString &, bool) {}
    virtual void showMoonPhasePicture(bool) {}
    virtual void disableFastPlanetTimer() {}
    virtual void setTimeIncrementType(int) {}
    virtual void setTimeIncrementText(const QString &) {}
    // The legend boxes of a square (true) or rectangular field.
    virtual void showSquareFieldLegend(bool) {}
    virtual void arrangeLegends() {}
    virtual void buildToolBars() {}
    virtual void updateToolBarToggles(bool, int) {}
    virtual void unloadAtlasWindow() {}
    virtual void setAtlasImageFormat() {}
    virtual void redrawMoonPhasesIfShown() {}
    // The main window's location label after the site was rebuilt.
    virtual void setLocationLabel(const QString &) {}
};

struct OptionsContext {
    OptionsContext(core::ParamStore &params_, core::Messages &messages_, vur::ObserverSite &site_,
                   vur::ChartInstant &instant_, core::LocationList &locations_, const core::Clock &clock_,
                   chart::ConstellationNameTable &constellations_, ChartColourArray &chartColours_,
                   MainWindowMirrors &mirrors_, QLocale locale_ = QLocale())
        : params(params_), messages(messages_), site(site_), instant(instant_), locations(locations_), clock(clock_),
          constellations(constellations_), chartColours(chartColours_), mirrors(mirrors_), locale(std::move(locale_))
    {
    }

    core::ParamStore &params;
    core::Messages &messages;
    vur::ObserverSite &site;
    vur::ChartInstant &instant;
    core::LocationList &locations;
    const core::Clock &clock;
    chart::ConstellationNameTable &constellations;
    ChartColourArray &chartColours;
    MainWindowMirrors &mirrors;
    QLocale locale;

    // Values of the last chart computation (read only).
    std::int16_t autoStarMagLimitActive = 0;
    float starMagLimitInForce = 1000.0f;
    float deepSkyMagLimitInForce = 1000.0f;
    // Reads the three values above again from the chart's last computation (after Apply
    // recomputes the chart); unset: they stay as they are.
    std::function<void()> readLimitsInForce;

    // Catalogue folder check for a star catalogue code (with its own message); true when
    // the folder holds the catalogue. Unset: every check passes.
    std::function<bool(std::int16_t code)> checkStarCatalogueFolder;
    // The planetary theory's first and last year; unset: 1000 to 3000.
    std::function<std::pair<int, int>()> theoryYears;
    std::function<void()> selectPlanetaryTheory;
    std::function<void()> resetViewHistory;
    // Live deep-sky filter of the chart (active flag and the type and class flags).
    std::function<void(bool active, const std::array<int, 9> &, const std::array<int, 8> &)> setDeepSkyFilter;
    std::function<std::pair<std::array<int, 9>, std::array<int, 8>>()> deepSkyFilterFlags;

    // The visibility windows refreshed when Apply moves the site; null: none shown.
    const core::VisibilityHooks *visibilityHooks = nullptr;

    QChar decimalSeparator() const { return locale.decimalPoint().at(0); }
};

} // namespace qor::options
