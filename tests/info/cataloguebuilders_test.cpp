// The catalogue builders seen from the object information: the registered codes, and one
// result written into ObjectInfo (lines, items, captions, tips, colour groups, message).
#include <gtest/gtest.h>

#include "core/uitexts.h"
#include "info/cataloguebuilders.h"

namespace {

using namespace qor::info;

TEST(CatalogueBuilders, RegisteredCodes)
{
    CatalogueBuilderRegistry registry;
    RegisterCatalogueInformationBuilders(registry);
    for (int code : {4, 12, 20, 23, 24, 25, 27, 28, 30, 31, 32})
        EXPECT_NE(registry.find(code), nullptr) << code;
    // Catalogues whose builder needs a table of the running program are registered there.
    for (int code : {11, 26, 35})
        EXPECT_EQ(registry.find(code), nullptr) << code;
}

TEST(CatalogueBuilders, ResultWrittenIntoObjectInfo)
{
    const qor::core::UiTexts texts;
    ObjectInfo info = ClearedObjectInformation(texts);
    info.AppendDetailLine(QStringLiteral("common"));
    CatalogueInfo r;
    r.line(QStringLiteral("a"));
    r.other(QStringLiteral("b"));
    r.cell(20, QStringLiteral("Page"), QStringLiteral("3"), QStringLiteral("Page 3"));
    r.cell(27, QStringLiteral("12"), QStringLiteral("12 mas"));
    r.colourGroups.push_back({20, 4});
    r.colourGroups.push_back({40, 4}); // outside the panel: ignored
    r.textStyles.push_back({15, 3});
    r.messageFirst = 7933;
    r.messageSecond = 7932;
    WriteCatalogueInfo(r, info);
    EXPECT_EQ(info.txtInfoMisc, QStringLiteral("common\r\na"));
    EXPECT_EQ(info.OtherInfoText, QStringLiteral("\r\nb"));
    EXPECT_EQ(info.cells[20].caption, QStringLiteral("Page"));
    EXPECT_EQ(info.cells[20].tip, QStringLiteral("Page 3"));
    EXPECT_EQ(info.cells[20].backStyle, 4);
    EXPECT_EQ(info.cells[27].caption, texts(5969)) << "default caption kept";
    EXPECT_EQ(info.cells[27].tip, QStringLiteral("12 mas"));
    EXPECT_EQ(info.cells[15].textStyle, 3);
    ASSERT_EQ(info.errors.size(), 1u);
    EXPECT_EQ(info.errors[0], (ErrorBox{7933, 7932}));
}

} // namespace
