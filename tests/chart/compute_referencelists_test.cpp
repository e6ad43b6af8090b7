/*
 * Exercises the loaders of constellation names, catalogue addresses and colour lookup with small
 * files written to a temporary directory, then reads back the filled tables. A file with a
 * malformed line is refused whole: names and colours fall back to the built-in tables, addresses
 * to empty strings. The sorted name list is built from a table that has been loaded first, and
 * positions and codes are checked as inverses of each other.
 */
#include "chart/compute/referencelists.h"
#include "core/uitexts.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::chart;

namespace {

// GoogleTest builds a new fixture for each test, so the directory and the table start fresh there,
// but both persist between the cases looped over inside one test.
struct ListsFixture : ::testing::Test {
    QString write(const char *name, const QByteArray &content)
    {
        const QString path = dir.path() + QLatin1Char('/') + QLatin1String(name);
        QFile f(path);
        // WriteOnly truncates, so cases that reuse a file name do not see the previous content.
        // The QFile destructor closes and flushes the file before the caller opens the returned
        // path.
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }
    // 88 lines "LatinK,AbK,GenK,FrK" joined by CR LF.
    QByteArray constellationFile(const QByteArray &separator = ",")
    {
        QByteArray out = "# noms des constellations\r\n";
        for (int k = 0; k < 88; ++k) {
            // The separator goes before every line but the first, so the content ends without a
            // line end and callers can append either one or a further line.
            if (k)
                out += "\r\n";
            out += "Latin" + QByteArray::number(k) + separator + "Ab" + QByteArray::number(k) + separator + "Gen"
                   + QByteArray::number(k) + separator + "Fr" + QByteArray::number(k);
        }
        return out;
    }

    QTemporaryDir dir;
    core::UiTexts texts;
    ConstellationNameTable table;
};

} // namespace

TEST_F(ListsFixture, BuiltInNamesAreTheIauList)
{
    LoadConstellationNames(table, dir.path() + QStringLiteral("/absent.txt"), texts);
    EXPECT_EQ(table.LatinNames[0], QStringLiteral("Andromeda"));
    EXPECT_EQ(table.Abbreviations[8], QStringLiteral("Boo"));
    EXPECT_EQ(table.LatinNames[8], QStringLiteral("Boötes"));
    EXPECT_EQ(table.Genitives[8], QStringLiteral("Boötis"));
    EXPECT_EQ(table.LatinNames[59], QStringLiteral("Orion"));
    EXPECT_EQ(table.FrenchNames[19], QStringLiteral("Grand Chien"));
    EXPECT_EQ(table.Genitives[29], QStringLiteral("Canum Venaticorum"));
    EXPECT_EQ(table.LatinNames[73], QStringLiteral("Serpens"));
    EXPECT_EQ(table.Abbreviations[87], QStringLiteral("Vul"));
    for (int k = 0; k < 88; ++k)
        EXPECT_FALSE(table.Genitives[k].isEmpty()) << k;
    // Codes follow the abbreviations compared without regard to case.
    for (int k = 1; k < 88; ++k)
        EXPECT_LT(table.Abbreviations[k - 1].compare(table.Abbreviations[k], Qt::CaseInsensitive), 0) << k;
}

TEST_F(ListsFixture, ConstellationFileIsAllOrNothing)
{
    struct Case {
        const char *name;
        QByteArray content;
        bool taken;
    };
    QByteArray withEmptyLine = constellationFile();
    withEmptyLine.replace("Fr3\r\n", "Fr3\r\n\r\n");
    QByteArray tooMany = constellationFile() + "\r\nExtra,Ext,Extrae,Extra";
    QByteArray threeFields = constellationFile();
    threeFields.replace("Latin5,Ab5,Gen5,Fr5", "Latin5,Ab5,Gen5");
    const Case cases[] = {
        {"comment_and_88_lines", constellationFile(), true},
        {"blanks_after_commas", constellationFile(", "), true},
        {"trailing_line_end", constellationFile() + "\r\n", true},
        {"empty_line_between", withEmptyLine, false},
        {"89_lines", tooMany, false},
        {"three_fields", threeFields, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset, the Latin0 names left by one accepted case would satisfy the checks
        // of the next even if nothing had been loaded.
        table = ConstellationNameTable{};
        LoadConstellationNames(table, write("constellations_fr.txt", c.content), texts);
        if (c.taken) {
            EXPECT_EQ(table.LatinNames[0], QStringLiteral("Latin0"));
            // In the case with blanks after commas this also shows that the blank before the field
            // is dropped.
            EXPECT_EQ(table.FrenchNames[87], QStringLiteral("Fr87"));
            EXPECT_EQ(table.Abbreviations[5], QStringLiteral("Ab5"));
        } else {
            EXPECT_EQ(table.LatinNames[0], QStringLiteral("Andromeda"));
            EXPECT_EQ(table.FrenchNames[87], QStringLiteral("Renard"));
        }
    }
}

TEST_F(ListsFixture, ShortFileIsTakenAsFarAsItGoes)
{
    LoadConstellationNames(table, write("c.txt", "Alpha,Alp,Alphae,Alpha fr\r\nBeta,Bet,Betae,Béta"), texts);
    EXPECT_EQ(table.FrenchNames[1], QStringLiteral("Béta"));
    // Entries past the end of a short file stay empty; they are not filled from the built-in
    // names.
    EXPECT_TRUE(table.LatinNames[2].isEmpty());
}

TEST_F(ListsFixture, ActiveListIsSortedInTheNamingMode)
{
    LoadConstellationNames(table, QString(), texts);
    BuildConstellationNameList(table, 1);
    // Slot 1 is a blank entry with code -1, so the 88 constellations occupy slots 2 to 89.
    EXPECT_TRUE(table.ActiveNames[1].isEmpty());
    EXPECT_EQ(table.ActiveNames[2], QStringLiteral("And"));
    EXPECT_EQ(table.ActiveNames[3], QStringLiteral("Ant"));
    EXPECT_EQ(table.ActiveNames[4], QStringLiteral("Aps"));
    EXPECT_EQ(table.ActiveCodes[1], -1);
    EXPECT_EQ(table.ConstellationListChanged, -1);

    // Mode 1 listed the abbreviations, mode 2 lists the French names.
    BuildConstellationNameList(table, 2);
    EXPECT_EQ(table.ActiveNames[2], QStringLiteral("Aigle"));
    EXPECT_EQ(table.ActiveNames[3], QStringLiteral("Andromède"));
    // ActivePositions goes from code to slot and ActiveCodes from slot to code: Aigle has code 3
    // and stands in slot 2. The loop below checks the remaining slots.
    EXPECT_EQ(table.ActivePositions[3], 2);
    EXPECT_EQ(table.ActiveCodes[2], 3);
    EXPECT_EQ(table.activeName(59), QStringLiteral("Orion"));
    // French collation: accented letters sort with their base letter ("Écu" stands as "Ecu").
    for (int j = 3; j <= 89; ++j)
        EXPECT_EQ(table.ActivePositions[table.ActiveCodes[j]], j);
    const int cepheus = table.ActivePositions[15]; // Céphée
    const int centaurus = table.ActivePositions[14]; // Centaure
    // With é counted as e, the third letters decide: n before p.
    EXPECT_LT(centaurus, cepheus);
    EXPECT_LT(table.ActivePositions[12], table.ActivePositions[13]); // Carène < Cassiopée
}

TEST_F(ListsFixture, EqualNamesKeepTheirCodeOrder)
{
    QByteArray content;
    // Codes 0 to 2 share one name; the others run from Z103 to Z187, distinct and sorted after it.
    for (int k = 0; k < 88; ++k)
        content += "L,A,G," + QByteArray(k < 3 ? "Même" : "Z" + QByteArray::number(100 + k)) + "\r\n";
    LoadConstellationNames(table, write("c.txt", content), texts);
    BuildConstellationNameList(table, 2);
    EXPECT_EQ(table.ActiveCodes[2], 0);
    EXPECT_EQ(table.ActiveCodes[3], 1);
    EXPECT_EQ(table.ActiveCodes[4], 2);
}

TEST_F(ListsFixture, DynamicCatalogueAddresses)
{
    DynamicCatalogueAddresses a;
    LoadDynamicCatalogueList(a, write("d.txt", "# extra\r\narasbeam http://a/b\r\nunknown http://x\r\nmeteor http://m1\r\nmeteor http://m2\r\n"));
    EXPECT_EQ(a.beStars, QStringLiteral("http://a/b"));
    EXPECT_TRUE(a.exoplanetTransits.isEmpty());
    // For a repeated key the last line wins; the unknown key is ignored without spoiling the file.
    EXPECT_EQ(a.meteorShowers, QStringLiteral("http://m2"));

    // In turn: two blanks between the fields, a leading blank, a third field, and an empty line
    // between two good ones.
    const char *broken[] = {"meteor  http://m\r\n", " meteor http://m\r\n", "meteor http://m extra\r\n",
                            "arasbeam http://a\r\n\r\nmeteor http://m\r\n"};
    for (const char *content : broken) {
        SCOPED_TRACE(content);
        LoadDynamicCatalogueList(a, write("d.txt", content));
        // The first pass also shows that the address left by the earlier load is cleared.
        EXPECT_TRUE(a.beStars.isEmpty());
        EXPECT_TRUE(a.meteorShowers.isEmpty());
    }
    // Keys are compared exactly.
    LoadDynamicCatalogueList(a, write("d.txt", "Meteor http://m\r\n"));
    EXPECT_TRUE(a.meteorShowers.isEmpty());
    // Planted so that the next check proves a missing file empties the list.
    a.meteorShowers = QStringLiteral("kept");
    LoadDynamicCatalogueList(a, dir.path() + QStringLiteral("/absent"));
    EXPECT_TRUE(a.meteorShowers.isEmpty());
}

TEST_F(ListsFixture, ColourLookup)
{
    const ColourLookupTable builtIn = builtInColourLookup();
    EXPECT_EQ(builtIn[0].CaptionText, 288);
    EXPECT_EQ(builtIn[48].CaptionText, 8760);
    EXPECT_EQ(builtIn[30].ColourIndex, 30);
    for (const ColourLookupEntry &e : builtIn)
        EXPECT_TRUE(texts.has(e.CaptionText)) << e.CaptionText;

    auto file = [&](int lines, int badLine, const QByteArray &bad) {
        QByteArray out;
        for (int n = 0; n < lines; ++n) {
            const int i = (48 - n + 49) % 49; // a 50th line starts the reversed table over
            out += (n == badLine ? bad : QByteArray::number(i) + "\t" + QByteArray::number(builtIn[i].CaptionText)) + "\r\n";
        }
        return out;
    };
    ColourLookupTable t = LoadColourLookup(write("colorlkp.txt", file(49, -1, {})), texts);
    // Entries keep the order of the file's lines, not of their colour index, so the reversed file
    // puts 48 first.
    EXPECT_EQ(t[0].ColourIndex, 48);
    EXPECT_EQ(t[0].CaptionText, 8760);
    EXPECT_EQ(t[48].ColourIndex, 0);

    struct Case {
        const char *name;
        QByteArray content;
    };
    // The 50-line file holds only valid lines, so its count alone rejects it. Index 49 is the
    // first past the valid range 0 to 48.
    const Case rejected[] = {
        {"48_lines", file(48, -1, {})},
        {"50_lines", file(50, -1, {})},
        {"letter_in_number", file(49, 7, "4x\t288")},
        {"three_fields", file(49, 7, "4\t288\t1")},
        {"index_out_of_range", file(49, 7, "49\t288")},
        {"caption_without_text", file(49, 7, "4\t32000")},
        {"beyond_16_bits", file(49, 7, "4\t70000")},
    };
    for (const Case &c : rejected) {
        SCOPED_TRACE(c.name);
        t = LoadColourLookup(write("colorlkp.txt", c.content), texts);
        // Had the reversed file been taken, this would be 48; 0 marks the built-in table.
        EXPECT_EQ(t[0].ColourIndex, 0);
        EXPECT_EQ(t[0].CaptionText, 288);
    }
}
