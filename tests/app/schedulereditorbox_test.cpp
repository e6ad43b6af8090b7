// The observation list's item editor with the program's real message boxes: OK on an empty
// new item shows the warning on two lines, the missing name and the question whether every
// change is to be dropped, with "Oui" and "Non" ("Non" the default); "Oui" closes the editor
// and adds nothing. The box is saved as a picture (QOR_TEST_SCREENSHOTS) for a look.
#include "app/qtmessagesink.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "obslist/windows/schedulerwindow.h"
#include "support/clickable.h"
#include "support/testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qor;

TEST(SchedulerEditorBox, TheWarningAsksOnTwoLinesAndOuiDropsTheItem)
{
    ASSERT_TRUE(app::InstallQtFrenchTranslations()) << "qt6-translations-l10n";
    QTemporaryDir dir;
    const core::UiTexts texts;
    core::ParamStore params;
    QWidget main;
    app::QtMessageSink boxes(&main);
    core::Messages messages(texts, boxes);
    obslist::ObservationList list;
    obslist::SchedulerWindow window(list, params, texts, messages, dir.path(), &main);
    main.show();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QString text, defaultCaption;
    QStringList captions;
    bool editorOpenUnderTheBox = false;
    // The editor shows; OK on its empty boxes opens the warning, which is read and answered.
    QTimer answer;
    answer.setInterval(10);
    QTimer::singleShot(0, &window, [&] {
        obslist::SchedEditDialog &editor = window.editor();
        // Answered once the box is shown laid out, as a user sees it.
        QObject::connect(&answer, &QTimer::timeout, &window, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !test::Clickable(box->button(QMessageBox::Yes)))
                return;
            answer.stop();
            editorOpenUnderTheBox = editor.isVisible();
            text = box->text();
            for (QAbstractButton *b : box->buttons())
                captions << b->text().remove(QLatin1Char('&'));
            if (box->defaultButton())
                defaultCaption = box->defaultButton()->text().remove(QLatin1Char('&'));
            const QString shots = qEnvironmentVariable("QOR_TEST_SCREENSHOTS");
            box->grab().save(QDir(shots.isEmpty() ? QDir::tempPath() : shots).filePath(QStringLiteral("qor-schededit-warning.png")));
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        });
        answer.start();
        QTest::mouseClick(editor.findChild<QPushButton *>(QStringLiteral("cmdSchedEditOK")), Qt::LeftButton);
    });
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("cmdSchedulerAdd")), Qt::LeftButton);

    EXPECT_EQ(text.toStdString(), "Le nom de l'objet doit être spécifié.\nVoulez vous ignorer tous les changements réalisés ?");
    captions.sort();
    EXPECT_EQ(captions.join(QLatin1Char(',')).toStdString(), "Non,Oui");
    EXPECT_EQ(defaultCaption.toStdString(), "Non");
    EXPECT_TRUE(editorOpenUnderTheBox);
    EXPECT_FALSE(window.editor().isVisible()) << "Oui closes the editor";
    EXPECT_EQ(list.count(), 0) << "and adds nothing";
}
