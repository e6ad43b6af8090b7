// What the readers of named files are told about a file they could not open: only a name
// that leads nowhere is a missing file; every other failure (no access, a loop of links, a
// file in the path, a name too long) is a file that could not be opened, with the system's
// reason, so that no reader takes the user's file for absent and no writer replaces it with
// defaults. Real files and links in a temporary folder.
#include "vur/regularfile.h"

#include "support/ordinaryrights.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>

using vur::files::ReadStatus;

namespace {

std::string local(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

const char *statusName(ReadStatus s)
{
    switch (s) {
    case ReadStatus::Read: return "Read";
    case ReadStatus::Missing: return "Missing";
    case ReadStatus::NotRegular: return "NotRegular";
    case ReadStatus::TooLarge: return "TooLarge";
    case ReadStatus::Unreadable: return "Unreadable";
    case ReadStatus::CannotOpen: return "CannotOpen";
    }
    return "?";
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace

TEST(RegularFile, OnlyANameThatLeadsNowhereIsMissingEveryOtherFailureSaysWhy)
{
    const struct {
        const char *name;
        // Makes what stands at "settings" in the folder.
        std::function<void(const QDir &)> prepare;
        ReadStatus status;
        int error;
    } rows[] = {
        {"no file", [](const QDir &) {}, ReadStatus::Missing, ENOENT},
        {"a link to no file", [](const QDir &d) { QFile::link(d.filePath(QStringLiteral("nothing")), d.filePath(QStringLiteral("settings"))); },
         ReadStatus::Missing, ENOENT},
        {"a file its user may not read",
         [](const QDir &d) {
             writeBytes(d.filePath(QStringLiteral("settings")), "Latitude_d=12\n");
             QFile::setPermissions(d.filePath(QStringLiteral("settings")), QFileDevice::WriteOwner);
         },
         ReadStatus::CannotOpen, EACCES},
        {"a loop of links", [](const QDir &d) { QFile::link(QStringLiteral("settings"), d.filePath(QStringLiteral("settings"))); },
         ReadStatus::CannotOpen, ELOOP},
        {"a loop of two links",
         [](const QDir &d) {
             QFile::link(QStringLiteral("other"), d.filePath(QStringLiteral("settings")));
             QFile::link(QStringLiteral("settings"), d.filePath(QStringLiteral("other")));
         },
         ReadStatus::CannotOpen, ELOOP},
        {"a link through a file",
         [](const QDir &d) {
             writeBytes(d.filePath(QStringLiteral("plain")), "Latitude_d=12\n");
             QFile::link(QStringLiteral("plain/settings"), d.filePath(QStringLiteral("settings")));
         },
         ReadStatus::CannotOpen, ENOTDIR},
        {"a link to a name too long",
         [](const QDir &d) { QFile::link(QString(300, u'n'), d.filePath(QStringLiteral("settings"))); },
         ReadStatus::CannotOpen, ENAMETOOLONG},
        {"a folder", [](const QDir &d) { d.mkpath(QStringLiteral("settings")); }, ReadStatus::NotRegular, 0},
        {"a readable file", [](const QDir &d) { writeBytes(d.filePath(QStringLiteral("settings")), "Latitude_d=12\n"); },
         ReadStatus::Read, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QDir d(dir.path());
        row.prepare(d);
        const std::string path = local(d.filePath(QStringLiteral("settings")));
        ReadStatus opened = ReadStatus::Read, whole = ReadStatus::Read;
        int openError = -1, wholeError = -1;
        std::string bytes;
        {
            const qor::test::OrdinaryRights rights(dir.path());
            if (!rights.held())
                GTEST_SKIP() << "no ordinary user's rights can be taken";
            const int fd = vur::files::OpenRegular(path, nullptr, &opened, &openError);
            if (fd >= 0)
                ::close(fd);
            whole = vur::files::ReadWhole(path, bytes, 1 << 20, &wholeError);
        }
        EXPECT_STREQ(statusName(opened), statusName(row.status));
        EXPECT_STREQ(statusName(whole), statusName(row.status));
        EXPECT_EQ(openError, row.error) << std::strerror(openError);
        EXPECT_EQ(wholeError, row.error) << std::strerror(wholeError);
        if (row.status == ReadStatus::Read) {
            EXPECT_EQ(bytes, "Latitude_d=12\n");
        }
    }
}
