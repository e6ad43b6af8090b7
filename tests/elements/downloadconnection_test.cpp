// The downloads of the import dialog and of the automatic import ask first whether the
// computer is on line, here from python3-dbusmock's NetworkManager on a private system bus:
// off line, message 6637 and no transfer; on line, or no NetworkManager at all, the element
// file of a loopback HTTP server is imported.
#include "elements/elementimport.h"
#include "elements/recentsources.h"
#include "elements/windows/autoimportdialog.h"
#include "elements/windows/importdialog.h"
#include "options/versioncheck.h"

#include "support/privatebus.h"
#include "support/testsupport.h"

#include "elementsenv.h"
#include "elementstestpeers.h"
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using namespace qor;
using core::IntKey;
using core::StrKey;

const QByteArray QorFile = "QOR-ELEMENTS 1\r\n1;5;Astraea;0;2.57;2.3;0.19;358;141;5.4;2460000;2460000;8.7;0.15;0;0;0;0;3\r\n";

struct Case {
    const char *name;
    uint nmState;       // 0: NetworkManager stopped
    bool downloaded;
};

// One program per bus: the system-bus address is read once per process.
TEST(DownloadConnection, OffLineStopsBothDownloadPathsOnLineAndUnknownProceed)
{
    if (!test::MockSystemService::available(QStringLiteral("networkmanager")))
        GTEST_SKIP() << "python3-dbusmock or dbus is not installed";
    test::MockSystemService nm;
    ASSERT_TRUE(nm.start(QStringLiteral("networkmanager"), QStringLiteral("org.freedesktop.NetworkManager")));
    QTemporaryDir served;
    test::writeFile(served.filePath(QStringLiteral("ast.qor")), QorFile);
    test::writeFile(served.filePath(QStringLiteral("qor/orbel/ast_500.qor")), QorFile);
    test::PythonServer http(test::FileHttpServer, {served.path()});
    ASSERT_GT(http.port, 0);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(http.port);

    const Case cases[] = {
        {"disconnected", 20, false},
        {"connecting", 40, false},
        {"connected", 70, true},
        {"asleep", 10, false},
        {"no NetworkManager", 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.nmState == 0)
            nm.stopMock();
        else
            ASSERT_TRUE(test::setNetworkManagerState(c.nmState));

        // The import dialog's web source.
        {
            test::ElementsEnv env;
            elements::ElementImport import{env.repo, env.params, env.messages, {env.dir.path(), [] { return 2460000.5; }, {}}};
            env.params.set(IntKey::Ac_mem_imp_asteroid, 1);
            env.params.set(IntKey::Ac_imp_a_source, 1);
            env.params.set(IntKey::Ac_imp_a_url_format, 0);
            env.params.set(StrKey::Ac_imp_a_url, base + QStringLiteral("/ast.qor"));
            elements::ImportDialog::Hooks h;
            h.connected = [] { return options::GetInternetConnectionState(); };
            elements::ImportDialog d(import, env.repo, env.params, env.messages, env.dir.path(), std::move(h));
            EXPECT_EQ(d.runImport(), c.downloaded);
            EXPECT_EQ(env.repo.ElementCount(), c.downloaded ? 1 : 0);
            if (c.downloaded) {
                EXPECT_TRUE(env.sink.boxes().empty());
            } else {
                ASSERT_EQ(env.sink.boxes().size(), 1u);
                EXPECT_EQ(env.sink.boxes()[0].text, env.texts.text(6637));
                EXPECT_EQ(env.sink.boxes()[0].icon, core::MessageIcon::Warning);
                // Nothing was asked of the server: the address is not among the recent ones.
                EXPECT_FALSE(QFile::exists(env.dir.filePath(QStringLiteral("vur.ref"))));
            }
        }

        // The automatic import's first 500 asteroids, with the clearing asked.
        {
            test::ElementsEnv env;
            elements::ElementImport import{env.repo, env.params, env.messages, {env.dir.path(), {}, {}}};
            const double e[9] = {1, 2.5, 0, 0.1, 3, 4, 5, 0, 2460000.5};
            env.repo.Add(true, QStringLiteral("Mine"), 7, e, 9.0F, 0.15F, 0, 0, 0, 0, 3);
            env.params.set(StrKey::Oe_autoimport_sel, QStringLiteral("0,1,0,0,0,0,0,0,0,0,0,0"));
            env.params.set(IntKey::Oe_autoimport_bowell, std::int16_t(0));
            env.params.set(IntKey::Oe_autoimport_overwrite, std::int16_t(1));
            elements::AutoImportEnvironment ae;
            ae.workFolder = env.dir.path();
            ae.mpcBase = ae.jplBase = ae.makerBase = base;
            ae.connected = [] { return options::GetInternetConnectionState(); };
            elements::AutoImportDialog d(env.repo, import, env.params, env.messages, ae);
            d.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
            ASSERT_TRUE(d.findChild<QCheckBox *>(QStringLiteral("chkAsteroidBowell"))->isChecked());
            QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("cmdUpdate")), Qt::LeftButton);
            const QString legend = d.findChild<QLineEdit *>(QStringLiteral("txtLegend"))->text();
            QStringList names;
            for (const auto &r : env.table.records())
                if (r.InUse)
                    names << QString(r.Name).trimmed();
            if (c.downloaded) {
                EXPECT_TRUE(env.sink.boxes().empty());
                EXPECT_EQ(names, QStringList{QStringLiteral("Astraea")});
                EXPECT_EQ(d.done(), -1);
            } else {
                ASSERT_EQ(env.sink.boxes().size(), 1u);
                EXPECT_EQ(env.sink.boxes()[0].text, env.texts.text(6637));
                EXPECT_EQ(legend, env.texts.text(6640));
                EXPECT_EQ(names, QStringList{QStringLiteral("Mine")}); // nothing cleared
                EXPECT_EQ(d.done(), 0);
            }
            EXPECT_TRUE(d.findChild<QPushButton *>(QStringLiteral("cmdUpdate"))->isEnabled());
        }
    }
}

} // namespace
