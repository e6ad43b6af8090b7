// Stored-name matching as the element filter and the name index use it, against the plain
// forms it replaces: the name lower-cased byte by byte into a string and searched with find.
// Accented capitals and small letters of Windows-1252 (É/é, È/è, Œ/œ, Š/š, Ž/ž, Ÿ/ÿ), the
// bytes that must stay as they are (×, ß, ÷, NUL), every name length up to the full field,
// texts longer than the field; the filter's whole selection against a straightforward
// reference; the index rebuilt over a smaller table and with probe runs longer than a region.
#include "elements/acnamesearch.h"
#include "elements/elementfilter.h"
#include "elements/namematch.h"

#include "core/textcodec.h"

#include "elementsenv.h"
#include <gtest/gtest.h>

#include <QFile>

#include <cstring>
#include <random>
#include <string>

namespace {

using namespace qor;
using core::DblKey;
using core::IntKey;
using core::LngKey;
using core::SngKey;
using core::StrKey;

// The plain form: the name up to its first NUL without the blanks that pad it, folded byte
// by byte when case is ignored.
bool referenceContains(const char *bytes, std::string text, bool matchCase)
{
    std::string name = matchCase ? std::string(bytes, std::size_t(vur::ACNameShownLength(bytes)))
                                 : elements::LowerNameKey(bytes);
    if (!matchCase)
        for (char &c : text)
            c = static_cast<char>(elements::FoldNameByte(static_cast<unsigned char>(c)));
    return name.find(text) != std::string::npos;
}

vur::ACName storedName(const std::string &bytes)
{
    vur::ACName n;
    std::memcpy(n.Bytes, bytes.data(), std::min<std::size_t>(bytes.size(), vur::ACNameSize));
    return n;
}

TEST(StoredNameMatch, FoldsEveryByteAsFoldNameByte)
{
    for (int base = 0; base < 256; base += 48) {
        char in[vur::ACNameSize], out[vur::ACNameSize];
        for (int i = 0; i < vur::ACNameSize; ++i)
            in[i] = static_cast<char>((base + i) % 256 == 0 ? 1 : (base + i) % 256);
        EXPECT_EQ(elements::FoldStoredName(in, out), vur::ACNameSize);
        for (int i = 0; i < vur::ACNameSize; ++i)
            EXPECT_EQ(static_cast<unsigned char>(out[i]), elements::FoldNameByte(static_cast<unsigned char>(in[i])))
                << "byte " << (base + i) % 256;
    }
    char in[vur::ACNameSize] = {'A', 'b', 0, 'C'}, out[vur::ACNameSize];
    EXPECT_EQ(elements::FoldStoredName(in, out), 2);
}

struct MatchRow {
    const char *name;
    std::string stored; // Windows-1252 bytes
    std::string text;   // Windows-1252 bytes
    bool matchCase;
    bool expected;
};

TEST(StoredNameMatch, NamedCases)
{
    const std::string full48(48, 'x');
    const std::vector<MatchRow> rows = {
        {"plain, case ignored", "(1) Ceres", "CERES", false, true},
        {"plain, case kept", "(1) Ceres", "CERES", true, false},
        {"\xC9 against \xE9, case ignored", "\xC9ole", "\xE9o", false, true},
        {"\xC9 against \xE9, case kept", "\xC9ole", "\xE9o", true, false},
        {"\xC8 in the middle", "Vall\xC8" "E", "ll\xE8" "e", false, true},
        {"\x8C against \x9C", "\x8CIL DE CHAT", "\x9Cil", false, true},
        {"\x8A, \x8E, \x9F folded", "\x8A\x8E\x9F", "\x9A\x9E\xFF", false, true},
        {"small letters are not raised", "\x9Cil", "\x8CIL", false, true},
        {"\xD7 is not a capital", "a\xD7" "b", "a\xF7" "b", false, false},
        {"\xDF stays", "Stra\xDF" "e", "STRASSE", false, false},
        {"\xDE and \xFE", "\xDEorn", "\xFEORN", false, true},
        {"after the NUL is not the name", std::string("Vesta\0Pallas", 12), "pallas", false, false},
        {"text with a NUL", "Vesta", std::string("Ve\0", 3), false, false},
        {"whole 48-byte field, text at its end", std::string(44, 'a') + "Zeta", "ZETA", false, true},
        {"whole field equals the text", full48, full48, true, true},
        {"text longer than the field", full48, full48 + "x", false, false},
        {"text longer than the name", "Io", "Ion", false, false},
        {"one byte", "Io", "O", false, true},
        {"two bytes at the very end", "Io", "io", false, true},
        {"first and last bytes match, middle not", "abXcd abYcd", "abZcd", false, false},
        {"second candidate matches", "abXcd abYcd", "abycd", false, true},
        // A name added by hand is padded with blanks: they are no part of it (an imported
        // name ends at its NUL); blanks within a name are.
        {"the blanks that pad a name are no part of it", "Juno    ", "juno  ", false, false},
        {"nor when case is kept", "Juno    ", "Juno ", true, false},
        {"the name before its padding", "Juno    ", "juno", false, true},
        {"blanks within the name count", "Juno  B ", "o  b", false, true},
    };
    for (const MatchRow &row : rows) {
        const vur::ACName stored = storedName(row.stored);
        const elements::StoredNameMatcher matcher(row.text, row.matchCase);
        EXPECT_EQ(matcher.matches(stored.Bytes), row.expected) << row.name;
        if (row.text.size() <= std::size_t(vur::ACNameSize) && row.text.find('\0') == std::string::npos) {
            EXPECT_EQ(referenceContains(stored.Bytes, row.text, row.matchCase), row.expected) << row.name << " (reference)";
        }
    }
}

// Random names over the whole byte range (capitals, small letters, Windows-1252 extras, NUL)
// and texts cut from them, every length from 1 to 48, both case settings.
TEST(StoredNameMatch, AgreesWithThePlainFormOnRandomNames)
{
    std::mt19937 random(22);
    const std::string alphabet = std::string("aAbBzZ\xC9\xE9\xC8\xE8\x8C\x9C\x8A\x9A\x9F\xFF\xD7\xF7\xDF 0-") + '\0';
    int matched = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        vur::ACName stored;
        const bool anyByte = trial % 4 == 0;
        for (char &c : stored.Bytes)
            c = anyByte ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
        std::string text;
        if (trial % 3 == 0) {
            const std::size_t from = random() % vur::ACNameSize;
            text.assign(stored.Bytes + from, 1 + random() % (vur::ACNameSize - from));
            for (char &c : text)
                if (random() % 3 == 0)
                    c = static_cast<char>(elements::FoldNameByte(static_cast<unsigned char>(c)));
        } else {
            const std::size_t length = 1 + random() % 3;
            for (std::size_t i = 0; i < length; ++i)
                text += alphabet[random() % (alphabet.size() - 1)];
        }
        if (text.find('\0') != std::string::npos)
            continue;
        for (const bool matchCase : {false, true}) {
            const bool expected = referenceContains(stored.Bytes, text, matchCase);
            matched += expected ? 1 : 0;
            ASSERT_EQ(elements::StoredNameMatcher(text, matchCase).matches(stored.Bytes), expected)
                << "trial " << trial << " case " << matchCase;
        }
    }
    EXPECT_GT(matched, 1000); // the table exercises matches, not only misses
}

// The filter's selection against the straightforward reference: every record tested by each
// active test in turn, names lower-cased into strings.
TEST(ElementFilterSelection, SameAsAStraightforwardReference)
{
    test::ElementsEnv env;
    std::mt19937 random(1600);
    const char *words[] = {"\xC9ole", "\xE9OLE", "Vall\xC8" "e", "\x8C" "dipe", "\x9C" "dipe", "Ceres",
                           "CERES", "Stra\xDF" "e", "a\xD7" "b", "Num\xE9ro", "NUM\xC9RO", "\x9F" "ves"};
    for (int i = 0; i < 6000; ++i) {
        core::OrbitalElementRecord r;
        r.InUse = 1;
        r.IsAsteroid = i % 5 == 0 ? 0 : 1;
        std::string name = std::string(words[random() % std::size(words)]) + " " + std::to_string(i % 997);
        if (i % 7 == 0)
            name.resize(vur::ACNameSize, ' '); // full field, no NUL
        std::memcpy(r.Name.Bytes, name.data(), std::min<std::size_t>(name.size(), vur::ACNameSize));
        r.Number = std::int32_t(i % 1200) - 100;
        r.Elements.Eccentricity = (i % 41) / 20.0;
        r.H = float(i % 25);
        r.Magnitude = i % 9 == 0 ? vur::ACNotComputed : float(i % 19);
        r.FilteredOut = std::uint8_t(i % 2); // stale flags from an earlier run
        env.table.append(r);
    }
    struct Row {
        const char *name;
        std::int16_t kind;
        elements::ElementFilterSettings settings;
    };
    auto with = [](auto change) {
        elements::ElementFilterSettings s;
        change(s);
        return s;
    };
    const std::string longText(vur::ACNameSize + 1, 'e');
    const std::vector<Row> rows = {
        {"accented text, case ignored", 1, with([](auto &s) { s.onName = true; s.name = QStringLiteral("éole"); })},
        {"accented capital, case kept", 1,
         with([](auto &s) { s.onName = true; s.nameCase = true; s.name = QStringLiteral("È"); })},
        {"Œ against œ, case ignored", 1, with([](auto &s) { s.onName = true; s.name = QStringLiteral("Œ"); })},
        {"œ, case kept", 0, with([](auto &s) { s.onName = true; s.nameCase = true; s.name = QStringLiteral("œd"); })},
        {"Ÿ", 1, with([](auto &s) { s.onName = true; s.name = QStringLiteral("ÿV"); })},
        {"mixed case digits", 1, with([](auto &s) { s.onName = true; s.name = QStringLiteral("nUMéRO 9"); })},
        {"ß is not ss", 1, with([](auto &s) { s.onName = true; s.name = QStringLiteral("STRASSE"); })},
        {"character outside Windows-1252", 1, with([](auto &s) { s.onName = true; s.name = QStringLiteral("Ω"); })},
        {"empty text", 1, with([](auto &s) { s.onName = true; })},
        {"text longer than the field", 1,
         with([&](auto &s) { s.onName = true; s.name = QString::fromStdString(longText); })},
        {"numbers at the limits", 1, with([](auto &s) { s.onNumber = true; s.number1 = -100; s.number2 = 1099; })},
        {"one number", 1, with([](auto &s) { s.onNumber = true; s.number1 = 0; s.number2 = 0; })},
        {"comets ignore numbers", 0, with([](auto &s) { s.onNumber = true; s.number1 = 5; s.number2 = 6; })},
        {"eccentricity at the limits", 0,
         with([](auto &s) { s.onEccentricity = true; s.eccentricity1 = 0.5; s.eccentricity2 = 1.0; })},
        {"apparent magnitude", 1, with([](auto &s) { s.onMagnitude = true; s.absoluteMagnitude = false; })},
        {"everything at once", 1, with([](auto &s) {
             s.onName = true;
             s.name = QStringLiteral("E");
             s.onNumber = true;
             s.number1 = 3;
             s.number2 = 900;
             s.onEccentricity = true;
             s.eccentricity1 = 0.05;
             s.eccentricity2 = 1.5;
             s.onMagnitude = true;
             s.magnitude1 = 2.0F;
             s.magnitude2 = 20.0F;
         })},
    };
    for (const Row &row : rows) {
        const elements::ElementFilterSettings &s = row.settings;
        s.write(env.params, row.kind);
        const std::string text = core::encodeWindows1252(s.name).toStdString();
        std::vector<std::uint8_t> expected;
        std::int32_t expectedOut = 0;
        for (const auto &r : env.table.records()) {
            if (r.IsAsteroid != (row.kind == 1 ? 1 : 0)) {
                expected.push_back(r.FilteredOut);
                continue;
            }
            bool out = false;
            if (s.onName && !text.empty() && !referenceContains(r.Name.Bytes, text, s.nameCase))
                out = true;
            if (row.kind == 1 && s.onNumber && (r.Number < s.number1 || r.Number > s.number2))
                out = true;
            if (s.onEccentricity &&
                !(s.eccentricity1 <= r.Elements.Eccentricity && r.Elements.Eccentricity <= s.eccentricity2))
                out = true;
            const float m = s.absoluteMagnitude ? r.H : r.Magnitude;
            if (s.onMagnitude && !(s.magnitude1 <= m && m <= s.magnitude2))
                out = true;
            expected.push_back(out ? 1 : 0);
            expectedOut += out ? 1 : 0;
        }
        const elements::FilterRun run = elements::UpdateFilter(env.repo, env.params, row.kind, false);
        std::vector<std::uint8_t> got;
        for (const auto &r : env.table.records())
            got.push_back(r.FilteredOut);
        EXPECT_EQ(got, expected) << row.name;
        EXPECT_EQ(run.filteredOut, expectedOut) << row.name;
        // Switch the row's tests off again for the next row.
        elements::ElementFilterSettings{}.write(env.params, row.kind);
    }
}

// The index keeps its buffers from one build to the next: a rebuild over a smaller table must
// not find the names of the larger one beyond its end.
TEST(ACNameIndexBuild, RebuildOverASmallerTableForgetsTheOldNames)
{
    core::OrbitalElementTable big, small;
    for (int i = 0; i < 5000; ++i) {
        core::OrbitalElementRecord r;
        const std::string name = "Long vanished name " + std::to_string(i);
        std::memcpy(r.Name.Bytes, name.data(), name.size());
        big.append(r);
    }
    for (const char *name : {"Io", "Europa"}) {
        core::OrbitalElementRecord r;
        std::memcpy(r.Name.Bytes, name, std::strlen(name));
        small.append(r);
    }
    elements::ACNameIndex index;
    index.Build(big);
    EXPECT_EQ(index.FirstContaining("vanished name 4999", [](std::int32_t) { return true; }), 5000);
    index.Build(small);
    EXPECT_EQ(index.count(), 2);
    EXPECT_EQ(index.FirstContaining("vanished", [](std::int32_t) { return true; }), 0);
    EXPECT_EQ(index.FirstEqual("long vanished name 3", [](std::int32_t) { return true; }), 0);
    EXPECT_EQ(index.FirstContaining("rop", [](std::int32_t) { return true; }), 2);
    EXPECT_EQ(index.FirstEqual("io", [](std::int32_t) { return true; }), 1);
    EXPECT_EQ(index.name(2), "europa");
}

// Thousands of records of one name share one home slot: their probe run crosses several
// regions of the slot table (and may wrap past its end); they must still come in table order,
// and every other name must still be found.
TEST(ACNameIndexBuild, LongProbeRunsAcrossRegionsKeepTableOrder)
{
    core::OrbitalElementTable table;
    std::vector<std::int32_t> same;
    for (int i = 0; i < 30000; ++i) {
        core::OrbitalElementRecord r;
        const std::string name = i % 3 == 0 ? std::string("Twin") : "Other " + std::to_string(i);
        std::memcpy(r.Name.Bytes, name.data(), name.size());
        table.append(r);
        if (i % 3 == 0)
            same.push_back(i + 1);
    }
    elements::ACNameIndex index;
    index.Build(table);
    index.Build(table); // over the slots of the first build
    std::vector<std::int32_t> got;
    index.FirstEqual("twin", [&](std::int32_t n) {
        got.push_back(n);
        return false;
    });
    EXPECT_EQ(got, same);
    for (int i = 1; i < 30000; i += 3) {
        const std::string name = "other " + std::to_string(i);
        ASSERT_EQ(index.FirstEqual(name, [](std::int32_t) { return true; }), i + 1) << name;
    }
}

// Right after a change the equal search reads the packed names; the next one builds the hash.
// Both walks give every record of the name in table order (empty names, repeated names, names
// filling the field, keys that are a name's prefix or suffix).
TEST(ACNameIndexBuild, EqualSearchByScanAndByHashAgree)
{
    test::ElementsEnv env;
    std::mt19937 random(5);
    const char letters[] = "aB\xC9\xE9\x8C\x9C ";
    for (int i = 0; i < 4000; ++i) {
        core::OrbitalElementRecord r;
        const int length = i % 50 == 0 ? 48 : int(random() % 4);
        for (int c = 0; c < length; ++c)
            r.Name.Bytes[c] = letters[random() % (sizeof letters - 1)];
        env.table.append(r);
    }
    elements::ACNameIndex index;
    for (int trial = 0; trial < 60; ++trial) {
        const std::int32_t source = std::int32_t(random() % 4000) + 1;
        std::string key = elements::LowerNameKey(env.table.record(source).Name.Bytes);
        if (trial % 5 == 1 && !key.empty())
            key.pop_back(); // a prefix of some names
        if (trial % 5 == 2 && !key.empty())
            key.erase(0, 1); // a suffix
        std::vector<std::int32_t> expected;
        for (std::int32_t n = 1; n <= env.table.count(); ++n)
            if (elements::LowerNameKey(env.table.record(n).Name.Bytes) == key)
                expected.push_back(n);
        env.repo.NamesChanged();
        index.Refresh(env.repo);
        for (const char *walk : {"scan", "hash built", "hash"}) {
            std::vector<std::int32_t> got;
            index.FirstEqual(key, [&](std::int32_t n) {
                got.push_back(n);
                return false;
            });
            ASSERT_EQ(got, expected) << walk << ", key '" << key << "'";
        }
        // A visit that accepts stops the walk at the first record of the name.
        env.repo.NamesChanged();
        index.Refresh(env.repo);
        EXPECT_EQ(index.FirstEqual(key, [](std::int32_t) { return true; }), expected.empty() ? 0 : expected.front());
    }
}

// The repository's change counter drives the rebuild: an import, an edit reported by
// NamesChanged and a pack each make the next search see the new names.
TEST(ACNameIndexBuild, FollowsImportEditAndPack)
{
    test::ElementsEnv env;
    const double elements[9] = {0, 2.5, 2.0, 0.2, 0, 0, 0, 2460000.5, 2460000.5};
    env.repo.Add(true, QStringLiteral("Vesta"), 4, elements, 3.2F, 0.3F, 0, 0, 0, 0, 0);
    env.repo.Add(true, QStringLiteral("Pallas"), 2, elements, 4.1F, 0.1F, 0, 0, 0, 0, 0);
    elements::ACNameIndex index;
    auto any = [](std::int32_t) { return true; };
    index.Refresh(env.repo);
    EXPECT_EQ(index.FirstContaining("pallas", any), 2); // Add pads the name with blanks

    // Edit in place (rename), reported to the repository.
    env.table.record(2).Name = QStringLiteral("Hygiea");
    env.repo.NamesChanged();
    index.Refresh(env.repo);
    EXPECT_EQ(index.FirstContaining("pallas", any), 0);
    EXPECT_EQ(index.FirstContaining("ygie", any), 2);

    // Pack drops the deleted first record: the names move up by one.
    env.table.record(1).InUse = 0;
    ASSERT_TRUE(env.repo.Pack());
    index.Refresh(env.repo);
    EXPECT_EQ(index.count(), 1);
    EXPECT_EQ(index.FirstEqual("hygiea", any), 1);
    EXPECT_EQ(index.FirstContaining("vesta", any), 0);

    // Import of a parser output file appends a record.
    core::OrbitalElementRecord r;
    r.InUse = 1;
    r.IsAsteroid = 1;
    r.Name = QStringLiteral("Éole");
    unsigned char bytes[vur::ACRecordSize];
    vur::EncodeACRecord(r, bytes);
    const QString act = env.dir.filePath(QStringLiteral("vur.act"));
    QFile file(act);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char *>(bytes), vur::ACRecordSize);
    file.close();
    ASSERT_EQ(env.repo.Import(act, 1), elements::ImportOutcome::Imported);
    index.Refresh(env.repo);
    EXPECT_EQ(index.FirstEqual("\xE9ole", any), 2);
}

} // namespace
