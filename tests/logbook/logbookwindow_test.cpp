// The logbook window offscreen, driven with real key and mouse events: typing then clicking
// a command saves the field first, Escape closes the distinct values and then the window
// (saving the field in edit), an empty logbook says so, Shift on remove removes every listed
// entry, a refused right ascension brings its message and the old text back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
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
