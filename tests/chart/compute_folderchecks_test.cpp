/*
 * Tests the checks that decide whether a star catalogue's files are present at the path held in
 * the settings. A test writes a path into the parameter store, builds files in a temporary folder,
 * calls a check and compares its result, -1 for found and 0 for not found, with the message boxes
 * recorded by the sink. The checks read the same store and report through the same messages
 * object, so a changed setting takes effect at the next call. Boxes pile up in the sink until it
 * is cleared, so the expected counts depend on the order of calls within a test.
 */
#include "chart/compute/folderchecks.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::chart;
using core::StrKey;

namespace {

struct FolderFixture : ::testing::Test {
    // Creates missing parent folders first, so a test can name a file in a subfolder that does not
    // exist yet. The function must return void because ASSERT_TRUE leaves it with a plain return;
    // a failed open ends this helper but not the test that called it.
    void touch(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    QString sub(const QString &name)
    {
        const QString p = dir.path() + QLatin1Char('/') + name;
        QDir().mkpath(p);
        return p;
    }

    QTemporaryDir dir;
    core::ParamStore params;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    // Built from texts and sink, and checks in turn from params and messages. Members are
    // initialised in the order of declaration, so these must stay below what they refer to.
    core::Messages messages{texts, sink};
    CatalogueFolderChecks checks{params, messages};
};

using Check = std::int16_t (CatalogueFolderChecks::*)(FolderWarning);

struct FolderCase {
    const char *name;
    StrKey key;
    Check check;
    // Number of the text expected in the warning box. It is looked up in the same texts object the
    // messages use, so rewording a text does not break the test.
    int message;
};

const FolderCase kFolderCases[] = {
    {"ucac2", StrKey::Ucac2_path, &CatalogueFolderChecks::CheckUcac2Path, 5679},
    {"ucac3", StrKey::Ucac3_path, &CatalogueFolderChecks::CheckUcac3Path, 6729},
    {"ucac4", StrKey::Ucac4_path, &CatalogueFolderChecks::CheckUcac4Path, 7225},
    {"urat1", StrKey::Urat1_path, &CatalogueFolderChecks::CheckUrat1Path, 8485},
    {"gaia", StrKey::Gaia_path, &CatalogueFolderChecks::CheckGaiaPath, 8793},
    {"ppmxl", StrKey::Ppmxl_path, &CatalogueFolderChecks::CheckPpmxlPath, 7121},
    {"cmc15", StrKey::Cmc15_path, &CatalogueFolderChecks::CheckCmc15Path, 8235},
    {"nomad", StrKey::Nomad_path, &CatalogueFolderChecks::CheckNomadPath, 6144},
};

} // namespace

TEST_F(FolderFixture, FolderCataloguesNeedAtLeastOneFile)
{
    for (const FolderCase &c : kFolderCases) {
        SCOPED_TRACE(c.name);
        // Each catalogue gets a subfolder of its own, so a file made for an earlier row cannot
        // satisfy a later one.
        const QString folder = sub(QString::fromLatin1(c.name));
        params.set(c.key, folder);

        sink.clear();
        EXPECT_EQ((checks.*c.check)(FolderWarning::Silent), 0) << "empty folder";
        EXPECT_TRUE(sink.boxes().empty());

        EXPECT_EQ((checks.*c.check)(FolderWarning::Always), 0);
        // ASSERT rather than EXPECT, since the next lines index the first box and an empty list
        // must stop the test here.
        ASSERT_EQ(sink.boxes().size(), 1u);
        EXPECT_EQ(sink.boxes()[0].text, texts.text(c.message));
        EXPECT_EQ(sink.boxes()[0].title, texts.text(3));
        EXPECT_EQ(sink.boxes()[0].icon, core::MessageIcon::Warning);

        // One file is enough to turn the result from 0 to -1, and the same name serves for every
        // row of the table.
        touch(folder + QStringLiteral("/z001"));
        sink.clear();
        EXPECT_EQ((checks.*c.check)(FolderWarning::Always), -1);
        EXPECT_TRUE(sink.boxes().empty());

        // The folder with its file is still on disk; only the setting is emptied, so the 0 comes
        // from the missing path.
        params.set(c.key, QString());
        EXPECT_EQ((checks.*c.check)(FolderWarning::Silent), 0) << "no folder set";
    }
}

// UCAC4 as published: the zone files in "u4b", the index in "u4i", nothing in the folder
// itself. The reader finds the zones there, and the check accepts the folder.
TEST_F(FolderFixture, Ucac4InItsPublishedLayoutIsAccepted)
{
    const QString folder = sub(QStringLiteral("UCAC4"));
    params.set(StrKey::Ucac4_path, folder);
    touch(folder + QStringLiteral("/u4i/u4index.unf"));
    EXPECT_EQ(checks.CheckUcac4Path(FolderWarning::Always), 0) << "an index alone is no catalogue";
    EXPECT_EQ(sink.boxes().size(), 1u);
    for (const char *zone : {"z001", "z450", "z900"})
        touch(folder + QStringLiteral("/u4b/") + QLatin1String(zone));
    sink.clear();
    EXPECT_EQ(checks.CheckUcac4Path(FolderWarning::Always), -1);
    EXPECT_TRUE(sink.boxes().empty());
    // Only UCAC4's own folder counts: a "u4b" beside another catalogue's setting does not.
    params.set(StrKey::Ucac3_path, folder);
    EXPECT_EQ(checks.CheckUcac3Path(FolderWarning::Silent), 0);
}

TEST_F(FolderFixture, FileCataloguesLookForTheirFile)
{
    // This setting holds the full path of the file itself, whereas the Hipparcos check further
    // down is given a folder and finds vur.hip in it.
    params.set(StrKey::Tycho2_path, dir.path() + QStringLiteral("/tyc2.dat"));
    EXPECT_EQ(checks.CheckTycho2Path(FolderWarning::Silent), 0);
    touch(dir.path() + QStringLiteral("/tyc2.dat"));
    EXPECT_EQ(checks.CheckTycho2Path(FolderWarning::Silent), -1);
    // A folder of that name is not the file.
    params.set(StrKey::Tycho2_path, sub(QStringLiteral("tycfolder")));
    EXPECT_EQ(checks.CheckTycho2Path(FolderWarning::Silent), 0);

    params.set(StrKey::Catalog_path, dir.path());
    EXPECT_EQ(checks.CheckHipparcosPath(FolderWarning::Always), 0);
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes()[0].text, texts.text(6143));
    touch(dir.path() + QStringLiteral("/vur.hip"));
    EXPECT_EQ(checks.CheckHipparcosPath(FolderWarning::Always), -1);

    // Relies on this path being absent from the machine that runs the test.
    params.set(StrKey::Ucac1_path, QStringLiteral("/media/nodisc/ucac1/z001"));
    sink.clear();
    EXPECT_EQ(checks.CheckUcac1Path(FolderWarning::Always), 0) << "unmounted disc fails at once";
    EXPECT_EQ(sink.boxes().size(), 1u);
}

TEST_F(FolderFixture, OncePerFolderWarnsTheFirstTimeOnly)
{
    // The folder is never created, so all four calls return 0 while only the first adds a box. The
    // sink is not cleared in this test: the counts 1, 2 and 3 are running totals.
    params.set(StrKey::Ucac3_path, dir.path() + QStringLiteral("/absent"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(checks.CheckUcac3Path(FolderWarning::OncePerFolder), 0);
    EXPECT_EQ(sink.boxes().size(), 1u);
    // The same folder for another catalogue is its own report.
    params.set(StrKey::Ucac4_path, dir.path() + QStringLiteral("/absent"));
    checks.CheckUcac4Path(FolderWarning::OncePerFolder);
    EXPECT_EQ(sink.boxes().size(), 2u);
    // The menu command still warns every time.
    checks.CheckUcac3Path(FolderWarning::Always);
    EXPECT_EQ(sink.boxes().size(), 3u);
}

TEST_F(FolderFixture, CdromChecksAlwaysWarnAndUsnoTriesTheSecondFolder)
{
    // With the main folder empty, a zone file in the alternative folder alone must give -1 and no
    // box. Once both settings are empty the same call fails and warns.
    params.set(StrKey::Usnoa_path, QString());
    const QString alt = sub(QStringLiteral("usnoalt"));
    touch(alt + QStringLiteral("/zone0000.cat"));
    params.set(StrKey::Usnoa_path_alt, alt);
    EXPECT_EQ(checks.CheckUsnoCdrom(), -1);
    EXPECT_TRUE(sink.boxes().empty());
    params.set(StrKey::Usnoa_path_alt, QString());
    EXPECT_EQ(checks.CheckUsnoCdrom(), 0);
    params.set(StrKey::GuideStar_path, dir.path() + QStringLiteral("/gsc"));
    EXPECT_EQ(checks.CheckGscCdrom(), 0);
    ASSERT_EQ(sink.boxes().size(), 2u);
    // The boxes stand in the order of the calls: the USNO failure first, then the GSC one.
    EXPECT_EQ(sink.boxes()[0].text, texts.text(329));
    EXPECT_EQ(sink.boxes()[1].text, texts.text(164));
}

TEST_F(FolderFixture, DataFolderCheck)
{
    struct Case {
        const char *name;
        const char *file; // nullptr: none
        bool folderExists;
        bool reported;
    };
    const Case cases[] = {
        {"only_vur_loc", "vur.loc", true, false},
        {"only_vur_sun", "vur.sun", true, false},
        {"other_files", "readme.txt", true, true},
        {"missing_folder", nullptr, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sink.clear();
        const QString folder = dir.path() + QLatin1Char('/') + QString::fromLatin1(c.name);
        // The missing_folder row needs a null file as well as this flag, because touch would
        // otherwise create the folder on its way to the file.
        if (c.folderExists)
            QDir().mkpath(folder);
        if (c.file)
            touch(folder + QLatin1Char('/') + QString::fromLatin1(c.file));
        params.set(StrKey::Catalog_path, folder);
        // Starts at -1 so that a reported problem shows as a change to 0; in the rows without a
        // report it must still be -1 afterwards.
        std::int16_t libraryMessagesOn = -1;
        checks.CheckDataFolder(libraryMessagesOn);
        EXPECT_EQ(libraryMessagesOn, c.reported ? 0 : -1);
        ASSERT_EQ(sink.boxes().size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(sink.boxes()[0].icon, core::MessageIcon::Error);
            // Compares only the start of the message: text 5457, two line breaks, then text 5458.
            // Whatever follows is left unchecked.
            EXPECT_TRUE(sink.boxes()[0].text.startsWith(texts.text(5457) + core::kCrLf + core::kCrLf + texts.text(5458)));
        }
    }
}
