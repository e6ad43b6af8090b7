/*
 * Computes a digest in three steps: MD5Init sets the start state, MD5Update collects bytes and
 * transforms each full 64-byte block, and MD5Final pads the rest and adds the length. GetValues
 * prints the state, which is the digest only after MD5Final. The two Digest methods run the whole
 * sequence; a caller going step by step needs MD5Init before each new message.
 */
#include "observatory/link/md5.h"

#include "core/fileio.h"

#include "core/textcodec.h"

#include <QFile>

#include <cmath>
#include <cstring>

namespace qor::observatory {
namespace {

// RFC 1321 §3.4: per-step shift amounts and T[i] = floor(2^32 * |sin(i + 1)|).
constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

const std::array<std::uint32_t, 64> &sineTable()
{
    // Built once, at the first call; t[0] = floor(2^32 * sin(1)) = 0xD76AA478.
    static const std::array<std::uint32_t, 64> table = [] {
        std::array<std::uint32_t, 64> t{};
        for (int i = 0; i < 64; ++i)
            t[std::size_t(i)] = std::uint32_t(std::floor(std::fabs(std::sin(double(i + 1))) * 4294967296.0));
        return t;
    }();
    return table;
}

} // namespace

std::uint32_t MD5::LongLeftRotate(std::uint32_t &value, int bits)
{
    // Brings the count into 0..31, so -8 rotates left by 24. Zero is left out below because
    // shifting 32 bits by 32 is undefined.
    const int n = ((bits % 32) + 32) % 32;
    if (n != 0)
        value = (value << n) | (value >> (32 - n));
    return value;
}

void MD5::MD5Init()
{
    m_state = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};
    m_count = 0;
    m_buffer.fill(0);
}

void MD5::transform(const std::uint8_t *block)
{
    std::uint32_t x[16];
    // Words are read least significant byte first whatever the machine's byte order: 01 02 03 04
    // gives 0x04030201.
    for (int i = 0; i < 16; ++i)
        x[i] = std::uint32_t(block[4 * i]) | std::uint32_t(block[4 * i + 1]) << 8
               | std::uint32_t(block[4 * i + 2]) << 16 | std::uint32_t(block[4 * i + 3]) << 24;
    std::uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    const auto &t = sineTable();
    for (int i = 0; i < 64; ++i) {
        std::uint32_t f;
        // The block's word used in this step: step 16 takes word (5 * 16 + 1) % 16 = 1, step 32
        // word 5 and step 48 word 0.
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (b & d) | (c & ~d);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        std::uint32_t sum = a + f + t[std::size_t(i)] + x[g];
        a = d;
        d = c;
        c = b;
        b = b + LongLeftRotate(sum, kShift[i]);
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void MD5::MD5Update(std::int32_t count, const std::uint8_t *bytes)
{
    for (std::int32_t i = 0; i < count; ++i) {
        m_buffer[std::size_t(m_count % 64)] = bytes[i];
        ++m_count;
        if (m_count % 64 == 0)
            transform(m_buffer.data());
    }
}

void MD5::MD5Final()
{
    const std::uint64_t bits = std::uint64_t(std::uint32_t(m_count)) * 8u;
    const std::uint8_t pad = 0x80;
    // The padding goes through MD5Update, which counts it as message bytes, so the length is taken
    // beforehand and the count restored at the end.
    const std::int32_t keep = m_count;
    MD5Update(1, &pad);
    const std::uint8_t zero = 0;
    // Stopping at 56 leaves room for the 8 length bytes: a 3-byte message gets 0x80, 52 zeros and
    // the length 24, while one of 60 bytes runs on into a second block.
    while (m_count % 64 != 56)
        MD5Update(1, &zero);
    std::uint8_t length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = std::uint8_t(bits >> (8 * i));
    MD5Update(8, length);
    m_count = keep;
}

QString MD5::GetValues() const
{
    QString out;
    // Low byte first: 0x67452301 prints as 01234567.
    for (std::uint32_t word : m_state)
        for (int i = 0; i < 4; ++i)
            out += QStringLiteral("%1").arg((word >> (8 * i)) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    return out;
}

QString MD5::DigestStrToHexStr(const QString &text)
{
    const QByteArray bytes = core::encodeWindows1252(text);
    MD5Init();
    MD5Update(std::int32_t(bytes.size()), reinterpret_cast<const std::uint8_t *>(bytes.constData()));
    MD5Final();
    return GetValues();
}

QString MD5::DigestFileToHexStr(const QString &path)
{
    QFile f;
    if (!core::OpenRegularFile(f, path))
        return {};
    MD5Init();
    while (!f.atEnd()) {
        const QByteArray block = f.read(64);
        if (block.isEmpty())
            break;
        MD5Update(std::int32_t(block.size()), reinterpret_cast<const std::uint8_t *>(block.constData()));
    }
    MD5Final();
    return GetValues();
}

} // namespace qor::observatory
