// The batch update against a loopback HTTP server started by the test: the element files built
// from MPC lists and a local astorb.dat, a failed download ending the run, no output folder,
// the selection setting; the user's vur.ac stays byte for byte as it was.
#include "elements/batchupdate.h"

#include "support/testsupport.h"

#include "elementsenv.h"
#include "elementstestpeers.h"
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

using namespace qor;
using core::StrKey;

const QByteArray CeresMpc =
    "00001    3.34  0.15 K2555 188.70269   73.27343   80.25221   10.58780  0.0794013  0.21424651   2.7660512  0 "
    "E2024-V47  7686 125 1801-2024 0.80 M-v 30l MPCLINUX   4000 (1) Ceres                   20241101\n";
const QByteArray HalleyMpc = "0001P         1986 02  9.4589  0.574600  0.967990  111.8657   59.0194  162.2422  "
                             "19860205   5.5  4.0  1P/Halley                                                98, 12   \n";
const QByteArray CeresBowell =
    "     1 Ceres              E. Bowell        3.34  0.12 0.72 848.4 G?      0   0   0   0   0   0 80335 7268 "
    "20200917 162.686465  73.730741  80.304212 10.594130 0.07671601   2.76787273 20200917\n";



QStringList namesIn(const QString &qorFile)
{
    QStringList names;
    const QList<QByteArray> lines = test::readFile(qorFile).split('\n');
    for (const QByteArray &l : lines)
        if (l.count(';') > 3)
            names << QString::fromLatin1(l.split(';')[2]);
    return names;
}

TEST(BatchUpdate, BuildsTheFilesWithoutTouchingTheUserTable)
{
    test::ElementsEnv env;
    // The user's table, saved: it must come out byte-identical.
    const double e[9] = {1, 2.5, 0, 0.1, 3, 4, 5, 0, 2460000.5};
    env.repo.Add(true, QStringLiteral("Mine"), 7, e, 9.0F, 0.15F, 0, 0, 0, 0, 3);
    ASSERT_TRUE(env.repo.Save(env.repo.acPath()));
    const QByteArray before = test::readFile(env.repo.acPath());

    QTemporaryDir served, out;
    test::writeFile(served.filePath(QStringLiteral("crit.txt")), CeresMpc);
    test::writeFile(served.filePath(QStringLiteral("cmt.txt")), HalleyMpc);
    test::writeFile(served.filePath(QStringLiteral("dist.txt")), CeresMpc + CeresMpc);
    test::PythonServer server(test::FileHttpServer, {served.path()});
    ASSERT_GT(server.port, 0);
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(server.port);
    const QString astorb = env.dir.filePath(QStringLiteral("astorb.dat"));
    test::writeFile(astorb, CeresBowell + CeresBowell + CeresBowell);

    elements::BatchUpdateSources s;
    s.outputDir = out.path();
    s.critical = base + QStringLiteral("crit.txt");
    s.nearEarth = QString(); // not given: skipped
    s.distant = base + QStringLiteral("dist.txt");
    s.comets = base + QStringLiteral("cmt.txt");
    s.astorb = astorb;
    QStringList legends;
    // Each list is read where the window's events go on: the reading writes vur.act in the
    // update's own folder within the hook.
    const QString act = QDir(env.dir.path()).filePath(QStringLiteral("orbel-update/vur.act"));
    int readings = 0;
    elements::BatchUpdateEnvironment run{env.dir.path(), {}, [&](const QString &l) { legends << l; }, {}, {},
                                         [&](const std::function<void()> &work) {
                                             const bool before = QFile::exists(act);
                                             work();
                                             readings += !before && QFile::exists(act) ? 1 : 0;
                                         }};
    EXPECT_EQ(elements::RunBatchUpdate(s, env.params, env.messages, run), 0);
    EXPECT_TRUE(env.sink.boxes().empty()) << env.sink.boxes()[0].text.toStdString();
    EXPECT_EQ(namesIn(out.filePath(QStringLiteral("ast_crit.qor"))), QStringList{QStringLiteral("Ceres")});
    EXPECT_EQ(namesIn(out.filePath(QStringLiteral("ast_dist.qor"))).size(), 2);
    EXPECT_EQ(namesIn(out.filePath(QStringLiteral("com_obs.qor"))), QStringList{QStringLiteral("1P/Halley")});
    for (const char *f : {"ast_500.qor", "ast_1000.qor", "ast_2000.qor"})
        EXPECT_EQ(namesIn(out.filePath(QString::fromLatin1(f))).size(), 3) << f;
    EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("ast_nea.qor"))));
    EXPECT_TRUE(QFile::exists(astorb)); // a local astorb is never deleted
    EXPECT_FALSE(QFile::exists(env.dir.filePath(QStringLiteral("vur.acu"))));
    EXPECT_TRUE(legends.contains(env.texts.text(5020) + s.critical));
    EXPECT_EQ(test::readFile(env.repo.acPath()), before);
    EXPECT_EQ(env.repo.ElementCount(), 1);
    EXPECT_EQ(readings, 6); // three MPC lists, three extracts of astorb.dat

    // A missing list ends the run with UI text 631 and exit status 1; the later files are not built.
    QTemporaryDir out2;
    s.outputDir = out2.path();
    s.critical = base + QStringLiteral("missing.txt");
    EXPECT_EQ(elements::RunBatchUpdate(s, env.params, env.messages, run), 1);
    ASSERT_EQ(env.sink.boxes().size(), 1u);
    EXPECT_TRUE(env.sink.boxes()[0].text.startsWith(env.texts.text(631)));
    EXPECT_TRUE(QDir(out2.path()).isEmpty());
    EXPECT_EQ(test::readFile(env.repo.acPath()), before);
}

TEST(BatchUpdate, NoOutputFolderAndTheSelectionSetting)
{
    test::ElementsEnv env;
    elements::BatchUpdateSources s;
    EXPECT_EQ(elements::RunBatchUpdate(s, env.params, env.messages, {env.dir.path(), {}, {}, {}, {}, {}}), 1);
    ASSERT_EQ(env.sink.boxes().size(), 1u);
    EXPECT_EQ(env.sink.boxes()[0].text, env.texts.text(5018));
    EXPECT_EQ(env.sink.boxes()[0].title, env.texts.text(5019));
    env.params.set(StrKey::Oe_upd_sel, QStringLiteral("0,1,0,1,0,1,0"));     // seven values: all ticked
    auto read = elements::BatchUpdateSources::read(env.params);
    EXPECT_EQ(std::count(read.select.begin(), read.select.end(), true), 8);
    read.select[3] = false;
    read.write(env.params);
    EXPECT_EQ(env.params.get(StrKey::Oe_upd_sel), QStringLiteral("1,1,1,0,1,1,1,1"));
}

} // namespace
