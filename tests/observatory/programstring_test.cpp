// The program line: the example of a one-sequence program, random programs built, read back
// and built again, the faults the reader must report with their place, and the dates of the
// PC's local clock.
#include "observatory/programs/programdates.h"
#include "observatory/programs/programstring.h"

#include "core/uitexts.h"
#include "libraries/vur/vur.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <random>

using namespace qor;
using namespace qor::observatory;

namespace {

// Fills the fields by index, in the order of the enumeration and not of the line: "light" is at
// index 1 here but is the third item in kExample, behind the two date items. Index 0, the
// description, does not appear in the line at all, hence 27 fields for 26 items.
ObservationSequence exampleLight()
{
    ObservationSequence s;
    // The array takes its size from SequenceFieldCount. A surplus text would not compile, but a
    // missing one leaves a null pointer at the end that becomes an empty field, so a new field
    // needs its text here, in its place.
    const char *fields[SequenceFieldCount] = {"", "light", "#", "#", "o", "#", "0", "0", "0", "#", "L4", "1", "1", "0",
                                              "0", "000", "#", "#", "0", "#", "#", "@", "1", "#", "1", "0", "0"};
    for (int i = 0; i < SequenceFieldCount; ++i)
        s.texts[std::size_t(i)] = QString::fromUtf8(fields[i]);
    return s;
}

// The program that kExample spells out; the two must change together. The parking, cap and warm-up
// choices are numbers and not flags: shutdownParking and shutdownCap are 0 here, yet the third
// part of the line reads "p:c:s". Choices not set here keep their defaults.
ObservationProgram exampleProgram()
{
    ObservationProgram p;
    p.choices.startupParking = 1;
    p.choices.focuserInit = true;
    p.choices.fanStop = true;
    p.choices.shutdownParking = 0;
    p.choices.shutdownCap = 0;
    p.choices.shutdownWarmup = 1;
    p.choices.delaySequence = QStringLiteral("0");
    p.sequences.push_back(exampleLight());
    return p;
}

const QString kExample = QStringLiteral(
    "#:#;00000:#:#:#:i,0,0:s;p:c:s:#:#;#;#;0;1;#:#:light:o:#:0:0:0:#:L4:1:1:0:0:000:#:#:0:#:#:@:1:#:1:0:0;$");

// The distribution includes both ends, hence size() - 1; the list must hold at least one value.
// The result refers to an element of the list and lives no longer than it.
template <typename T>
const T &pick(std::mt19937 &rng, const std::vector<T> &v)
{
    return v[std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(rng)];
}

// Returns a copy, because the list that pick refers into ends with this call.
QString pickText(std::mt19937 &rng, std::initializer_list<const char *> choices)
{
    std::vector<QString> v;
    for (const char *c : choices)
        v.push_back(QString::fromUtf8(c));
    return pick(rng, v);
}

// A program using every form each field can take.
ObservationProgram randomProgram(std::mt19937 &rng)
{
    // Both ends are included: upTo(3) gives 0 to 3, and the count below, 1 + upTo(49), covers the
    // whole accepted range of 1 to 50 sequences.
    auto coin = [&] { return std::uniform_int_distribution<int>(0, 1)(rng) == 1; };
    auto upTo = [&](int n) { return std::uniform_int_distribution<int>(0, n)(rng); };
    ObservationProgram p;
    p.description = pickText(rng, {"", "Nuit d'été\r\nM51 et M101", "Programme"});
    ProgramChoices &c = p.choices;
    // A text that belongs to a choice is filled in only when that choice uses it, here the date
    // for value 2. The round trip compares whole programs, and a date set beside another value
    // would have no place in the line to come back from.
    c.roofOpen = upTo(3);
    if (c.roofOpen == 2)
        c.roofOpenDate = pickText(rng, {"2461023,5", "2461023,51234", ""});
    c.activateFan = coin();
    c.weatherMonitor = coin();
    // The items are drawn even when weatherMonitor is off, so the round trip also requires that
    // they are kept in that case.
    for (bool &b : c.weatherItems)
        b = coin();
    c.powerInstruments = coin();
    c.cameraTemp = upTo(2);
    // Comma and point are both drawn on purpose: the text must come back as it was typed, not
    // rewritten with one of the two.
    if (c.cameraTemp == 1)
        c.cameraTempAbsolute = pickText(rng, {"-20", "-12,5", "-7.5"});
    if (c.cameraTemp == 2)
        c.cameraTempRelative = pickText(rng, {"-25", "-30,5"});
    c.startupParking = upTo(1);
    c.focuserInit = coin();
    c.fanStop = coin();
    c.shutdownParking = upTo(1);
    c.shutdownCap = upTo(1);
    c.shutdownWarmup = upTo(2);
    c.shutdownPowerOff = coin();
    c.imageTransfer = coin();
    c.roofClose = coin();
    c.startDate = upTo(1);
    if (c.startDate == 1)
        c.startDateText = pickText(rng, {"2461024,0625", "2461024,1"});
    c.delaySequence = pickText(rng, {"0", "30", "12,5", ""});
    // The field texts below must stay free of ";", ":" and "$" and, apart from the description, of
    // line breaks. Building removes such characters, and the program read back would then differ
    // from the one drawn.
    const int count = 1 + upTo(49);
    for (int i = 0; i < count; ++i) {
        ObservationSequence s;
        s[SeqDescription] = pickText(rng, {"", "Galaxie M51 – « test »", "ligne 1\r\nligne 2"});
        s[SeqType] = pickText(rng, {"light", "dark", "bias", "flat", "focus"});
        s[SeqStartAfter] = pickText(rng, {"#", "@jd2461023.91667", "@jd"});
        s[SeqEndBefore] = pickText(rng, {"#", "@jd2461024.20833"});
        s[SeqCap] = pickText(rng, {"o", "c", "#"});
        s[SeqPosition] = pickText(rng, {"#", "05h34m32s+22d00'52\"", "23h59m59s-00d30'00\""});
        s[SeqCalibr] = pickText(rng, {"0", "1"});
        s[SeqCalibrBeforeFocus] = pickText(rng, {"0", "1"});
        s[SeqCalibrAfterMove] = pickText(rng, {"0", "1"});
        s[SeqCalibrExp] = pickText(rng, {"#", "5", "2.5"});
        s[SeqFilters] = pickText(rng, {"#", "L4", "N8", "@s(R1,G2,B3)", "@r(H5,O6,S7)"});
        s[SeqExpNum] = pickText(rng, {"", "10", "(10,10,10)"});
        s[SeqExpLen] = pickText(rng, {"#", "300", "(300,120.5,60)", "()"});
        s[SeqExpDelay] = pickText(rng, {"0", "2.5"});
        s[SeqBinning] = pickText(rng, {"0", "3", "(0,1,2)", "()", "#"});
        s[SeqAg] = pickText(rng, {"000", "111", "101"});
        s[SeqAgExp] = pickText(rng, {"#", "1.5"});
        s[SeqFocusMode] = pickText(rng, {"#", "e4", "a30", "t1.5", "ce", "cc"});
        s[SeqFocusBeginSequence] = pickText(rng, {"0", "1"});
        s[SeqFocusPos] = pickText(rng, {"#", "05h30m00s+21d00'00\"", "(05h30m00s+21d00'00\",05h31m00s+21d10'00\")"});
        s[SeqFocusExp] = pickText(rng, {"#", "5", "(5,6.5)"});
        s[SeqFolder] = pickText(rng, {"#", "@", "Nuit_été"});
        s[SeqFilePrefix] = pickText(rng, {"0", "1"});
        s[SeqFileRoot] = pickText(rng, {"#", "M51 à"});
        s[SeqFileIndex] = pickText(rng, {"#", "1", "007"});
        s[SeqSharedFolder] = pickText(rng, {"0", "1", "#"});
        s[SeqParkAndClose] = pickText(rng, {"0", "1"});
        p.sequences.push_back(s);
    }
    return p;
}

// The list that ParseProgramString takes beside the line, in the order it hands descriptions out:
// the program's first, then one per sequence. Without it the descriptions would come back empty
// and the comparison would fail.
QStringList descriptionsOf(const ObservationProgram &p)
{
    QStringList d{p.description};
    for (const auto &s : p.sequences)
        d << s[SeqDescription];
    return d;
}

} // namespace

TEST(ProgramString, ExampleLineBuildsAndReadsBack)
{
    EXPECT_EQ(BuildProgramString(exampleProgram(), 0.0f, 0.0f), kExample);
    const auto r = ParseProgramString(kExample, {});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r.program, exampleProgram());
    // Without the closing ";$", and with text behind it, the same program.
    EXPECT_EQ(*ParseProgramString(kExample.chopped(2), {}).program, exampleProgram());
    // Reading stops at the "$", so what follows the end mark cannot add a part or a sequence.
    EXPECT_EQ(*ParseProgramString(kExample + QStringLiteral("tarv_cmd_x;$"), {}).program, exampleProgram());
}

// The two numbers are arguments of the build and not part of the program. They are floats, and
// -0.1f is not exactly -0.1, so writing it with the digits of a double would show the difference;
// the line must say "-0.1".
TEST(ProgramString, FocuserValuesComeFromTheSettings)
{
    const QString line = BuildProgramString(exampleProgram(), 1.5f, -0.1f);
    EXPECT_TRUE(line.contains(QStringLiteral(":i,1.5,-0.1:"))) << qPrintable(line);
}

TEST(ProgramString, RandomProgramsRoundTrip)
{
    // A fixed seed, so that a failing program comes up again on the next run with the same
    // standard library.
    std::mt19937 rng(4901);
    for (int n = 0; n < 300; ++n) {
        const ObservationProgram p = randomProgram(rng);
        const QString line = BuildProgramString(p, 0.25f, 12.0f);
        const auto r = ParseProgramString(line, descriptionsOf(p));
        ASSERT_TRUE(r.ok()) << qPrintable(line);
        EXPECT_EQ(*r.program, p) << qPrintable(line);
        // The focuser numbers have to be given again with the same values: the program read back
        // equals p, which never held them.
        EXPECT_EQ(BuildProgramString(*r.program, 0.25f, 12.0f), line);
    }
}

// Building drops the separators and line breaks instead of refusing them: "a:b;c$d\r\ne" is
// written as "abcde". The single "$" counted is therefore the one that closes the line.
// CheckProgramFreeText is the check for typed text, and returns 10780 for a refused character or 0
// when there is none.
TEST(ProgramString, TypedSeparatorsNeverCutTheLine)
{
    ObservationProgram p = exampleProgram();
    p.choices.cameraTemp = 1;
    p.choices.cameraTempAbsolute = QStringLiteral("-20;$tarv_cmd_roof_open");
    p.choices.delaySequence = QStringLiteral("5:5");
    p.sequences[0][SeqFolder] = QStringLiteral("a:b;c$d\r\ne");
    p.sequences[0][SeqFileRoot] = QStringLiteral("M51;$");
    const QString line = BuildProgramString(p, 0, 0);
    EXPECT_EQ(line.count(u'$'), 1);
    EXPECT_TRUE(line.endsWith(QStringLiteral(";$")));
    const auto r = ParseProgramString(line, {});
    ASSERT_TRUE(r.ok()) << qPrintable(line);
    EXPECT_EQ(r.program->sequences[0][SeqFolder], QStringLiteral("abcde"));
    EXPECT_EQ(r.program->choices.cameraTempAbsolute, QStringLiteral("-20tarv_cmd_roof_open"));
    EXPECT_EQ(CheckProgramFreeText(QStringLiteral("a:b")), 10780);
    EXPECT_EQ(CheckProgramFreeText(QStringLiteral("Nuit_été 2")), 0);
}

TEST(ProgramString, FaultsNameTheirPlace)
{
    const QString head = QStringLiteral("#:#;00000:#:#:#:i,0,0:s;p:c:s:#:#;#;#;0;");
    const QString seq = QStringLiteral("#:#:light:o:#:0:0:0:#:L4:1:1:0:0:000:#:#:0:#:#:@:1:#:1:0:0");
    // The expected error lists the text number, the file's line, the part, the sequence and the
    // field. The line is 0 because there is no file. Seven parts come before the sequences, so
    // sequence 1 is part 8, and a missing sequence 3 is part 10.
    struct Row {
        QString line;
        ProgramLineError error;
    } rows[] = {
        {head + QStringLiteral("1;") + seq.chopped(2) + QStringLiteral(";$"), {8452, 0, 8, 1, 0}},       // 25 items
        {head + QStringLiteral("1;") + seq + QStringLiteral(":x;$"), {8452, 0, 8, 1, 0}},               // 27 items
        {head + QStringLiteral("0;") + seq + QStringLiteral(";$"), {8452, 0, 7, 0, 1}},                 // count 0
        {head + QStringLiteral("51;") + seq + QStringLiteral(";$"), {8452, 0, 7, 0, 1}},
        {head + QStringLiteral("999;") + seq + QStringLiteral(";$"), {8452, 0, 7, 0, 1}},
        {head + QStringLiteral("x;") + seq + QStringLiteral(";$"), {8452, 0, 7, 0, 1}},
        {head + QStringLiteral("3;") + seq + u';' + seq + QStringLiteral(";$"), {8452, 0, 10, 3, 0}}, // part missing
        {head + QStringLiteral("1;jd2:#") + seq.mid(3) + QStringLiteral(";$"), {8452, 0, 8, 1, SeqStartAfter}},
        {head + QStringLiteral("1;#:x") + seq.mid(3) + QStringLiteral(";$"), {8452, 0, 8, 1, SeqEndBefore}},
        {QStringLiteral("#:#;0000:#:#:#:#:#;p:c:s:#:#;#;#;0;1;") + seq, {6540, 0, 2, 0, 1}},
        {QStringLiteral("soon:#;00000:#:#:#:#:#;p:c:s:#:#;#;#;0;1;") + seq, {8452, 0, 1, 0, 1}},
        {QStringLiteral("#:#:#;00000:#:#:#:#:#;p:c:s:#:#;#;#;0;1;") + seq, {8452, 0, 1, 0, 0}},
        {QStringLiteral("#:#;00000:#:#:#:#:x;p:c:s:#:#;#;#;0;1;") + seq, {8452, 0, 2, 0, 6}},
        {QStringLiteral("#:#;00000:#:#:#:#:#;p:c:x:#:#;#;#;0;1;") + seq, {8452, 0, 3, 0, 3}},
        {QStringLiteral("#:#;00000:#:#:#:#:#;p:c:s:#:#;x;#;0;1;") + seq, {8452, 0, 4, 0, 1}},
        {QStringLiteral("#:#;00000:#:#:#:#:#;p:c:s:#:#;#;2461000.5;0;1;") + seq, {8452, 0, 5, 0, 1}},
        {QStringLiteral("#:#;00000:#:#"), {8452, 0, 3, 0, 0}},
        {QString(), {8452, 0, 2, 0, 0}},
    };
    // A missing part is reported before the content of those present. "#:#;00000:#:#" has too few
    // elements in part 2, yet the place given is part 3, the first one absent; the empty text
    // counts as one empty part, so part 2 is the first missing.
    for (const Row &row : rows) {
        const auto r = ParseProgramString(row.line, {});
        ASSERT_FALSE(r.ok()) << qPrintable(row.line);
        EXPECT_EQ(r.error, row.error) << qPrintable(row.line) << " part " << r.error.part << " seq "
                                      << r.error.sequence << " field " << r.error.field;
    }
    // Accepted forms: "@jd" alone, letters recognised by their first character, an empty
    // ExpNum still an item.
    const auto ok = ParseProgramString(
        QStringLiteral("@jd:f;11010:p:@-25:p:i:stop;#:#:#:p:t;c;@jd;;2;") + seq + u';' +
            QStringLiteral("@jd:#:light:o:#:0:0:0:#:@s(R1,G2)::(300,300):0:(0,0):000:#:#:0:#:#:@:1:#:1:0:0;$"),
        {QStringLiteral("P"), QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("surplus")});
    ASSERT_TRUE(ok.ok());
    // A bare "@jd" still selects the dated opening, choice 2, and leaves its date empty.
    EXPECT_EQ(ok.program->choices.roofOpen, 2);
    EXPECT_EQ(ok.program->choices.roofOpenDate, QString());
    // The "@" marks the relative temperature and is not kept in the text. The same number without
    // it would be an absolute one, choice 1.
    EXPECT_EQ(ok.program->choices.cameraTemp, 2);
    EXPECT_EQ(ok.program->choices.cameraTempRelative, QStringLiteral("-25"));
    EXPECT_TRUE(ok.program->choices.fanStop);
    EXPECT_EQ(ok.program->sequences.size(), 2u);
    EXPECT_EQ(ok.program->sequences[1][SeqExpNum], QString());
    // The fourth description has no sequence to go to and is passed over without an error.
    EXPECT_EQ(ok.program->sequences[1][SeqDescription], QStringLiteral("S2"));
}

// A fault in a sequence is named by sequence and field, and its part number, 9 here, is left out.
// With sequence 0 the text gives the part and the element instead.
TEST(ProgramString, ErrorTextNamesLineSequenceAndField)
{
    core::UiTexts texts;
    EXPECT_EQ(ProgramLineErrorText({8452, 4, 9, 2, SeqFilters}, texts),
              QStringLiteral("Erreur de syntaxe dans le programme d'observation TARV\nLigne 4, séquence 2, champ 10."));
    EXPECT_EQ(ProgramLineErrorText({6540, 3, 2, 0, 1}, texts),
              QStringLiteral("Longueur incorrecte du string de surveillance météo\nLigne 3, partie 2, élément 1."));
}

// The accepted form is an optional sign, digits and at most one comma or point, which may come
// last as in "30.". Exponents, spaces and separators of the program line are refused.
TEST(ProgramString, NumbersOfThePauseAndTemperatures)
{
    for (const char *good : {"0", "12", "-12,5", "+3.25", "30."})
        EXPECT_TRUE(ReadsAsProgramNumber(QString::fromUtf8(good))) << good;
    for (const char *bad : {"", "-", "1,2,3", "1.2.3", "abc", "1e3", " 5", "5;"})
        EXPECT_FALSE(ReadsAsProgramNumber(QString::fromUtf8(bad))) << bad;
}

// 0.81 of a day is 69984 seconds, hence 19:26:24. The tolerance of 1e-9 is about two steps of a
// double of this size. The comparison with 900 milliseconds shows that fractions of a second are
// dropped, not rounded up.
TEST(ProgramDates, JulianDaysOfTheLocalClock)
{
    // Meeus, Astronomical Algorithms, example 7.a: 1957 October 4.81 = JD 2436116.31.
    const QDateTime sputnik(QDate(1957, 10, 4), QTime(19, 26, 24));
    EXPECT_NEAR(JulianDayOfLocalClock(sputnik), 2436116.31, 1e-9);
    // No zone conversion: the clock's fields are taken as they stand, whatever its zone.
    EXPECT_EQ(JulianDayOfLocalClock(QDateTime(QDate(2024, 12, 25), QTime(21, 30, 0, 900), QTimeZone::utc())),
              JulianDayOfLocalClock(QDateTime(QDate(2024, 12, 25), QTime(21, 30, 0))));
    const QLocale fr(QLocale::French, QLocale::France);
    const QString text = PresentJulianDayText(QDateTime(QDate(2024, 12, 25), QTime(21, 30, 0)), fr);
    // 21:30 is 0.89583 of a day after midnight, and midnight is 2460669.5 because Julian days
    // begin at noon.
    EXPECT_EQ(text, QStringLiteral("2460670,39583"));
    // Five decimals put this text about 0.3 second before 21:30:00, so the label has to round to
    // the nearest second; cutting the fraction would show 21:29:59.
    EXPECT_EQ(ProgramDateLabel(text, fr, 0), QStringLiteral("25/12/2024 21:30:00"));
    EXPECT_EQ(ProgramDateLabel(text, fr, 1), QStringLiteral("12/25/2024 21:30:00"));
    // The program line's reader gives dates back with a comma, whatever the locale.
    EXPECT_EQ(ProgramDateLabel(text, QLocale::c(), 0), QStringLiteral("25/12/2024 21:30:00"));
    EXPECT_EQ(ProgramDateLabel(QStringLiteral("2460670.39583"), fr, 0), QStringLiteral("25/12/2024 21:30:00"));
    EXPECT_EQ(ProgramDateLabel(QStringLiteral(""), fr, 0), std::nullopt);
    EXPECT_EQ(ProgramDateLabel(QStringLiteral("demain"), fr, 0), std::nullopt);
    // The text has one to five decimals: a whole day keeps ",0", further trailing zeros go, and a
    // sixth decimal is rounded, .123456 to ,12346. The thousands are not grouped, although the
    // French locale would do so by default.
    struct Row {
        double jd;
        const char *text;
    } rows[] = {{2461023.5, "2461023,5"}, {2461023.0, "2461023,0"}, {2461023.123456, "2461023,12346"}, {2461023.10001, "2461023,10001"}};
    for (const Row &r : rows)
        EXPECT_EQ(FormatProgramJulianDay(r.jd, fr), QString::fromUtf8(r.text));
    EXPECT_EQ(FormatProgramJulianDay(2461023.5, QLocale::c()), QStringLiteral("2461023.5"));
    // Every whole second of a day comes back from its five-decimal text.
    for (int s = 0; s < 86400; s += 37) {
        // Five decimals are steps of 0.864 second, so the text is at most 0.432 second off and
        // rounding finds the right second again. With four decimals it would not. The step of 37
        // samples the day with changing seconds and minutes.
        const QDateTime t(QDate(2026, 3, 1), QTime(0, 0).addSecs(s));
        EXPECT_EQ(ProgramDateLabel(PresentJulianDayText(t, fr), fr, 2), t.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
    }
}

TEST(ProgramDates, LegalJulianDayToUtSecondOfDay)
{
    // 2026-03-01 22:00:00 legal time.
    const double jd = 2461100.5 + 22.0 / 24.0;
    // The zone is in hours, positive east of Greenwich, and is subtracted: 22:00 at +1 is 21:00
    // UT. At -3 the sum is 25 hours and wraps to 1; half past midnight at +2 gives -5400 seconds
    // and wraps to the evening before.
    EXPECT_EQ(LegalJulianDayToUtSecondOfDay(jd, 1.0), 21 * 3600);
    EXPECT_EQ(LegalJulianDayToUtSecondOfDay(jd, -3.0), 1 * 3600);     // past midnight UT
    EXPECT_EQ(LegalJulianDayToUtSecondOfDay(2461100.5 + 0.5 / 24.0, 2.0), 86400 - 5400); // before

    // The same seconds as the library's full date conversion gives them, over random days,
    // the half-millisecond and half-second edges, the end of a day and refused days.
    const auto reference = [](double jd, double zone) {
        // The slow way, through a full calendar date. A second that rounds up to 60 needs no
        // carry, because hours, minutes and seconds are added up as seconds before the zone is
        // taken off.
        vur::DateRecord r;
        vur::JulianDay2Date(jd, 1, r);
        long s = long(r.Hour) * 3600 + long(r.Minute) * 60 + long(vur::NearestInt(r.Second)) -
                 long(vur::NearestInt(zone * 3600.0));
        // One step each way is enough: the zones used lie between -12 and +14 hours, so the sum is
        // never more than a day outside the range. A last half second that rounds up to 86400
        // becomes 0.
        if (s >= 86400)
            s -= 86400;
        if (s < 0)
            s += 86400;
        return int(s);
    };
    std::mt19937_64 rng(49);
    std::uniform_real_distribution<double> day(2400000.0, 2500000.0), fraction(0, 1);
    std::vector<double> days = {0.0, -1.0, std::nan(""), 2461100.5 - 0.5 / 86400000.0, 2461100.5 + 0.5 / 86400.0,
                                2461100.4999999999, 2461101.0 + 1.5 / 86400.0, 2461100.5 + 59.5 / 86400.0};
    // Odd rounds take any fraction of a day. Even rounds take a multiple of 1/172800 day, half a
    // second, so that many of them fall right on the edge where rounding could go either way.
    for (int i = 0; i < 20000; ++i)
        days.push_back(std::floor(day(rng)) + (i % 2 ? fraction(rng) : std::round(fraction(rng) * 172800) / 172800));
    for (double jd : days)
        for (double zone : {0.0, 1.0, -3.5, 5.75, 14.0, -12.0})
            ASSERT_EQ(LegalJulianDayToUtSecondOfDay(jd, zone), reference(jd, zone)) << std::setprecision(17) << jd << ' ' << zone;
}
