// The import dialog offscreen: the inputs of the chosen source only, the recent lists of each
// source, the clipboard shown and an empty one refused, the file refusals, the file dialog's
// filters per format, the element window's legends and the magnitude follow-up question.
#include "elements/windows/importdialog.h"

#include "elements/elementimport.h"
#include "elements/recentsources.h"

#include "elementsenv.h"
#include "elementstestpeers.h"
#include "support/ordinaryrights.h"
#include "support/specialfiles.h"
#include "support/testsupport.h"
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cstring>
#include <memory>

namespace {

using namespace qor;
using core::IntKey;

// Each dialog test builds its own Dialog fixture, sets the inputs by widget object name and mostly
// calls runImport() directly rather than pressing OK. The outcome is then read from the message
// boxes held in sink, the rows in repo, the settings in params and whatever the hooks wrote into
// the fixture. The hooks stand in for the clipboard, the file dialog, the legends and the position
// update, so a test sets or inspects plain members. The Vesta text below, a header line and one
// record, serves both as clipboard content and as file content, which is why a good import counts
// one element. The last test needs no dialog and works on the recent list file alone.
const QString Vesta = QStringLiteral(
    "QOR-ELEMENTS 1\r\n1;4;Vesta;20.86;2.3615;2.1513;0.0894;151.1;103.8;7.14;2460000.5;2460600.5;3.2;0.32;0;0;0;0;3\r\n");

// The hooks capture this, so a fixture must stay where it was built. d is declared last and is
// therefore destroyed first, while import and the members the hooks write to still exist.
struct Dialog : test::ElementsEnv {
    // The callback returns a constant, so nothing that calls it can vary between runs.
    elements::ElementImport import{repo, params, messages, {dir.path(), [] { return 2460000.5; }, {}}};
    QString clipboard;
    QString filterAsked;
    QStringList legends;
    std::vector<std::int16_t> positionRuns;
    std::unique_ptr<elements::ImportDialog> d;
    Dialog()
    {
        // Set before the dialog is built below, so the value is already in place for anything its
        // constructor reads.
        params.set(IntKey::Ac_mem_imp_asteroid, 1);
        elements::ImportDialog::Hooks h;
        h.clipboardText = [this] { return clipboard; };
        // Records the filter and returns a null path at once, so a click on cmdFile opens no real
        // file dialog that would block the test.
        h.chooseFileOfType = [this](const QString &, const QString &filter) {
            filterAsked = filter;
            return QString();
        };
        h.databaseLegend = [this](const QString &t) { legends << t; };
        h.updatePositions = [this](std::int16_t kind) { positionRuns.push_back(kind); };
        d = std::make_unique<elements::ImportDialog>(import, repo, params, messages, dir.path(), std::move(h));
    }
    template <class T> T *get(const char *name) const
    {
        // findChild matches both the name and the type T, so a wrong T gives null just as a wrong
        // name does. The check is EXPECT because the ASSERT macros return without a value and
        // cannot be used in a function that returns one.
        T *c = d->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
};

TEST(ImportDialogParts, OnlyTheChosenSourcesInputsAreEnabled)
{
    Dialog env;
    env.d->show();
    struct Row {
        const char *source;
        std::vector<const char *> enabled, disabled;
    } rows[] = {
        {"optImportSource0", {"txtFile", "cmdFile", "cmdRecentFiles"}, {"txtUrl", "cmdRecentURLs", "txtFtpServer", "cmdRecentFTPs"}},
        {"optImportSource1", {"txtUrl", "cmdRecentURLs"}, {"txtFile", "cmdFile", "txtFtpFile", "cmdRecentFTPs"}},
        {"optImportSource2",
         {"txtFtpServer", "txtFtpFile", "txtFtpUserName", "txtFtpPassword", "cmdRecentFTPs"},
         {"txtFile", "txtUrl", "cmdRecentFiles"}},
        {"optImportSource3", {"cmdSeeClipBoard"}, {"txtFile", "txtUrl", "txtFtpServer", "cmdRecentURLs"}},
    };
    for (const Row &r : rows) {
        // A radio button takes clicks on its indicator and text only, so the click aims near the
        // corner rather than at the centre of a possibly wide button. The ASSERT that follows
        // proves it landed; otherwise the row would be judged against the previous source.
        QTest::mouseClick(env.get<QRadioButton>(r.source), Qt::LeftButton, {}, QPoint(4, 4));
        ASSERT_TRUE(env.get<QRadioButton>(r.source)->isChecked()) << r.source;
        // isEnabled() is also false when a parent is disabled, so these checks hold whether the
        // dialog switches single inputs or a whole group.
        for (const char *name : r.enabled)
            EXPECT_TRUE(env.get<QWidget>(name)->isEnabled()) << r.source << " " << name;
        for (const char *name : r.disabled)
            EXPECT_FALSE(env.get<QWidget>(name)->isEnabled()) << r.source << " " << name;
    }
    // Captions of the table, not hard-coded.
    EXPECT_EQ(env.get<QPushButton>("cmdRecentFiles")->text(), env.texts.text(694));
    EXPECT_EQ(env.get<QPushButton>("cmdRecentURLs")->text(), env.texts.text(695));
    EXPECT_EQ(env.get<QPushButton>("cmdRecentFTPs")->text(), env.texts.text(696));
    EXPECT_EQ(env.get<QPushButton>("cmdSeeClipBoard")->text(), env.texts.text(5717));
}

TEST(ImportDialogParts, ClipboardShownAndAnEmptyOneRefused)
{
    Dialog env;
    env.d->show();
    env.get<QRadioButton>("optImportSource3")->click();
    // The fixture's clipboard is still null here, so the button has nothing to show and must
    // answer with exactly one box.
    env.get<QPushButton>("cmdSeeClipBoard")->click();
    ASSERT_EQ(env.sink.boxes().size(), 1u);
    EXPECT_EQ(env.sink.boxes()[0].title, env.texts.text(5715));
    EXPECT_EQ(env.sink.boxes()[0].text, env.texts.text(5714));
    env.clipboard = Vesta;
    env.get<QPushButton>("cmdSeeClipBoard")->click();
    EXPECT_EQ(env.sink.boxes().back().text, Vesta);
    // An empty clipboard imports nothing and leaves no vur.aci.
    env.clipboard.clear();
    // Drops the boxes of the two button clicks, so the count of one below belongs to the import
    // alone.
    env.sink.clear();
    EXPECT_FALSE(env.d->runImport());
    ASSERT_EQ(env.sink.boxes().size(), 1u);
    EXPECT_EQ(env.sink.boxes()[0].title, env.texts.text(550));
    EXPECT_EQ(env.sink.boxes()[0].text, env.texts.text(5711));
    EXPECT_FALSE(env.d->importDataReady());
    EXPECT_FALSE(QFile::exists(env.dir.filePath(QStringLiteral("vur.aci"))));
    // Pasted elements: the element window's legends, then the records.
    env.clipboard = Vesta;
    env.sink.clear();
    EXPECT_TRUE(env.d->runImport());
    // legends is never cleared in this test, so comparing the whole list also shows that the
    // refused import above sent no legend.
    EXPECT_EQ(env.legends, (QStringList{env.texts.text(578), env.texts.text(579)}));
    EXPECT_EQ(env.repo.ElementCount(), 1);
    EXPECT_TRUE(env.d->importDataReady());
}

// A file typed into the dialog that cannot be read, whatever stands there: only a name that
// leads nowhere is "the file does not exist" (551); anything else is the reading refused
// (555) with the file and the system's reason, never waited on; nothing imported.
TEST(ImportDialogParts, ATypedFileThatCannotBeReadIsSaidWithTheReason)
{
    int n = 0;
    for (const test::FileShape &shape : test::unreadableFileShapes()) {
        SCOPED_TRACE(shape.name);
        // A fresh fixture for each shape keeps the single box and the zero element count from
        // carrying over from the shape before.
        Dialog env;
        env.d->show();
        env.get<QRadioButton>("optImportSource0")->click();
        const QString path = env.dir.filePath(QStringLiteral("elements%1.qor").arg(++n));
        shape.make(path);
        env.get<QLineEdit>("txtFile")->setText(path);
        // Opening a FIFO for reading can block until a writer appears. The watchdog must exist
        // before the import starts, so that a read that waits shows up as released() instead of
        // hanging the test.
        const test::FifoWatchdog watchdog(path, 5000);
        // The import runs inside the lambda. When runWithRights returns false, the rest of the
        // checks are skipped for this shape and the loop goes on.
        if (!test::runWithRights(shape.ordinary, env.dir.path(), [&] { EXPECT_FALSE(env.d->runImport()); }))
            continue;
        EXPECT_FALSE(watchdog.released()) << "waited on the FIFO";
        ASSERT_EQ(env.sink.boxes().size(), 1u);
        const QString said = env.sink.boxes()[0].text;
        if (std::strcmp(shape.name, "missing") == 0) {
            EXPECT_EQ(said, env.texts.text(551));
        } else {
            EXPECT_TRUE(test::saysWhy(said, env.texts.text(555), path, env.texts.text(shape.reason)));
        }
        EXPECT_EQ(env.repo.ElementCount(), 0);
    }
}

TEST(ImportDialogParts, FileRefusalsAndFiltersPerFormat)
{
    Dialog env;
    env.d->show();
    env.get<QRadioButton>("optImportSource0")->click();
    // The file box can open with a default name in it, so it is emptied to reach the refusal for
    // no name at all (549).
    env.get<QLineEdit>("txtFile")->clear();
    EXPECT_FALSE(env.d->runImport());
    EXPECT_EQ(env.sink.boxes().back().text, env.texts.text(549));
    env.get<QLineEdit>("txtFile")->setText(env.dir.filePath(QStringLiteral("none.qor")));
    EXPECT_FALSE(env.d->runImport());
    EXPECT_EQ(env.sink.boxes().back().text, env.texts.text(551));
    EXPECT_EQ(env.repo.ElementCount(), 0);
    // The file dialog offers the format's own files first, then text files, then all files.
    const core::UiTexts &t = env.texts;
    auto *format = env.get<QComboBox>("cmbFormat");
    // The entries carry their UI text number as item data, so the format is found by number and
    // the test does not depend on the order of the list. The same number gives the first label of
    // the filter.
    format->setCurrentIndex(format->findData(547));
    env.get<QPushButton>("cmdFile")->click();
    // The hook receives label and pattern pairs joined by "|": for 547 the patterns run *.qor,
    // *.txt, *.*.
    EXPECT_EQ(env.filterAsked, t.text(547) + QStringLiteral(" (*.qor)|*.qor|") + t.text(553) +
                                   QStringLiteral(" (*.txt)|*.txt|") + t.text(554) + QStringLiteral(" (*.*)|*.*"));
    format->setCurrentIndex(format->findData(662));
    env.get<QPushButton>("cmdFile")->click();
    EXPECT_TRUE(env.filterAsked.startsWith(t.text(662) + QStringLiteral(" (*.dat)|*.dat|")));
}

// A file named relative to the folder the program runs in is imported, and kept in the settings
// and the recent files as its whole path: the next session may start in another folder.
TEST(ImportDialogParts, AFileNamedRelativeToTheProgramsFolderIsKeptWhole)
{
    Dialog env;
    const QString path = env.dir.filePath(QStringLiteral("vesta.qor"));
    test::writeFile(path, Vesta.toUtf8());
    const QString started = QDir::currentPath();
    // The current folder belongs to the whole process. The result is kept in a variable and the
    // old folder restored before the next ASSERT, since an early return would leave later tests
    // running in this one.
    ASSERT_TRUE(QDir::setCurrent(env.dir.path()));
    env.d->show();
    env.get<QRadioButton>("optImportSource0")->click();
    env.get<QLineEdit>("txtFile")->setText(QStringLiteral("vesta.qor"));
    const bool imported = env.d->runImport();
    // Computed while the folder is still current, and from QDir::current() rather than env.dir,
    // because the system may spell the path differently when a symbolic link is part of it.
    const QString whole = QDir::current().absoluteFilePath(QStringLiteral("vesta.qor"));
    QDir::setCurrent(started);
    ASSERT_TRUE(imported) << (env.sink.boxes().empty() ? std::string() : env.sink.boxes().back().text.toStdString());
    EXPECT_EQ(env.repo.ElementCount(), 1);
    EXPECT_EQ(env.params.get(core::StrKey::Ac_imp_a_file), whole);
    const auto recent = elements::ReadRecentSources(env.dir.filePath(QStringLiteral("vur.ref")));
    // List 0 holds the "AFIL" entries, newest first. The ASSERT keeps front() from being called on
    // an empty list.
    ASSERT_FALSE(recent[0].empty());
    EXPECT_EQ(recent[0].front().value, whole);
}

TEST(ImportDialogParts, RecentFilesButtonFillsTheFileBox)
{
    Dialog env;
    const QString path = env.dir.filePath(QStringLiteral("vesta.qor"));
    test::writeFile(path, Vesta.toUtf8());
    elements::AddRecentSource(env.dir.filePath(QStringLiteral("vur.ref")), QStringLiteral("AFIL"), path, 0);
    env.d->show();
    env.get<QRadioButton>("optImportSource0")->click();
    // Emptied so that the path found at the end can only have come from the recent list.
    env.get<QLineEdit>("txtFile")->clear();
    QString title;
    // Registered before the button is clicked, because that click does not return until the modal
    // dialog closes. The title is copied out because it is checked after that.
    test::whenModal(QStringLiteral("fmToolACRecent"), [&](QDialog *r) {
        title = r->windowTitle();
        auto *list = r->findChild<QListWidget *>(QStringLiteral("lstRecent"));
        list->setCurrentRow(0);
        r->findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
    });
    env.get<QPushButton>("cmdRecentFiles")->click();
    EXPECT_EQ(title, env.texts.text(688));
    EXPECT_EQ(env.get<QLineEdit>("txtFile")->text(), path);
}

TEST(ImportDialogParts, MagnitudeFollowUpAsksOrComputes)
{
    Dialog env;
    env.clipboard = Vesta;
    env.params.set(IntKey::Ac_filter_auto_pos, 0);
    env.params.set(IntKey::Ac_filter_a_on_mag, 1);
    env.params.set(IntKey::Ac_filter_a_mag_abs, 0);
    env.d->show();
    env.get<QRadioButton>("optImportSource3")->click();
    // The question is asked during runImport(), so the answer has to be waiting beforehand.
    env.sink.presetAnswer(core::Yes);
    EXPECT_TRUE(env.d->runImport());
    ASSERT_FALSE(env.sink.boxes().empty());
    EXPECT_EQ(env.sink.boxes().back().title, env.texts.text(664));
    EXPECT_EQ(env.sink.boxes().back().text, env.texts.text(663));
    // Records are numbered from 1, so this is the one just imported.
    EXPECT_EQ(env.table.record(1).ShowPosition, 1);
    EXPECT_EQ(env.positionRuns, std::vector<std::int16_t>{1});
    // Automatic with a filter set: no question.
    env.sink.clear();
    // Emptied so that the single 1 expected below proves a new run and not the earlier one.
    env.positionRuns.clear();
    env.params.set(IntKey::Ac_filter_auto_pos, 1);
    env.repo.IsAsteroidFilterSet = true;
    EXPECT_TRUE(env.d->runImport());
    EXPECT_TRUE(env.sink.boxes().empty());
    EXPECT_EQ(env.positionRuns, std::vector<std::int16_t>{1});
}

} // namespace

// The recent sources keep every character of a path or an address: each read back whole,
// a Windows-1252 one in that code page as older installations wrote it.
TEST(ImportDialogParts, RecentSourcesKeepEveryCharacter)
{
    QTemporaryDir dir;
    const QString ref = dir.filePath(QStringLiteral("vur.ref"));
    // The first path fits Windows-1252; the second has Cyrillic letters that code page lacks. The
    // third is the trap: in Windows-1252 its "Ã©" is the bytes C3 A9, which are also valid UTF-8
    // for "é", so a reader guessing the encoding from the bytes could return the wrong name.
    const QString paths[] = {QStringLiteral("/données/Éléments/astorb.dat"), QStringLiteral("/данные/ω Centauri/mpc.txt"),
                             QStringLiteral("/tmp/Ã©/x.dat")};
    for (const QString &p : paths)
        elements::AddRecentSource(ref, QStringLiteral("AFIL"), p, 0);
    const auto lists = elements::ReadRecentSources(ref);
    ASSERT_GE(lists[0].size(), 3u);
    // Each addition goes to the head of the list, so the paths come back in reverse order.
    EXPECT_EQ(lists[0][0].value, paths[2]);
    EXPECT_EQ(lists[0][1].value, paths[1]);
    EXPECT_EQ(lists[0][2].value, paths[0]);
    // The literal is split after \xE9 because a hex escape takes every hex digit that follows, and
    // the "e" of "es" is one.
    EXPECT_TRUE(test::readFile(ref).contains("/donn\xE9" "es/\xC9l\xE9ments/astorb.dat\r\n"));
}
