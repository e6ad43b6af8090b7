// SAO look-ups by number and name on the data folder's star files, and the reference-star
// lists shipped in the data folder.
#include "telescope/mount/referencestars.h"

#include "core/messages.h"
#include "core/uitexts.h"
#include "libraries/vur/catalogstore.h"
#include "libraries/vur/vur.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::telescope;

namespace {
class ReferenceStars : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_data = test::dataDir();
        if (!QFile::exists(QDir(m_data).filePath("vur.hip")))
            GTEST_SKIP() << "no data folder";
        vur::catalog::libraryStore().setFolder(m_data.toStdString());
    }
    QString m_data;
};

double arcsec(double radians)
{
    return radians * 180.0 / M_PI * 3600.0;
}
} // namespace

TEST_F(ReferenceStars, NamesAndNumbersFindTheSameStar)
{
    // Polaris, SAO 308: J2000 02h31m49.09s +89°15'50.8" (Hipparcos, epoch J2000 position).
    struct Row {
        const char *name;
        std::int32_t sao;
    } rows[] = {{"alpha UMi", 308}, {"alf umi", 308}, {"SAO 308", 308}, {"61 Cyg", 70919}, {"alpha Lyr", 67174}};
    for (const auto &r : rows) {
        double ra = 0, dec = 0;
        std::int32_t sao = 0;
        ASSERT_EQ(vur::SearchSaoName(r.name, ra, dec, sao), 0) << r.name;
        EXPECT_EQ(sao, r.sao) << r.name;
    }
    double ra = 0, dec = 0;
    ASSERT_EQ(vur::SearchSaoNum(308, ra, dec), 0);
    EXPECT_NEAR(arcsec(ra), arcsec(vur::Hms2R(2, 31, 49.09)), 60.0 * 15);
    EXPECT_NEAR(arcsec(dec), arcsec(vur::Dms2R(0, 89, 15, 50.8)), 60.0);
    std::int32_t sao = 0;
    EXPECT_LT(vur::SearchSaoName("no such star", ra, dec, sao), 0);
    EXPECT_LT(vur::SearchSaoNum(999999999, ra, dec), 0);
}

TEST_F(ReferenceStars, ShippedListsResolveEveryStar)
{
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages(texts, sink);
    for (bool polar : {false, true}) {
        const QString path = ReferenceStarFilePath(polar, QString(), QString(), m_data);
        const ReferenceStarLoad load = LoadReferenceStars(path, polar, true, messages);
        EXPECT_TRUE(load.fileRead) << path.toStdString();
        EXPECT_GT(load.stars.size(), 10u);
        for (const auto &b : sink.boxes())
            ADD_FAILURE() << b.text.toStdString();
        sink.clear();
    }
}

TEST_F(ReferenceStars, NumbersUnknownNamesAndTheLimit)
{
    QTemporaryDir dir;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages(texts, sink);
    const QString path = dir.filePath("vur.vrs");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray body = "# comment\r\n\r\n308\r\nnot a star\r\nalpha Lyr\r\n";
    for (int i = 0; i < 520; ++i)
        body += "alpha UMi\r\n";
    f.write(body);
    f.close();
    const ReferenceStarLoad load = LoadReferenceStars(path, false, true, messages);
    ASSERT_EQ(load.stars.size(), 512u);
    EXPECT_EQ(load.stars[0].text, "308");
    EXPECT_EQ(load.stars[1].text, "alpha Lyr"); // the unknown name leaves no gap
    ASSERT_EQ(sink.boxes().size(), 2u);
    EXPECT_TRUE(sink.boxes()[0].text.contains("not a star"));
    sink.clear();
    const ReferenceStarLoad none = LoadReferenceStars(dir.filePath("missing.prs"), true, false, messages);
    EXPECT_FALSE(none.fileRead);
    EXPECT_TRUE(sink.boxes().empty());
    EXPECT_EQ(ReferenceStarFilePath(false, dir.path(), "/nowhere", "/cat"), path);
    EXPECT_EQ(ReferenceStarFilePath(true, dir.path(), "/nowhere", "/cat"), "/cat/vur.prs");
}
