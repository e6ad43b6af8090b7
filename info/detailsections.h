#pragma once
// The detail sections of the catalogues this subsystem describes itself (the others are
// catalogue builders registered in the CatalogueBuilderRegistry).
#include "info/buildobjectinfo.h"

namespace qor::info {

void WriteSaoDetails(BuildContext &c);             // catalogue 1
void WriteGscDetails(BuildContext &c);             // catalogue 2
void WriteUsnoADetails(BuildContext &c);           // catalogue 3
void WriteDeepSkyDetails(BuildContext &c);         // catalogue 6
void WriteSolarSystemDetails(BuildContext &c);     // catalogue 7
void WriteMovingBodyDetails(BuildContext &c);      // catalogues 8, 9, 10
void WriteNaturalSatelliteDetails(BuildContext &c); // catalogue 13
void AppendUserCatalogueDetails(BuildContext &c);  // catalogue 14
void WriteHipparcosDetails(BuildContext &c);       // catalogue 17

// The "12,5' x 8'" size text of the deep-sky and user-catalogue details.
QString sizeText(float major, float minor);

} // namespace qor::info
