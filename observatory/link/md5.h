#pragma once
// MD5 message digest (RFC 1321), as the power switch's challenge login needs it: a text's
// Windows-1252 bytes to 32 upper-case hexadecimal digits. Not a security measure: the power
// switch's protocol asks for it.
#include <QString>

#include <array>
#include <cstdint>

namespace qor::observatory {

class MD5 {
public:
    MD5() { MD5Init(); }

    // Digest of the text's Windows-1252 bytes (one byte per character), upper-case hex.
    QString DigestStrToHexStr(const QString &text);
    // Digest of a file's bytes; empty when the file cannot be read.
    QString DigestFileToHexStr(const QString &path);

    void MD5Init();
    void MD5Update(std::int32_t count, const std::uint8_t *bytes);
    void MD5Final();
    // A, B, C, D, each as its four bytes from least to most significant, two hex digits each.
    QString GetValues() const;

    QString RegisterA() const { return QString::number(std::int32_t(m_state[0])); }
    QString RegisterB() const { return QString::number(std::int32_t(m_state[1])); }
    QString RegisterC() const { return QString::number(std::int32_t(m_state[2])); }
    QString RegisterD() const { return QString::number(std::int32_t(m_state[3])); }

    static std::uint32_t LongLeftRotate(std::uint32_t &value, int bits);

private:
    void transform(const std::uint8_t *block);

    std::array<std::uint32_t, 4> m_state{};
    std::int32_t m_count = 0;
    std::array<std::uint8_t, 64> m_buffer{};
};

} // namespace qor::observatory
