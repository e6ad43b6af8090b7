// Location lists: the user's user.loc and the supplied vur.loc. The first byte chooses which
// of the two files the rest of the input becomes; the other holds two good places.
#include "fuzzsupport.h"

#include "core/messages.h"
#include "core/settings/locationlist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const char good[] =
        "Paris,France,48 50 11 N,2 20 14 E,35,gmt+1\r\n"
        "Sydney,Australie,33 52 4 S,151 12 36 E,58,GMT+10\r\n";
    const bool user = data[0] & 1;
    const std::uint8_t *goodBytes = reinterpret_cast<const std::uint8_t *>(good);
    qor::fuzz::writeInput(user ? "user.loc" : "vur.loc", data + 1, size - 1);
    qor::fuzz::writeInput(user ? "vur.loc" : "user.loc", goodBytes, sizeof good - 1);
    qor::core::RecordingMessageSink sink;
    qor::core::Messages messages(qor::fuzz::texts(), sink);
    qor::core::LocationList list;
    qor::core::LocationSources sources{qor::fuzz::qFolder(), qor::fuzz::qFolder(), qor::fuzz::qFolder(), true};
    qor::core::LoadLocations(list, sources, messages);
    (void)qor::core::predefinedLocationItems(list, qor::fuzz::texts());
    return 0;
}
