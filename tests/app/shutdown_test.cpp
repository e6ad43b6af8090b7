#include "app/application.h"
#include "app/shutdown.h"
#include "app/windoworder.h"
#include "core/messages.h"
#include "core/settings/inifile.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace qor::app;

namespace {

struct Recorder {
    QStringList calls;
    ExitServices services()
    {
        ExitServices s;
        auto rec = [this](const char *n) { return [this, n] { calls << QString::fromLatin1(n); }; };
        s.leaveNightVision = rec("night");
        s.unloadToolWindows = rec("unload");
        s.updateVariablesBeforeSaving = rec("update");
        s.busyCursor = [this](bool b) { calls << (b ? QStringLiteral("busy") : QStringLiteral("idle")); };
        s.showSavingMessage = rec("show");
        s.writeParams = [this](QString &) {
            calls << QStringLiteral("write");
            return true;
        };
        s.hideSavingMessage = rec("hide");
        s.unhookWheels = rec("unhook");
        return s;
    }
};

} // namespace

TEST(PrepareExit, StepsInOrderAndSkippedWithoutSaving)
{
    struct Row {
        const char *name;
        ExitState state;
        const char *calls;
    } rows[] = {
        {"saving with the message", {true, false, 1}, "night unload update busy show write idle hide unhook"},
        {"saving without the message", {false, false, 0}, "unload update busy write idle unhook"},
        {"exit without saving", {true, true, 1}, "night unload update busy idle unhook"},
    };
    for (const Row &r : rows) {
        Recorder rec;
        PrepareExit(r.state, rec.services());
        EXPECT_EQ(rec.calls.join(QLatin1Char(' ')), QString::fromLatin1(r.calls)) << r.name;
    }
    EXPECT_EQ(centredOver(QRect(100, 100, 800, 600), QSize(200, 100)), QPoint(400, 350));
}

TEST(PrepareExit, AFailedWriteIsShownWithTheChoiceToRetryOrEndWithoutSaving)
{
    struct Row {
        const char *name;
        int failures;             // writes that fail before one succeeds
        std::vector<bool> retry;  // answers to the question, in order
        const char *calls;
    } rows[] = {
        {"written at once", 0, {}, "unload update busy write idle unhook"},
        {"retried then written", 1, {true}, "unload update busy write idle ask:full busy write idle unhook"},
        {"given up", 3, {true, false},
         "unload update busy write idle ask:full busy write idle ask:full busy idle unhook"},
    };
    for (const Row &r : rows) {
        Recorder rec;
        ExitServices s = rec.services();
        int failuresLeft = r.failures;
        std::size_t answer = 0;
        s.writeParams = [&](QString &failure) {
            rec.calls << QStringLiteral("write");
            if (failuresLeft == 0)
                return true;
            --failuresLeft;
            failure = QStringLiteral("full");
            return false;
        };
        s.retryWrite = [&](const QString &failure) {
            rec.calls << QStringLiteral("ask:") + failure;
            return answer < r.retry.size() && r.retry[answer++];
        };
        PrepareExit({false, false, 0}, s);
        EXPECT_EQ(rec.calls.join(QLatin1Char(' ')), QString::fromLatin1(r.calls)) << r.name;
    }
}

TEST(PrepareExit, RealWriteFailureNamesTheFolderAndTheReasonInFrench)
{
    struct Row {
        const char *name;
        bool missingFolder; // else a full disk: at most 4 KB per file
        int reason;         // UI text of the reason
    } rows[] = {{"work folder removed", true, 9305}, {"full disk", false, 9307}};
    for (const Row &r : rows) {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("work"));
        const QString path = QDir(folder).filePath(QStringLiteral("qor.ini"));
        ASSERT_TRUE(QDir().mkpath(folder));
        qor::core::ParamStore store;
        ASSERT_TRUE(qor::core::WriteParams(store, qor::core::kSettingsSection, path, u'.'));
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        const QByteArray before = old.readAll();
        old.close();
        store.set(qor::core::IntKey::Map_field, 1);

        qor::core::UiTexts texts;
        qor::core::RecordingMessageSink sink;
        qor::core::Messages messages(texts, sink);
        sink.presetAnswer(qor::core::Retry);
        sink.presetAnswer(qor::core::Cancel);
        // The program's own writer of the settings file, which words the reason.
        AppEnvironment env;
        env.workFolder = folder;
        env.interactive = false;
        Application app(QStringList{QStringLiteral("qor")}, &sink, env);
        ExitServices s;
        s.writeParams = [&](QString &failure) {
            return app.writeSettingsFile(store, r.missingFolder ? dir.filePath("gone/qor.ini") : path, &failure);
        };
        s.retryWrite = [&](const QString &failure) { return AskRetrySettingsWrite(messages, folder, failure); };

        {
            std::optional<qor::test::ScopedFileSizeLimit> fullDisk;
            if (!r.missingFolder)
                fullDisk.emplace(4096);
            PrepareExit({false, false, 0}, s);
        }

        ASSERT_EQ(sink.boxes().size(), 2u) << r.name << ": asked, retried, asked again, given up";
        const auto &box = sink.boxes()[0];
        EXPECT_EQ(box.icon, qor::core::MessageIcon::Error) << r.name;
        EXPECT_EQ(box.buttons, qor::core::Retry | qor::core::Cancel) << r.name;
        EXPECT_TRUE(box.text.startsWith(texts.text(9531) + u' ' + folder)) << r.name << box.text.toStdString();
        const QStringList lines = box.text.split(qor::core::kCrLf);
        ASSERT_GE(lines.size(), 4) << r.name;
        EXPECT_EQ(lines[1], texts.text(r.reason)) << r.name << ": the reason, in French";
        EXPECT_EQ(lines.last(), texts.text(9532)) << r.name;
        QFile after(path);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), before) << r.name << ": the old file stays whole";
    }
}

namespace {
class FakeHost : public ToolWindowHost {
public:
    QSet<QString> loaded, visible;
    QStringList unloaded;
    bool isLoaded(const QString &w) const override { return loaded.contains(w); }
    bool isVisible(const QString &w) const override { return visible.contains(w); }
    void unload(const QString &w) override { unloaded << w; }
};
} // namespace

TEST(WindowOrder, UnloadOrderAndVisibilityRule)
{
    FakeHost host;
    host.loaded = {QStringLiteral("fmTarv"), QStringLiteral("fmThc"), QStringLiteral("fmFind"),
                   QStringLiteral("fmToolAC"), QStringLiteral("fmInfo")};
    host.visible = {QStringLiteral("fmTarv"), QStringLiteral("fmInfo")};
    UnloadToolWindows(host);
    // A hidden but loaded hand controller goes; a hidden find window stays.
    EXPECT_EQ(host.unloaded.join(QLatin1Char(' ')), QStringLiteral("fmToolAC fmInfo fmThc fmTarv"));
    EXPECT_EQ(toolWindowUnloadOrder().size(), 28u);
}

TEST(WindowOrder, RegistryUnloadsRealWindows)
{
    ToolWindowRegistry reg;
    auto *find = new QWidget;
    auto *thc = new QWidget;
    reg.registerWindow(QStringLiteral("fmFind"), find);
    reg.registerWindow(QStringLiteral("fmThc"), thc);
    QPointer<QWidget> findPtr(find), thcPtr(thc);
    UnloadToolWindows(reg);
    EXPECT_TRUE(findPtr) << "hidden find window is not unloaded";
    EXPECT_FALSE(thcPtr);
    delete find;
    EXPECT_FALSE(reg.isLoaded(QStringLiteral("fmFind")));
}

TEST(WindowOrder, KeepOnTopFollowsTheSettingForTheInformationWindow)
{
    ToolWindowRegistry reg;
    QWidget info;
    QWidget find;
    reg.registerWindow(QStringLiteral("fmInfo"), &info);
    reg.registerWindow(QStringLiteral("fmFind"), &find);
    KeepInfoOnTop(reg, 0, 1);
    EXPECT_TRUE(info.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << "the argument is not used";
    EXPECT_TRUE(info.isVisible());
    KeepFindOnTop(reg, 1);
    EXPECT_TRUE(find.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    KeepFindOnTop(reg, 0);
    EXPECT_FALSE(find.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(find.isVisible());
    reg.registerWindow(QStringLiteral("fmInfo"), nullptr);
    reg.registerWindow(QStringLiteral("fmFind"), nullptr);
}

TEST(WindowOrder, MainWindowVisibilitySwitch)
{
    std::array<bool, 9> shown{};
    shown[1] = true; // picture window
    shown[2] = true; // ephemeris window
    // Picture window closes while the ephemeris window stays: main window stays hidden.
    auto r = UpdateMainWindowVisibility(-1, 1, 0, shown, false);
    EXPECT_FALSE(r.change);
    shown[1] = false;
    r = UpdateMainWindowVisibility(-1, 2, 0, shown, false);
    EXPECT_TRUE(r.change);
    EXPECT_TRUE(r.visible);
    // The switch twice gives the window and the green shapes back.
    r = UpdateMainWindowVisibility(0, 2, 0, shown, true);
    EXPECT_FALSE(r.visible);
    EXPECT_EQ(r.shapeColour, kMainHiddenShapeColour);
    r = UpdateMainWindowVisibility(0, 2, 0, shown, r.visible);
    EXPECT_TRUE(r.visible);
    EXPECT_EQ(r.shapeColour, kMainVisibleShapeColour);
    EXPECT_TRUE(r.paintShapes);
    // Stand-alone start modes never change the main window.
    EXPECT_FALSE(UpdateMainWindowVisibility(0, 1, 1, shown, false).change);
    EXPECT_FALSE(UpdateMainWindowVisibility(-1, 8, 2, shown, false).change);
}

