#pragma once
// The catalogue folders and files of a chart request, from the settings: the one place that
// says where the computation library looks for each catalogue, for the chart computation and
// for the folder checks that ask the readers before a catalogue is chosen.
#include "vur/chartrecords.h"

#include <QString>

namespace qor::core {
class ParamStore;
}

namespace qor::chart {

// Catalog_path and every star catalogue's path of `request` (with the index and data files
// the library keeps beside them in the data folder, and the USNO-B cache of the work folder).
void FillCataloguePaths(vur::ChartRequest &request, const core::ParamStore &params, const QString &workFolder);

} // namespace qor::chart
