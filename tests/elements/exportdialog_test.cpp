// The export dialog offscreen with real events: every asteroid or the list's records written
// in the Qor format and read back exactly, the replace question, append, no file, and the
// failures of the element file and of the output.
#include "elements/windows/exportdialog.h"

#include "elements/elementexport.h"
#include "elements/elementimport.h"
#include "vur/acparsers.h"

#include "elementsenv.h"
#include "elementstestpeers.h"
#include "support/currentfolder.h"
#include "support/specialfiles.h"
#include "support/testsupport.h"
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

using namespace qor;
using core::IntKey;
using core::StrKey;


struct Env : test::ElementsEnv {
    QStringList legends;
    std::unique_ptr<elements::ExportDialog> dialog;
    Env()
    {
        const double e[9] = {10.5, 2.7674, 0, 0.0785, 73.6, 80.3, 10.59, 0, 2460000.5};
        repo.Add(true, QStringLiteral("Ceres"), 1, e, 3.34F, 0.12F, 0, 0, 0, 0, 3);
        repo.Add(true, QStringLiteral("Pallas"), 2, e, 4.13F, 0.11F, 0, 0, 0, 0, 3);
        const double c[9] = {0, 0, 0.586, 0.967, 111.3, 58.4, 162.2, 2446470.5, 2446470.5};
        repo.Add(false, QStringLiteral("1P/Halley"), 0, c, 5.5F, 4.0F, 1, 0, 0, 0, 3);
        table.record(2).FilteredOut = 1;
        elements::ExportDialog::Hooks h;
        h.legend = [this](const QString &t) { legends << t; };
        dialog = std::make_unique<elements::ExportDialog>(repo, params, messages, dir.path(), std::move(h));
    }
    QString out() const { return dir.filePath(QStringLiteral("out.qor")); }
    // Names read back from a written file.
    QStringList readBack(std::int16_t kind)
    {
        core::OrbitalElementTable t;
        elements::ACrepository r(t, params, messages);
        r.setWorkFolder(dir.filePath(QStringLiteral("back")));
        QDir().mkpath(r.acPath().section(QLatin1Char('/'), 0, -2));
        elements::ElementImport import(r, params, messages, {dir.filePath(QStringLiteral("back")), {}, {}});
        import.ImportQorElements(kind, out());
        QStringList names;
        for (int i = 1; i <= t.count(); ++i)
            names << t.record(i).Name.text();
        return names;
    }
};

void fillAndOk(QDialog *d, const QString &file, int scope, bool append)
{
    auto *box = d->findChild<QLineEdit *>(QStringLiteral("txtFile"));
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, file);
    d->findChild<QRadioButton *>(QStringLiteral("optExport%1").arg(scope))->click();
    d->findChild<QCheckBox *>(QStringLiteral("chkAppend"))->setChecked(append);
    d->findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
}

TEST(ExportDialog, WritesTheKindAndReadsBackExactly)
{
    Env env;
    env.repo.HasChanged = true;
    test::whenModal(QStringLiteral("fmToolACexport"), [&](QDialog *d) { fillAndOk(d, env.out(), 0, false); });
    env.dialog->run();
    EXPECT_EQ(env.dialog->lastResult(), 2);
    EXPECT_FALSE(env.repo.HasChanged); // saved first
    EXPECT_EQ(env.readBack(1), (QStringList{QStringLiteral("Ceres"), QStringLiteral("Pallas")}));
    EXPECT_EQ(env.params.get(StrKey::Ac_exp_a_file), env.out());
    EXPECT_EQ(env.legends, (QStringList{env.texts.text(671), env.texts.text(672)}));
    // The exported elements come back bit for bit.
    core::OrbitalElementTable t;
    elements::ACrepository r(t, env.params, env.messages);
    QTemporaryDir back;
    r.setWorkFolder(back.path());
    elements::ElementImport import(r, env.params, env.messages, {back.path(), {}, {}});
    ASSERT_EQ(import.ImportQorElements(1, env.out()), 1);
    EXPECT_EQ(std::memcmp(&t.record(1).Elements, &env.table.record(1).Elements, sizeof(vur::OrbitalElements)), 0);
    EXPECT_EQ(t.record(1).H, 3.34F);

    // The list's records only (Pallas is filtered out), replacing after Yes: vur.ac saved
    // even without a change.
    env.repo.HasChanged = false;
    QFile::remove(env.repo.acPath());
    env.sink.presetAnswer(core::Yes);
    test::whenModal(QStringLiteral("fmToolACexport"), [&](QDialog *d) {
        EXPECT_EQ(d->findChild<QLineEdit *>(QStringLiteral("txtFile"))->text(), env.out());
        fillAndOk(d, env.out(), 1, false);
    });
    env.dialog->run();
    EXPECT_TRUE(QFile::exists(env.repo.acPath()));
    ASSERT_FALSE(env.sink.boxes().empty());
    EXPECT_EQ(env.sink.boxes().back().text, env.out() + env.texts.text(679));
    EXPECT_EQ(env.readBack(1), (QStringList{QStringLiteral("Ceres")}));

    // Append asks nothing.
    const std::size_t boxes = env.sink.boxes().size();
    test::whenModal(QStringLiteral("fmToolACexport"), [&](QDialog *d) { fillAndOk(d, env.out(), 0, true); });
    env.dialog->run();
    EXPECT_EQ(env.sink.boxes().size(), boxes);
    EXPECT_EQ(env.readBack(1).size(), 3);
}

// An export file typed relative to the program's current folder is written there and kept
// whole: the setting and the next showing name it whole once the current folder has moved on.
TEST(ExportDialog, AFileTypedInAFolderIsKeptWhole)
{
    const QString typings[] = {QStringLiteral("sorties/elements.qor"),
                               QStringLiteral("./sorties/../sorties/elements.qor")};
    for (const QString &typed : typings) {
        SCOPED_TRACE(typed.toStdString());
        Env env;
        env.repo.HasChanged = true; // vur.ac written first
        QTemporaryDir started, later;
        ASSERT_TRUE(QDir(started.path()).mkpath(QStringLiteral("sorties")));
        test::CurrentFolder here(started.path());
        const QString whole = test::CurrentFolder::here() + QStringLiteral("/sorties/elements.qor");
        test::whenModal(QStringLiteral("fmToolACexport"), [&](QDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("txtFile"))->clear();
            fillAndOk(d, typed, 0, false);
        });
        env.dialog->run();
        EXPECT_EQ(env.dialog->lastResult(), 2);
        test::CurrentFolder::moveTo(later.path());
        EXPECT_EQ(env.params.get(StrKey::Ac_exp_a_file), whole);
        EXPECT_TRUE(test::readFile(whole).contains("Ceres"));
        QString shown;
        test::whenModal(QStringLiteral("fmToolACexport"), [&](QDialog *d) {
            shown = d->findChild<QLineEdit *>(QStringLiteral("txtFile"))->text();
            d->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
        });
        env.dialog->run();
        EXPECT_EQ(shown, whole);
    }
}

TEST(ExportDialog, CancelInTheQuestionKeepsTheDialogAndStoresNothing)
{
    Env env;
    QFile f(env.out());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("kept");
    f.close();
    env.params.set(IntKey::Ac_mem_exp_asteroid, 0);
    env.sink.presetAnswer(core::Cancel);
    bool stillOpen = false;
    bool cometCaptions = false;
    test::whenModal(QStringLiteral("fmToolACexport"), [&](QDialog *d) {
        cometCaptions = d->findChild<QRadioButton *>(QStringLiteral("optExport0"))->text() == env.texts.text(676);
        fillAndOk(d, env.out(), 0, false);
        stillOpen = d->isVisible();
        d->reject();
    });
    env.dialog->run();
    EXPECT_TRUE(cometCaptions);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(env.params.get(StrKey::Ac_exp_c_file).isEmpty());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("kept"));
}

TEST(ExportDialog, FailuresAreReported)
{
    Env env;
    // No file: UI text 669, nothing stored.
    test::whenModal(QStringLiteral("fmToolACexport"), [&](QDialog *d) { fillAndOk(d, QString(), 0, false); });
    env.dialog->run();
    ASSERT_EQ(env.sink.boxes().size(), 1u);
    EXPECT_EQ(env.sink.boxes()[0].text, env.texts.text(669));
    // No element file, then an output in a missing folder: the file named, and what happened.
    const QString none = env.dir.filePath(QStringLiteral("none"));
    EXPECT_EQ(elements::ExportElements(env.messages, none, 1, 0, 0, env.out()), -1);
    EXPECT_EQ(env.sink.boxes().back().text, env.texts.text(680) + core::kCrLf
                                                + QDir::toNativeSeparators(QDir(none).filePath(QStringLiteral("vur.ac")))
                                                + core::kCrLf + env.texts.text(9341));
    ASSERT_TRUE(env.repo.Save(env.repo.acPath()));
    const QString deep = env.dir.filePath(QStringLiteral("x/y/z.qor"));
    EXPECT_EQ(elements::ExportElements(env.messages, env.dir.path(), 1, 0, 0, deep), -2);
    EXPECT_EQ(env.sink.boxes().back().text, env.texts.text(681) + core::kCrLf + QDir::toNativeSeparators(deep)
                                                + core::kCrLf + env.texts.text(9305));
    EXPECT_EQ(env.sink.boxes().back().title, env.texts.text(670));
    // A FIFO where the export goes: refused at once, said so, left a FIFO.
    const QString fifo = env.dir.filePath(QStringLiteral("tube.qor"));
    ASSERT_TRUE(test::makeSpecial(test::Special::Fifo, fifo));
    test::FifoWatchdog watchdog(fifo, 5000);
    EXPECT_EQ(elements::ExportElements(env.messages, env.dir.path(), 1, 0, 0, fifo), -2);
    EXPECT_FALSE(watchdog.released()) << "the export waited on the FIFO";
    EXPECT_EQ(env.sink.boxes().back().text, env.texts.text(681) + core::kCrLf + QDir::toNativeSeparators(fifo)
                                                + core::kCrLf + env.texts.text(9340));
}

} // namespace
