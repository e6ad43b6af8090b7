#pragma once
// The 8-bit text files of the application (qor.ini, configuration files, location lists)
// come from Windows installations in the Windows-1252 code page. They are written in that
// code page and read as UTF-8 when the bytes are valid UTF-8, else as Windows-1252.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>

namespace qor::core {

// Windows-1252 bytes of a text; characters the code page lacks become "?".
// lossless (optional) is set to false when any character was replaced.
QByteArray encodeWindows1252(const QString &text, bool *lossless = nullptr);

// Text of Windows-1252 bytes. The five bytes the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) map to the C1 controls of the same value, as Windows does.
QString decodeWindows1252(const QByteArray &bytes);

// True when the bytes form valid UTF-8 (pure ASCII is valid UTF-8).
bool isValidUtf8(const QByteArray &bytes);

// Reading rule of the application's text files: a UTF-8 byte-order mark or valid UTF-8
// decodes as UTF-8, a UTF-16 byte-order mark (little- or big-endian) as UTF-16, anything
// else as Windows-1252.
QString decodeAnsiText(const QByteArray &bytes);

// The texts of the user's catalogues as the computation library hands them over (names,
// descriptions, object texts, and the 24-byte designations of chart objects): the catalogue
// files come in Windows-1252 from older installations and in UTF-8 from today's editors, and
// the library keeps their bytes. UTF-8 when the bytes are valid UTF-8, else Windows-1252.
QString decodeCatalogueText(const QByteArray &bytes);
// The same of a fixed-width field, up to its first NUL. A field filled to its last byte or to
// the one before it (a NUL-terminated field) may end in the first bytes of a UTF-8 character
// that the field cut: when the rest holds UTF-8 characters, the cut one is dropped.
QString decodeCatalogueField(const char *field, std::size_t width);

// Writing rule of the texts that decodeCatalogueText and decodeCatalogueField read back (the
// fixed fields the program and the computation library exchange, and files read field by
// field): Windows-1252 when every character has a byte there and those bytes read back as the
// text; otherwise UTF-8, so that no character is lost.
QByteArray encodeCatalogueText(const QString &text);
// The same for a fixed field of `width` bytes that takes at most `limit` of them (width - 1
// when it keeps its NUL): the longest start of the text, cut between characters, that
// decodeCatalogueField reads back whole; `cut` (optional) tells whether characters were left
// out.
QByteArray encodeCatalogueField(const QString &text, std::size_t width, std::size_t limit, bool *cut = nullptr);

// Writing rule: Windows-1252 when every character has a byte there, so that the files stay
// readable by older installations; otherwise UTF-8, so that no character is lost (a path
// with Cyrillic letters, for instance), and also when the Windows-1252 bytes would read back
// as another encoding. decodeAnsiText always gives the text back.
QByteArray encodeAnsiText(const QString &text);

// Lines ended by CR LF for files read back whole (decodeAnsiText) or line by line and field
// by field (decodeCatalogueText): Windows-1252 when every line reads back from its
// Windows-1252 bytes both ways, otherwise the whole text in UTF-8. `keptInWindows1252`
// (optional) tells which was chosen.
QByteArray encodeAnsiLines(const QStringList &lines, bool *keptInWindows1252 = nullptr);

} // namespace qor::core
