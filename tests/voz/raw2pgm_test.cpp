// The camera-raw converter on a minimal DNG written by the test under a camera maker's
// extension: the sensor values come out unscaled, top row first, as a 16-bit PGM that the
// image library turns into the expected PIC.
#include "voz/voz.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

// Collects the file's bytes in little-endian order, low byte first, whatever the byte order of the
// machine running the test.
struct Tiff {
    QByteArray bytes;
    void u16(int v)
    {
        bytes.append(char(v & 0xff));
        bytes.append(char((v >> 8) & 0xff));
    }
    void u32(quint32 v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.append(char((v >> (8 * i)) & 0xff));
    }
};

// An uncompressed 16-bit RGGB mosaic of w x h, values v(x, y), as a one-strip DNG.
QByteArray minimalDng(int w, int h, const std::function<int(int, int)> &v)
{
    // One directory entry. The count is in elements of the type, not bytes: two shorts have count
    // 2 and take 4 bytes, and the text counts include the closing NUL.
    struct Entry {
        int tag, type;
        quint32 count;
        QByteArray value; // inline (up to 4 bytes) or placed after the IFD
    };
    auto shorts = [](std::initializer_list<int> s) {
        QByteArray b;
        for (int x : s) {
            b.append(char(x & 0xff));
            b.append(char(x >> 8));
        }
        return b;
    };
    auto longs = [](quint32 x) {
        QByteArray b;
        for (int i = 0; i < 4; ++i)
            b.append(char((x >> (8 * i)) & 0xff));
        return b;
    };
    const quint32 dataBytes = quint32(w * h * 2);
    // TIFF wants the entries in ascending tag order, so a new one must go in at its sorted place.
    std::vector<Entry> e = {
        {254, 4, 1, longs(0)},
        {256, 4, 1, longs(quint32(w))},
        {257, 4, 1, longs(quint32(h))},
        {258, 3, 1, shorts({16})},
        {259, 3, 1, shorts({1})},
        {262, 3, 1, shorts({32803})},
        {271, 2, 4, QByteArray("Qor", 4)},
        {272, 2, 5, QByteArray("Test", 5)},
        {273, 4, 1, longs(0)}, // strip offset, filled below
        {277, 3, 1, shorts({1})},
        {278, 4, 1, longs(quint32(h))},
        {279, 4, 1, longs(dataBytes)},
        {284, 3, 1, shorts({1})},
        {33421, 3, 2, shorts({2, 2})},
        {33422, 1, 4, QByteArray("\x00\x01\x01\x02", 4)},
        {50706, 1, 4, QByteArray("\x01\x04\x00\x00", 4)},
        {50708, 2, 9, QByteArray("Qor Test", 9)},
    };
    const quint32 ifdOffset = 8;
    // A directory is a 2-byte entry count, 12 bytes per entry and a 4-byte link to the next one.
    // The 17 entries here make 210 bytes, so the long values start at offset 218.
    const quint32 ifdSize = 2 + quint32(e.size()) * 12 + 4;
    quint32 extra = ifdOffset + ifdSize;
    QByteArray tail;
    // Values over 4 bytes move to the tail, and the entry keeps their file offset instead. Each is
    // padded to even length because TIFF offsets must be even: "Test" takes 6 bytes at 218 and
    // "Qor Test" 10 at 224.
    for (Entry &x : e)
        if (x.value.size() > 4) {
            const quint32 at = extra + quint32(tail.size());
            tail.append(x.value);
            if (tail.size() % 2)
                tail.append('\0');
            x.value = longs(at);
        }
    // The pixels follow the tail, so their offset is known once the tail is complete, 234 here.
    // The placeholder was already 4 bytes long, so filling it in moves nothing.
    const quint32 stripOffset = extra + quint32(tail.size());
    for (Entry &x : e)
        if (x.tag == 273)
            x.value = longs(stripOffset);
    Tiff t;
    t.bytes.append("II");
    t.u16(42);
    t.u32(ifdOffset);
    t.u16(int(e.size()));
    for (const Entry &x : e) {
        t.u16(x.tag);
        t.u16(x.type);
        t.u32(x.count);
        QByteArray v = x.value;
        // Short values sit at the left of the 4-byte field and are filled up with zeros, which
        // keeps each entry at 12 bytes.
        v.append(QByteArray(4 - std::min<int>(4, int(v.size())), '\0'));
        t.bytes.append(v.left(4));
    }
    // A zero link ends the chain of directories.
    t.u32(0);
    t.bytes.append(tail);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t.u16(v(x, y));
    return t.bytes;
}

QString converter()
{
    // The build or test runner has to set QOR_BIN_DIR; without it the path starts at the root
    // directory and the converter will not be found.
    return QString::fromLocal8Bit(std::getenv("QOR_BIN_DIR")) + QStringLiteral("/qor_raw2pgm");
}

TEST(Raw2Pgm, SensorValuesOfADngNamedNefComeOutUnscaled)
{
    QTemporaryDir dir;
    // The raw decoder refuses images narrower or lower than 22 pixels.
    const int w = 32, h = 24;
    // Pixels with odd x + y get 3000 more, so neighbours differ sharply and any interpolation or
    // scaling would show. The largest value, 7254, is far below the 16-bit limit.
    auto value = [](int x, int y) { return 1000 + x * 100 + y * 7 + ((x + y) % 2) * 3000; };
    const QString nef = dir.filePath(QStringLiteral("IMG_0001.nef"));
    QFile f(nef);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(minimalDng(w, h, value));
    // Closing flushes the file, which the converter opens from another process.
    f.close();
    const QString pgm = dir.filePath(QStringLiteral("_Qorw_tmp.pgm"));
    QProcess p;
    p.start(converter(), {nef, pgm});
    // This fails on a timeout of 20 seconds and also if the converter could not be started.
    ASSERT_TRUE(p.waitForFinished(20000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    QFile out(pgm);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray b = out.readAll();
    const QByteArray header = QByteArrayLiteral("P5\n32 24\n65535\n");
    ASSERT_TRUE(b.startsWith(header)) << b.left(20).toStdString();
    ASSERT_EQ(b.size(), header.size() + w * h * 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int at = int(header.size()) + (y * w + x) * 2;
            // PGM samples of 16 bits are stored high byte first, the reverse of the DNG written
            // above.
            const int got = (quint8(b[at]) << 8) | quint8(b[at + 1]);
            ASSERT_EQ(got, value(x, y)) << x << "," << y;
        }

    // Through the image library: the top row of the raw file is the top of the PIC.
    const std::string pic = dir.filePath(QStringLiteral("_Qorw_tmp.pic")).toStdString();
    ASSERT_EQ(voz::PpmPgm2pic(7, pgm.toStdString(), pic, voz::Durability::Scratch), 0);
    voz::PixelImageInfo info;
    info.FileName = pic;
    ASSERT_EQ(voz::GetPicImageInfo(info), 0);
    std::vector<std::int16_t> px;
    ASSERT_EQ(voz::ReadPicPixels(info, 0, px), 0);
    // PIC row 0 is the bottom one, so the raw file's first row is the last in px. Values come out
    // halved, rounded down: 4500 gives 2250 here, and 1461 gives 730 below.
    EXPECT_EQ(px[std::size_t((h - 1) * w + 5)], value(5, 0) / 2);
    EXPECT_EQ(px[3], value(3, h - 1) / 2);
}

TEST(Raw2Pgm, RefusesWhatItCannotReadOrWrite)
{
    QTemporaryDir dir;
    const QString junk = dir.filePath(QStringLiteral("junk.cr2"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a raw file at all");
    f.close();
    // Missing arguments exit with 1, an input that is absent or cannot be decoded with 3. The junk
    // file bears a raw extension, so the refusal has to come from its content.
    struct Case {
        const char *name;
        QStringList arguments;
        int exitCode;
    } cases[] = {
        {"noArguments", {}, 1},
        {"junk", {junk, dir.filePath(QStringLiteral("a.pgm"))}, 3},
        {"missing", {dir.filePath(QStringLiteral("none.nef")), dir.filePath(QStringLiteral("b.pgm"))}, 3},
    };
    for (const Case &c : cases) {
        QProcess p;
        p.start(converter(), c.arguments);
        ASSERT_TRUE(p.waitForFinished(20000)) << c.name;
        EXPECT_EQ(p.exitCode(), c.exitCode) << c.name;
    }
}

} // namespace
