// What a failed save tells the user: the writer's refusals met on real files (a name too
// long, a path through a file, a loop of links, a file made read-only, a FIFO, a missing
// folder) each read as their own French sentence, and so does every other error number the
// writer's calls can give; none is left as a bare "erreur système n°".
#include "core/fileio.h"
#include "core/uitexts.h"

#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace qor;

namespace {

TEST(FileErrors, EachRefusalOfTheWriterReadsAsItsOwnFrenchSentence)
{
    const core::UiTexts texts;
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.txt"));
    test::writeFile(plain, "x");
    const QString readOnly = dir.filePath(QStringLiteral("qor.ini"));
    test::writeFile(readOnly, "[qor]");
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
    const QString fifo = dir.filePath(QStringLiteral("tube"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("boucle-b")), dir.filePath(QStringLiteral("boucle-a"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("boucle-a")), dir.filePath(QStringLiteral("boucle-b"))));
    struct Row {
        const char *name;
        QString path;
        int error;
        const char *says;
    } rows[] = {
        {"a name of 256 bytes", dir.filePath(QString(256, u'n')), ENAMETOOLONG, "trop long"},
        {"a path through a file", plain + QStringLiteral("/x.txt"), ENOTDIR, "pas un dossier"},
        {"a loop of links", dir.filePath(QStringLiteral("boucle-a")), ELOOP, "liens symboliques"},
        {"a file made read-only", readOnly, vur::files::ReadOnlyError, "Le fichier est en lecture seule"},
        {"a FIFO", fifo, vur::files::NotRegularError, "fichier ordinaire"},
        {"a missing folder", dir.filePath(QStringLiteral("absent/x.txt")), ENOENT, "dossier n'existe pas"},
    };
    std::set<QString> sentences;
    for (const Row &r : rows) {
        core::SaveFile file(r.path, core::Durability::Kept);
        const bool saved = file.open() && file.write("y", 1) == 1 && file.commit();
        EXPECT_FALSE(saved) << r.name;
        EXPECT_EQ(file.error(), r.error) << r.name;
        EXPECT_EQ(file.errorString(), core::FileErrorText(texts, r.error)) << r.name;
        EXPECT_TRUE(file.errorString().contains(QString::fromUtf8(r.says))) << r.name << ": " << file.errorString().toStdString();
        sentences.insert(file.errorString());
    }
    EXPECT_EQ(sentences.size(), std::size(rows)) << "each refusal says its own";
    EXPECT_EQ(test::readFile(readOnly), QByteArray("[qor]"));

    // Every other number the writer's calls (open, write, fsync, rename, close, flock) can
    // give.
    const QString fallback = texts.text(9308);
    for (int error : {ENOSPC, EDQUOT, EACCES, EPERM, EROFS, EISDIR, EXDEV, EMLINK, EIO, EFBIG, EOVERFLOW, ETXTBSY, EBUSY,
                      EEXIST, ENOTEMPTY, EMFILE, ENFILE, ENOMEM, EINVAL, ENOLCK, EAGAIN, ESTALE, EOPNOTSUPP, ENXIO,
                      ENODEV}) {
        const QString text = core::FileErrorText(texts, error);
        EXPECT_FALSE(text.isEmpty()) << error;
        EXPECT_FALSE(text.startsWith(fallback)) << error << ": " << text.toStdString();
    }
    EXPECT_EQ(core::FileErrorText(texts, 200000), fallback + QStringLiteral("200000"));
    // A folder the user may not write into is not a read-only file.
    EXPECT_NE(core::FileErrorText(texts, EACCES), core::FileErrorText(texts, vur::files::ReadOnlyError));
}

} // namespace
