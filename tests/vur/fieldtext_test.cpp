// The texts of fixed byte fields: Windows-1252 bytes when the code page holds the text (what
// older installations read), UTF-8 otherwise, each read back whole; a text too long for its
// field keeps its longest start cut between characters.
#include <gtest/gtest.h>

#include <string>

#include "vur/fieldtext.h"

namespace {

struct Row {
    const char *name;
    std::string text;     // UTF-8
    std::size_t width;    // the field's bytes
    std::size_t limit;    // the bytes it takes
    std::string bytes;    // what is stored
    std::string readBack; // UTF-8
    bool cut;
};

std::string hex(const std::string &s)
{
    std::string out;
    for (const unsigned char c : s) {
        static const char *digits = "0123456789ABCDEF";
        out += digits[c >> 4];
        out += digits[c & 15];
        out += ' ';
    }
    return out;
}

TEST(FieldText, WrittenAndReadBack)
{
    const Row rows[] = {
        {"ASCII", "M 42", 64, 63, "M 42", "M 42", false},
        {"accents and Windows-1252 signs", "Œuvre d’Émile €", 64, 63, "\x8Cuvre d\x92\xC9mile \x80",
         "Œuvre d’Émile €", false},
        {"Greek letter and star sign", "ω Centauri ★ Œuvre", 64, 63, "ω Centauri ★ Œuvre", "ω Centauri ★ Œuvre",
         false},
        {"Windows-1252 bytes that would read as UTF-8", "Ã©", 64, 63, "Ã©", "Ã©", false},
        {"Latin text cut to the field", std::string(70, 'a'), 64, 63, std::string(63, 'a'), std::string(63, 'a'),
         true},
        {"accented text cut to the field", std::string("\xC3\xA9") + std::string(70, 'e'), 8, 7,
         "\xE9" + std::string(6, 'e'), "é" + std::string(6, 'e'), true},
        {"star signs cut between characters", "★★★★", 8, 7, "★★", "★★", true},
        {"field without NUL holds its last byte", "ωωωω", 8, 8, "ωωωω", "ωωωω", false},
        {"a NUL ends the text", std::string("ab\0cd", 5), 64, 63, "ab", "ab", false},
        {"invalid UTF-8 is Windows-1252", "caf\xE9", 64, 63, "caf\xE9", "café", false},
        {"empty", "", 64, 63, "", "", false},
    };
    for (const Row &r : rows) {
        bool cut = !r.cut;
        const std::string bytes = vur::Utf8ToFieldBytes(r.text, r.width, r.limit, &cut);
        EXPECT_EQ(hex(bytes), hex(r.bytes)) << r.name;
        EXPECT_EQ(cut, r.cut) << r.name;
        EXPECT_LE(bytes.size(), r.limit) << r.name;
        std::string field(r.width, '\0');
        field.replace(0, bytes.size(), bytes);
        EXPECT_EQ(vur::FieldToUtf8(field.data(), field.size()), r.readBack) << r.name;
    }
}

// A field filled by an earlier writer that cut a UTF-8 character in two reads without it; a
// field of Windows-1252 bytes that merely ends in a lead byte reads as Windows-1252.
TEST(FieldText, CutCharactersOfFullFieldsAreDropped)
{
    EXPECT_EQ(vur::FieldToUtf8("\xCF\x89\xCF\x89\xCF", 5), "ωω");
    EXPECT_EQ(vur::FieldToUtf8("abc\xC3", 4), "abcÃ") << "nothing wide before the cut";
    EXPECT_EQ(vur::FieldBytesToUtf8("\xCF\x89\xCF", false), "Ï‰Ï") << "not full: Windows-1252";
}

// The longest start that fits is found for every length of every kind of text.
TEST(FieldText, EveryCutReadsBackAsAStartOfTheText)
{
    const std::string texts[] = {"Œuvre ω ★ é", "★é★é★é★é★é", "Ã©Ã©Ã©Ã©", "aé€ωa★"};
    for (const std::string &t : texts)
        for (std::size_t width = 1; width < 24; ++width) {
            bool cut = false;
            const std::string bytes = vur::Utf8ToFieldBytes(t, width, width - 1, &cut);
            ASSERT_LE(bytes.size(), width - 1) << t << " " << width;
            std::string field(width, '\0');
            field.replace(0, bytes.size(), bytes);
            const std::string back = vur::FieldToUtf8(field.data(), width);
            EXPECT_EQ(t.compare(0, back.size(), back), 0) << t << " " << width << ": " << back;
            EXPECT_EQ(cut, back != t) << t << " " << width;
            // One more character would not have fitted.
            if (cut && back.size() < t.size()) {
                std::size_t next = back.size() + 1;
                while (next < t.size() && (static_cast<unsigned char>(t[next]) & 0xC0) == 0x80)
                    ++next;
                bool longerCut = false;
                EXPECT_GT(vur::Utf8ToFieldBytes(t.substr(0, next), std::string::npos, std::string::npos, &longerCut).size(),
                          width - 1)
                    << t << " " << width;
            }
        }
}

} // namespace
