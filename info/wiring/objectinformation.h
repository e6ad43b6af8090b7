#pragma once
// The object information of the running program: ShowObjectInformation (the hand-off of
// picking, searches and followed bodies), the information window, the side-panel content,
// the distance text, and the openers of the date, calendar and field dialogs.
#include <utility>

#include "core/wiring/servicecontext.h"
#include "info/buildobjectinfo.h"
#include "info/catalogues/catalogueinfo.h"
#include "info/windows/dialogs.h"
#include "info/windows/infowindow.h"

#include <QPointer>
#include <functional>
#include <memory>

namespace qor::core {
class Clock;
class ScriptRunner;
}
namespace qor::chart {
class ChartEngine;
class Solsys;
} // namespace qor::chart

namespace qor::info {

class ObjectInformationService {
public:
    // What the information calls in the rest of the program.
    struct Links {
        // The program's folder (the alarm's sound beside the program).
        QString programFolder;
        // Night vision is on: the pictures of the information are drawn red.
        std::function<bool()> nightVision;
        // A user image of an object exists (the user files).
        std::function<bool(const QString &name, int mode)> findUserImage;
        // The solar system at the chart instant.
        std::function<chart::Solsys &()> solarSystem;
        // A main-window entry run by its name (the window's keys: Find, zoom, fields).
        std::function<void(const QString &entry)> menuCommand;
        // A window kept above the others (or not) and shown without taking the focus.
        std::function<void(QWidget *window, bool onTop)> keepOnTop;
    };

    ObjectInformationService(const core::ServiceContext &context, chart::ChartEngine &engine,
                             core::ScriptRunner &scripts, const core::Clock &clock, Links links);
    ~ObjectInformationService();

    // Shows everything known of a chart object (the current object of the chart).
    void ShowObjectInformation(const vur::ChartObject &object);
    // A search found a place without an object: cleared fields, centring possible.
    void ShowFoundPosition(double ra, double dec);
    void ClearObjectInformation();
    // The one-second update of the horizontal coordinates (window and panel).
    void UpdateObjectHorizontalCoordinates();
    bool hasObject() const { return m_hasObject; }
    const info::ObjectInfo &current() const { return m_info; }
    const vur::ChartObject &currentObject() const { return m_object; }
    // The place the last search found without an object (radians, J2000, as singles).
    std::pair<double, double> foundPosition() const { return {m_foundRA, m_foundDE}; }

    // Where other catalogues' builders register (catalogue information).
    info::CatalogueBuilderRegistry &builders() { return m_builders; }
    info::DeepSkyNames &deepSkyNames() { return m_deepSkyNames; }
    void LoadDeepSkyNames();

    // The side panel's content is drawn by whoever owns its widgets; unset: not drawn.
    std::function<void(const info::ObjectInfo &)> renderSidePanel;
    // The asterism and artificial-satellite tables of the chart, for their builders.
    std::function<bool(int, info::AsterismEntry &)> asterismEntry;
    std::function<bool(int, QString &)> satelliteFileName;
    // Names of the entries of the chart's own tables, by the object's first 16-bit value
    // (the designation of the information): the asterisms, the extended objects and the
    // artificial satellites (from 1).
    std::function<QString(int)> asterismName, extendedObjectName, artificialSatelliteName;
    // A natural satellite (the chart object): its name and its offsets from the planet; an
    // asteroid or comet record of the element table (by its key, the object's source index):
    // its name and number, false when the table no longer holds it.
    std::function<info::NaturalSatelliteMark(const vur::ChartObject &)> naturalSatellite;
    std::function<bool(std::int32_t, info::ElementRecord &)> elementRecord;
    // The geocentric J2000 place (radians) and the distance from the Earth (AU) of an element
    // record (by its key) at a UT Julian day; false when it cannot be computed.
    std::function<bool(std::int32_t, double, double &, double &, double &)> asteroidCometPosition;
    // The user catalogues' list and objects (filled by the catalogues' wiring).
    info::UserCatalogueHooks userCatalogues;
    // The main window's text buffer (AppendToTextBuffer).
    std::function<void(const QString &)> appendToTextBuffer;
    // The information window's visibility button: the visibility window for the object.
    std::function<void()> showVisibility;
    // The image button: the atlas picture (ObjectImageSource 1) or the user images (2).
    std::function<void()> showImage;
    // The observations button: the first of the user's observation files of the object.
    std::function<void()> showObservations;

    info::InfoWindow &infoWindow();
    void showInfoWindow();
    // ShowDistanceInformation: vur.adi of the work folder in the text window.
    void ShowDistanceInformation();
    // ShowFieldWindow (the field command).
    // The chart shows another centre or field: an open field window shows it too.
    void followView();
    void ShowFieldWindow();
    // The date and time dialog for a caller's exchange; false when cancelled.
    bool EditDateTime(info::DateTimeExchange &exchange);

    // The services of one build (settings, texts, instant, site, tables).
    info::InfoServices services();

private:
    void show(bool rebuild);

    core::ServiceContext m_ctx;
    chart::ChartEngine &m_engine;
    Links m_links;
    core::ScriptRunner &m_scripts;
    const core::Clock &m_clock;
    info::InfoLibrary m_library;
    info::CatalogueBuilderRegistry m_builders;
    info::DeepSkyNames m_deepSkyNames;
    info::ObjectInfo m_info;
    vur::ChartObject m_object{};
    // The element record the information last asked for.
    info::ElementRecord m_elementRecord;
    bool m_hasObject = false;
    double m_foundRA = 0.0, m_foundDE = 0.0;
    std::unique_ptr<info::InfoWindow> m_window;
    std::unique_ptr<info::TextInformationWindow> m_text;
    std::unique_ptr<info::FieldWindow> m_field;
};

} // namespace qor::info
