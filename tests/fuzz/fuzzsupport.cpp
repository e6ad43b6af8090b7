#include "fuzzsupport.h"

#include "support/fixedsettings.h"
#include "core/uitexts.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace qor::fuzz {

namespace {

std::string makeFolder()
{
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/qor-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    return pattern;
}

} // namespace

const std::string &folder()
{
    // Never destroyed: the exit handler that removes the folder still needs its name.
    static const std::string *path = [] {
        auto *p = new std::string(makeFolder());
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder(), ec);
        });
        return p;
    }();
    return *path;
}

QString qFolder()
{
    return QString::fromStdString(folder());
}

std::string writeInput(const std::string &name, const std::uint8_t *data, std::size_t size)
{
    const std::string path = folder() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data), std::streamsize(size));
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::abort();
    }
    return path;
}

void clearFolder()
{
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(folder(), ec))
        std::filesystem::remove_all(entry.path(), ec);
}

qor::core::SettingsEnvironment fixedSettingsEnvironment()
{
    return qor::test::fixedSettingsEnvironment();
}

const qor::core::UiTexts &texts()
{
    static const qor::core::UiTexts t;
    return t;
}

} // namespace qor::fuzz
