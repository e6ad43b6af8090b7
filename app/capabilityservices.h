#pragma once
// The services that live beside their capabilities (<capability>/wiring), named here for the
// program's own parts that hold or hand them without their headers.
namespace qor::atlas {
class AtlasService;
}
namespace qor::backimages {
class BackImagesService;
}
namespace qor::catalogues {
class CataloguesService;
}
namespace qor::logbook {
class LogbookService;
}
namespace qor::observatory {
class ObservatoryService;
}
namespace qor::obslist {
class ObservationListService;
}
namespace qor::planner {
class PlannerService;
}
namespace qor::surveys {
class SurveyService;
}
namespace qor::userfiles {
class UserFilesService;
}
namespace qor::telescope {
class ReferencePointsService;
}
namespace qor::chart {
class FullScreenService;
}
namespace qor::telescope {
class MountCommands;
}
namespace qor::output {
class OutputService;
class PrintingService;
} // namespace qor::output
namespace qor::observing {
class ObservingService;
}
namespace qor::planning {
class AlmanacService;
class VisibilityService;
} // namespace qor::planning
namespace qor::automation {
class AutomationService;
}
namespace qor::options {
class MainWindowMirrors;
class OptionsService;
}
