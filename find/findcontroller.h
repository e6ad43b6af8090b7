#pragma once
// The Find window's groups without the window: lists, selections, typed texts and the
// handlers that act on them. A selection made by code runs the same handler as a user's
// (select* functions). The window (fmFind) binds its controls to this state; the quick
// search of the side panel drives it with the window hidden.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "find/quicksearch.h"

namespace qor::core {
class ParamStore;
}

namespace qor::find {

// Named controls the focus may move to.
enum class FindControl {
    QuickSearch, StarData, StarName, ConstellationName, ConstellationBayerFlams, FindConstellation,
    DeepSkyNumber, FindDeepSky, FindDeepSkyCommonNames, SolsysName, FindSolsys, FindStar, FindOstrapredef,
    OstraNumber, FindOstraatlas
};

// What the groups need from the rest of the program; an unset hook does nothing (a
// query answers false).
struct FindServices {
    std::function<void(int uiText)> message;                    // warning icon
    std::function<void(int uiText, int libraryText)> errorMessage2;
    std::function<void()> quickSearchNotFound;                  // UI text 932, title 931
    std::function<void(int code)> status;                       // SetStatusText
    std::function<void(bool on)> hourglass;
    std::function<void(double ra, double dec)> ensureVisible;   // mode 0
    std::function<bool()> informationShown;    // fmInfo visible, or integrated in the side panel
    std::function<bool(float ra, float dec)> selectObjectByCoordinates;
    std::function<void()> showCurrentObjectInformation;         // ShowObjectInformation(0)
    std::function<void(float ra, float dec)> showFoundPosition; // FoundPosition, ShowObjectInformation(-1)
    std::function<bool()> findVisible;
    std::function<void()> activateFind;
    std::function<void(FindControl)> focus;
    std::function<bool(int body, double &ra, double &dec)> solarSystemPosition;
    std::function<void()> warnIfFiltersActive;
    std::function<bool()> dataErrorMessagesEnabled;
    std::function<QStringList(const QString &catalogue, const QString &filter, bool &ok)> atlasObjectList;
    std::function<bool(const QString &number, const QString &catalogue, const QString &object, double &ra,
                       double &dec)>
        searchAtlasObject;
    // The program's tables as they stand when they are read: the start-up fills them after the
    // controller exists, and a change of the naming mode or a configuration rebuilds them. The
    // 88 constellation names in the naming mode in force, sorted (cbConstellationName after
    // its empty entry); the distinct deep-sky common names, sorted; the chart's named places
    // (extended objects, asterisms, artificial satellites) and its larger field side (radians).
    std::function<QStringList()> constellationNames;
    std::function<QStringList()> deepSkyCommonNames;
    std::function<void(QuickSearchTables &tables)> chartPlaces;
    std::function<double()> largerFieldSide;
};

class FindController {
public:
    FindController(core::ParamStore &params, FindServices services);

    // ---- state (the window mirrors it)
    QStringList solsysNames, starChoices, starNames, constellationEntries, bayerFlams, ostraNames, ostraObjects,
        deepSkyNames, deepSkyCommonNames;
    int solsysIndex = 0, starChoice = 0, starNameIndex = -1, constellationIndex = -1, bayerFlamsIndex = -1,
        ostraIndex = -1, ostraObjectIndex = -1, deepSkyIndex = 0, deepSkyCommonIndex = -1;
    bool flamsteedOption = false, bayerFlamsEnabled = false, starNameEnabled = false;
    QString starData, deepSkyNumber, ostraNumber, quickSearchText;
    std::int16_t StarNameClickBusy = 0, StarDataChangeBusy = 0, BayerListFailed = 0;

    // Tables of the quick search that the program owns (extended objects, asterisms, ...).
    QuickSearchTables quickTables;
    QuickSearchHooks quickHooks;
    // The outside services, for the program to fill the ones it provides later.
    FindServices &services() { return m_services; }
    std::function<QString(const QString &name, int contained)> deepSkyIdByName;
    // The program's work folder: its "usnob" holds the USNO-B1.0 stars the quick search finds.
    QString workFolder;

    // Load: the lists from the name tables and the program's tables.
    void Load(const QStringList &solsys, const QStringList &constellations, const QStringList &commonNames,
              const QString &nameEntry);
    // Activate step 2: the constellation lists and the remembered choice.
    void ActivateConstellations(const QStringList &activeConstellationNames);
    // Each activation of the window: step 2 with the names in force, and the common-name list
    // made again when the program's table is not the one it was made from (the chosen name
    // stays chosen).
    void Activate();

    // ---- handlers
    void lstFindStar_Click(int index);
    void cbStarName_Click(int index);
    void txtStarData_Change(const QString &text);
    void cmdFindStar_Click();
    void optConstellBF_Click(bool flamsteed);
    void cbConstellationName_Click(int index);
    void cbConstellationBayerFlams_Click(int index);
    void cmdFindConstellation_Click();
    void cmdFindDeepSky_Click();
    void cmdFindDeepSkyCommonNames_Click();
    void cmdFindSolsys_Click();
    // The image atlas: its data are not here, so a search with input reports UI text 92.
    void cmdFindOstraatlas_Click();
    // The quick search on the text of txtQuickSearch (Enter).
    QuickSearchOutcome txtQuickSearch_Enter();

    // The common ending of every search.
    void ShowSearchResult(double ra, double dec);

private:
    QuickSearchSettings quickSettings() const;
    // The constellation list follows the names in force before the quick search reads it.
    void followConstellationNames();
    void applyHandOver(const QuickSearchOutcome &o);
    // Found: ShowSearchResult; else status 1, normal pointer, the message and the focus.
    void endSearch(bool found, double ra, double dec, int notFoundText, FindControl then);
    void status(int code) const;
    void message(int uiText) const;
    void hourglass(bool on) const;
    void focus(FindControl c) const;
    bool findVisible() const { return m_services.findVisible && m_services.findVisible(); }

    core::ParamStore &m_params;
    FindServices m_services;
};

// "Reads as a decimal number" (optional sign, decimal point, exponent), rounded to a
// 32-bit integer with halves to even; false for another text or beyond 32 bits.
bool DecimalToInt32(const QString &text, std::int32_t &value);

} // namespace qor::find
