// The artificial-satellite window opened offscreen with the program's UI texts: the list
// from vur.sat, adding, removing, clearing, editing a file, OK (writing vur.sat, the
// question that switches the display on, a failed write that keeps the window open) and
// Escape.
#include "chart/windows/artificialsatellitesdialog.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::chart;
using core::IntKey;
using core::StrKey;

namespace {

struct Env {
    QTemporaryDir dir;
    core::UiTexts texts =
        core::UiTexts::fromTsv(QString::fromUtf8(test::readFile(test::sourceDir() + "/resources/ui-texts.tsv")));
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    core::ParamStore params;
    int switchedOn = 0, refreshes = 0;
    std::vector<std::pair<QString, QStringList>> started;
    QStringList openedWithDefault;
    bool editorStarts = true, defaultOpens = true;
    QString chosen;
    int chooserFilterIndex = 0;
    QString chooserFolder;
    QString satPath;
    std::unique_ptr<ArtificialSatellitesDialog> dialog;

    explicit Env(const QByteArray &vurSat, QString path = {})
    {
        satPath = path.isEmpty() ? dir.filePath("vur.sat") : path;
        if (!vurSat.isNull())
            test::writeFile(satPath, vurSat);
        dialog = std::make_unique<ArtificialSatellitesDialog>(
            params, messages, satPath, [this] { ++switchedOn; }, [this] { ++refreshes; });
        ArtificialSatellitesDesktop d;
        d.chooseFile = [this](const QString &folder, const QString &, int &filterIndex) {
            chooserFolder = folder;
            chooserFilterIndex = filterIndex;
            filterIndex = 2;
            return chosen;
        };
        d.startProgram = [this](const QString &program, const QStringList &arguments) {
            started.emplace_back(program, arguments);
            return editorStarts;
        };
        d.openWithDefaultApplication = [this](const QString &file) {
            openedWithDefault << file;
            return defaultOpens;
        };
        dialog->setDesktop(d);
    }
    QListWidget *list() { return dialog->findChild<QListWidget *>("lstFiles"); }
    QPushButton *button(const char *name) { return dialog->findChild<QPushButton *>(QString::fromLatin1(name)); }
    QStringList items()
    {
        QStringList out;
        for (int i = 0; i < list()->count(); ++i)
            out << (list()->item(i)->isSelected() ? "+" : "-") + list()->item(i)->text();
        return out;
    }
    void key(int k)
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(dialog.get(), &press);
    }
};

TEST(ArtificialSatellitesWindow, ShowsTheListWithItsDisplayFlags)
{
    Env env("1 /a b/one.tle\r\n0 /two.tle\r\n");
    env.params.set(IntKey::Display_tooltips_help, 1);
    env.dialog->show();
    EXPECT_EQ(env.dialog->windowTitle(), "Satellites artificiels");
    EXPECT_EQ(env.items(), QStringList({"+/a b/one.tle", "-/two.tle"}));
    EXPECT_TRUE(env.button("cmdEdit")->isEnabled());
    EXPECT_EQ(env.button("cmdOK")->toolTip(), "Fermeture de la fenêtres et enregistrement des modifications");

    Env broken("1 /a.tle\r\nx\r\n"); // a line that cannot be decoded: nothing is listed
    broken.params.set(IntKey::Display_tooltips_help, 0);
    broken.dialog->show();
    EXPECT_TRUE(broken.items().isEmpty());
    EXPECT_FALSE(broken.button("cmdRemove")->isEnabled());
    EXPECT_FALSE(broken.button("cmdClear")->isEnabled());
    EXPECT_EQ(broken.button("cmdOK")->toolTip(), QString());
}

TEST(ArtificialSatellitesWindow, AddRemoveAndOkWriteTheList)
{
    Env env("0 /old.tle\r\n");
    env.params.set(IntKey::Display_artificial_satellites, 1);
    env.params.set(IntKey::Art_sat_filter, 7); // not 1 or 2: the TLE filter
    env.params.set(StrKey::Art_sat_dir_path, env.dir.path());
    env.dialog->show();
    env.chosen = env.dir.filePath("new sats/it's \"here\".tle");
    env.button("cmdAdd")->click();
    EXPECT_EQ(env.chooserFilterIndex, 1);
    EXPECT_EQ(env.chooserFolder, env.dir.path());
    EXPECT_EQ(env.params.get(IntKey::Art_sat_filter), 2);
    EXPECT_EQ(env.params.get(StrKey::Art_sat_dir_path), env.dir.filePath("new sats"));
    env.chosen.clear(); // cancelled: nothing changes
    env.button("cmdAdd")->click();
    EXPECT_EQ(env.items(), QStringList({"-/old.tle", "+" + env.dir.filePath("new sats/it's \"here\".tle")}));

    env.list()->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    env.button("cmdRemove")->click();
    env.button("cmdOK")->click();
    EXPECT_FALSE(env.dialog->isVisible());
    EXPECT_EQ(test::readFile(env.satPath),
              "1 " + env.dir.filePath("new sats/it's \"here\".tle").toUtf8() + "\r\n");
    EXPECT_TRUE(env.sink.boxes().empty()); // the display was on: no question
    EXPECT_EQ(env.refreshes, 1);
}

TEST(ArtificialSatellitesWindow, OkOffersToSwitchTheDisplayOn)
{
    struct Case {
        const char *name;
        QByteArray vurSat;
        core::MessageButton answer;
        int questions, display, switched;
    };
    const std::vector<Case> cases = {{"yes", "1 /a.tle\r\n", core::Yes, 1, 1, 1},
                                     {"no", "1 /a.tle\r\n", core::No, 1, 0, 0},
                                     {"nothingSelected", "0 /a.tle\r\n", core::Yes, 0, 0, 0}};
    for (const Case &c : cases) {
        Env env(c.vurSat);
        env.sink.presetAnswer(c.answer);
        env.dialog->show();
        env.button("cmdOK")->click();
        EXPECT_EQ(int(env.sink.boxes().size()), c.questions) << c.name;
        if (c.questions == 1) {
            EXPECT_TRUE(env.sink.boxes()[0].text.startsWith("L'affichage des satellites artificiels")) << c.name;
            EXPECT_EQ(env.sink.boxes()[0].title, "Affichage des satellites artificiels") << c.name;
        }
        EXPECT_EQ(env.params.get(IntKey::Display_artificial_satellites), c.display) << c.name;
        EXPECT_EQ(env.switchedOn, c.switched) << c.name;
        EXPECT_EQ(env.refreshes, 1) << c.name;
    }
}

TEST(ArtificialSatellitesWindow, FailedWriteKeepsTheWindowAndItsEdits)
{
    QTemporaryDir dir;
    Env env(QByteArray(), dir.filePath("gone/vur.sat"));
    env.dialog->show();
    env.chosen = "/x.tle";
    env.button("cmdAdd")->click();
    env.button("cmdOK")->click();
    EXPECT_TRUE(env.dialog->isVisible());
    EXPECT_EQ(env.items(), QStringList({"+/x.tle"}));
    ASSERT_EQ(env.sink.boxes().size(), 1u);
    EXPECT_TRUE(env.sink.boxes()[0].text.contains("vur.sat"));
    EXPECT_EQ(env.refreshes, 0);
}

TEST(ArtificialSatellitesWindow, EscapeDropsTheEdits)
{
    Env env("1 /a.tle\r\n");
    env.dialog->show();
    env.list()->item(0)->setSelected(false);
    env.key(Qt::Key_Escape);
    EXPECT_FALSE(env.dialog->isVisible());
    EXPECT_EQ(test::readFile(env.satPath), "1 /a.tle\r\n");
    env.dialog->show(); // the next activation reads vur.sat again
    EXPECT_EQ(env.items(), QStringList({"+/a.tle"}));
    EXPECT_EQ(env.refreshes, 0);
}

TEST(ArtificialSatellitesWindow, ClearAsksFirst)
{
    Env env("1 /a.tle\r\n1 /b.tle\r\n");
    env.dialog->show();
    env.sink.presetAnswer(core::No);
    env.button("cmdClear")->click();
    EXPECT_EQ(env.list()->count(), 2);
    env.sink.presetAnswer(core::Yes);
    env.button("cmdClear")->click();
    EXPECT_EQ(env.list()->count(), 0);
    EXPECT_FALSE(env.button("cmdEdit")->isEnabled());
    EXPECT_EQ(env.sink.boxes()[0].text, "Etes vous sûr de vouloir supprimer tous les fichiers TLE ?");
    EXPECT_EQ(env.sink.boxes()[0].title, "Satellites artificiels");
}

TEST(ArtificialSatellitesWindow, EditStartsTheEditorWithThePathAsOneArgument)
{
    struct Case {
        const char *name;
        QString editor;
        bool editorStarts, defaultOpens;
        int started, openedWithDefault;
        const char *message; // expected start of the message, or nullptr
    };
    const std::vector<Case> cases = {
        {"namedEditor", "/usr/bin/my editor", true, true, 1, 0, nullptr},
        {"defaultNotepad", "Notepad", true, true, 0, 1, nullptr},
        {"empty", "", true, true, 0, 1, nullptr},
        {"editorFails", "/no/editor", false, true, 1, 1, nullptr},
        {"nothingOpens", "/no/editor", false, false, 1, 1, "Editeur de texte non trouvé"},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString tle = dir.filePath("my sats; \"x\".tle");
        test::writeFile(tle, "ISS\n");
        Env env("1 " + tle.toUtf8() + "\r\n");
        env.params.set(StrKey::Text_editor, c.editor);
        env.editorStarts = c.editorStarts;
        env.defaultOpens = c.defaultOpens;
        env.dialog->show();
        env.list()->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        env.button("cmdEdit")->click();
        ASSERT_EQ(int(env.started.size()), c.started) << c.name;
        if (c.started == 1) {
            EXPECT_EQ(env.started[0].first, c.editor) << c.name;
            EXPECT_EQ(env.started[0].second, QStringList({tle})) << c.name;
        }
        EXPECT_EQ(env.openedWithDefault.size(), c.openedWithDefault) << c.name;
        EXPECT_EQ(env.sink.boxes().size(), c.message ? 1u : 0u) << c.name;
        if (c.message && !env.sink.boxes().empty()) {
            EXPECT_TRUE(env.sink.boxes()[0].text.startsWith(QString::fromUtf8(c.message))) << c.name;
        }
    }

    Env missing("1 /no/such.tle\r\n");
    missing.dialog->show();
    missing.list()->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    missing.button("cmdEdit")->click();
    ASSERT_EQ(missing.sink.boxes().size(), 1u);
    EXPECT_EQ(missing.sink.boxes()[0].text, "Le fichier spécifié n'existe pas");
    EXPECT_TRUE(missing.started.empty());
}

} // namespace
