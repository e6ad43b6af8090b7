// The one reading of the user's catalogue texts as the computation library hands them over
// (names, descriptions, texts, the 24-byte designations of chart objects): the catalogue
// files are Windows-1252 from older installations or UTF-8 from today's editors.
#include "core/textcodec.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace qor::core;

TEST(CatalogueText, WindowsOrUtf8BytesReadAsTheSameName)
{
    const struct {
        const char *name;
        QByteArray bytes;
        QString text;
    } rows[] = {
        {"Windows-1252", QByteArray("N\xe9" "buleuse5"), QStringLiteral("Nébuleuse5")},
        {"UTF-8", QByteArray("N\xc3\xa9" "buleuse5"), QStringLiteral("Nébuleuse5")},
        {"ASCII", QByteArray("M 31"), QStringLiteral("M 31")},
        {"the euro sign of Windows-1252", QByteArray("\x80 1"), QStringLiteral("€ 1")},
        {"a lone UTF-8 lead byte is Windows-1252", QByteArray("\xc3 ok"), QStringLiteral("Ã ok")},
        {"Windows-1252 ending with an accent", QByteArray("Caf\xe9"), QStringLiteral("Café")},
        {"empty", QByteArray(), QString()},
    };
    for (const auto &r : rows)
        EXPECT_EQ(decodeCatalogueText(r.bytes).toStdString(), r.text.toStdString()) << r.name;
}

// A designation field holds at most 23 bytes of the name: a UTF-8 name may lose the second
// byte of its last character there, and reads as UTF-8 without that character.
TEST(CatalogueText, AFieldIsReadUpToItsFirstNul)
{
    const struct {
        const char *name;
        QByteArray bytes; // copied into a 24-byte field, at most 23 bytes
        QString text;
    } rows[] = {
        {"UTF-8 cut in its last character", QByteArray("Amas de l'\xc3\x89" "crevissee \xc3\xa9"),
         QStringLiteral("Amas de l'Écrevissee ")},
        {"UTF-8 cut in a three-byte character", QByteArray("Nuages de Magellan \xc3\xa9 \xe2\x82\xac"),
         QStringLiteral("Nuages de Magellan é ")},
        {"Windows-1252 filling the field, accent last", QByteArray("Nebuleuse du grand Caf\xe9"),
         QStringLiteral("Nebuleuse du grand Café")},
        {"short Windows-1252", QByteArray("V\xe9nus"), QStringLiteral("Vénus")},
        {"short UTF-8", QByteArray("V\xc3\xa9nus"), QStringLiteral("Vénus")},
    };
    for (const auto &r : rows) {
        char field[24] = {};
        std::memcpy(field, r.bytes.constData(), std::min<std::size_t>(23, std::size_t(r.bytes.size())));
        EXPECT_EQ(decodeCatalogueField(field, sizeof field).toStdString(), r.text.toStdString()) << r.name;
    }
    const char full[4] = {'A', 'B', 'C', 'D'};
    EXPECT_EQ(decodeCatalogueField(full, sizeof full), QStringLiteral("ABCD")) << "no NUL: the whole field";
}
