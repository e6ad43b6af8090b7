#include "core/textcodec.h"

#include <QStringDecoder>

#include "vur/fieldtext.h"

#include <cstring>

namespace qor::core {

namespace {

// Code points of the bytes 0x80 to 0x9F in Windows-1252 (code page 1252 table, Microsoft).
constexpr char16_t kHighTable[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

int byteOf(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i) {
        if (kHighTable[i] == c)
            return 0x80 + i;
    }
    return -1;
}

} // namespace

QByteArray encodeWindows1252(const QString &text, bool *lossless)
{
    QByteArray out;
    out.reserve(text.size());
    bool exact = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const int b = byteOf(c);
        if (b >= 0) {
            out.append(static_cast<char>(b));
            continue;
        }
        exact = false;
        out.append('?');
        // One "?" for a character outside the basic plane, not two.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    if (lossless)
        *lossless = exact;
    return out;
}

QString decodeWindows1252(const QByteArray &bytes)
{
    QString out;
    out.resize(bytes.size());
    QChar *dst = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        dst[i] = QChar(b >= 0x80 && b < 0xA0 ? kHighTable[b - 0x80] : char16_t(b));
    }
    return out;
}

bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

QString decodeAnsiText(const QByteArray &bytes)
{
    // The mark alone is dropped: a U+FEFF after it is the text's own first character.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom)(
            bytes.mid(3));
    // What Windows editors save as "Unicode" (little-endian) or "Unicode big endian".
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless)(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless)(bytes.mid(2));
    if (isValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return decodeWindows1252(bytes);
}

QString decodeCatalogueText(const QByteArray &bytes)
{
    return isValidUtf8(bytes) ? QString::fromUtf8(bytes) : decodeWindows1252(bytes);
}

QString decodeCatalogueField(const char *field, std::size_t width)
{
    const void *nul = std::memchr(field, 0, width);
    const std::size_t n = nul ? std::size_t(static_cast<const char *>(nul) - field) : width;
    const QByteArray bytes(field, qsizetype(n));
    if (isValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    if (n + 1 >= width) {
        // The start of the last character: its lead byte (11xxxxxx) after at most three
        // continuation bytes (10xxxxxx).
        qsizetype lead = bytes.size() - 1;
        while (lead > 0 && bytes.size() - lead < 4 && (static_cast<unsigned char>(bytes[lead]) & 0xC0) == 0x80)
            --lead;
        const auto b = static_cast<unsigned char>(bytes[lead]);
        const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        const QByteArray whole = bytes.left(lead);
        bool wide = false;
        for (const char c : whole)
            wide = wide || static_cast<unsigned char>(c) >= 0x80;
        if (length > bytes.size() - lead && wide && isValidUtf8(whole))
            return QString::fromUtf8(whole);
    }
    return decodeWindows1252(bytes);
}

QByteArray encodeCatalogueText(const QString &text)
{
    return encodeCatalogueField(text, std::string::npos, std::string::npos);
}

QByteArray encodeCatalogueField(const QString &text, std::size_t width, std::size_t limit, bool *cut)
{
    const QByteArray utf8 = text.toUtf8();
    const std::string bytes =
        vur::Utf8ToFieldBytes(std::string_view(utf8.constData(), std::size_t(utf8.size())), width, limit, cut);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

QByteArray encodeAnsiText(const QString &text)
{
    bool lossless = true;
    QByteArray bytes = encodeWindows1252(text, &lossless);
    // Windows-1252 bytes that the reading rule would take for something else ("ÿþ" at the
    // start reads as a UTF-16 mark, "Ã©" as UTF-8) go out as UTF-8, which reads back as
    // written.
    if (lossless && decodeAnsiText(bytes) == text)
        return bytes;
    // A text that begins with U+FEFF: the reading takes its three bytes for a byte-order mark
    // and drops them, so a mark goes before them.
    QByteArray utf8 = text.toUtf8();
    if (text.startsWith(QChar(0xFEFF)))
        utf8.prepend("\xEF\xBB\xBF");
    return utf8;
}

QByteArray encodeAnsiLines(const QStringList &lines, bool *keptInWindows1252)
{
    QByteArray cp, utf8;
    bool windows1252 = true;
    for (const QString &l : lines) {
        bool lossless = true;
        const QByteArray b = encodeWindows1252(l, &lossless);
        windows1252 = windows1252 && lossless && encodeCatalogueText(l) == b;
        cp += b + "\r\n";
        utf8 += l.toUtf8() + "\r\n";
    }
    // The whole file read back as one text: a first line whose bytes look like a byte-order
    // mark would not.
    if (windows1252 && !cp.isEmpty() && decodeAnsiText(cp) != decodeWindows1252(cp))
        windows1252 = false;
    if (keptInWindows1252)
        *keptInWindows1252 = windows1252;
    return windows1252 ? cp : utf8;
}

} // namespace qor::core
