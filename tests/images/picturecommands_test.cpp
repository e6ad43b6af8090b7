// The rules of the picture commands outside the window: the dialogs' filters, indexes and
// proposed names, and the walk through the object's files.
#include "images/picturecommands.h"

#include "core/uitexts.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

using namespace qor::images;

// Checks the rules behind the picture dialogs and the Previous/Next walk by calling their
// functions directly with plain values, so no window or image file is needed.
TEST(PictureDialogs, FiltersInTheirOrder)
{
    qor::core::UiTexts texts;
    const QStringList open = OpenDialogFilter(texts).split(QLatin1Char('|'));
    // Labels and patterns alternate, so 18 parts make nine filters with the labels at even
    // positions; the assertion stops the test before any index below could overrun.
    ASSERT_EQ(open.size(), 18);
    EXPECT_EQ(open[0], QStringLiteral("Images BMP (*.bmp)"));
    EXPECT_EQ(open[2], QStringLiteral("Images CR2 (*.cr2)"));
    EXPECT_EQ(open[4], QStringLiteral("Images FITS (*.fts;*.fits;*.fit)"));
    EXPECT_EQ(open[16], QStringLiteral("Tous les fichiers (*.*)"));
    EXPECT_EQ(SaveDialogFilter(texts), QStringLiteral("Images BMP (*.bmp)|*.bmp|Images PIC (*.pic)|*.pic"));
}

TEST(PictureDialogs, StoredIndexes)
{
    const struct {
        // Stored values outside 1 to 9 open on filter 9, all files; saving has two filters, so 3
        // falls back to 1.
        int stored, open, save;
    } cases[] = {{0, 9, 1}, {1, 1, 1}, {2, 2, 2}, {3, 3, 1}, {9, 9, 1}, {12, 9, 1}, {-1, 9, 1}};
    for (const auto &c : cases) {
        EXPECT_EQ(OpenFilterIndex(c.stored), c.open) << c.stored;
        EXPECT_EQ(SaveFilterIndex(c.stored), c.save) << c.stored;
    }
}

TEST(PictureDialogs, ProposedNameAndShortNames)
{
    EXPECT_EQ(ProposedSaveName(QStringLiteral("/w/_Qorw_tmp.pic")), QStringLiteral("/w/_Qorw_tmp"));
    // The name is cut at its first dot, not its last, so ".v2" goes too.
    EXPECT_EQ(ProposedSaveName(QStringLiteral("/d/m42.v2.pic")), QStringLiteral("/d/m42"));
    EXPECT_EQ(ProposedSaveName(QStringLiteral("/d/noextension")), QString());
    EXPECT_EQ(ProposedSaveName(QString()), QString());
    EXPECT_FALSE(OpenableName(QStringLiteral("a.pc")));
    EXPECT_FALSE(OpenableName(QStringLiteral("/a.p")));
    EXPECT_TRUE(OpenableName(QStringLiteral("a.pic")));
}

TEST(UserFiles, StepsWithoutWrap)
{
    UserFileList l;
    l.entries.resize(3);
    const struct {
        // Positions count from 1 and 0 means no step: from 4, outside the three entries, even
        // stepping back gives 0.
        int index, direction, result;
    } cases[] = {{1, -1, 0}, {1, 1, 2}, {2, -1, 1}, {2, 1, 3}, {3, 1, 0}, {3, -1, 2}, {0, 1, 0}, {4, -1, 0}};
    for (const auto &c : cases) {
        l.index = c.index;
        EXPECT_EQ(StepUserFile(l, c.direction), c.result) << c.index << " " << c.direction;
    }
}

} // namespace
