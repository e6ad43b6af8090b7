// The coloured synthetic star pictures (vur.csy): the first coloured star of a chart loads
// the 225 pictures of its set; the first byte chooses the set, the rest is the store.
#include "fuzzsupport.h"

#include "chart/layers/syntheticstars.h"
#include "chart/painter/drawsurface.h"
#include "core/messages.h"

#include <QImage>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    qor::fuzz::writeInput("vur.csy", data + 1, size - 1);
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(0);
    qor::chart::DrawSurface surface(image, 15.0f, 15.0f);
    qor::core::RecordingMessageSink sink;
    qor::core::Messages messages(qor::fuzz::texts(), sink);
    qor::chart::SyntheticStarSettings settings;
    settings.SynthColor = 1;
    settings.SynthGaussian = std::int16_t(data[0] % qor::chart::kSyntheticSets);
    qor::chart::SyntheticStars stars;
    for (int sizeClass = 1; sizeClass <= qor::chart::kSyntheticSizeClasses; sizeClass += 6)
        stars.DrawStar(surface, 480.0f, 480.0f, sizeClass, sizeClass % 9 + 1, settings, qor::fuzz::qFolder(), messages);
    return 0;
}
