#pragma once
// The wiring list of the program: makes its services in order and hands each what it uses
// (app/wiring.cpp says how a service is wired). The application makes it once the settings
// exist and drops it before the main window.
#include "app/capabilityservices.h"
#include "core/wiring/servicecontext.h"

#include <memory>

namespace qor::app {

class Application;
class ProgramServices;

class ProgramWiring {
public:
    explicit ProgramWiring(Application &app);
    ~ProgramWiring();

    // Fills every hook of the program that a caller (a test, a part wired earlier) has not
    // set already, service by service.
    void wire();

    // The services not yet moved beside their capabilities.
    ProgramServices &services() { return *m_services; }
    const core::ServiceContext &context() const { return m_context; }

    userfiles::UserFilesService &userFiles() { return *m_userFiles; }
    backimages::BackImagesService &backImages() { return *m_backImages; }
    surveys::SurveyService &surveys() { return *m_surveys; }
    atlas::AtlasService &atlas() { return *m_atlas; }
    catalogues::CataloguesService &catalogues() { return *m_catalogues; }
    logbook::LogbookService &logbook() { return *m_logbook; }
    obslist::ObservationListService &observationList() { return *m_observationList; }
    planner::PlannerService &planner() { return *m_planner; }
    telescope::ReferencePointsService &referencePoints() { return *m_referencePoints; }
    observatory::ObservatoryService &observatory() { return *m_observatory; }
    // The accessors of the chart's services.
    chart::FullScreenService &fullScreen() { return *m_fullScreen; }
    // The accessors of the telescope's and the tools' services.
    telescope::MountCommands &mountCommands() { return *m_mountCommands; }
    // The accessors of the services of output and planning.
    output::PrintingService &printing() { return *m_printing; }
    output::OutputService &output() { return *m_output; }
    automation::AutomationService &automation() { return *m_automation; }
    observing::ObservingService &observing() { return *m_observing; }
    planning::VisibilityService &visibility() { return *m_visibility; }
    planning::AlmanacService &almanac() { return *m_almanac; }
    // The options dialog's service, made on first use (a program without windows never asks
    // for it).
    options::OptionsService &optionsService();

private:
    Application &m_app;
    std::unique_ptr<core::ProgramWindows> m_windows;
    std::unique_ptr<core::CommandTable> m_commands;
    core::ServiceContext m_context;
    std::unique_ptr<ProgramServices> m_services;
    // Made in this order; destroyed in the reverse one, before the services above.
    std::unique_ptr<userfiles::UserFilesService> m_userFiles;
    std::unique_ptr<backimages::BackImagesService> m_backImages;
    std::unique_ptr<surveys::SurveyService> m_surveys;
    std::unique_ptr<atlas::AtlasService> m_atlas;
    std::unique_ptr<logbook::LogbookService> m_logbook;
    std::unique_ptr<obslist::ObservationListService> m_observationList;
    std::unique_ptr<catalogues::CataloguesService> m_catalogues;
    std::unique_ptr<planner::PlannerService> m_planner;
    std::unique_ptr<telescope::ReferencePointsService> m_referencePoints;
    std::unique_ptr<observatory::ObservatoryService> m_observatory;
    // The members of the chart's services.
    std::unique_ptr<chart::FullScreenService> m_fullScreen;
    // The members of the telescope's and the tools' services.
    std::unique_ptr<telescope::MountCommands> m_mountCommands;
    // The members of the services of output and planning.
    std::unique_ptr<output::PrintingService> m_printing;
    std::unique_ptr<output::OutputService> m_output;
    std::unique_ptr<automation::AutomationService> m_automation;
    std::unique_ptr<observing::ObservingService> m_observing;
    std::unique_ptr<planning::VisibilityService> m_visibility;
    std::unique_ptr<planning::AlmanacService> m_almanac;
    std::unique_ptr<options::MainWindowMirrors> m_optionsMirrors;
    std::unique_ptr<options::OptionsService> m_options;
};

} // namespace qor::app
