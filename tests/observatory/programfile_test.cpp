// Observation-program files: the exact bytes written, the round trip with "$$" and accents,
// damaged files (a whole program or a refusal with its place, never half a program), and a
// failed write that leaves the old file as it was.
#include "observatory/programs/programfile.h"

#include "core/textcodec.h"
#include "core/uitexts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

using namespace qor;
using namespace qor::observatory;

namespace {

// One sequence as the program line writes it: 26 items parted by ":", with no description among
// them. The tests damage it at its ends: chopped(2) drops the last ":0" and leaves 25 items, a
// trailing ":x" makes 27, and mid(1) lets another text take the place of the first "#".
const QString kSeq = QStringLiteral("#:#:light:o:#:0:0:0:#:L4:1:1:0:0:000:#:#:0:#:#:@:1:#:1:0:0");
// The six parts that come before the sequence count, each closed by ";". The two zeros in "i,0,0"
// match the zeros passed as the last two arguments of the build and write functions in these
// tests; other arguments there would no longer give this text.
const QString kHead = QStringLiteral("#:#;00000:#:#:#:i,0,0:s;p:c:s:#:#;#;#;0;");

// The count is written as given and not compared with the sequences, so a test can announce 3 and
// supply 2. Several sequences must already be joined by ";", and the result has no line end.
QString line(int count, const QString &sequences)
{
    return kHead + QString::number(count) + u';' + sequences + QStringLiteral(";$");
}

// The descriptions are chosen for the file tests: a line break, a typed "$$", and the characters
// "–", "€" and "œ", which Windows-1252 has and Latin-1 lacks. The program line carries no
// descriptions, so they go in as a list, the program's own first and then one per sequence.
ObservationProgram twoSequences()
{
    const auto r = ParseProgramString(line(2, kSeq + u';' + kSeq),
                                      {QStringLiteral("Nuit d'été\r\nM51, M101 – 2×"), QStringLiteral("Première"),
                                       QStringLiteral("Coût: 5$$ € ; œuvre")});
    EXPECT_TRUE(r.ok());
    return *r.program;
}

} // namespace

// A line break inside a description goes out as "$$", which keeps each description on a single
// "%%" line. A typed "$$" goes out unchanged and so looks the same in the file. The bytes are
// compared whole, so the line end after the last line counts too.
TEST(ProgramFile, WritesTheLinesInOrderInWindows1252)
{
    const QByteArray bytes = ProgramFileBytes(twoSequences(), 0, 0);
    const QByteArray expected = core::encodeWindows1252(
        QStringLiteral("&&2\r\n%%Nuit d'été$$M51, M101 – 2×\r\n%%Première\r\n%%Coût: 5$$ € ; œuvre\r\n") +
        line(2, kSeq + u';' + kSeq) + QStringLiteral("\r\n"));
    EXPECT_EQ(bytes, expected);
}

TEST(ProgramFile, RoundTripThroughAFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nuit"));
    const ObservationProgram p = twoSequences();
    const ProgramWriteResult w = WriteProgramFile(path, p, 0, 0);
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.saved, SnapshotOf(p, 0, 0));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("nuit")}); // no temporary left
    const ProgramFileResult r = ReadProgramFile(path, 0, 0);
    ASSERT_TRUE(r.ok());
    ObservationProgram expected = p;
    // A "$$" typed in a description comes back as a line break.
    expected.sequences[1][SeqDescription] = QStringLiteral("Coût: 5\r\n € ; œuvre");
    EXPECT_EQ(*r.program, expected);
    EXPECT_EQ(r.saved, SnapshotOf(expected, 0, 0));
    // A lone line feed of an edit box is written as a line break too, never as a new line.
    ObservationProgram lf = p;
    // Left raw, either character could end the "%%" line early and turn the rest of the
    // description into a line of its own. Both come back as "\r\n", so the text read is not the
    // text typed.
    lf.description = QStringLiteral("a\nb\rc");
    const ProgramFileResult back = ReadProgramText(ProgramFileBytes(lf, 0, 0), 0, 0);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.program->description, QStringLiteral("a\r\nb\r\nc"));
}

TEST(ProgramFile, DamagedFiles)
{
    const QString good = line(1, kSeq);
    struct Row {
        const char *name;
        QString text;
        int error;           // 0: loaded
        int errorLine = 0;   // the file's line of the fault
        int sequence = 0, field = 0;
    } rows[] = {
        {"written order", QStringLiteral("&&2\r\n%%P\r\n%%S1\r\n") + good + QStringLiteral("\r\n"), 0},
        {"line feeds only, no version", QStringLiteral("%%P\n") + good + QStringLiteral("\n"), 0},
        {"program line first", good + QStringLiteral("\r\n%%P\r\n%%S1\r\n"), 0},
        {"25 items", QStringLiteral("&&2\r\n%%P\r\n") + line(1, kSeq.chopped(2)) + QStringLiteral("\r\n"), 8452, 3, 1, 0},
        {"27 items", QStringLiteral("&&2\r\n") + line(1, kSeq + QStringLiteral(":x")), 8452, 2, 1, 0},
        {"count 0", line(0, kSeq), 8452, 1, 0, 1},
        {"count 51", line(51, kSeq), 8452, 1, 0, 1},
        {"count 999", line(999, kSeq), 8452, 1, 0, 1},
        {"missing parts", line(3, kSeq + u';' + kSeq), 8452, 1, 3, 0},
        {"bad @jd", line(1, QStringLiteral("2461000.5") + kSeq.mid(1)), 8452, 1, 1, SeqStartAfter},
        {"weather of 4", QStringLiteral("//c\r\n#:#;0000:#:#:#:#:#;p:c:s:#:#;#;#;0;1;") + kSeq, 6540, 2, 0, 1},
        {"no program line", QStringLiteral("&&2\r\n%%P\r\n%%S1\r\n// comment\r\n"), 8455},
        {"empty line first", QStringLiteral("\r\n") + good, 8455},
        {"empty line before the program", QStringLiteral("%%P\r\n\r\n") + good, 8455},
        {"empty file", QString(), 8455},
        {"two program lines: the later", line(1, QStringLiteral("x")) + QStringLiteral("\r\n") + good, 0},
    };
    // Error 8455 stands for a program line that was not reached: an empty line ends the search, so
    // even a good line behind it is not found. Of two program lines only the later is judged,
    // since the first one here is malformed and the file still loads.
    for (const Row &row : rows) {
        const ProgramFileResult r = ReadProgramText(core::encodeWindows1252(row.text), 0, 0);
        EXPECT_EQ(r.errorText, row.error) << row.name;
        EXPECT_EQ(r.ok(), row.error == 0) << row.name;
        if (row.error == 8452 || row.error == 6540) {
            EXPECT_EQ(r.lineError.line, row.errorLine) << row.name;
            EXPECT_EQ(r.lineError.sequence, row.sequence) << row.name;
            EXPECT_EQ(r.lineError.field, row.field) << row.name;
        }
    }
}

// With two sequences, D0 goes to the program, D1 and D2 to the sequences, and D3 to D59 have no
// owner. The snapshot from the reader keeps them all, while one taken from the loaded program
// cannot, so the two differ although the program strings are equal.
TEST(ProgramFile, SurplusDescriptionsCountAsAChange)
{
    QString text = QStringLiteral("&&2\r\n");
    for (int i = 0; i < 60; ++i)
        text += QStringLiteral("%%D%1\r\n").arg(i);
    text += line(2, kSeq + u';' + kSeq);
    const ProgramFileResult r = ReadProgramText(text.toLatin1(), 0, 0);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.program->description, QStringLiteral("D0"));
    EXPECT_EQ(r.program->sequences[1][SeqDescription], QStringLiteral("D2"));
    EXPECT_EQ(r.saved.programString, SnapshotOf(*r.program, 0, 0).programString);
    EXPECT_NE(r.saved.descriptions, SnapshotOf(*r.program, 0, 0).descriptions);
    EXPECT_TRUE(r.saved.descriptions.endsWith(QStringLiteral("D58D59")));
}

// The reader is not told the encoding. In Windows-1252 the "É" followed by "t" is not valid UTF-8,
// so the bytes themselves tell the two forms apart.
TEST(ProgramFile, Utf8AndWindows1252AreBothRead)
{
    const QString text = QStringLiteral("%%Été à Saint-Véran\r\n") + line(1, kSeq);
    for (const QByteArray &bytes : {text.toUtf8(), core::encodeWindows1252(text)}) {
        const ProgramFileResult r = ReadProgramText(bytes, 0, 0);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.program->description, QStringLiteral("Été à Saint-Véran"));
    }
}

TEST(ProgramFile, AFailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    core::UiTexts texts;
    // A folder that cannot be made: nothing is written, 8451 with the path.
    const QString blocked = dir.filePath(QStringLiteral("fichier.txt"));
    QFile f(blocked);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    const QString inside = blocked + QStringLiteral("/prog.tarv");
    const ProgramWriteResult w = WriteProgramFile(inside, twoSequences(), 0, 0);
    EXPECT_FALSE(w.ok);
    EXPECT_EQ(w.errorText, 8451);
    EXPECT_EQ(ProgramFileMessage(w.errorText, {}, inside, texts),
              QStringLiteral("Impossible d'ouvrir le fichier du programme d'observations TARV :\n") + inside);
    // With what happened: the folder is a file.
    EXPECT_EQ(w.systemError, ENOTDIR);
    EXPECT_EQ(ProgramFileMessage(w.errorText, {}, inside, texts, core::FileErrorText(texts, w.systemError)),
              QStringLiteral("Impossible d'ouvrir le fichier du programme d'observations TARV :\n") + inside
                  + QStringLiteral("\nUn élément du chemin n'est pas un dossier."));
    // The rename over the old entry fails (here a folder holding a file): it stays whole and
    // no temporary file is left behind.
    const QString old = dir.filePath(QStringLiteral("old.tarv"));
    ASSERT_TRUE(QDir().mkpath(old));
    QFile keep(old + QStringLiteral("/keep"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    EXPECT_FALSE(WriteProgramFile(old, twoSequences(), 0, 0).ok);
    EXPECT_TRUE(QFile::exists(old + QStringLiteral("/keep")));
    // The two entries are fichier.txt and the old.tarv folder; a temporary file left beside them
    // would make three.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
    // A missing file to read: 8451, nothing loaded.
    const ProgramFileResult r = ReadProgramFile(dir.filePath(QStringLiteral("absent.tarv")), 0, 0);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.errorText, 8451);
}

// The old content is far longer than the program, so a write that reused the file without
// shortening it would leave a tail of "z" and fail the comparison.
TEST(ProgramFile, ReplacingAFileKeepsNoTrace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.tarv"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(10000, 'z'));
    f.close();
    ASSERT_TRUE(WriteProgramFile(path, twoSequences(), 0, 0).ok);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), ProgramFileBytes(twoSequences(), 0, 0));
}
