// The example element files written by the data tool (Exemple_asteroides.qor,
// Exemple_cometes.qor) import through the Qor reader and give the places PyEphem computes
// from the published elements they came from.
#include "vur/acparsers.h"
#include "vur/acposition.h"
#include "vur/acrecord.h"
#include "vur/vur.h"

#include "pyephem.h"
#include "support/testsupport.h"
#include "theoryfixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Deg = Pi / 180.0;
constexpr double ArcMin = Deg / 60.0;

struct ExampleRange {
    static constexpr double First = 2446000.5, Last = 2462000.5;
};
class ExampleElements : public qor::test::TheoryFileTest<ExampleRange> {};

std::vector<vur::ACRecord> importExample(const char *file, std::int16_t kind, std::int32_t &ignored)
{
    std::vector<vur::ACRecord> out;
    const QString data = qor::test::dataDir();
    if (data.isEmpty())
        return out;
    QTemporaryDir tmp;
    const std::string in = QDir(data).filePath(QString::fromLatin1(file)).toStdString();
    const std::string act = tmp.filePath(QStringLiteral("vur.act")).toStdString();
    std::int32_t line = 0;
    ignored = 0;
    if (vur::ParseACQor(kind, 0, in.c_str(), act.c_str(), line, ignored) != 1)
        return out;
    std::ifstream f(act, std::ios::binary);
    unsigned char b[vur::ACRecordSize];
    while (f.read(reinterpret_cast<char *>(b), sizeof b)) {
        vur::ACRecord r;
        vur::DecodeACRecord(b, r);
        out.push_back(r);
    }
    return out;
}

const vur::ACRecord *find(const std::vector<vur::ACRecord> &v, const char *name)
{
    for (const auto &r : v)
        if (std::strncmp(r.Name.Bytes, name, vur::ACNameSize) == 0)
            return &r;
    return nullptr;
}

TEST_F(ExampleElements, ImportWithoutErrorAndGiveThePlacesOfTheirSource)
{
    std::int32_t ignoredA = 0, ignoredC = 0;
    const auto asteroids = importExample("Exemple_asteroides.qor", 1, ignoredA);
    const auto comets = importExample("Exemple_cometes.qor", 0, ignoredC);
    if (qor::test::dataDir().isEmpty())
        GTEST_SKIP() << "no data folder built (tools/build-data.sh)";
    // Every numbered minor planet and every comet of the package's list, none refused.
    EXPECT_GE(asteroids.size(), 40u);
    EXPECT_GE(comets.size(), 40u);
    EXPECT_EQ(ignoredA, 0);
    EXPECT_EQ(ignoredC, 0);
    const vur::ACRecord *ceres = find(asteroids, "Ceres");
    const vur::ACRecord *encke = find(comets, "2P/Encke");
    ASSERT_NE(ceres, nullptr);
    ASSERT_NE(encke, nullptr);
    EXPECT_EQ(ceres->Number, 1);
    EXPECT_EQ(ceres->IsAsteroid, 1);
    EXPECT_EQ(encke->IsAsteroid, 0);
    if (qor::test::pythonWithEphem() == nullptr)
        GTEST_SKIP() << "python3-ephem is not installed";
    // PyEphem from the source's own numbers (kstars-data 3.6.2: asteroids.dat, JPL's small-body
    // database at MJD 59800; cometels.json.gz, the minor-planet centre's elements of 2022 Aug. 24):
    // Ceres a 2.766619044655007, e 0.07863575691875528, i 10.58679512153367, w 73.53162522557164,
    // node 80.2664361119415, M 334.3271698971151 at JD 2459800.5; Encke q 0.337456, e 0.847971,
    // i 11.4366, w 187.0986, node 334.2307, perihelion 2023 Oct. 21.9963 (JD 2460239.4963).
    // Dates within a few months of each epoch; tolerance 1'.
    struct Case {
        const vur::ACRecord *r;
        const char *elements; // a e i w node M epoch
        double jd;
    };
    std::ostringstream ss;
    ss.precision(17);
    ss << 0.337456 / (1.0 - 0.847971); // a = q / (1 - e); M = 0 at perihelion
    const std::string enckeElements = ss.str() + " 0.847971 11.4366 187.0986 334.2307 0 2460239.4963";
    const char *ceresElements = "2.766619044655007 0.07863575691875528 10.58679512153367 73.53162522557164 "
                                "80.2664361119415 334.3271698971151 2459800.5";
    const Case cases[] = {{ceres, ceresElements, 2459800.5},
                          {ceres, ceresElements, 2459900.5},
                          {encke, enckeElements.c_str(), 2460239.5},
                          {encke, enckeElements.c_str(), 2460180.5}};
    std::ostringstream input;
    input.precision(15);
    for (const Case &c : cases)
        input << c.elements << ' ' << c.jd << '\n';
    const std::string script = "import ephem, sys\n"
                               "for line in sys.stdin:\n"
                               "    a, e, i, w, node, m, ep, jd = map(float, line.split())\n"
                               "    b = ephem.EllipticalBody()\n"
                               "    b._a, b._e, b._inc, b._om, b._Om, b._M = a, e, i, w, node, m\n"
                               "    b._epoch_M = ep - 2415020.0\n"
                               "    b._epoch = '2000/1/1.5'\n"
                               "    b.compute(jd - 2415020.0)\n"
                               "    print('%.12f %.12f' % (float(b.a_ra), float(b.a_dec)))\n";
    bool ok = false;
    std::istringstream out(qor::test::runPyEphem(script, input.str(), ok));
    ASSERT_TRUE(ok);
    vur::ObserverSite site;
    for (const Case &c : cases) {
        double refRa = 0, refDe = 0;
        ASSERT_TRUE(out >> refRa >> refDe);
        float ra, de, x, y, mag, dist;
        ASSERT_EQ(vur::ComputeACObjectPosition(1, c.r->IsAsteroid, 0, 0, c.r->Elements, c.r->H, c.r->G,
                                               c.r->MagnitudeLaw, c.jd, site, 0, 0, 1, 0, 0, 1.0, file().c_str(), ra,
                                               de, x, y, mag, dist),
                  0);
        EXPECT_LT(vur::AngularDistance(ra, de, refRa, refDe) / ArcMin, 1.0)
            << c.r->Name.Bytes << " at JD " << c.jd;
        EXPECT_NE(mag, -1000.0F) << c.r->Name.Bytes; // H and slope carried over
    }
}

} // namespace
