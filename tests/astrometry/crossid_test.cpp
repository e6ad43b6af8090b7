// Variable- and double-star look-ups by position in the data folder's vur.gcv and vur.wds,
// against a plain scan of the same files.
#include "support/testsupport.h"
#include "vur/catalogstore.h"
#include "vur/crossidsearch.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cmath>
#include <cstring>

namespace {
constexpr double kArcsec = M_PI / 180 / 3600;

// Turns a vector of any non-zero length into right ascension and declination in radians. atan2
// gives minus pi to pi, so a negative angle gets a full turn added: -pi/2 becomes 3 pi/2.
void angles(const vur::catalog::StarRecord &s, double &ra, double &dec)
{
    const double n = std::sqrt(double(s.x) * s.x + double(s.y) * s.y + double(s.z) * s.z);
    ra = std::atan2(double(s.y), double(s.x));
    if (ra < 0)
        ra += 2 * M_PI;
    dec = std::asin(double(s.z) / n);
}
} // namespace

TEST(CrossIdentification, NearestStarWithinTenArcSeconds)
{
    if (qor::test::dataDir().isEmpty())
        GTEST_SKIP() << "no data folder";
    // The search functions take no folder, so the shared store has to be pointed at the data
    // before the first look-up.
    vur::catalog::libraryStore().setFolder(QFile::encodeName(qor::test::dataDir()).toStdString());
    std::string error;
    for (const bool gcvs : {true, false}) {
        SCOPED_TRACE(gcvs ? "GCVS" : "WDS");
        auto *file = gcvs ? vur::catalog::libraryStore().gcvs(&error) : vur::catalog::libraryStore().wds(&error);
        ASSERT_NE(file, nullptr) << error;
        const std::size_t length = gcvs ? 13 : 11;
        int tried = 0;
        // Tries a sample, since each star costs a scan of the whole file.
        for (std::uint32_t i = 0; i < file->file->count(); i += 997) {
            const auto &r = file->file->records()[i];
            double ra = 0, dec = 0;
            angles(r.star, ra, dec);
            // Skip stars with a neighbour in the file within 25 arc seconds.
            bool alone = true;
            for (std::uint32_t k = 0; k < file->file->count(); ++k) {
                double a = 0, d = 0;
                angles(file->file->records()[k].star, a, d);
                // Rounding can lift the cosine just above 1 for nearly equal directions, where
                // acos gives NaN. The margin covers the 10.5 probe: 10.5 + 10 = 20.5 arc seconds,
                // less than 25.
                if (k != i && std::acos(std::min(1.0, std::sin(d) * std::sin(dec) + std::cos(d) * std::cos(dec) * std::cos(a - ra))) < 25 * kArcsec)
                    alone = false;
            }
            if (!alone)
                continue;
            // strnlen, because a name may fill its field with no terminating zero.
            std::string expected(r.name, strnlen(r.name, sizeof r.name));
            while (!expected.empty() && expected.back() == ' ')
                expected.pop_back();
            expected = expected.substr(0, length);
            struct Case {
                double north; // arc seconds
                bool found;
            };
            for (const Case c : {Case{0, true}, Case{9.5, true}, Case{10.5, false}, Case{-30, false}}) {
                // Starting values the search must overwrite: a miss has to clear the name and
                // still report error 0.
                std::string designation = "x";
                double value = 0;
                int errorNumber = -1;
                // A shift in declination alone is a true angle on the sky; one in right ascension
                // would shrink with cos(dec).
                const double d = dec + c.north * kArcsec;
                const int result = gcvs ? vur::SearchGCVSbyPos(ra, d, designation, value, errorNumber)
                                        : vur::SearchWDSbyPos(ra, d, designation, value, errorNumber);
                EXPECT_EQ(result, c.found ? 0 : 1) << expected << " " << c.north;
                EXPECT_EQ(designation, c.found ? expected : std::string());
                EXPECT_EQ(errorNumber, 0);
            }
            ++tried;
        }
        // Fails if the neighbour test skipped so many stars that hardly any were compared.
        EXPECT_GE(tried, 3);
    }
}
