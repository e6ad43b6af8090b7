// The automatic element downloads: the NEA epoch codes and the stored choices, then the window
// driven by real events against a loopback HTTP server started by the test: a comet list
// imported with the clearing of comets only, a failed first download leaving the table as it
// was, and Cancel during a stalled download.
#include "elements/windows/autoimportdialog.h"

#include "elements/elementimport.h"
#include "support/testsupport.h"

#include "elementsenv.h"
#include "elementstestpeers.h"
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

using namespace qor;
using core::IntKey;
using core::StrKey;

const QByteArray HalleyLine = "0001P         1986 02  9.4589  0.574600  0.967990  111.8657   59.0194  162.2422  "
                              "19860205   5.5  4.0  1P/Halley                                                98, 12   \n";

TEST(AutoImport, NeaEpochCodes)
{
    const struct {
        const char *name;
        int index;
        const char *code;
    } rows[] = {{"minus 15 days", 0, "m15"}, {"today", 15, "m00"}, {"minus 5", 10, "m05"},
                {"plus 3", 18, "p03"},       {"plus 15", 30, "p15"}};
    for (const auto &r : rows)
        EXPECT_EQ(elements::NeaEpochCode(r.index), QString::fromLatin1(r.code)) << r.name;
}

TEST(AutoImport, StoredChoices)
{
    test::ElementsEnv env;
    env.params.set(StrKey::Oe_autoimport_sel, QStringLiteral("1,1,1,1,1,1,1,1,1,1,1")); // eleven: none ticked
    env.params.set(IntKey::Oe_nea_epoch, std::int16_t(40));
    env.params.set(IntKey::Oe_autoimport_bowell, std::int16_t(9));
    const elements::AutoImportChoice c = elements::AutoImportChoice::read(env.params);
    for (bool b : c.boxes)
        EXPECT_FALSE(b);
    EXPECT_EQ(c.neaEpoch, 15);
    EXPECT_EQ(c.bowellOption, 6);
}

struct AutoImportWindow : ::testing::Test {
    test::ElementsEnv env;
    elements::ElementImport import{env.repo, env.params, env.messages, {env.dir.path(), {}, {}}};
    QTemporaryDir served;
    std::unique_ptr<test::PythonServer> server;
    QString base;

    void SetUp() override
    {
        const double e[9] = {1, 2.5, 0, 0.1, 3, 4, 5, 0, 2460000.5};
        env.repo.Add(true, QStringLiteral("Mine"), 7, e, 9.0F, 0.15F, 0, 0, 0, 0, 3);
        env.repo.Add(false, QStringLiteral("OldComet"), 0, e, 9.0F, 0.15F, 0, 0, 0, 0, 3);
        QDir(served.path()).mkpath(QStringLiteral("iau/MPCORB"));
        test::writeFile(served.filePath(QStringLiteral("iau/MPCORB/CometEls.txt")), HalleyLine);
        server = std::make_unique<test::PythonServer>(test::FileHttpServer, QStringList{served.path()});
        base = QStringLiteral("http://127.0.0.1:%1").arg(server->port);
    }
    QStringList names(bool asteroid)
    {
        QStringList n;
        for (const auto &r : env.table.records())
            if (r.InUse && (r.IsAsteroid == 1) == asteroid)
                n << QString(r.Name).trimmed();
        return n;
    }
    std::unique_ptr<elements::AutoImportDialog> dialog(const QString &mpcBase)
    {
        elements::AutoImportEnvironment e;
        e.workFolder = env.dir.path();
        e.mpcBase = mpcBase;
        e.jplBase = e.makerBase = base;
        auto d = std::make_unique<elements::AutoImportDialog>(env.repo, import, env.params, env.messages, e);
        d->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        return d;
    }
    static void tick(QWidget &d, const char *name)
    {
        auto *c = d.findChild<QCheckBox *>(QString::fromLatin1(name));
        ASSERT_NE(c, nullptr) << name;
        if (!c->isChecked())
            QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(5, c->height() / 2));
    }
    static QPushButton *button(QWidget &d, const char *name) { return d.findChild<QPushButton *>(QString::fromLatin1(name)); }
};

TEST_F(AutoImportWindow, CometListReplacesTheCometsOnly)
{
    ASSERT_GT(server->port, 0);
    auto d = dialog(base);
    tick(*d, "chkCometMPC");
    tick(*d, "chkACimportClearBeforeImport");
    QTest::mouseClick(button(*d, "cmdUpdate"), Qt::LeftButton);
    EXPECT_TRUE(env.sink.boxes().empty()) << env.sink.boxes().front().text.toStdString();
    EXPECT_EQ(names(true), QStringList{QStringLiteral("Mine")});
    ASSERT_EQ(names(false).size(), 1);
    EXPECT_TRUE(names(false).front().contains(QStringLiteral("Halley")));
    EXPECT_EQ(d->done(), -1);
    EXPECT_EQ(d->findChild<QLineEdit *>(QStringLiteral("txtLegend"))->text(), env.texts.text(6606));
    EXPECT_FALSE(QFile::exists(QDir(env.dir.path()).filePath(QStringLiteral("vur.acu"))));
    QTest::keyClick(d.get(), Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(env.params.get(StrKey::Oe_autoimport_sel), QStringLiteral("1,0,0,0,0,0,0,0,0,0,0,0"));
}

TEST_F(AutoImportWindow, AFailedFirstDownloadClearsNothing)
{
    ASSERT_GT(server->port, 0);
    auto d = dialog(base);
    tick(*d, "chkAsteroidNeaMPC"); // not served: 404
    tick(*d, "chkCometMPC");
    tick(*d, "chkACimportClearBeforeImport");
    QTest::mouseClick(button(*d, "cmdUpdate"), Qt::LeftButton);
    ASSERT_EQ(env.sink.boxes().size(), 1u);
    EXPECT_TRUE(env.sink.boxes().front().text.contains(QStringLiteral("404")));
    EXPECT_EQ(names(true), QStringList{QStringLiteral("Mine")});
    EXPECT_EQ(names(false), QStringList{QStringLiteral("OldComet")}); // the run ended before the comets
    EXPECT_EQ(d->done(), 0);
    EXPECT_TRUE(button(*d, "cmdUpdate")->isEnabled());
}

TEST_F(AutoImportWindow, CancelDuringAStalledDownload)
{
    ASSERT_GT(server->port, 0);
    auto d = dialog(base + QStringLiteral("/stall"));
    tick(*d, "chkAsteroidNeaMPC");
    tick(*d, "chkACimportClearBeforeImport");
    auto *cancel = button(*d, "cmdCancelTransfer");
    auto *size = d->findChild<QLineEdit *>(QStringLiteral("txtSize"));
    EXPECT_FALSE(cancel->isEnabled());
    QString shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (cancel->isEnabled() && size->text() == core::KiloBytesText(2000)) {
            shown = size->text();
            poll.stop();
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
    });
    poll.start(20);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(button(*d, "cmdUpdate"), Qt::LeftButton);
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(shown, core::KiloBytesText(2000));
    EXPECT_TRUE(env.sink.boxes().empty());
    EXPECT_EQ(names(true), QStringList{QStringLiteral("Mine")});
    EXPECT_EQ(d->done(), 0);
    EXPECT_TRUE(size->text().isEmpty());
    EXPECT_FALSE(cancel->isEnabled());
}

} // namespace

namespace {

// One asteroid of astorb.dat fetched from an anonymous FTP server started by the test.
TEST_F(AutoImportWindow, OneRemoteAsteroidByFtp)
{
    QTemporaryDir ftpRoot;
    QDir(ftpRoot.path()).mkpath(QStringLiteral("pub/elgb"));
    const QByteArray ceres =
        "     1 Ceres              E. Bowell        3.34  0.12 0.72 848.4 G?      0   0   0   0   0   0 80335 7268 "
        "20200917 162.686465  73.730741  80.304212 10.594130 0.07671601   2.76787273 20200917\n";
    // The same orbit under another number and name (fields at their columns).
    QByteArray pallas = ceres;
    pallas.replace(0, 25, "     2 Pallas            ");
    test::writeFile(ftpRoot.filePath(QStringLiteral("pub/elgb/astorb.dat")), ceres + pallas);
    test::PythonServer ftp(test::AnonymousFtpServer, {ftpRoot.path()});
    ASSERT_GT(ftp.port, 0);
    elements::AutoImportEnvironment e;
    e.workFolder = env.dir.path();
    e.astorbServer = QStringLiteral("127.0.0.1:%1").arg(ftp.port);
    e.astorbFile = QStringLiteral("pub/elgb/astorb.dat");
    env.params.set(IntKey::Oe_autoimport_bowell, std::int16_t(5));
    env.params.set(StrKey::Oe_autoimport_asteroid_name, QStringLiteral("Pallas"));
    elements::AutoImportDialog d(env.repo, import, env.params, env.messages, e);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    tick(d, "chkAsteroidBowell");
    EXPECT_TRUE(d.findChild<QLineEdit *>(QStringLiteral("txtAsteroidBowell"))->isEnabled());
    EXPECT_FALSE(d.findChild<QLineEdit *>(QStringLiteral("txtListAsteroidBowell"))->isEnabled());
    QTest::mouseClick(button(d, "cmdUpdate"), Qt::LeftButton);
    EXPECT_TRUE(env.sink.boxes().empty()) << env.sink.boxes().front().text.toStdString();
    EXPECT_TRUE(names(true).contains(QStringLiteral("Pallas"))) << names(true).join(',').toStdString();
    EXPECT_FALSE(names(true).contains(QStringLiteral("Mine"))); // asteroids cleared (the default)
    EXPECT_FALSE(names(true).contains(QStringLiteral("Ceres")));
    EXPECT_EQ(names(false), QStringList{QStringLiteral("OldComet")});
    EXPECT_EQ(d.done(), -1);
    EXPECT_FALSE(QFile::exists(QDir(env.dir.path()).filePath(QStringLiteral("vur.aci"))));
}

} // namespace
