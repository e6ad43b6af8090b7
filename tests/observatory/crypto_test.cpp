// The legacy credential cipher, the login token and MD5, checked against independent
// computations: Python's hashlib run at test time for MD5, and RFC 1321's own table.
#include "observatory/link/crypto.h"
#include "observatory/link/md5.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace qor::observatory;

namespace {

// MD5 of Windows-1252 bytes according to Python's hashlib (hex, lower case), one per line.
QStringList pythonMd5(const std::vector<QByteArray> &inputs)
{
    // One process digests the whole batch. Each input travels as hex on its own line, and an empty
    // one as "-", because split() would drop a blank line and shift every later answer: {"", "a"}
    // is sent as "-" and "61".
    QProcess p;
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys,hashlib\n"
                            "for line in sys.stdin.read().split():\n"
                            "    print(hashlib.md5(bytes.fromhex(line) if line != '-' else b'').hexdigest())\n")});
    QByteArray in;
    for (const QByteArray &b : inputs)
        in += (b.isEmpty() ? QByteArray("-") : b.toHex()) + '\n';
    p.write(in);
    // The script reads to the end of its input, so without this it would never answer and the wait
    // below would time out.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(20000));
    return QString::fromLatin1(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

TEST(Pc1, RoundTripsAndShape)
{
    struct Row {
        const char *name;
        QString text;
    } rows[] = {
        {"empty", QString()},
        {"one", QStringLiteral("a")},
        {"password", QStringLiteral("s3cr3t-Pass!")},
        {"accented", QStringLiteral("éléphant ça")},
        {"long", QString(200, u'x')},
    };
    for (const Row &r : rows) {
        const QString c = Pc1EncryptText(QStringLiteral("jiva"), r.text);
        // Each character is one byte and each byte two letters, one of 16 per half: the 11
        // characters of the accented row give 22 letters, where UTF-8 would give 28.
        EXPECT_EQ(c.size(), 2 * r.text.size()) << r.name;
        for (QChar ch : c)
            EXPECT_TRUE(ch >= u'a' && ch <= u'p') << r.name << " letter " << int(ch.unicode());
        EXPECT_EQ(Pc1DecryptText(QStringLiteral("jiva"), c), r.text) << r.name;
        EXPECT_EQ(Pc1EncryptText(QStringLiteral("jiva"), r.text), c) << r.name << ": not repeatable";
    }
}

TEST(Pc1, KeyAbsorbsEveryPlainByte)
{
    // The texts differ only in their fifth character, so the first four still give the same eight
    // letters. The common ending "fgh" must nevertheless encipher differently.
    const QString a = Pc1EncryptText(QStringLiteral("jiva"), QStringLiteral("abcdXfgh"));
    const QString b = Pc1EncryptText(QStringLiteral("jiva"), QStringLiteral("abcdYfgh"));
    EXPECT_EQ(a.left(8), b.left(8));
    // Character 5 differs, and so does everything after it (the key took in the plain byte).
    EXPECT_NE(a.mid(8, 2), b.mid(8, 2));
    EXPECT_NE(a.mid(10), b.mid(10));
    // Another key gives another text.
    EXPECT_NE(Pc1EncryptText(QStringLiteral("jivb"), QStringLiteral("abcdXfgh")), a);
}

TEST(Pc1, OddLengthPairsTheLastLetterWithItself)
{
    const QString c = Pc1EncryptText(QStringLiteral("jiva"), QStringLiteral("abc"));
    // Six letters plus one: the lone "k" is read as the pair "kk", which yields a fourth character
    // after "abc". Its value is not fixed here, only that both spellings agree.
    const QString odd = c + QStringLiteral("k");
    const QString plain = Pc1DecryptText(QStringLiteral("jiva"), odd);
    ASSERT_EQ(plain.size(), 4);
    EXPECT_EQ(plain.left(3), QStringLiteral("abc"));
    EXPECT_EQ(Pc1DecryptText(QStringLiteral("jiva"), c + QStringLiteral("kk")), plain);
}

// The published cipher by hand for one byte: with key "jiva" the first key-stream word is
// fixed by the rounds; the accented byte 0xE9 enciphers to one letter pair and back.
TEST(Pc1, AccentedLetterIsOneByte)
{
    const QString c = Pc1EncryptText(QStringLiteral("jiva"), QStringLiteral("é"));
    EXPECT_EQ(c.size(), 2);
    EXPECT_EQ(Pc1DecryptText(QStringLiteral("jiva"), c), QStringLiteral("é"));
}

TEST(LoginToken, Table)
{
    // Each character gives three decimal digits, padded with zeros, so a token is three times as
    // long as its text. Surplus key characters are ignored, and an empty key gives an empty token.
    struct Row {
        const char *name;
        QString text, key, token;
    } rows[] = {
        {"equal chars give zero", QStringLiteral("aaa"), QStringLiteral("a"), QStringLiteral("000000000")},
        // '1' (49) ^ 'x' (120) = 73; '6' (54) ^ 'y' (121) = 79; '8' (56) ^ 'z' (122) = 66; key repeats.
        {"repeating key", QStringLiteral("1681"), QStringLiteral("xyz"), QStringLiteral("073079066073")},
        {"longer key", QStringLiteral("1"), QStringLiteral("xyz"), QStringLiteral("073")},
        {"empty key", QStringLiteral("16800102"), QString(), QString()},
        // 'é' (233) ^ 'A' (65) = 168: one byte, not UTF-8.
        {"accented", QStringLiteral("é"), QStringLiteral("A"), QStringLiteral("168")},
    };
    for (const Row &r : rows)
        EXPECT_EQ(XorToDecimalToken(r.text, r.key), r.token) << r.name;
    EXPECT_EQ(XorToDecimalToken(QStringLiteral("16800102"), QStringLiteral("pwd")).size(), 24);
}

TEST(Md5, Rfc1321Suite)
{
    struct Row {
        const char *text, *digest;
    } rows[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    // One object serves all the rows, so each digest must start afresh, with nothing carried over
    // from the row before.
    MD5 md5;
    for (const Row &r : rows)
        EXPECT_EQ(md5.DigestStrToHexStr(QString::fromLatin1(r.text)), QString::fromLatin1(r.digest)) << '"' << r.text << '"';
}

TEST(Md5, PaddingBoundariesAndRandomTextsAgreeWithHashlib)
{
    std::vector<QByteArray> inputs;
    // Padding needs at least 9 bytes, a marker and an 8-byte length. 55 + 9 = 64 just fills a
    // block while 56 spills into another; 119 and 120 repeat this one block later.
    for (int n : {55, 56, 57, 63, 64, 65, 119, 120, 121, 128})
        inputs.push_back(QByteArray(n, 'q'));
    // The fixed seed gives the same texts on every run, so a failing input number can be
    // reproduced.
    QRandomGenerator rng(47);
    for (int i = 0; i < 40; ++i) {
        QByteArray b(int(rng.bounded(300)), '\0');
        for (char &c : b)
            c = char(0x20 + rng.bounded(0xE0)); // printable ASCII and Latin-1 range
        inputs.push_back(b);
    }
    // Must stay the last input: the final check compares the digest of "é" with the last expected
    // line.
    inputs.push_back(QByteArray("\xE9", 1));
    const QStringList expected = pythonMd5(inputs);
    // Stops here if Python gave fewer lines, since the loop below indexes both lists in step.
    ASSERT_EQ(expected.size(), qsizetype(inputs.size()));
    MD5 md5;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        // Feeds raw bytes through the init, update, final sequence, with no text conversion
        // involved.
        MD5 byBytes;
        byBytes.MD5Init();
        byBytes.MD5Update(std::int32_t(inputs[i].size()), reinterpret_cast<const std::uint8_t *>(inputs[i].constData()));
        byBytes.MD5Final();
        EXPECT_EQ(byBytes.GetValues().toLower(), expected[qsizetype(i)]) << "input " << i << " of " << inputs[i].size() << " bytes";
    }
    // A text of Windows-1252 characters digests their single bytes.
    EXPECT_EQ(md5.DigestStrToHexStr(QStringLiteral("é")).toLower(), expected.last());
}

TEST(Md5, InitialWordsFileDigestAndRotate)
{
    MD5 md5;
    md5.MD5Init();
    // Each word prints its lowest byte first, so 0x67452301 shows as "01234567".
    EXPECT_EQ(md5.GetValues(), QStringLiteral("0123456789ABCDEFFEDCBA9876543210"));
    // The register is reported as a signed decimal: 0xEFCDAB89 reads as -271733879.
    EXPECT_EQ(md5.RegisterB(), QString::number(std::int32_t(0xEFCDAB89u)));

    QTemporaryDir dir;
    // 0, 64 and 128 end exactly on a block edge, leaving no partial block; 200 leaves 8 bytes
    // after three blocks.
    for (int size : {0, 64, 128, 200}) {
        QByteArray bytes(size, '\0');
        // The cast wraps at 256, and a step of 7 repeats no value within 200 bytes, so swapped or
        // skipped blocks would change the digest.
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 7 + 3);
        const QString path = dir.filePath(QStringLiteral("f%1").arg(size));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        MD5 byBytes;
        // Runs without MD5Init, so the match with hashlib also requires a newly constructed object
        // to be ready for use.
        byBytes.MD5Update(std::int32_t(bytes.size()), reinterpret_cast<const std::uint8_t *>(bytes.constData()));
        byBytes.MD5Final();
        EXPECT_EQ(md5.DigestFileToHexStr(path), byBytes.GetValues()) << size;
        // value(0) turns a missing answer into an empty string, which fails the comparison instead
        // of reading out of range.
        EXPECT_EQ(md5.DigestFileToHexStr(path).toLower(), pythonMd5({bytes}).value(0)) << size;
    }
    EXPECT_EQ(md5.DigestFileToHexStr(dir.filePath(QStringLiteral("missing"))), QString());
    std::uint32_t v = 0x80000001u;
    // The count is taken modulo 32, so 33 rotates by one: the top bit of 0x80000001 wraps round to
    // give 3. The argument itself is changed as well as returned.
    EXPECT_EQ(MD5::LongLeftRotate(v, 33), 0x00000003u);
    EXPECT_EQ(v, 0x00000003u);
}
