// qor_make_theory <outdir>: writes the planetary theory files vur.b98 (1800-2200) and
// vur.bdl (1987-2009) into <outdir>, skipping a file that is already up to date, and
// the ecliptic points vur.sun.
#include "vur/solarsystem.h"
#include "vur/theoryfile.h"
#include "vur/vur.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

double julianDay(int year, int month, int day)
{
    vur::DateRecord d;
    d.Year = static_cast<std::int16_t>(year);
    d.Month = static_cast<std::int16_t>(month);
    d.Day = static_cast<std::int16_t>(day);
    return vur::Date2JulianDay(d);
}

bool make(const std::filesystem::path &file, double first, double last)
{
    const std::string path = file.string();
    if (vur::theory::theoryFileUpToDate(path, first, last)) {
        std::printf("%s is up to date\n", path.c_str());
        return true;
    }
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    if (!vur::theory::writeTheoryFile(path, first, last, 0, &error)) {
        std::fprintf(stderr, "qor_make_theory: %s\n", error.c_str());
        return false;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s written in %.1f s\n", path.c_str(), seconds);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qor_make_theory <outdir>\n");
        return 2;
    }
    const std::filesystem::path dir(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!std::filesystem::is_directory(dir)) {
        std::fprintf(stderr, "qor_make_theory: cannot create %s\n", dir.string().c_str());
        return 1;
    }
    // vur.b98: whole years 1800 to 2200 inside the range (the program shows the years
    // strictly between the first and the last day's years).
    const bool b98 = make(dir / "vur.b98", julianDay(1799, 12, 1), julianDay(2201, 2, 1));
    // vur.bdl: the fixed range 2446768.5 .. 2455216.5 (UT) with two days to spare for
    // Delta T and light time.
    const bool bdl = make(dir / "vur.bdl", 2446768.5 - 2.0, 2455216.5 + 2.0);
    // vur.sun: the ecliptic points, rewritten only when missing or damaged.
    const std::string sun = (dir / "vur.sun").string();
    float ra[vur::EclipticPointCount], dec[vur::EclipticPointCount];
    std::int16_t number = 0;
    bool sunReady = vur::GetEclipticData(sun.c_str(), ra, dec, number) == 0;
    if (sunReady) {
        std::printf("%s is up to date\n", sun.c_str());
    } else {
        std::string error;
        sunReady = vur::WriteSunFile(sun.c_str(), &error);
        if (sunReady)
            std::printf("%s written\n", sun.c_str());
        else
            std::fprintf(stderr, "qor_make_theory: %s\n", error.c_str());
    }
    return b98 && bdl && sunReady ? 0 : 1;
}
