// The supplied text files the start-up reads whole (the deep-sky names, the supplied
// locations) are bounded by their formats: one far larger than its format allows is refused
// unread, and the box that names it says it is too large; one of no bytes is said empty. The
// start goes through either way. The whole program starts in this test program (offscreen,
// every box recorded) on a work folder and a data folder of its own, the data folder holding
// links to the built catalogue data, one file replaced.
#include "app/application.h"
#include "app/mainwindow.h"
#include "core/messages.h"
#include "core/uitexts.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qor;

namespace {

// 8 MiB of random bytes cut into lines: hundreds of times what 512 names or 512 places take.
QByteArray oversized()
{
    QRandomGenerator random(20261216);
    QByteArray bytes(8 << 20, '\0');
    for (char &c : bytes) {
        c = char(random.bounded(256));
        if (c == '\0')
            c = '\n';
    }
    return bytes;
}

} // namespace

TEST(StartFileSizes, AFileBeyondItsFormatIsRefusedUnreadAndAnEmptyOneIsSaid)
{
    const QDir built(test::dataDir());
    if (!QFileInfo::exists(built.filePath(QStringLiteral("vur.b98"))))
        GTEST_SKIP() << "no catalogue data in " << test::dataDir().toStdString();
    core::UiTexts texts;
    const QString tooLarge = texts.text(9342), empty = texts.text(9420);
    const struct {
        const char *file;
        QByteArray content;
        QString said;
    } rows[] = {
        {"dsonames.txt", oversized(), tooLarge},
        {"vur.loc", oversized(), tooLarge},
        {"dsonames.txt", QByteArray(), empty},
        {"vur.loc", QByteArray(), empty},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.file) + (row.content.isEmpty() ? " empty" : " oversized"));
        QTemporaryDir dir;
        const QDir work(dir.path());
        work.mkpath(QStringLiteral("catalog"));
        const QDir data(work.filePath(QStringLiteral("catalog")));
        for (const QString &name : built.entryList(QDir::Files))
            QFile::link(built.filePath(name), data.filePath(name));
        const QString path = data.filePath(QLatin1String(row.file));
        QFile::remove(path);
        test::writeFile(path, row.content);
        test::writeFile(work.filePath(QStringLiteral("qor.ini")),
                        QStringLiteral("[qor]\r\nVersion_product=2115\r\nDisplay_welcome_window=0\r\n"
                                       "Catalog_path=%1\r\nCommand_socket_port=0\r\n")
                            .arg(data.path())
                            .toUtf8());
        core::RecordingMessageSink sink;
        app::AppEnvironment env;
        env.programFolder = env.workFolder = env.documentsFolder = work.path();
        env.interactive = false;
        {
            app::Application program({QStringLiteral("qor")}, &sink, env);
            program.onUnload = [] {};
            EXPECT_TRUE(program.start());
            if (program.mainWindow())
                program.mainWindow()->close();
        }
        QStringList naming;
        for (const auto &box : sink.boxes())
            if (box.text.contains(QLatin1String(row.file)))
                naming << box.text.simplified();
        ASSERT_EQ(naming.size(), 1) << naming.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(naming[0].contains(row.said.simplified())) << naming[0].toStdString();
    }
}
