/*
 * Checks the way from a numbered text to what the user sees. A table of tab-separated texts feeds
 * message boxes and a status line, and recorders take the place of the screen. A test builds the
 * table and the recorder first, then the object that uses both, makes its calls and reads the
 * recorder. Box cases each start with fresh objects, while the status tests make several calls on
 * one object because its colour carries over from one code to the next.
 */
#include "core/messages.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

using namespace qor::core;

namespace {

const QString kTitle = QStringLiteral("Qor");

// A table small enough to read beside the expected texts. Blanks at the ends of entries matter: 61
// and 6884 end with one and 6888 begins with one, since texts are joined to them without a
// separator.
UiTexts smallTable()
{
    return UiTexts::fromTsv(QStringLiteral(
        "# number\ttext\n3\tQor\n60\tErreur interne\n61\tN° de message inconnu: \n62\tou\n"
        "5\tPrêt\n4\tAffichage des objets...\n50\tAucun objet trouvé\n100\tPremier\n101\tSecond\n"
        "102\tDeux\\nlignes\n6884\tCatalogue dynamique \n6888\t téléchargé\n7000\tMeteores\n"
        "7634\tRotation CCD : \n"));
}

} // namespace

TEST(UiTexts, EmbeddedTableHasTheFrenchTexts)
{
    UiTexts texts;
    EXPECT_GT(texts.count(), 4000);
    EXPECT_EQ(texts.text(3), QStringLiteral("Qor"));
    EXPECT_EQ(texts.text(5), QStringLiteral("Prêt"));
    EXPECT_EQ(texts.text(61), QStringLiteral("N° de message inconnu: ")); // trailing blank kept
    // A number without an entry gives an empty text, so has() is what tells a missing entry from
    // an empty one.
    EXPECT_FALSE(texts.has(19));
    EXPECT_TRUE(texts.text(19).isEmpty());
}

TEST(UiTexts, EscapedLineBreakBecomesNewLine)
{
    // The table holds a backslash and the letter n, two characters; loading turns them into one
    // line feed, not the carriage return and line feed that join the parts of a box.
    EXPECT_EQ(smallTable().text(102), QStringLiteral("Deux\nlignes"));
}

struct BoxCase {
    const char *name;
    std::function<void(Messages &)> call;
    MessageIcon icon;
    QString text;
};

// GoogleTest finds this by its name and argument types and prints the case name on a failure
// instead of the raw bytes of the struct.
void PrintTo(const BoxCase &c, std::ostream *os) { *os << c.name; }

class MessageFamily : public ::testing::TestWithParam<BoxCase> {};

TEST_P(MessageFamily, ShowsOneBoxTitledQor)
{
    const UiTexts texts = smallTable();
    RecordingMessageSink sink;
    Messages messages(texts, sink);
    GetParam().call(messages);
    // This has to be an ASSERT: front() on an empty list is undefined, so the test must stop here
    // when no box was shown.
    ASSERT_EQ(sink.boxes().size(), 1u);
    const auto &box = sink.boxes().front();
    EXPECT_EQ(box.title, kTitle);
    EXPECT_EQ(box.icon, GetParam().icon);
    EXPECT_EQ(box.text, GetParam().text) << "got: " << box.text.toStdString();
}

// Flag -1 gives the error icon, 0 and 1 the warning icon. An unknown number replaces the whole box
// by an error built from texts 60, 61 and 62: MsgRes2(9998, 101, 0) loses "Second" and its warning
// icon and says "9998 ou 101", both numbers whichever one is missing. An empty free text still
// keeps its line break, hence "Premier\r\n".
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageFamily,
    ::testing::Values(
        BoxCase{"MsgResWarningFlag0", [](Messages &m) { m.MsgRes(100, 0); }, MessageIcon::Warning, "Premier"},
        BoxCase{"MsgResErrorFlagMinus1", [](Messages &m) { m.MsgRes(100, -1); }, MessageIcon::Error, "Premier"},
        BoxCase{"MsgResWarningFlag1", [](Messages &m) { m.MsgRes(100, 1); }, MessageIcon::Warning, "Premier"},
        BoxCase{"MsgInfoRes", [](Messages &m) { m.MsgInfoRes(100); }, MessageIcon::Information, "Premier"},
        BoxCase{"MsgInfoRes3", [](Messages &m) { m.MsgInfoRes3(100, 101, 5); }, MessageIcon::Information,
                "Premier\r\nSecond\r\nPrêt"},
        BoxCase{"MsgInfoText", [](Messages &m) { m.MsgInfoText("libre"); }, MessageIcon::Information, "libre"},
        BoxCase{"MsgText", [](Messages &m) { m.MsgText("libre", -1); }, MessageIcon::Error, "libre"},
        BoxCase{"MsgRes2", [](Messages &m) { m.MsgRes2(100, 101, 0); }, MessageIcon::Warning, "Premier\r\nSecond"},
        BoxCase{"MsgResTextEmptyFree", [](Messages &m) { m.MsgResText(100, "", 0); }, MessageIcon::Warning,
                "Premier\r\n"},
        BoxCase{"MsgRes2Text", [](Messages &m) { m.MsgRes2Text(100, "f.txt", 101, -1); }, MessageIcon::Error,
                "Premier\r\nf.txt\r\nSecond"},
        BoxCase{"MsgRes2TextLast", [](Messages &m) { m.MsgRes2TextLast(100, 101, "f.txt", 0); },
                MessageIcon::Warning, "Premier\r\nSecond\r\nf.txt"},
        BoxCase{"MissingSingleNumber", [](Messages &m) { m.MsgRes(9999, 0); }, MessageIcon::Error,
                "Erreur interne\r\nN° de message inconnu: 9999"},
        BoxCase{"MissingFirstOfTwoNamesBoth", [](Messages &m) { m.MsgRes2(9998, 101, 0); }, MessageIcon::Error,
                "Erreur interne\r\nN° de message inconnu: 9998 ou 101"},
        BoxCase{"MissingSecondOfTwoNamesBoth", [](Messages &m) { m.MsgRes2Text(100, "x", 9997, 0); },
                MessageIcon::Error, "Erreur interne\r\nN° de message inconnu: 100 ou 9997"},
        BoxCase{"MsgInfoRes3NamesOnlyFirst", [](Messages &m) { m.MsgInfoRes3(100, 101, 9996); },
                MessageIcon::Error, "Erreur interne\r\nN° de message inconnu: 100"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Messages, QuestionsTakePresetAnswersThenTheDefault)
{
    const UiTexts texts = smallTable();
    RecordingMessageSink sink;
    Messages messages(texts, sink);
    // A preset answer serves one question only: the first Ask takes No although its default is
    // Yes, and the second finds none left and returns its default.
    sink.presetAnswer(No);
    EXPECT_EQ(messages.Ask({100, 101}, Yes | No, Yes), No);
    EXPECT_EQ(messages.Ask({100}, Yes | No, Yes), Yes);
    ASSERT_EQ(sink.boxes().size(), 2u);
    EXPECT_EQ(sink.boxes()[0].text, QStringLiteral("Premier\r\nSecond"));
    EXPECT_EQ(sink.boxes()[0].buttons, Yes | No);
}

TEST(StatusText, ReadyAfterAWarningKeepsTheDarkRedUntilABlackCode)
{
    const UiTexts texts = smallTable();
    RecordingStatusLine line;
    StatusText status(texts, line);
    // Status codes are not text numbers: code 5 shows text 50, code 1 shows text 5 and code 2
    // shows text 4.
    status.SetStatusText(5);
    EXPECT_EQ(line.m_text, QStringLiteral("Aucun objet trouvé"));
    EXPECT_EQ(line.m_colour, kStatusDarkRed);
    EXPECT_EQ(line.m_beeps, 1);
    status.SetStatusText(1);
    EXPECT_EQ(line.m_text, QStringLiteral("Prêt"));
    // Code 1 changes the text but leaves the colour alone, so the warning stays visible; code 2
    // sets black itself. Neither beeps, which is why the count is still 1 at the end.
    EXPECT_EQ(line.m_colour, kStatusDarkRed);
    status.SetStatusText(2);
    EXPECT_EQ(line.m_text, QStringLiteral("Affichage des objets..."));
    EXPECT_EQ(line.m_colour, kStatusBlack);
    EXPECT_EQ(line.m_beeps, 1);
}

TEST(StatusText, CodesOutsideTheTableOnlyRepaint)
{
    const UiTexts texts = smallTable();
    RecordingStatusLine line;
    StatusText status(texts, line);
    status.SetStatusText(5);
    // Counted after the first code, so that the difference at the end belongs to the three unknown
    // codes alone.
    const int repaints = line.m_repaints;
    for (int code : {29, -1, 1000}) {
        status.SetStatusText(code);
        EXPECT_EQ(line.m_text, QStringLiteral("Aucun objet trouvé")) << code;
        EXPECT_EQ(line.m_colour, kStatusDarkRed) << code;
    }
    EXPECT_EQ(line.m_repaints, repaints + 3);
}

TEST(StatusText, CustomAndCatalogueTexts)
{
    const UiTexts texts = smallTable();
    RecordingStatusLine line;
    StatusText status(texts, line);
    status.CustomStatusText = QStringLiteral("Config par défaut chargée");
    status.SetStatusText(0);
    EXPECT_EQ(line.m_text, status.CustomStatusText);
    // This holds the number of a text, not the text: 7000 is looked up as "Meteores". Code 21 puts
    // the name after text 6884 and code 24 puts it before text 6888.
    status.DynamicCatalogueNameText = 7000;
    status.SetStatusText(21);
    EXPECT_EQ(line.m_text, QStringLiteral("Catalogue dynamique Meteores"));
    status.SetStatusText(24);
    EXPECT_EQ(line.m_text, QStringLiteral("Meteores téléchargé"));
}

TEST(StatusText, CcdRotationUsesTheLocaleDecimalSeparator)
{
    // StatusText is given no locale, so the French one must be in force before the text is built.
    // The degree sign is added by the code, as text 7634 ends after the colon and its blank.
    qor::test::ScopedLocale french(QLocale(QLocale::French, QLocale::France));
    const UiTexts texts = smallTable();
    RecordingStatusLine line;
    StatusText status(texts, line);
    status.ccdRotation = [] { return 12.5f; };
    status.SetStatusText(27);
    EXPECT_EQ(line.m_text, QStringLiteral("Rotation CCD : 12,5°"));
}
