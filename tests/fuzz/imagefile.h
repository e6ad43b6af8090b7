#pragma once
// The fuzz input as a file: the image readers take paths. One file per process and name.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace qor::fuzz {

inline std::string inputFile(const char *suffix, const std::uint8_t *data, std::size_t size)
{
    const std::string path = "/tmp/qor_fuzz_" + std::to_string(::getpid()) + suffix;
    if (FILE *f = std::fopen(path.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

inline std::string outputFile(const char *suffix)
{
    return "/tmp/qor_fuzz_" + std::to_string(::getpid()) + "_out" + suffix;
}

} // namespace qor::fuzz
