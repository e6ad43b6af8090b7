#pragma once
// The additional catalogues in the running program: the user-catalogue window (fmUserCatalogue)
// and what the chart's information, tips and Find ask of the user catalogues.
namespace qor::app {

class Application;
class ProgramServices;

// Fills the command target userCatalogues and the user-catalogue hooks of the object
// information and the chart's tips.
void WireCatalogues(Application &app, ProgramServices &services);

} // namespace qor::app
