// The cases that take an ordinary user's rights, with the program's data in a folder only root
// can enter, as a clone in /root has it: the program reads its data as before, and only the
// file the test made unreadable is said.
#include "support/ordinaryrights.h"
#include "support/runningprogram.h"
#include "support/specialfiles.h"

#include "core/settings/paramkeys.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace qor;
using core::IntKey;

namespace {

class DataOnlyRootReaches : public test::RunningProgram {
protected:
    void SetUp() override
    {
        const QString real = test::dataDir();
        if (real.isEmpty())
            GTEST_SKIP() << "no catalogue data";
        if (::geteuid() != 0)
            GTEST_SKIP() << "an ordinary user's run has no rights to take";
        // The data seen through links from a folder of mode 700 (root's own home, say).
        ASSERT_TRUE(closed.isValid());
        ASSERT_EQ(::chmod(QFile::encodeName(closed.path()).constData(), 0700), 0);
        const QString linked = closed.filePath(QStringLiteral("catalog"));
        ASSERT_TRUE(QDir().mkpath(linked));
        for (const QFileInfo &f : QDir(real).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
            ASSERT_TRUE(QFile::link(f.absoluteFilePath(), linked + QLatin1Char('/') + f.fileName()));
        const QByteArray before = qgetenv("QOR_DATA_DIR");
        qputenv("QOR_DATA_DIR", linked.toUtf8());
        RunningProgram::SetUp();
        qputenv("QOR_DATA_DIR", before);
    }
    QString work(const char *name) const { return dir.filePath(QLatin1String(name)); }
    void key(Qt::Key k, Qt::KeyboardModifiers m)
    {
        picture().setFocus();
        QTest::keyClick(&picture(), k, m);
        drawn();
    }
    QTemporaryDir closed;
};

} // namespace

TEST_F(DataOnlyRootReaches, WithAnOrdinaryUsersRightsOnlyTheUnreadableFileIsSaid)
{
    const test::FileShape noAccess = test::unreadableFileShapes(QByteArray("# liste\r\n")).back();
    ASSERT_TRUE(noAccess.ordinary);
    sink.presetAnswer(core::Yes);
    key(Qt::Key_End, Qt::ControlModifier);
    ASSERT_TRUE(QFileInfo(work("qor_default.ccf")).isFile());
    const QString cannotRead = app->texts().text(11160);

    struct Row {
        const char *name;
        const char *unreadable; // made unreadable in the work folder before the action, or none
        std::function<void()> act;
    };
    const std::vector<Row> rows = {
        {"a drawing of the chart", nullptr, [&] { drawn(); }},
        {"a wider field", nullptr, [&] { key(Qt::Key_PageDown, Qt::NoModifier); }},
        {"Ctrl+Home over an image list without access", "qor_default.bil",
         [&] { key(Qt::Key_Home, Qt::ControlModifier); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.unreadable)
            noAccess.make(work(row.unreadable));
        sink.clear();
        ASSERT_TRUE(test::runWithRights(true, dir.path(), row.act));
        if (!row.unreadable) {
            EXPECT_TRUE(sink.boxes().empty()) << sink.boxes()[0].text.toStdString();
            continue;
        }
        ASSERT_EQ(sink.boxes().size(), 1u) << sink.boxes().back().text.toStdString();
        EXPECT_TRUE(test::saysWhy(sink.boxes()[0].text, cannotRead, work(row.unreadable),
                                  app->texts().text(noAccess.reason)));
        QFile::remove(work(row.unreadable));
    }
}
