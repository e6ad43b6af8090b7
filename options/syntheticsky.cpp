/*
 * Turns the five Synth settings into values a dialog can show and writes them back. Loading
 * replaces unusable list indexes by defaults, while storing writes the indexes as given.
 */
#include "options/syntheticsky.h"

namespace qor::options {

using core::IntKey;

// The setting holds a position in this list, so reordering changes what a stored value means, and
// a new length needs the bound 5 in LoadSyntheticSky changed too.
QStringList SyntheticFieldSizes()
{
    return {QStringLiteral("60°"), QStringLiteral("30°"), QStringLiteral("10°"),
            QStringLiteral("5°"),  QStringLiteral("1°"),  QStringLiteral("30'")};
}

QStringList SyntheticGaussianSigmas()
{
    return {QStringLiteral("0,2"), QStringLiteral("0,6"), QStringLiteral("1,0"), QStringLiteral("1,5")};
}

SyntheticSkyValues LoadSyntheticSky(const core::ParamStore &params)
{
    SyntheticSkyValues v;
    v.display = params.get(IntKey::SynthDisplay) == 1;
    v.colour = params.get(IntKey::SynthColor) == 1;
    v.field = params.get(IntKey::SynthField) != 0 ? 1 : 0;
    const int size = params.get(IntKey::SynthFieldVal);
    v.fieldSize = size >= 0 && size <= 5 ? size : 2;
    // A negative sigma index is as unusable as one above the list: both show "0,6".
    const int sigma = params.get(IntKey::SynthGaussian);
    v.gaussian = sigma >= 0 && sigma <= 3 ? sigma : 1;
    return v;
}

void StoreSyntheticSky(const SyntheticSkyValues &values, core::ParamStore &params)
{
    params.set(IntKey::SynthDisplay, values.display ? 1 : 0);
    params.set(IntKey::SynthColor, values.colour ? 1 : 0);
    params.set(IntKey::SynthField, values.field == 0 ? 0 : 1);
    // No range check here: a -1 from a list without selection is stored, and the next load shows
    // entry 2.
    params.set(IntKey::SynthFieldVal, static_cast<std::int16_t>(values.fieldSize));
    params.set(IntKey::SynthGaussian, static_cast<std::int16_t>(values.gaussian));
}

} // namespace qor::options
