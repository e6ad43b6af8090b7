// The user-files window driven offscreen: both kinds, the case-sensitive filter, comments,
// Display of the chosen file (not of the file at the place given by its number) and Go to.
#include "core/uitexts.h"
#include "support/testsupport.h"
#include "userfiles/windows/userfileswindow.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace qor::userfiles;
using qor::core::IntKey;

// One window is driven through its whole use, and each step starts from the state the last one
// left: which row is chosen, what the filter holds, which folder is shown. The display and goTo
// hooks only record what they are given, so no picture window or search is needed.
TEST(UserFilesWindow, FilterCommentsDisplayAndGoto)
{
    QTemporaryDir images, observations;
    // M31 has numbers 1 and 3 but no 2, so number 3 is its second file; a file picked by using the
    // number as a position would be missed.
    for (const char *n : {"NGC 224_1.jpg", "NGC 7000_1.fits", "ngc 891_1.jpg", "M31_1.jpg", "M31_3.jpg"})
        qor::test::writeFile(images.filePath(QString::fromUtf8(n)), "x");
    qor::test::writeFile(images.filePath(QStringLiteral("M31_3.txt")), "Nuit claire\nSeeing 2\"");
    qor::test::writeFile(observations.filePath(QStringLiteral("M42_1.bmp")), "x");
    // The folder paths are asked for through references, so both temporary folders are declared
    // before the object that uses them and outlive it.
    UserFiles files([&](int kind) { return kind == 1 ? images.path() : observations.path(); });
    qor::core::ParamStore params;
    // 0 starts the window on the images folder; choosing observations further down turns it into
    // 1.
    params.set(IntKey::User_imaobs_type, 0);
    const qor::core::UiTexts texts = qor::core::UiTexts::fromTsv(
        QString::fromUtf8(qor::test::readFile(qor::test::sourceDir() + QStringLiteral("/resources/ui-texts.tsv"))));
    std::vector<std::pair<QString, QString>> shown;
    QStringList searched;
    UserFilesWindowHooks h;
    h.display = [&](int, const QString &object, const QString &path) { shown.push_back({object, path}); };
    h.goTo = [&](const QString &object) { searched << object; };
    h.typeName = [](int type) { return type == 5 ? QStringLiteral("JPEG") : QStringLiteral("FITS"); };
    UserFilesWindow w(params, texts, files, h);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTableWidget *g = w.grid();
    // Five pictures make five rows: the text file M31_3.txt is a comment, not an entry.
    ASSERT_EQ(g->rowCount(), 5);
    EXPECT_EQ(g->item(0, 0)->text(), QStringLiteral("M31"));
    EXPECT_EQ(g->item(1, 1)->text(), QStringLiteral("3"));
    EXPECT_EQ(g->item(2, 2)->text(), QStringLiteral("JPEG"));
    EXPECT_FALSE(w.button(QStringLiteral("cmdDisplay"))->isEnabled());

    // The row of M31 number 3: its comment; Display opens that file although it is the
    // object's second file.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualItemRect(g->item(1, 0)).center());
    EXPECT_EQ(w.comment()->toPlainText(), QStringLiteral("Nuit claire\nSeeing 2\""));
    QTest::mouseClick(w.button(QStringLiteral("cmdDisplay")), Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].second, images.filePath(QStringLiteral("M31_3.jpg")));
    // The test never looks M31 up itself, so this name was set by the window on the way to
    // Display.
    EXPECT_EQ(files.foundName(1), QStringLiteral("M31"));
    // M31_1.jpg has no text file, so the previous row's comment has to be cleared.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualItemRect(g->item(0, 0)).center());
    EXPECT_TRUE(w.comment()->toPlainText().isEmpty());
    QTest::mouseClick(w.button(QStringLiteral("cmdGoto")), Qt::LeftButton);
    EXPECT_EQ(searched, QStringList{QStringLiteral("M31")});

    // The filter is case-sensitive; Enter applies it, an empty one shows everything again.
    QTest::keyClicks(w.filter(), QStringLiteral("NGC"));
    QTest::keyClick(w.filter(), Qt::Key_Return);
    ASSERT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->item(0, 0)->text(), QStringLiteral("NGC 224"));
    EXPECT_EQ(g->item(1, 0)->text(), QStringLiteral("NGC 7000"));
    // The saved picture is for looking at; its result is not checked and cannot fail the test.
    w.grab().save(QDir::temp().filePath(QStringLiteral("qor-user-files.png")));
    w.filter()->clear();
    QTest::keyClick(w.filter(), Qt::Key_Return);
    EXPECT_EQ(g->rowCount(), 5);

    // Observations: the filter emptied and the choice kept.
    QTest::keyClicks(w.filter(), QStringLiteral("M"));
    // The click lands 6 pixels from the left edge, on the round mark, because a radio button may
    // ignore clicks in the empty space beside its label.
    QTest::mouseClick(w.kindOption(1), Qt::LeftButton, {}, QPoint(6, w.kindOption(1)->height() / 2));
    EXPECT_TRUE(w.filter()->text().isEmpty());
    ASSERT_EQ(g->rowCount(), 1);
    EXPECT_EQ(g->item(0, 0)->text(), QStringLiteral("M42"));
    EXPECT_EQ(params.get(IntKey::User_imaobs_type), 1);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}
