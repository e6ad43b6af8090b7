#pragma once
// Files held in memory for the fuzz targets of the published-catalogue readers.
#include <cstring>
#include <map>
#include <string>

#include "vur/publishedfiles.h"

namespace fuzz {

class MemoryLayer : public vur::catalog::FileLayer {
public:
    std::map<std::string, std::string> files;

    std::int64_t size(const std::string &path) override
    {
        auto it = files.find(path);
        return it == files.end() ? -1 : std::int64_t(it->second.size());
    }
    bool read(const std::string &path, std::uint64_t offset, void *buffer, std::size_t n) override
    {
        auto it = files.find(path);
        if (it == files.end() || offset > it->second.size() || it->second.size() - offset < n)
            return false;
        std::memcpy(buffer, it->second.data() + offset, n);
        return true;
    }
};

} // namespace fuzz
