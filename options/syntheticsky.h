#pragma once
// The synthetic sky options (fmSyntheticSky) as values: shown from the five Synth settings,
// stored back by OK.
#include "core/settings/paramstore.h"

#include <QStringList>

namespace qor::options {

struct SyntheticSkyValues {
    bool display = true;   // SynthDisplay
    int field = 0;         // option 0 every field, 1 below the chosen size
    int fieldSize = 2;     // cmbSyntheticSky entry
    bool colour = false;   // SynthColor
    int gaussian = 1;      // cmbGaussian entry
};

// The field sizes of cmbSyntheticSky and the sigmas of cmbGaussian, as listed.
QStringList SyntheticFieldSizes();
QStringList SyntheticGaussianSigmas();

// Stored values outside the lists show "10°" and sigma "0,6".
SyntheticSkyValues LoadSyntheticSky(const core::ParamStore &params);
void StoreSyntheticSky(const SyntheticSkyValues &values, core::ParamStore &params);

} // namespace qor::options
