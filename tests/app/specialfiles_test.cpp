// Every reader of a file the program names, given a FIFO, a link to /dev/zero or a folder in
// the file's place: it returns at once (a FIFO opened for reading would wait for a writer,
// /dev/zero never ends) and reads nothing.
#include "chart/compute/referencelists.h"
#include "chart/fieldmarkers/fieldmarkerfile.h"
#include "chart/layers/asterisms.h"
#include "chart/layers/legends.h"
#include "chart/solarsystem/artificialsatellites.h"
#include "core/fileio.h"
#include "core/messages.h"
#include "core/settings/configfile.h"
#include "core/settings/inifile.h"
#include "core/uitexts.h"
#include "elements/elementtransfer.h"
#include "elements/recentsources.h"
#include "info/deepskynames.h"
#include "info/windows/dialogs.h"
#include "support/fixedsettings.h"
#include "support/specialfiles.h"
#include "telescope/mount/referencestars.h"
#include "vur/dynamiclists.h"
#include "vur/solarsystem.h"
#include "vur/theoryfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>

using namespace qor;

namespace {

using test::Special;

bool make(Special kind, const QString &path) { return test::makeSpecial(kind, path); }
const char *name(Special kind) { return test::specialName(kind); }

struct Reader {
    const char *name;
    const char *file;
    // Reads the file at the path given; true when it read nothing (as for a missing file).
    std::function<bool(const QString &path)> read;
};

core::UiTexts &texts()
{
    static core::UiTexts t;
    return t;
}

} // namespace

TEST(SpecialFiles, EveryReaderRefusesThemAtOnce)
{
    core::RecordingMessageSink sink;
    core::Messages messages(texts(), sink);
    const std::vector<Reader> readers = {
        {"settings", "qor.ini",
         [](const QString &p) {
             core::ParamStore store(test::fixedSettingsEnvironment());
             return !core::ReadParams(store, core::kSettingsSection, p, u'.');
         }},
        {"configuration", "x.ccf",
         [&](const QString &p) {
             core::ParamStore store(test::fixedSettingsEnvironment());
             core::ConfigurationContext ctx{store, messages, QFileInfo(p).absolutePath(), QString(), {}, u'.'};
             return !core::LoadConfiguration(ctx, p, false, false);
         }},
        {"satellite list", "vur.sat",
         [](const QString &p) {
             chart::SatelliteFileList list;
             return chart::ReadSatelliteFileList(p, list) == 0 && list.count == 0;
         }},
        {"recent sources", "vur.ref",
         [](const QString &p) {
             const auto lists = elements::ReadRecentSources(p);
             for (const auto &l : lists)
                 if (!l.empty())
                     return false;
             return true;
         }},
        {"downloaded page", "vur.tmp", [](const QString &p) { return !elements::LooksLikeErrorPage(p); }},
        {"reference stars", "vur.vrs",
         [&](const QString &p) { return telescope::LoadReferenceStars(p, false, false, messages).stars.empty(); }},
        {"deep-sky names", "dsonames.txt",
         [](const QString &p) {
             info::DeepSkyNames names;
             names.LoadDeepSkyNames(p);
             return names.GetDeepSkyName(QStringLiteral("M 31")).isEmpty();
         }},
        {"distance information", "distances.txt",
         [](const QString &p) {
             QStringList lines;
             return !info::ReadDistanceInformation(p, lines);
         }},
        {"field markers", "a.cfm",
         [&](const QString &p) {
             chart::FieldMarkerSettings s;
             QString folder;
             return !chart::LoadFieldMarkerFile(p, s, folder, messages);
         }},
        {"legends", "legends.txt",
         [](const QString &p) {
             chart::LegendList list;
             chart::ReadLegendFile(list, QFileInfo(p).absolutePath());
             return list.lines.isEmpty();
         }},
        {"colour look-up", "colorlkp.txt",
         [](const QString &p) {
             chart::LoadColourLookup(p, texts());
             return true;
         }},
        {"dynamic catalogues", "dynamic_catalogues.txt",
         [](const QString &p) {
             chart::DynamicCatalogueAddresses a;
             chart::LoadDynamicCatalogueList(a, p);
             return true;
         }},
        {"Sun's path", "vur.sun",
         [](const QString &p) {
             float ra[vur::EclipticPointCount], dec[vur::EclipticPointCount];
             std::int16_t error = 0;
             return vur::GetEclipticData(QFile::encodeName(p).constData(), ra, dec, error) < 0;
         }},
        {"planetary theory", "vur.b98",
         [](const QString &p) {
             std::shared_ptr<const vur::theory::TheoryData> data;
             return vur::theory::TheoryData::read(QFile::encodeName(p).toStdString(), data)
                    != vur::theory::ReadStatus::Ok;
         }},
        {"meteor showers", "vur.met",
         [](const QString &p) {
             std::vector<vur::MeteorRadiant> radiants;
             std::int32_t error = 0;
             vur::ReadMeteorRadiants(QFile::encodeName(p).toStdString(), radiants, error);
             return radiants.empty();
         }},
        {"transits", "vur.etd",
         [](const QString &p) {
             std::vector<vur::EtdEntry> entries;
             std::int32_t error = 0;
             vur::ReadEtdEntries(QFile::encodeName(p).toStdString(), entries, error);
             return entries.empty();
         }},
    };
    for (Special kind : {Special::Fifo, Special::DevZero, Special::Folder}) {
        for (const Reader &reader : readers) {
            QTemporaryDir dir;
            const QString path = dir.filePath(QString::fromLatin1(reader.file));
            ASSERT_TRUE(make(kind, path)) << reader.name;
            auto result = std::async(std::launch::async, [&] { return reader.read(path); });
            const bool done = result.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
            EXPECT_TRUE(done) << reader.name << " holds on a " << name(kind);
            if (!done && kind == Special::Fifo) {
                // Free the waiting reader: a writer comes and goes.
                const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
            if (done || kind == Special::Fifo) {
                EXPECT_TRUE(result.get()) << reader.name << " read something from a " << name(kind);
            }
        }
    }
}

TEST(SpecialFiles, TheReadingHelpersSayWhatTheyFound)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_TRUE(make(Special::Fifo, fifo));
    const QString zero = dir.filePath(QStringLiteral("zero"));
    ASSERT_TRUE(make(Special::DevZero, zero));
    const QString file = dir.filePath(QStringLiteral("file"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("0123456789");
    f.close();
    QByteArray bytes;
    EXPECT_EQ(core::ReadRegularFile(fifo, bytes), core::FileReadStatus::NotRegular);
    EXPECT_EQ(core::ReadRegularFile(zero, bytes), core::FileReadStatus::NotRegular);
    EXPECT_EQ(core::ReadRegularFile(dir.path(), bytes), core::FileReadStatus::NotRegular);
    EXPECT_EQ(core::ReadRegularFile(dir.filePath(QStringLiteral("none")), bytes), core::FileReadStatus::Missing);
    EXPECT_EQ(core::ReadRegularFile(file, bytes, 9), core::FileReadStatus::TooLarge);
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_EQ(core::ReadRegularFile(file, bytes, 10), core::FileReadStatus::Read);
    EXPECT_EQ(bytes, QByteArray("0123456789"));
    QFile opened;
    core::FileReadStatus why = core::FileReadStatus::Read;
    EXPECT_FALSE(core::OpenRegularFile(opened, fifo, &why));
    EXPECT_EQ(why, core::FileReadStatus::NotRegular);
    ASSERT_TRUE(core::OpenRegularFile(opened, file, &why));
    EXPECT_EQ(opened.readAll(), QByteArray("0123456789"));
    EXPECT_FALSE(core::IsRegularFile(fifo));
    EXPECT_FALSE(core::IsRegularFile(zero));
    EXPECT_TRUE(core::IsRegularFile(file));
}
