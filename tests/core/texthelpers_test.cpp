#include "core/texthelpers.h"

#include "core/messages.h"
#include "support/testsupport.h"

#include <QFontDatabase>
#include <gtest/gtest.h>

using namespace qor::core;

namespace {

struct TextTestCase {
    const char *name;
    QString text;
    bool isSignedInteger;
    bool isHexNumber;
    bool isSignedDecimal;
};

void PrintTo(const TextTestCase &c, std::ostream *os) { *os << c.name; }

class NumericTextTests : public ::testing::TestWithParam<TextTestCase> {};

TEST_P(NumericTextTests, AnswerEachTest)
{
    const auto &c = GetParam();
    EXPECT_EQ(IsSignedInteger(c.text), c.isSignedInteger) << "IsSignedInteger";
    EXPECT_EQ(IsHexNumber(c.text), c.isHexNumber) << "IsHexNumber";
    EXPECT_EQ(IsSignedDecimal(c.text), c.isSignedDecimal) << "IsSignedDecimal";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NumericTextTests,
    ::testing::Values(
        //                   name                 text       int    hex    decimal
        TextTestCase{"Empty", "", false, false, false},
        TextTestCase{"PlusAlone", "+", false, false, false},
        TextTestCase{"MinusAlone", "-", false, false, false},
        TextTestCase{"PlusZero", "+0", true, false, true},
        TextTestCase{"Unbounded", "99999", true, true, true},
        TextTestCase{"LeadingZeros", "007", true, true, true},
        TextTestCase{"LeadingBlank", " 12", false, false, false},
        TextTestCase{"TrailingBlank", "12 ", false, false, false},
        TextTestCase{"SignInside", "1-2", false, false, false},
        TextTestCase{"Tab", "1\t", false, false, false},
        TextTestCase{"HexMixedCase", "1aF9c", false, true, false},
        TextTestCase{"HexPrefix", "0x1F", false, false, false},
        TextTestCase{"HexLetterG", "1g", false, false, false},
        TextTestCase{"PointAlone", ".", false, false, true},
        TextTestCase{"PointFirst", ".5", false, false, true},
        TextTestCase{"PointLast", "5.", false, false, true},
        TextTestCase{"SignThenPoint", "-.5", false, false, true},
        TextTestCase{"MinusPointOnly", "-.", false, false, false},
        TextTestCase{"TwoPoints", "1.2.3", false, false, false},
        TextTestCase{"Comma", "1,5", false, false, false},
        TextTestCase{"NegativeDecimal", "-12.25", false, false, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(NumericText, IsDoubleAndIsSingleFollowTheLocaleSeparator)
{
    const QLocale c = QLocale::c();
    const QLocale fr(QLocale::French, QLocale::France);
    EXPECT_TRUE(IsDouble("1.5", c));
    EXPECT_FALSE(IsDouble("1,5", c));
    EXPECT_TRUE(IsDouble("1,5", fr));
    EXPECT_FALSE(IsDouble("abc", c));
    EXPECT_TRUE(IsDouble("1e300", c));
    EXPECT_FALSE(IsSingle("1e300", c)) << "beyond the float range";
    EXPECT_TRUE(IsSingle("-2.5E3", c));
}

TEST(NumericText, IsNonZeroReturnsOneNotMinusOne)
{
    EXPECT_EQ(IsNonZero(7), 1);
    EXPECT_EQ(IsNonZero(-3), 1);
    EXPECT_EQ(IsNonZero(0), 0);
}

TEST(NumericText, FontNamesComeFromTheFontDatabase)
{
    const QStringList families = QFontDatabase::families();
    if (!families.isEmpty()) {
        EXPECT_TRUE(IsValidFontName(families.front().toUpper()));
    }
    EXPECT_FALSE(IsValidFontName("Pas Une Police 8472"));
    EXPECT_FALSE(IsValidFontName(""));
}

// ---- Validation ----

constexpr int kEmpty = 1001, kNotNumber = 1002, kRange = 1003;

UiTexts validationTexts()
{
    return UiTexts::fromTsv("3\tQor\n60\tErreur interne\n61\tN° de message inconnu: \n62\tou\n"
                            "1001\tvide\n1002\tpas un nombre\n1003\thors limites\n");
}

struct ValidationCase {
    const char *name;
    QString text;
    bool valid;
    QString message; // empty when no box
};

void PrintTo(const ValidationCase &c, std::ostream *os) { *os << c.name; }

class ValidateInteger : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(ValidateInteger, ShowsAtMostOneWarning)
{
    const UiTexts texts = validationTexts();
    RecordingMessageSink sink;
    Messages messages(texts, sink);
    const auto &c = GetParam();
    EXPECT_EQ(ValidateIntegerText(messages, c.text, kEmpty, kNotNumber, kRange, 0, 100), c.valid);
    if (c.message.isEmpty()) {
        EXPECT_TRUE(sink.boxes().empty());
    } else {
        ASSERT_EQ(sink.boxes().size(), 1u);
        EXPECT_EQ(sink.boxes()[0].text, c.message);
        EXPECT_EQ(sink.boxes()[0].icon, MessageIcon::Warning);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValidateInteger,
    ::testing::Values(ValidationCase{"UpperBound", "100", true, ""},
                      ValidationCase{"LowerBound", "0", true, ""},
                      ValidationCase{"BeyondShortIsRange", "40000", false, "hors limites"},
                      ValidationCase{"HugeDigitsIsRange", "99999999999999999999", false, "hors limites"},
                      ValidationCase{"AboveMaximum", "101", false, "hors limites"},
                      ValidationCase{"BelowMinimum", "-1", false, "hors limites"},
                      ValidationCase{"Letters", "abc", false, "pas un nombre"},
                      ValidationCase{"Blank", " ", false, "pas un nombre"},
                      ValidationCase{"Empty", "", false, "vide"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ValidateSingle, BoundsInclusiveAndLocaleSeparator)
{
    const UiTexts texts = validationTexts();
    RecordingMessageSink sink;
    Messages messages(texts, sink);
    const QLocale fr(QLocale::French, QLocale::France);
    EXPECT_TRUE(ValidateSingleText(messages, "2,5", kEmpty, kNotNumber, kRange, 2.5f, 3.0f, fr));
    EXPECT_TRUE(sink.boxes().empty());
    EXPECT_FALSE(ValidateSingleText(messages, "3,01", kEmpty, kNotNumber, kRange, 2.5f, 3.0f, fr));
    EXPECT_FALSE(ValidateSingleText(messages, "2.5x", kEmpty, kNotNumber, kRange, 0, 3, QLocale::c()));
    EXPECT_FALSE(ValidateSingleText(messages, "", kEmpty, kNotNumber, kRange, 0, 3, QLocale::c()));
    ASSERT_EQ(sink.boxes().size(), 3u);
    EXPECT_EQ(sink.boxes()[0].text, "hors limites");
    EXPECT_EQ(sink.boxes()[1].text, "pas un nombre");
    EXPECT_EQ(sink.boxes()[2].text, "vide");
}

// ---- Decimal separator ----

TEST(DecimalSeparator, CommaToDotAndBackReplaceOnlyTheFirst)
{
    EXPECT_EQ(CommaToDot("1,2,3"), "1.2,3");
    EXPECT_EQ(CommaToDot("12"), "12");
    EXPECT_EQ(DotToComma("1.2.3"), "1,2.3");
}

TEST(DecimalSeparator, ToLocaleDecimalRewritesEveryForeignCharacter)
{
    QString text = "-1.5E-3";
    EXPECT_FALSE(UsesLocaleDecimal(text, ","));
    EXPECT_EQ(ToLocaleDecimal(text, ","), "-1,5E-3");
    EXPECT_EQ(text, "-1,5E-3") << "the caller's text is rewritten";
    EXPECT_TRUE(UsesLocaleDecimal(text, ","));
    EXPECT_TRUE(UsesLocaleDecimal("", ","));

    QString grouped = "1 234.5";
    EXPECT_EQ(ToLocaleDecimal(grouped, ","), "1,234,5");
}

TEST(DecimalSeparator, ParseLocaleAcceptsBothSeparators)
{
    const QLocale fr(QLocale::French, QLocale::France);
    QString dotted = "12.25";
    EXPECT_DOUBLE_EQ(ParseDoubleLocale(dotted, ",", fr).value(), 12.25);
    EXPECT_EQ(dotted, "12,25");
    QString commaed = "-0,5";
    EXPECT_FLOAT_EQ(ParseSingleLocale(commaed, ",", fr).value(), -0.5f);
    QString grouped = "1 234.5";
    EXPECT_FALSE(ParseDoubleLocale(grouped, ",", fr).has_value()) << "grouping blank breaks it";
    QString c = "3,75";
    EXPECT_DOUBLE_EQ(ParseDoubleLocale(c, ".", QLocale::c()).value(), 3.75);
}

TEST(DecimalSeparator, LocaleStrings)
{
    EXPECT_EQ(GetLocaleString(QLocale(QLocale::French, QLocale::France),
                              LocaleInformation::DecimalSeparator),
              ",");
    EXPECT_EQ(GetLocaleString(QLocale::c(), LocaleInformation::DecimalSeparator), ".");
    EXPECT_FALSE(InitLocaleInfo().isEmpty());
}

// ---- Splitting and trimming ----

struct SplitCase {
    const char *name;
    QString text;
    QString separator;
    bool trim;
    QStringList parts;
};

void PrintTo(const SplitCase &c, std::ostream *os) { *os << c.name; }

class SplitTests : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTests, GivesTheParts)
{
    const auto &c = GetParam();
    EXPECT_EQ(Split(c.text, c.separator, c.trim), c.parts)
        << "got: " << Split(c.text, c.separator, c.trim).join("|").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTests,
    ::testing::Values(
        SplitCase{"Empty", "", ",", false, {""}},
        SplitCase{"Simple", "a,b,c", ",", false, {"a", "b", "c"}},
        SplitCase{"TwoInARow", "a,,b", ",", false, {"a", "", "b"}},
        SplitCase{"LeadingAndTrailing", ",a,", ",", false, {"", "a", ""}},
        SplitCase{"TrimLeadingOnly", " a , b ", ",", true, {"a ", "b "}},
        SplitCase{"NoTrim", " a , b", ",", false, {" a ", " b"}},
        SplitCase{"LongSeparator", "1<>2<>3", "<>", false, {"1", "2", "3"}},
        SplitCase{"CaseSensitive", "aXbxc", "x", false, {"aXb", "c"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Trimming, BlanksOnlyNeverTabs)
{
    EXPECT_EQ(TrimOneLeadingBlank("  a"), " a");
    EXPECT_EQ(TrimLeadingBlanks("  \ta "), "\ta ");
    EXPECT_EQ(TrimTrailingBlanks(" a\t  "), " a\t");
    EXPECT_EQ(TrimBlanks("   a b   "), "a b");
    EXPECT_EQ(TrimBlanks("    "), "");
    EXPECT_EQ(CollapseDoubleBlanks("a    b  c d"), "a b c d");
    EXPECT_EQ(PadRight("abc", 2), "abc");
    EXPECT_EQ(PadRight("abc", 5), "abc  ");
    EXPECT_EQ(CutAtNul("abc"), "abc");
    EXPECT_EQ(CutAtNul(QString(QChar(0)) + "abc"), "");
    EXPECT_EQ(CutAtNul(QString("ab") + QChar(0) + "c"), "ab");
    EXPECT_EQ(StripTrailingBackslash("/data/qor/"), "/data/qor");
    EXPECT_EQ(StripTrailingBackslash("C:\\qor\\"), "C:\\qor");
    EXPECT_EQ(StripTrailingBackslash("/data/qor"), "/data/qor");
    EXPECT_EQ(ReplaceFirst("a-b-c", "-", "+"), "a+b-c");
    EXPECT_EQ(ReplaceFirst("abc", "x", "+"), "abc");
}

// One field of a ";"-separated list file: separators and line breaks cannot split it, and
// what the reader drops before a field is dropped (blanks; TABs too for the image table).
TEST(Trimming, ListFieldTextKeepsTheFieldOneField)
{
    const struct {
        const char *name, *text;
        bool tabs;
        const char *field;
    } rows[] = {
        {"separator", "M 31; galaxie", false, "M 31. galaxie"},
        {"line breaks", "a\r\nb\rc\nd", false, "a b c d"},
        {"leading blanks", "   NGC 7000 ", false, "NGC 7000 "},
        {"leading TAB kept", " \t M 42", false, "\t M 42"},
        {"leading TAB dropped", " \t M 42", true, "M 42"},
        {"break first", "\r\n\tx", true, "x"},
        {"nothing left", " ; ", true, ". "},
    };
    for (const auto &r : rows)
        EXPECT_EQ(ListFieldText(QString::fromLatin1(r.text), r.tabs), QString::fromLatin1(r.field)) << r.name;
}

TEST(Quotes, DoubleAndUndoubleApostrophesRoundTrip)
{
    const QString name = "L'Étoile d'or";
    EXPECT_EQ(DoubleQuotes(name), "L''Étoile d''or");
    EXPECT_EQ(UndoubleQuotes(DoubleQuotes(name)), name);
    EXPECT_EQ(UndoubleQuotes("''''"), "''");
}

// ---- Byte arrays ----

TEST(ByteArrays, StringToByteArrayFillsAndCuts)
{
    EXPECT_EQ(StringToByteArray("AB", 4), (std::vector<std::uint8_t>{65, 66, 0, 0}));
    EXPECT_EQ(StringToByteArray("ABCDE", 3), (std::vector<std::uint8_t>{65, 66, 67}));
    EXPECT_EQ(StringToByteArray("é€", 2), (std::vector<std::uint8_t>{0xE9, 0x80}))
        << "Windows-1252 codes";
    EXPECT_EQ(StringToByteArray(QString(QChar(0x4E2D)), 1), (std::vector<std::uint8_t>{'?'}));
}

TEST(ByteArrays, ByteArrayToStringKeepsNulAndReadsWindows1252)
{
    const QString text = ByteArrayToString({0x45, 0x80, 0, 0x41}, 4);
    EXPECT_EQ(text.size(), 4);
    EXPECT_EQ(text.at(1), QChar(0x20AC));
    EXPECT_EQ(CutAtNul(text), QString("E") + QChar(0x20AC));
    EXPECT_EQ(ByteArrayToString({0x41, 0x42}, 10), "AB") << "never reads past the array";
}

} // namespace
