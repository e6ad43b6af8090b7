// The logbook window offscreen, driven with real key and mouse events: typing then clicking
// a command saves the field first, Escape closes the distinct values and then the window
// (saving the field in edit), an empty logbook says so, Shift on remove removes every listed
// entry, a refused right ascension brings its message and the old text back.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "logbook/logbooksession.h"
#include "logbook/windows/logbookwindow.h"

using namespace qor;
using namespace qor::logbook;

namespace {

class LogbookWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        params.set(core::StrKey::Logbook_path, dir.path());
        params.set(core::IntKey::Display_tooltips_help, 1);
        LogbookServices s;
        s.chartInstantUt = [] { return 2460000.5; };
        s.siteTimeZone = [] { return 1.0; };
        s.localNow = [] { return QDateTime(QDate(2024, 6, 3), QTime(21, 5, 9)); };
        session = std::make_unique<LogbookSession>(params, messages, texts, s);
        window = std::make_unique<LogbookWindow>(*session, params, messages, texts);
        ASSERT_TRUE(session->OpenLogbook());
        window->showLogbook();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void click(const char *name, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QPushButton *b = window->button(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton, m);
        QApplication::processEvents();
    }
    void type(int field, const QString &text)
    {
        QWidget *w = window->field(field);
        QTest::mouseClick(w, Qt::LeftButton);
        w->setFocus();
        QApplication::processEvents();
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->selectAll();
        // Letters outside ASCII go as key events carrying their text.
        for (const QChar c : text) {
            if (c.unicode() < 128)
                QTest::keyClick(w, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    // What the database holds now, read by a second store.
    QString storedObserver(std::int32_t id)
    {
        vur::LogbookStore s;
        EXPECT_EQ(s.LogbookOpen(dir.filePath(QStringLiteral("Logbook.sqlite")).toStdString()), 0);
        LogbookEntry e;
        e.entryId = id;
        std::vector<char> notes(vur::kLogbookNotesSize);
        EXPECT_EQ(s.LogbookLookupEntry(e, notes.data()), 0);
        return FieldText(e.observerName);
    }

    QTemporaryDir dir;
    core::ParamStore params;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    std::unique_ptr<LogbookSession> session;
    std::unique_ptr<LogbookWindow> window;
};

TEST_F(LogbookWindowTest, EmptyLogbookSaysSoAndDisablesTheEntry)
{
    EXPECT_TRUE(window->messageLabel()->isVisible());
    EXPECT_EQ(window->messageLabel()->text(), texts.text(7586));
    EXPECT_FALSE(window->field(2)->isEnabled());
    EXPECT_FALSE(window->button(QStringLiteral("cmdExport"))->isEnabled());
    EXPECT_TRUE(window->button(QStringLiteral("cmdAdd"))->isEnabled());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Journal"));
    EXPECT_EQ(window->button(QStringLiteral("cmdAdd"))->toolTip(), texts.text(2256));
    // The message goes away on its own.
    QTRY_VERIFY_WITH_TIMEOUT(!window->messageLabel()->isVisible(), 3000);
}

TEST_F(LogbookWindowTest, TypingThenClickingAToolButtonSavesTheFieldFirst)
{
    click("cmdAdd");
    ASSERT_EQ(window->entryList()->count(), 1);
    const std::int32_t id = session->current().entryId;
    type(2, QStringLiteral("Jérôme d'Arc"));
    // The tool button takes no focus: the command commits the field itself.
    click("cmdDuplicate1");
    EXPECT_EQ(storedObserver(id), QStringLiteral("Jérôme d'Arc"));
    ASSERT_EQ(window->entryList()->count(), 2);
    EXPECT_EQ(window->fieldText(2), QStringLiteral("Jérôme d'Arc")) << "the duplicate keeps the observer";
}

TEST_F(LogbookWindowTest, RefusedRightAscensionRestoresTheText)
{
    click("cmdAdd");
    type(6, QStringLiteral("12 30 00"));
    type(7, QString()); // leaving the box saves it
    EXPECT_EQ(window->fieldText(6), QStringLiteral("12h30m00s"));
    type(6, QStringLiteral("24h00m00s"));
    type(8, QString());
    ASSERT_FALSE(sink.boxes().empty());
    EXPECT_TRUE(sink.boxes().back().text.startsWith(QStringLiteral("Le champ AD")));
    EXPECT_EQ(window->fieldText(6), QStringLiteral("12h30m00s"));
    // Enter in a box moves on; in the notes it is a line break.
    type(15, QStringLiteral("50"));
    QTest::keyClick(window->field(15), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), window->field(16));
    EXPECT_EQ(session->current().moonPhase, 50);
}

TEST_F(LogbookWindowTest, EscapeClosesTheValuesThenTheWindowSavingTheField)
{
    click("cmdAdd");
    type(2, QStringLiteral("Marie"));
    type(3, QString());
    click("cmdUniqueValues2");
    ASSERT_TRUE(window->distinctValuesList()->isVisible());
    ASSERT_EQ(window->distinctValuesList()->count(), 1);
    QTest::keyClick(window->distinctValuesList(), Qt::Key_Escape);
    EXPECT_FALSE(window->distinctValuesList()->isVisible());
    EXPECT_TRUE(window->isVisible());
    const std::int32_t id = session->current().entryId;
    type(2, QStringLiteral("Marie Curie"));
    QTest::keyClick(window->field(2), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(session->isOpen());
    EXPECT_EQ(storedObserver(id), QStringLiteral("Marie Curie"));
}

TEST_F(LogbookWindowTest, ShiftRemoveRemovesEveryListedEntryAndUndoBringsThemBack)
{
    for (int i = 0; i < 3; ++i)
        click("cmdAdd");
    ASSERT_EQ(window->entryList()->count(), 3);
    sink.presetAnswer(core::Yes);
    click("cmdRemove", Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(window->entryList()->count(), 0);
    EXPECT_TRUE(window->button(QStringLiteral("cmdUndo"))->isEnabled());
    for (int i = 0; i < 3; ++i)
        click("cmdUndo");
    EXPECT_EQ(window->entryList()->count(), 3);
    EXPECT_FALSE(window->button(QStringLiteral("cmdUndo"))->isEnabled());
    // Ctrl does nothing.
    click("cmdRemove", Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(window->entryList()->count(), 3);
}

TEST_F(LogbookWindowTest, FilterModeAppliesTheTypedCriteria)
{
    click("cmdAdd");
    type(2, QStringLiteral("Ann"));
    click("cmdAdd");
    type(2, QStringLiteral("Bob"));
    click("cmdFilter");
    ASSERT_TRUE(window->filterMode());
    type(2, QStringLiteral("an"));
    click("cmdFilter");
    EXPECT_FALSE(window->filterMode());
    EXPECT_TRUE(session->filterActive());
    EXPECT_EQ(FieldText(session->filter().observerName), QStringLiteral("an"));
    ASSERT_EQ(window->entryList()->count(), 1);
    EXPECT_EQ(window->fieldText(2), QStringLiteral("Ann"));
    window->grab().save(QDir::temp().filePath(QStringLiteral("qor_logbook_window.png")));
    click("cmdClearFilter");
    EXPECT_EQ(window->entryList()->count(), 2);
}

} // namespace

// A new naming mode refills the constellation list; the shown choice stays on the same
// constellation (found again by its code, the rows' order having changed) and the refill
// is no edit of the entry.
TEST_F(LogbookWindowTest, RefilledConstellationNamesKeepTheChoiceByCode)
{
    const QStringList latin = {QStringLiteral("Andromeda"), QStringLiteral("Antlia"), QStringLiteral("Apus")};
    const QStringList reversed = {QStringLiteral("Apus"), QStringLiteral("Antlia"), QStringLiteral("Andromeda")};
    bool useReversed = false;
    window->hooks.constellationNames = [&] { return useReversed ? reversed : latin; };
    window->hooks.constellationCodeOfRow = [&](int row) { return useReversed ? 3 - row : row - 1; };
    window->hooks.constellationRowOfCode = [&](int code) { return useReversed ? 3 - code : code + 1; };
    window->refillConstellations();
    QComboBox *combo = window->constellationCombo();
    ASSERT_EQ(combo->count(), 4);
    combo->setCurrentIndex(1); // Andromeda, code 0
    int edits = 0;
    QObject::connect(combo, &QComboBox::currentIndexChanged, [&edits] { ++edits; });

    // The code tables follow the new naming mode before the list is refilled.
    useReversed = true;
    window->refillConstellations();
    EXPECT_EQ(combo->currentIndex(), 3);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Andromeda"));
    EXPECT_EQ(edits, 0);
    // No choice stays no choice.
    combo->setCurrentIndex(0);
    window->refillConstellations();
    EXPECT_EQ(combo->currentIndex(), 0);
}

// What the user types is what the logbook keeps: accents and Windows-1252 symbols as before,
// Greek letters and other symbols too; read back from the database by a second store and
// shown again after the window lists the logbook anew.
TEST_F(LogbookWindowTest, EveryTypedCharacterIsKept)
{
    const struct {
        int field;
        QString text;
    } rows[] = {
        {4, QStringLiteral("ω Centauri ★ Œuvre")},       // target object
        {5, QStringLiteral("Étoile de Barnard – “€”")},   // target name, Windows-1252 only
        {2, QStringLiteral("Ἀρίσταρχος d'Alexandrie")},   // observer, with an apostrophe
        {16, QStringLiteral("Seeing ☾ 3/5, ciel ≈ 21,3")}, // weather
        {17, QStringLiteral("Notes : α, β, γ Cygni ✓")},  // notes
    };
    click("cmdAdd");
    const std::int32_t id = session->current().entryId;
    for (const auto &row : rows) {
        type(row.field, row.text);
        type(9, QString()); // leaving the box saves it
    }
    EXPECT_TRUE(sink.boxes().empty()) << "no text was too long";
    vur::LogbookStore s;
    ASSERT_EQ(s.LogbookOpen(dir.filePath(QStringLiteral("Logbook.sqlite")).toStdString()), 0);
    LogbookEntry e;
    e.entryId = id;
    LogbookNotes notes{};
    ASSERT_EQ(s.LogbookLookupEntry(e, notes.data()), 0);
    EXPECT_EQ(FieldText(e.targetObject), rows[0].text);
    EXPECT_EQ(FieldText(e.targetName), rows[1].text);
    EXPECT_EQ(FieldText(e.observerName), rows[2].text);
    EXPECT_EQ(FieldText(e.weather), rows[3].text);
    EXPECT_EQ(NotesText(notes), rows[4].text);
    // A text of Windows-1252 alone keeps its bytes there, as older installations read them.
    EXPECT_EQ(QByteArray(e.targetName), QByteArray("\xC9toile de Barnard \x96 \x93\x80\x94"));
    session->RefreshEntryList(true, 0, -1);
    for (const auto &row : rows)
        EXPECT_EQ(window->fieldText(row.field), row.text) << row.field;
    // The entry as a user sees it, when asked for.
    if (const QString shots = qEnvironmentVariable("QOR_TEST_SCREENSHOTS"); !shots.isEmpty())
        window->grab().save(QDir(shots).filePath(QStringLiteral("qor-logbook-names.png")));
    // The target is found by its name, the case of its Windows-1252 letters aside.
    EXPECT_TRUE(session->LogbookLookupName(QStringLiteral("ω CENTAURI ★ ŒUVRE")));
    EXPECT_FALSE(session->LogbookLookupName(QStringLiteral("? Centauri ? Œuvre")));
}

// A field counts bytes: a text whose characters need more than one is cut between characters,
// and the user is told why.
TEST_F(LogbookWindowTest, AWideTextTooLongForItsFieldIsCutBetweenCharactersAndSaid)
{
    click("cmdAdd");
    const QString stars = QString(40, QChar(0x2605)); // 40 star signs, three bytes each
    type(4, stars);
    type(9, QString());
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_TRUE(sink.boxes().back().text.startsWith(texts.text(7574)));
    EXPECT_TRUE(sink.boxes().back().text.contains(QStringLiteral("plusieurs places")));
    EXPECT_EQ(window->fieldText(4), QString(21, QChar(0x2605))) << "63 bytes hold 21 of them";
    EXPECT_EQ(FieldText(session->current().targetObject), QString(21, QChar(0x2605)));
}

// An image whose file name holds ";" stays one name; a record written before reads as it did.
TEST_F(LogbookWindowTest, AnImageNameWithASemicolonStaysWhole)
{
    QDir(dir.path()).mkpath(QStringLiteral("obs"));
    params.set(core::StrKey::User_obs_path, dir.filePath(QStringLiteral("obs")));
    QFile image(dir.filePath(QStringLiteral("obs/M31;deep.jpg")));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    image.write("jpeg");
    image.close();
    QStringList viewed;
    window->hooks.chooseImage = [&](const QString &, int &) { return image.fileName(); };
    window->hooks.viewImage = [&](const QString &path, const QString &) { viewed << path; };
    click("cmdAdd");
    const std::int32_t id = session->current().entryId;
    click("cmdImageAdd");
    window->hooks.chooseImage = [&](const QString &, int &) { return dir.filePath(QStringLiteral("obs/M42.fits")); };
    click("cmdImageAdd");
    // Listed again from the database.
    session->RefreshEntryList(true, 0, id);
    QComboBox *images = window->imagesCombo();
    ASSERT_EQ(images->count(), 2);
    EXPECT_EQ(images->itemText(0), QStringLiteral("M31;deep.jpg"));
    EXPECT_EQ(images->itemText(1), QStringLiteral("M42.fits"));
    images->setCurrentIndex(0);
    click("cmdImageView");
    EXPECT_EQ(viewed, QStringList{image.fileName()});
    for (const auto &b : sink.boxes())
        EXPECT_FALSE(b.text.contains(QStringLiteral("M31"))) << b.text.toStdString();

    // A record of an earlier version: names joined by ";".
    SetFieldText(session->current().images, QStringLiteral("a.jpg;b c.fts"));
    session->SaveCurrentEntry();
    session->RefreshEntryList(true, 0, id);
    ASSERT_EQ(images->count(), 2);
    EXPECT_EQ(images->itemText(0), QStringLiteral("a.jpg"));
    EXPECT_EQ(images->itemText(1), QStringLiteral("b c.fts"));
}

// The program's wiring connects the PDF exports and the calendar. One found unconnected says so
// as a fault of the program (error icon, "Erreur interne" with the command's own description),
// never as a feature to come; connected, the click runs it and shows nothing.
TEST_F(LogbookWindowTest, AnUnconnectedCommandIsAFaultOfTheProgram)
{
    struct Row {
        const char *name;
        const char *said;
    } rows[] = {
        {"cmdExportAll", "Exportation de toutes les entrées affichées dans un fichier PDF"},
        {"cmdExportCurrent", "Exportation de l'entrée courant dans un fichier PDF"},
        {"imgDate0", "Calendrier pour spécifier une date"},
    };
    for (const bool connected : {false, true}) {
        int ran = 0;
        window->hooks.exportPdf = nullptr;
        window->hooks.pickDate = nullptr;
        if (connected) {
            window->hooks.exportPdf = [&](std::int32_t) { ++ran; };
            window->hooks.pickDate = [&](double, double &) { ++ran; return false; };
        }
        for (const Row &r : rows) {
            SCOPED_TRACE(std::string(r.name) + (connected ? ", connected" : ", unconnected"));
            auto *b = window->findChild<QAbstractButton *>(QString::fromLatin1(r.name));
            ASSERT_NE(b, nullptr);
            b->show();
            b->setEnabled(true); // as an open logbook with entries makes it
            sink.clear();
            const int before = ran;
            QTest::mouseClick(b, Qt::LeftButton);
            QApplication::processEvents();
            if (connected) {
                EXPECT_EQ(ran, before + 1);
                EXPECT_TRUE(sink.boxes().empty());
            } else {
                ASSERT_EQ(sink.boxes().size(), 1u);
                EXPECT_EQ(sink.boxes()[0].icon, core::MessageIcon::Error);
                EXPECT_EQ(sink.boxes()[0].text,
                          QStringLiteral("Erreur interne\r\n« %1 » n'est relié à aucune commande du programme.")
                              .arg(QString::fromUtf8(r.said)));
            }
        }
    }
}
