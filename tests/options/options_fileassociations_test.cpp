// File associations in a temporary XDG tree, checked with desktop-file-validate and xdg-mime.
#include "options/fileassociations.h"
#include "options/windows/fileassociationsdialog.h"
#include "support/testsupport.h"

#include <QListWidget>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::options;

namespace {

struct XdgTree : ::testing::Test {
    QTemporaryDir dir;
    XdgFolders folders;
    void SetUp() override
    {
        folders.dataHome = dir.path() + QStringLiteral("/data");
        folders.configHome = dir.path() + QStringLiteral("/config");
    }
    QString run(const QString &program, const QStringList &arguments)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), folders.dataHome);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folders.configHome);
        env.insert(QStringLiteral("XDG_DATA_DIRS"), folders.dataHome + QStringLiteral(":/usr/share"));
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("X-Generic"));
        p.setProcessEnvironment(env);
        p.start(program, arguments);
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
    }
    std::function<void(const QString &, const QStringList &)> runner()
    {
        return [this](const QString &program, const QStringList &arguments) { run(program, arguments); };
    }
};

TEST_F(XdgTree, DesktopEntryIsValidAndQuotesTheProgramPath)
{
    ASSERT_TRUE(WriteAssociations({true, true, true, true, true}, QStringLiteral("/opt/mon Qor/bin/qor"), folders, runner())
                    .isEmpty());
    const QString desktop = folders.dataHome + QStringLiteral("/applications/qor.desktop");
    const QByteArray text = test::readFile(desktop);
    EXPECT_TRUE(text.contains("Exec=\"/opt/mon Qor/bin/qor\" %f")) << text.toStdString();
    if (QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty())
        GTEST_SKIP() << "desktop-file-utils is not installed";
    EXPECT_EQ(run(QStringLiteral("desktop-file-validate"), {desktop}), QString());
}

TEST_F(XdgTree, XdgMimeSeesQorAsTheDefaultAndOwnTypesAreKnown)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
        GTEST_SKIP() << "xdg-utils is not installed";
    ASSERT_TRUE(WriteAssociations({true, true, false, false, true}, QStringLiteral("/usr/bin/qor"), folders, runner())
                    .isEmpty());
    EXPECT_EQ(run(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("image/fits")}),
              QStringLiteral("qor.desktop"));
    EXPECT_EQ(run(QStringLiteral("xdg-mime"),
                  {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("application/x-qor-configuration")}),
              QStringLiteral("qor.desktop"));
    test::writeFile(dir.path() + QStringLiteral("/nuit.ccf"), "AC_a_sort 1000\r\n");
    EXPECT_EQ(run(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("filetype"), dir.path() + QStringLiteral("/nuit.ccf")}),
              QStringLiteral("application/x-qor-configuration"));
}

TEST_F(XdgTree, RemovingOneImageExtensionKeepsTheOthers)
{
    ASSERT_TRUE(WriteAssociations({false, true, true, true, false}, QStringLiteral("/usr/bin/qor"), folders).isEmpty());
    ASSERT_TRUE(WriteAssociations({false, true, false, true, false}, QStringLiteral("/usr/bin/qor"), folders).isEmpty());
    EXPECT_TRUE(IsAssociated(1, folders));
    EXPECT_TRUE(IsAssociated(3, folders));
    ASSERT_TRUE(WriteAssociations({false, false, false, false, false}, QStringLiteral("/usr/bin/qor"), folders).isEmpty());
    EXPECT_FALSE(IsAssociated(1, folders));
}

TEST_F(XdgTree, AnotherProgramsDefaultIsLeftAloneAndOtherLinesKept)
{
    test::writeFile(folders.configHome + QStringLiteral("/mimeapps.list"),
                    "[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n"
                    "image/fits=siril.desktop\ntext/plain=gedit.desktop\n");
    EXPECT_FALSE(IsAssociated(1, folders));
    ASSERT_TRUE(WriteAssociations({true, false, false, false, false}, QStringLiteral("/usr/bin/qor"), folders).isEmpty());
    const QByteArray list = test::readFile(folders.configHome + QStringLiteral("/mimeapps.list"));
    EXPECT_TRUE(list.contains("image/fits=siril.desktop"));
    EXPECT_TRUE(list.contains("text/plain=gedit.desktop"));
    EXPECT_TRUE(list.contains("[Added Associations]"));
    EXPECT_TRUE(IsAssociated(0, folders));
    ASSERT_TRUE(WriteAssociations({true, true, false, false, false}, QStringLiteral("/usr/bin/qor"), folders).isEmpty());
    EXPECT_TRUE(IsAssociated(1, folders));
    EXPECT_FALSE(test::readFile(folders.configHome + QStringLiteral("/mimeapps.list")).contains("siril"));
}

TEST_F(XdgTree, DialogTicksWhatIsRegisteredAndOkWritesTheTicks)
{
    ASSERT_TRUE(WriteAssociations({false, false, false, false, true}, QStringLiteral("/usr/bin/qor"), folders).isEmpty());
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages(texts, sink);
    FileAssociationsDialog dialog(messages, QStringLiteral("/usr/bin/qor"), folders);
    dialog.show();
    EXPECT_EQ(dialog.list()->item(4)->checkState(), Qt::Checked);
    EXPECT_EQ(dialog.list()->item(0)->checkState(), Qt::Unchecked);
    dialog.list()->item(0)->setCheckState(Qt::Checked);
    dialog.list()->item(4)->setCheckState(Qt::Unchecked);
    dialog.accept();
    EXPECT_TRUE(IsAssociated(0, folders));
    EXPECT_FALSE(IsAssociated(4, folders));
    EXPECT_TRUE(sink.boxes().empty());
}

} // namespace
