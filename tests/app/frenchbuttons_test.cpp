// Qt's standard buttons read in French in the running program: a question of the program's
// real boxes shows "Oui", "Non" and "Annuler", and the button clicked is the answer.
#include "app/application.h"
#include "app/qtmessagesink.h"
#include "support/testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qor;

TEST(FrenchButtons, AQuestionOfTheProgramReadsOuiNonAnnuler)
{
    QTemporaryDir dir;
    app::AppEnvironment env;
    env.programFolder = env.workFolder = env.documentsFolder = dir.path();
    env.interactive = false;
    core::RecordingMessageSink unused;
    // Making the program's context loads Qt's French texts.
    app::Application program(QStringList{QStringLiteral("qor")}, &unused, env);

    app::QtMessageSink boxes;
    QStringList captions;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        QAbstractButton *no = nullptr;
        for (QAbstractButton *b : box->buttons()) {
            captions << b->text().remove(QLatin1Char('&'));
            if (box->standardButton(b) == QMessageBox::No)
                no = b;
        }
        const QString shot = qEnvironmentVariable("QOR_TEST_SCREENSHOTS");
        if (!shot.isEmpty())
            box->grab().save(shot + QStringLiteral("/question.png"));
        ASSERT_NE(no, nullptr);
        QTest::mouseClick(no, Qt::LeftButton);
    });
    const core::MessageButton answer =
        boxes.ask(core::MessageIcon::Question, QStringLiteral("Qor"), QStringLiteral("Voulez vous continuer ?"),
                  core::Yes | core::No | core::Cancel, core::Yes);
    EXPECT_EQ(answer, core::No);
    captions.sort();
    EXPECT_EQ(captions.join(QLatin1Char(',')).toStdString(), "Annuler,Non,Oui");
}
