// Window arrangement and system options, driven with real clicks and keys: the enable rule of
// the panel boxes, what OK, Cancel, Close and Escape store, and the Python 3 test against a
// stand-in interpreter started for real.
#include "dialogdriving.h"
#include "optionsfixture.h"

#include "options/windows/interfacedialogs.h"
#include "support/currentfolder.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::options;
using core::IntKey;
using core::StrKey;
using test::child;

namespace {

TEST(WindowOptions, PanelOffDisablesTheIntegrationBoxesWhichKeepTheirTicks)
{
    test::OptionsFixture f;
    f.params.set(IntKey::Control_pannel, 0);
    f.params.set(IntKey::Info_integrate_gob, 1);
    WindowOptionsDialog d(f.params, f.texts);
    d.show();
    auto *info = child<QCheckBox>(d, "chkOptionsWinMgtInfoIntegrate");
    auto *green = child<QCheckBox>(d, "chkOptionsWinMgtInfoGreenOnBlack");
    EXPECT_FALSE(info->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(d, "chkOptionsWinMgtFindIntegrate")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(d, "chkOptionsWinMgtFieldIntegrate")->isEnabled());
    EXPECT_FALSE(green->isEnabled());
    EXPECT_TRUE(info->isChecked());
    EXPECT_TRUE(green->isChecked());
    test::clickOn(child<QCheckBox>(d, "chkOptionsWinMgtControlPannel"));
    EXPECT_TRUE(info->isEnabled());
    EXPECT_TRUE(green->isEnabled());
    test::clickOn(info); // information integration off: green on black disabled
    EXPECT_FALSE(green->isEnabled());
    test::clickOn(info);
    EXPECT_TRUE(green->isEnabled());
    test::clickOn(child<QCheckBox>(d, "chkOptionsWinMgtControlPannel"));
    test::clickOn(child<QCheckBox>(d, "chkOptionsWinMgtExitFullScreenClick"));
    QTest::mouseClick(child<QPushButton>(d, "cmdOK"), Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(f.params.get(IntKey::Control_pannel), 0);
    EXPECT_EQ(f.params.get(IntKey::Info_integrate), 1);
    EXPECT_EQ(f.params.get(IntKey::Info_integrate_gob), 1);
    EXPECT_EQ(f.params.get(IntKey::Fullscreen_exit_click), 0);
    EXPECT_EQ(child<QCheckBox>(d, "chkOptionsWinMgtFindCenter")->toolTip(), QStringLiteral("2319"));
}

TEST(WindowOptions, EscapeStoresNothingAndTheNextShowingRefills)
{
    test::OptionsFixture f;
    WindowOptionsDialog d(f.params, f.texts);
    d.show();
    auto *save = child<QCheckBox>(d, "chkOptionsWinMgtSaveMsg");
    test::clickOn(save);
    test::clickOn(child<QCheckBox>(d, "chkOptionsWinMgtFindOnTop"));
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(f.params.get(IntKey::Saveparam_msg), 1);
    EXPECT_EQ(f.params.get(IntKey::Find_on_top), 0);
    d.show();
    EXPECT_TRUE(save->isChecked());
}

// ---- System options --------------------------------------------------------------------------

struct FakePython {
    QTemporaryDir dir;
    QString path;
    // `version`: what "--version" prints; `missing`: the module whose import fails;
    // `noisy`: a module whose import prints something.
    FakePython(const QString &version, const QString &missing = {}, const QString &noisy = {})
    {
        path = dir.filePath(QStringLiteral("python3"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\n"
                                  "echo \"$*\" >> \"%1/calls\"\n"
                                  "if [ \"$1\" = --version ]; then echo '%2'; exit 0; fi\n"
                                  "if [ \"$2\" = 'import %3' ]; then echo 'No module' >&2; exit 1; fi\n"
                                  "if [ \"$2\" = 'import %4' ]; then echo 'warning'; exit 0; fi\n"
                                  "exit 0\n")
                       .arg(dir.path(), version, missing.isEmpty() ? QStringLiteral("-") : missing,
                            noisy.isEmpty() ? QStringLiteral("-") : noisy)
                       .toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QStringList calls() const
    {
        QFile file(dir.filePath(QStringLiteral("calls")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

TEST(SystemOptions, TestPythonStopsAtTheFirstMissingLibrary)
{
    struct Case {
        const char *name;
        QString version, missing, noisy;
        QString message; // the box's text with UI texts as their numbers
        int imports;     // libraries tried
    };
    const QString crlf = QStringLiteral("\r\n");
    const Case cases[] = {
        {"no Python", QStringLiteral("bash: python: not found"), {}, {}, QStringLiteral("8899"), 0},
        {"NumPy missing", QStringLiteral("Python 3.11.2"), QStringLiteral("numpy"), {},
         QStringLiteral("8900") + crlf + QStringLiteral("NumPy") + crlf + QStringLiteral("8901"), 2},
        {"Matplotlib prints", QStringLiteral("Python 3.11.2"), {}, QStringLiteral("matplotlib"),
         QStringLiteral("8900") + crlf + QStringLiteral("Matplotlib") + crlf + QStringLiteral("8901"), 3},
        {"all present", QStringLiteral("Python 3.11.2"), {}, {}, QStringLiteral("8904"), 3},
    };
    for (const Case &c : cases) {
        test::OptionsFixture f;
        FakePython python(c.version, c.missing, c.noisy);
        QTemporaryDir work;
        core::ScriptRunner scripts(f.messages, work.path(), work.path(), python.path);
        f.params.set(IntKey::Python_enable, 0); // the test runs Python all the same
        SystemOptionsDialog d(f.params, f.messages, scripts);
        d.pauseMs = 0;
        d.show();
        QTest::mouseClick(child<QPushButton>(d, "cmdTestPython"), Qt::LeftButton);
        ASSERT_EQ(f.sink.boxes().size(), 1u) << c.name;
        EXPECT_EQ(f.sink.boxes()[0].text, c.message) << c.name;
        const bool info = c.message == QLatin1String("8904");
        EXPECT_EQ(f.sink.boxes()[0].icon, info ? core::MessageIcon::Information : core::MessageIcon::Error) << c.name;
        // The library tests, not the module look-up of the detection.
        EXPECT_EQ(python.calls().filter(QRegularExpression(QStringLiteral("^-c import [A-Za-z_.]+$"))).size(),
                  c.imports)
            << c.name;
    }
}

TEST(SystemOptions, TheInterpreterTypedIsTheOneTestedAndIsStored)
{
    test::OptionsFixture f;
    FakePython python(QStringLiteral("Python 3.11.2"));
    QTemporaryDir work;
    core::ScriptRunner scripts(f.messages, work.path(), work.path());
    scripts.setConfiguredInterpreter([&f] { return f.params.get(StrKey::Python_interpreter); });
    f.params.set(IntKey::Display_tooltips_help, 1);
    SystemOptionsDialog d(f.params, f.messages, scripts);
    d.pauseMs = 0;
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    auto *interpreter = child<QLineEdit>(d, "txtPythonInterpreter");
    EXPECT_TRUE(interpreter->text().isEmpty());
    EXPECT_EQ(interpreter->toolTip(), QStringLiteral("9315"));
    interpreter->setFocus();
    QTest::keyClicks(interpreter, python.path);
    QTest::mouseClick(child<QPushButton>(d, "cmdTestPython"), Qt::LeftButton);
    ASSERT_EQ(f.sink.boxes().size(), 1u);
    EXPECT_EQ(f.sink.boxes()[0].text, QStringLiteral("8904"));
    EXPECT_EQ(scripts.interpreter(), python.path);
    EXPECT_TRUE(python.calls().contains(QStringLiteral("--version")));
    EXPECT_EQ(f.params.get(StrKey::Python_interpreter), python.path);
    const QString shot = qEnvironmentVariable("QOR_SHOT_DIR");
    if (!shot.isEmpty()) {
        // The window as the user sees it, with the program's own texts.
        const core::UiTexts french;
        core::Messages frenchMessages(french, f.sink);
        SystemOptionsDialog seen(f.params, frenchMessages, scripts);
        seen.show();
        if (QTest::qWaitForWindowExposed(&seen))
            seen.grab().save(QDir(shot).filePath(QStringLiteral("fmOptionsSystem.png")));
        seen.hide();
    }
    // Emptied: the automatic choice again, stored on closing.
    interpreter->selectAll();
    QTest::keyClick(interpreter, Qt::Key_Delete);
    QTest::mouseClick(child<QPushButton>(d, "cmdClose"), Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(f.params.get(StrKey::Python_interpreter).isEmpty());
}

// An interpreter typed relative to the program's current folder is kept whole: the next
// showing reads the whole path, and the test still finds it once the current folder has moved
// on. A bare name is kept as typed, for the system to look it up on PATH.
TEST(SystemOptions, AnInterpreterTypedInAFolderStillRunsFromAnotherFolder)
{
    struct Case {
        const char *name;
        QString typed;
        bool inFolder; // names the stand-in in the current folder, else a bare name kept as typed
    };
    const Case cases[] = {
        {"dot and name", QStringLiteral("./python3"), true},
        {"folder and name", QStringLiteral("../%1/python3"), true},
        {"bare name", QStringLiteral("python3"), false},
    };
    for (const Case &c : cases) {
        test::OptionsFixture f;
        FakePython python(QStringLiteral("Python 3.11.2"));
        QTemporaryDir work, later;
        core::ScriptRunner scripts(f.messages, work.path(), work.path());
        scripts.setConfiguredInterpreter([&f] { return f.params.get(StrKey::Python_interpreter); });
        test::CurrentFolder here(python.dir.path());
        const QString typed = c.typed.contains(u'%') ? c.typed.arg(QDir(python.dir.path()).dirName()) : c.typed;
        const QString whole = c.inFolder ? test::CurrentFolder::here() + QStringLiteral("/python3") : typed;
        SystemOptionsDialog d(f.params, f.messages, scripts);
        d.pauseMs = 0;
        d.show();
        auto *interpreter = child<QLineEdit>(d, "txtPythonInterpreter");
        interpreter->setFocus();
        QTest::keyClicks(interpreter, typed);
        QTest::mouseClick(child<QPushButton>(d, "cmdClose"), Qt::LeftButton);
        EXPECT_EQ(f.params.get(StrKey::Python_interpreter), whole) << c.name;
        test::CurrentFolder::moveTo(later.path());
        d.show();
        EXPECT_EQ(interpreter->text(), whole) << c.name;
        if (!c.inFolder)
            continue;
        QTest::mouseClick(child<QPushButton>(d, "cmdTestPython"), Qt::LeftButton);
        ASSERT_EQ(f.sink.boxes().size(), 1u) << c.name;
        EXPECT_EQ(f.sink.boxes()[0].text, QStringLiteral("8904")) << c.name;
        EXPECT_EQ(scripts.interpreter(), whole) << c.name;
        EXPECT_EQ(f.params.get(StrKey::Python_interpreter), whole) << c.name;
    }
}

TEST(SystemOptions, EscapeStoresTheTextsUncheckedAndTellsTheProgram)
{
    test::OptionsFixture f;
    QTemporaryDir work;
    core::ScriptRunner scripts(f.messages, work.path(), work.path(), QStringLiteral("/nonexistent/python3"));
    f.params.set(StrKey::Proxy_address, QStringLiteral("old.example"));
    SystemOptionsDialog d(f.params, f.messages, scripts);
    int stored = 0;
    d.stored = [&] { ++stored; };
    d.show();
    auto *address = child<QLineEdit>(d, "txtProxyAddress");
    EXPECT_EQ(address->text(), QStringLiteral("old.example"));
    test::clickOn(child<QCheckBox>(d, "chkProxy"));
    address->selectAll();
    QTest::keyClicks(address, QStringLiteral("127.0.0.1"));
    QTest::keyClicks(child<QLineEdit>(d, "txtProxyPort"), QStringLiteral("abc"));
    test::clickOn(child<QCheckBox>(d, "chkEnablePython"));
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(f.params.get(IntKey::Proxy_ok), 1);
    EXPECT_EQ(f.params.get(StrKey::Proxy_address), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(f.params.get(StrKey::Proxy_port), QStringLiteral("abc"));
    EXPECT_EQ(f.params.get(IntKey::Python_enable), 0);
    EXPECT_EQ(stored, 1);
}

} // namespace
