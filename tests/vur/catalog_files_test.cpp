// Readers of the catalogue files, the user horizon profile and the folder checks, on
// small files made by the test.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vur/catalogfiles.h"
#include "vur/computeobjects.h"
#include "vur/computeobjects_internal.h"
#include "vur/theoryfile.h"
#include "vur/atomicfile.h"
#include "support/ordinaryrights.h"
#include "support/specialfiles.h"

#include <sys/stat.h>

namespace {

using namespace vur::catalog;

// Creates or truncates the named file in the test folder, so table rows can reuse one name and
// each starts from its own bytes. The local QFile closes when the function returns, which puts the
// data on disk before a reader opens the returned path.
std::string writeFile(const QTemporaryDir &dir, const char *name, const std::string &bytes)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), qint64(bytes.size()));
    return path.toStdString();
}

// Builds the raw header from the struct's own memory, so the layout follows FileHeader. The fields
// are taken as given, which lets a test declare counts that its data does not match.
std::string header(std::uint32_t kind, std::uint32_t size, std::uint32_t count, std::uint32_t zones)
{
    // The braces zero whatever is not assigned below, so no indeterminate bytes reach the file.
    FileHeader h{};
    // Eight bytes are the seven characters and the terminating zero.
    std::memcpy(h.magic, "QORCAT1", 8);
    h.kind = kind;
    h.recordSize = size;
    h.count = count;
    h.zoneCount = zones;
    return std::string(reinterpret_cast<const char *>(&h), sizeof h);
}

// Copies the object representation of v, so T has to be trivially copyable and hold no pointers.
template <typename T>
std::string bytesOf(const T &v)
{
    return std::string(reinterpret_cast<const char *>(&v), sizeof v);
}

// Lays out a star file of two zones: header, zone index, then the records. declaredCount goes into
// the header and the index while records sets how many are really written, so a truncated file is
// made by giving 3 and 2.
std::string starFile(std::uint32_t declaredCount, int records, bool goodIndex = true)
{
    std::string s = header(1, sizeof(StarRecord), declaredCount, 2);
    // Two zones need three bounds, the last being the total. With two stars the good index is 0,
    // 1, 2; the bad one is 0, 5, 2, which falls from 5 to 2.
    const std::uint32_t index[3] = {0, goodIndex ? 1u : 5u, declaredCount};
    s += std::string(reinterpret_cast<const char *>(index), sizeof index);
    for (int i = 0; i < records; ++i) {
        StarRecord r{};
        r.z = 1.0f;
        // Numbering from 1 lets the test tell the records apart: the one at index 1 carries 2.
        r.hip = i + 1;
        s += bytesOf(r);
    }
    return s;
}

TEST(CatalogFiles, StarFileIsCheckedBeforeUse)
{
    QTemporaryDir dir;
    struct Row {
        const char *name;
        std::string bytes;
        bool ok;
    };
    std::string wrongMagic = starFile(2, 2);
    wrongMagic[0] = 'X';
    std::string wrongKind = starFile(2, 2);
    // The kind follows the eight magic bytes, so on a little-endian machine this turns kind 1 into
    // 3 and leaves the rest of the file valid.
    wrongKind[8] = 3;
    // Apart from the last two rows, each bad file differs from the good one in a single respect.
    // The truncated row has a rising index 0, 1, 3, so the refusal must come from comparing the
    // declared count with the file's size.
    const Row rows[] = {
        {"good", starFile(2, 2), true},
        {"truncated records", starFile(3, 2), false},
        {"zone index out of order", starFile(2, 2, false), false},
        {"wrong magic", wrongMagic, false},
        {"wrong kind", wrongKind, false},
        {"header only, cut", std::string(10, 'Q'), false},
        {"empty", std::string(), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = writeFile(dir, "t.bin", row.bytes);
        std::string why;
        auto f = StarFile::open(path, FileKind::Stars, &why);
        EXPECT_EQ(f != nullptr, row.ok) << why;
        if (f) {
            EXPECT_EQ(f->count(), 2u);
            EXPECT_EQ(f->zoneStart(1), 1u);
            // Reading the second record also proves that the records are located after the index,
            // not straight after the header.
            EXPECT_EQ(f->records()[1].hip, 2);
        } else {
            EXPECT_FALSE(why.empty());
        }
    }
    // A file that does not exist has its own exact message, whereas the damaged files above need
    // only give some reason.
    std::string why;
    EXPECT_EQ(StarFile::open(dir.filePath("none.bin").toStdString(), FileKind::Stars, &why), nullptr);
    EXPECT_EQ(why, "fichier introuvable");
}

TEST(CatalogFiles, PolylinesRejectACutFile)
{
    QTemporaryDir dir;
    // Lines vary in length, so the record size is 0 here, and there are no zones. Each line is a
    // tag and a point count, both 32-bit, followed by its points.
    std::string s = header(4, 0, 2, 0);
    const std::int32_t tagCount[2] = {7, 2};
    const UnitVector pts[2] = {{1, 0, 0}, {0, 1, 0}};
    s += std::string(reinterpret_cast<const char *>(tagCount), sizeof tagCount);
    s += std::string(reinterpret_cast<const char *>(pts), sizeof pts);
    std::vector<Polyline> lines;
    std::string why;
    // Declares two lines but holds one.
    EXPECT_FALSE(readPolylines(writeFile(dir, "cut.bin", s), lines, &why));
    // The first 32 bytes of s are its header. Dropping them keeps the same line bytes, now under a
    // header that declares one line, so this file differs from the refused one in the count alone.
    std::string one = header(4, 0, 1, 0) + s.substr(32);
    ASSERT_TRUE(readPolylines(writeFile(dir, "one.bin", one), lines, &why)) << why;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].tag, 7);
    EXPECT_EQ(lines[0].points.size(), 2u);
    // A negative point count is refused, not allocated.
    std::string neg = header(4, 0, 1, 0);
    // Taken as unsigned, -5 would be 4294967291 points, hence the check before any memory is
    // reserved.
    const std::int32_t bad[2] = {0, -5};
    neg += std::string(reinterpret_cast<const char *>(bad), sizeof bad);
    EXPECT_FALSE(readPolylines(writeFile(dir, "neg.bin", neg), lines, &why));
}

// Runs the same unsuitable paths through each reader. Opening a FIFO for reading normally blocks
// until a writer appears, so a reader that does not guard against it would hang this test rather
// than fail it.
TEST(CatalogFiles, ReadersRefuseWhatIsNoRegularFileOrCountsTheFileCannotHold)
{
    QTemporaryDir dir;
    const std::string fifo = dir.filePath(QStringLiteral("fifo.bin")).toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir.filePath(QStringLiteral("folder.bin")).toStdString();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    // A damaged count: four billion lines declared, one line's bytes present.
    std::string huge = header(4, 0, 0xFFFFFFF0u, 0);
    // A line with no points is complete in these 8 bytes, which leaves the declared number of
    // lines as the one thing wrong.
    const std::int32_t tagCount[2] = {7, 0};
    huge += std::string(reinterpret_cast<const char *>(tagCount), sizeof tagCount);
    const std::string hugePath = writeFile(dir, "huge.bin", huge);

    struct Row {
        const char *name;
        std::string path;
        // Also selects the checks: a message means the path is no regular file and goes to all the
        // readers, null means the damaged count, which concerns the polyline reader alone.
        const char *why;
    } rows[] = {
        {"fifo", fifo, "pas un fichier ordinaire"},
        {"folder", folder, "pas un fichier ordinaire"},
        {"polyline count beyond the file", hugePath, nullptr},
    };
    for (const Row &r : rows) {
        std::string why;
        std::vector<Polyline> lines;
        EXPECT_FALSE(readPolylines(r.path, lines, &why)) << r.name;
        if (r.why) {
            EXPECT_EQ(why, r.why) << r.name;
            std::vector<UnitVector> labels;
            EXPECT_FALSE(readLabels(r.path, labels, &why)) << r.name;
            std::vector<ExtendedObject> objects;
            EXPECT_FALSE(readExtendedObjects(r.path, objects, &why)) << r.name;
            EXPECT_EQ(StarFile::open(r.path, FileKind::Stars, &why), nullptr) << r.name;
            EXPECT_EQ(why, r.why) << r.name;
            std::shared_ptr<const vur::theory::TheoryData> theory;
            // The theory reader has no message to give; it reports such a path with the same
            // status as an absent file.
            EXPECT_EQ(vur::theory::TheoryData::read(r.path, theory), vur::theory::ReadStatus::Missing) << r.name;
            vur::detail::UserHorizon horizon;
            std::string detail;
            std::int16_t number = 0;
            EXPECT_EQ(vur::detail::readUserHorizon(r.path, horizon, detail, number), 6556) << r.name;
            EXPECT_EQ(detail, r.path) << r.name;
        } else {
            EXPECT_EQ(why, "nombre de lignes incohérent") << r.name;
        }
        // A refused file must leave no partial lines with the caller.
        EXPECT_TRUE(lines.empty()) << r.name;
    }
}

TEST(CatalogFiles, ZonesCoverTheDeclinations)
{
    EXPECT_EQ(zoneOf(-M_PI / 2), 0);
    // The north pole is the closed end of the range: it belongs to the last zone, not to one past
    // it.
    EXPECT_EQ(zoneOf(M_PI / 2), CatalogueZoneCount - 1);
    // Zones 0 to 44 lie south of the equator and zone 45 begins exactly on it, so a declination
    // just below zero still falls in 44.
    EXPECT_EQ(zoneOf(0.0), 45);
    EXPECT_EQ(zoneOf(-1e-9), 44);
}

TEST(CatalogFiles, UserHorizonProfile)
{
    QTemporaryDir dir;
    struct Row {
        const char *name;
        const char *text;
        std::int16_t error;
    };
    // The good row mixes space, semicolon, comma and tab as separators, with a comment line, a
    // trailing comment and a CRLF ending. In the rows for 6557 to 6559 the first line is valid and
    // the second is not, so the reported line number can be checked.
    const Row rows[] = {
        {"good, comments and separators", "# skyline\n0 5\n90;10\n180,20 # south\n270\t10\r\n", 0},
        {"not two numbers", "0 5\n90 ten\n", 6557},
        {"three numbers", "0 5\n90 10 7\n", 6557},
        {"azimuth out of range", "0 5\n400 10\n", 6558},
        {"altitude out of range", "0 5\n90 95\n", 6559},
        {"a single point", "0 5\n", 6560},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = writeFile(dir, "h.txt", row.text);
        vur::detail::UserHorizon h;
        std::string detail;
        std::int16_t number = 0;
        EXPECT_EQ(vur::detail::readUserHorizon(path, h, detail, number), row.error) << detail;
        if (row.error == 6557 || row.error == 6558 || row.error == 6559) {
            EXPECT_NE(detail.find("ligne 2"), std::string::npos) << detail;
        }
        if (row.error == 6560) {
            // For too few points, number carries how many were read.
            EXPECT_EQ(number, 1);
        }
    }
    // The points are out of order on purpose, since interpolation needs them by azimuth: 0, 90,
    // 180, 270 with altitudes 0, 10, 20, 10.
    const std::string path = writeFile(dir, "h.txt", "270 10\n90 10\n0 0\n180 20\n");
    vur::detail::UserHorizon h;
    std::string detail;
    std::int16_t number = 0;
    ASSERT_EQ(vur::detail::readUserHorizon(path, h, detail, number), 0);
    const double d = M_PI / 180.0;
    // The file is in degrees, altitudeAt takes and returns radians. Azimuth 135 is halfway between
    // 90 and 180, so the altitude is halfway between 10 and 20, that is 15.
    EXPECT_NEAR(h.altitudeAt(135 * d), 15 * d, 1e-12);
    EXPECT_NEAR(h.altitudeAt(315 * d), 5 * d, 1e-12) << "wraps from 270 to 360 = 0";
    // A negative azimuth is brought into the circle first: -45 is 315, halfway from 10 at 270 to 0
    // at 360.
    EXPECT_NEAR(h.altitudeAt(-45 * d), 5 * d, 1e-12);
    std::string missing;
    EXPECT_EQ(vur::detail::readUserHorizon(dir.filePath("none").toStdString(), h, missing, number), 6556);
}

// A profile that cannot be read keeps the system's reason with its error: the number of the
// failed open or read (ENOENT only for a name that leads nowhere), NotRegularError for a FIFO,
// a device or a folder, EFBIG for a file beyond the reader's bound; never waited on.
TEST(CatalogFiles, AUserHorizonThatCannotBeReadKeepsTheReason)
{
    QTemporaryDir dir;
    const QString base = dir.path();
    struct Row {
        const char *name;
        // Called when the row's turn comes, so each special file is made just before it is read.
        std::function<QString()> make; // the path to read
        int reason;
        bool ordinary = false; // shown only to a user without the root's rights
    };
    const Row rows[] = {
        {"missing", [&] { return base + QStringLiteral("/none.txt"); }, ENOENT},
        {"in a missing folder", [&] { return base + QStringLiteral("/nofolder/h.txt"); }, ENOENT},
        {"a folder", [&] {
             QDir().mkpath(base + QStringLiteral("/folder.txt"));
             return base + QStringLiteral("/folder.txt");
         }, vur::files::NotRegularError},
        {"a FIFO", [&] {
             const QString p = base + QStringLiteral("/fifo.txt");
             qor::test::makeSpecial(qor::test::Special::Fifo, p);
             return p;
         }, vur::files::NotRegularError},
        {"a link to /dev/zero", [&] {
             const QString p = base + QStringLiteral("/zero.txt");
             // The device never reaches an end of file, so it has to be refused by its type after
             // the link is followed, not by its length.
             qor::test::makeSpecial(qor::test::Special::DevZero, p);
             return p;
         }, vur::files::NotRegularError},
        {"a loop of links", [&] {
             const QString p = base + QStringLiteral("/loop.txt");
             // The link names itself, so resolving it never ends and the system gives up with
             // ELOOP.
             QFile::link(p, p);
             return p;
         }, ELOOP},
        {"a file in its path", [&] {
             writeFile(dir, "plain", "0 5\n90 10\n");
             return base + QStringLiteral("/plain/h.txt");
         }, ENOTDIR},
        {"beyond the reader's bound", [&] {
             const QString p = base + QStringLiteral("/huge.txt");
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             // Extends the file to 17 MiB, 17825792 bytes, without writing any data; the size
             // alone must cause the refusal.
             f.resize(qint64(17) << 20);
             return p;
         }, EFBIG},
        {"no access", [&] { return QString::fromStdString(writeFile(dir, "locked.txt", "0 5\n90 10\n")); }, EACCES, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = row.make();
        if (row.ordinary) {
            // Removes all permissions while the test still has its initial rights. Root can read a
            // file of mode 0 regardless, which is why this row needs the ordinary rights taken
            // below.
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
        }
        std::optional<qor::test::OrdinaryRights> rights;
        if (row.ordinary) {
            rights.emplace(base);
            // Where those rights cannot be had, EACCES cannot be provoked, so the row is skipped.
            if (!rights->held())
                continue;
        }
        vur::detail::UserHorizon h;
        std::string detail;
        std::int16_t number = 0;
        // Has to exist before the read: a reader blocked on the FIFO would never return to the
        // checks that follow.
        const qor::test::FifoWatchdog watchdog(path, 5000);
        EXPECT_EQ(vur::detail::readUserHorizon(path.toStdString(), h, detail, number), 6556);
        EXPECT_FALSE(watchdog.released()) << "waited on the FIFO";
        EXPECT_EQ(detail, path.toStdString());
        EXPECT_EQ(number, row.reason) << std::strerror(number);
    }
}

TEST(CatalogFiles, FolderChecks)
{
    QTemporaryDir dir;
    writeFile(dir, "a.dat", "x");
    writeFile(dir, "b", "y");
    QDir(dir.path()).mkdir("sub");
    const std::string base = dir.path().toStdString();
    // The pattern follows the DOS meaning, where *.* also matches a name without a dot: a.dat and
    // b count, the folder sub does not.
    EXPECT_EQ(vur::CheckValidPath((base + "/*.*").c_str()), 2) << "every file, folders not counted";
    EXPECT_EQ(vur::CheckValidPath((base + "\\*.*").c_str()), 2) << "the backslash form";
    EXPECT_EQ(vur::CheckValidPath((base + "/*.dat").c_str()), 1);
    // A folder that does not exist counts as 0, as do the empty and null paths below.
    EXPECT_EQ(vur::CheckValidPath((base + "/none/*.*").c_str()), 0);
    EXPECT_EQ(vur::CheckValidPath(""), 0);
    EXPECT_EQ(vur::CheckValidPath(nullptr), 0);
    // Unrelated files must not be taken for type 2, and an empty folder gives 0.
    EXPECT_NE(vur::NOMADcatalogType(base.c_str()), 2);
    EXPECT_EQ(vur::NOMADcatalogType((base + "/sub").c_str()), 0);
}

} // namespace
