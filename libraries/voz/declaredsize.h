#pragma once
// The size each format's header declares, read by the format's own reader (behind
// DeclaredImageSize): true with the size, beyond the bound too.
#include <cstdint>
#include <string>

namespace voz::detail {

bool FitsDeclaredSize(const std::string &path, std::int64_t &width, std::int64_t &height);
bool JpegDeclaredSize(const std::string &path, std::int64_t &width, std::int64_t &height);
bool NetpbmDeclaredSize(const std::string &path, std::int64_t &width, std::int64_t &height);
bool PicDeclaredSize(const std::string &path, std::int64_t &width, std::int64_t &height);

} // namespace voz::detail
