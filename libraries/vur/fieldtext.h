#pragma once
// The texts of the fixed byte fields that the program and the library exchange (the logbook's
// record, the user catalogues' designations) and of the files that are read back field by
// field. Older installations wrote them in Windows-1252; a text with a character beyond that
// code page (a Greek letter, a star sign) is written in UTF-8 so that nothing is lost.
//
// Reading rule: UTF-8 when the bytes are valid UTF-8, otherwise Windows-1252. A field filled
// to its limit may end in the first bytes of a UTF-8 character that the field cut: when the
// bytes before it are valid UTF-8 holding a character beyond ASCII, the cut character is
// dropped.
//
// Writing rule: Windows-1252 when every character has a byte there and the reading rule
// gives the text back from those bytes (bytes such as those of "Ã©" would read as UTF-8);
// otherwise UTF-8. A text longer than the field keeps its longest start, cut between
// characters, that reads back whole.
#include <cstddef>
#include <string>
#include <string_view>

namespace vur {

// Whether the bytes form valid UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// Whether every byte is plain ASCII (the same bytes in UTF-8 and Windows-1252).
bool IsPlainAscii(std::string_view bytes);
// The characters of a text; bytes that are not valid UTF-8 are taken as Windows-1252.
std::u32string Utf8CodePoints(std::string_view text);
void AppendUtf8(std::string &out, char32_t c);
// The Windows-1252 byte of a character; -1 when the code page has none.
int Cp1252ByteOf(char32_t c);
// The character of a Windows-1252 byte.
char32_t Cp1252CharOf(unsigned char b);

// Windows-1252 bytes as UTF-8. The five bytes the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) map to the C1 controls of the same value.
std::string Cp1252ToUtf8(std::string_view bytes);

// The text (UTF-8) of a field's bytes, up to the first NUL. `full`: the bytes reach the
// field's end or the byte before it (a cut character may end them).
std::string FieldBytesToUtf8(std::string_view bytes, bool full);
// The same of a field of `width` bytes.
std::string FieldToUtf8(const char *field, std::size_t width);

// The bytes to store for a UTF-8 text in a field of `width` bytes that takes at most `limit`
// of them (width - 1 for a field that keeps its NUL). `cut` (optional) is set when characters
// had to be left out. Bytes of `text` that are not valid UTF-8 are taken as Windows-1252; a
// NUL ends the text.
std::string Utf8ToFieldBytes(std::string_view text, std::size_t width, std::size_t limit, bool *cut = nullptr);

} // namespace vur
