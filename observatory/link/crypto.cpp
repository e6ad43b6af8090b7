/*
 * Both PC1 directions run the same steps for each byte: draw a mask from the key state, combine it
 * with the byte, then fold the plain byte into the key. Each mask therefore depends on the key and
 * on the plain bytes before it, so a text must be processed from its start with a fresh state. The
 * decimal token is separate and keeps no state.
 */
#include "observatory/link/crypto.h"

#include "core/textcodec.h"

#include <array>
#include <cstdint>

namespace qor::observatory {
namespace {

// PC1 state for one call; all arithmetic modulo 65536.
struct Pc1 {
    std::array<std::uint8_t, 16> k{};
    std::array<std::uint16_t, 8> w{};
    std::uint16_t x = 0, s = 0;

    explicit Pc1(const QByteArray &key)
    {
        // A key shorter than 16 bytes leaves the remaining bytes zero.
        for (int n = 0; n < 16 && n < key.size(); ++n)
            k[std::size_t(n)] = std::uint8_t(key[n]);
    }

    // One round; constants 0x4E35 and 0x015A of the published cipher.
    std::uint16_t round(int i)
    {
        const std::uint16_t d = std::uint16_t(x + i);
        const std::uint16_t a = w[std::size_t(i)];
        const std::uint16_t t1 = std::uint16_t(d * 20021u);
        const std::uint16_t t2 = std::uint16_t(a * 346u);
        const std::uint16_t c = std::uint16_t(t1 + t2);
        const std::uint16_t d2 = std::uint16_t(c + s);
        // The sum above needs the product of the previous round, so s is replaced only after its
        // use.
        s = t2;
        const std::uint16_t a2 = std::uint16_t(a * 20021u + 1u);
        x = d2;
        w[std::size_t(i)] = a2;
        return std::uint16_t(a2 ^ d2);
    }

    std::uint16_t keyStreamWord()
    {
        w[0] = std::uint16_t(k[0] * 256 + k[1]);
        std::uint16_t v = round(0);
        for (int j = 1; j < 8; ++j) {
            // The round before has already replaced word j - 1, so the words form a chain and
            // cannot be prepared ahead of the rounds.
            w[std::size_t(j)] = std::uint16_t(w[std::size_t(j - 1)] ^ (k[std::size_t(2 * j)] * 256 + k[std::size_t(2 * j + 1)]));
            v = std::uint16_t(v ^ round(j));
        }
        return v;
    }

    std::uint8_t mask()
    {
        const std::uint16_t v = keyStreamWord();
        return std::uint8_t((v >> 8) ^ (v & 0xFF));
    }

    void absorb(std::uint8_t p)
    {
        for (auto &b : k)
            b ^= p;
    }
};

} // namespace

QString Pc1EncryptText(const QString &key, const QString &text)
{
    Pc1 pc1(core::encodeWindows1252(key));
    const QByteArray plain = core::encodeWindows1252(text);
    QString out;
    out.reserve(plain.size() * 2);
    for (char ch : plain) {
        const std::uint8_t p = std::uint8_t(ch);
        const std::uint8_t m = pc1.mask();
        // The mask is drawn before the plain byte is absorbed; deciphering knows that byte only
        // after unmasking it, so both directions must keep this order.
        pc1.absorb(p);
        const std::uint8_t c = std::uint8_t(p ^ m);
        // Byte 0x4B becomes "el": 97 + 4 and 97 + 11.
        out += QChar(char16_t(97 + (c >> 4)));
        out += QChar(char16_t(97 + (c & 15)));
    }
    return out;
}

QString Pc1DecryptText(const QString &key, const QString &cipher)
{
    Pc1 pc1(core::encodeWindows1252(key));
    QByteArray plain;
    for (qsizetype i = 0; i < cipher.size(); i += 2) {
        const int hi = cipher[i].unicode() - 97;
        const int lo = (i + 1 < cipher.size() ? cipher[i + 1] : cipher[i]).unicode() - 97;
        const std::uint8_t c = std::uint8_t(hi * 16 + lo);
        const std::uint8_t p = std::uint8_t(c ^ pc1.mask());
        pc1.absorb(p);
        plain.append(char(p));
    }
    return core::decodeWindows1252(plain);
}

QString XorToDecimalToken(const QString &text, const QString &key)
{
    const QByteArray t = core::encodeWindows1252(text);
    const QByteArray k = core::encodeWindows1252(key);
    if (k.isEmpty())
        return {};
    QString out;
    out.reserve(t.size() * 3);
    for (qsizetype i = 0; i < t.size(); ++i) {
        const int v = std::uint8_t(t[i]) ^ std::uint8_t(k[i % k.size()]);
        // 'A' under key byte 'a' is 65 ^ 97 = 32, written "032"; the fixed width lets the digits
        // be split back into bytes.
        out += QStringLiteral("%1").arg(v, 3, 10, QLatin1Char('0'));
    }
    return out;
}

} // namespace qor::observatory
