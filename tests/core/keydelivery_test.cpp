// A window's key preview acts once per key: Qt hands an unused key up through the parents,
// keys typed in a modal box the key opened pass the same filter meanwhile, and a later key is
// often built where an earlier one was.
#include "core/windows/keydelivery.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

using qor::core::KeyDeliveries;

namespace {

// A window, a frame in it and a text box in the frame; an application-wide preview that counts
// the keys it sees first and runs `act` on each.
struct Preview : QObject {
    KeyDeliveries deliveries;
    QStringList firsts; // key names, in order
    std::function<void(const QKeyEvent &)> act;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto *k = static_cast<QKeyEvent *>(event);
        if (!deliveries.isFirst(*k, static_cast<QWidget *>(watched)))
            return false;
        firsts << QKeySequence(k->keyCombination()).toString(QKeySequence::PortableText);
        if (act)
            act(*k);
        return false;
    }
};

class KeyDeliveryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.setObjectName(QStringLiteral("window"));
        auto *layout = new QVBoxLayout(&window);
        frame = new QFrame(&window);
        auto *inner = new QVBoxLayout(frame);
        box = new QLineEdit(frame);
        inner->addWidget(box);
        layout->addWidget(frame);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        qApp->installEventFilter(&preview);
    }
    void TearDown() override { qApp->removeEventFilter(&preview); }
    // A modal box the preview opens for `key`, closed from inside by `close`.
    void boxOn(Qt::Key key, std::function<void(QMessageBox &)> close)
    {
        preview.act = [this, key, close](const QKeyEvent &k) {
            if (k.key() != key)
                return;
            ++boxes;
            QMessageBox box(QMessageBox::Question, QStringLiteral("Qor"), QStringLiteral("?"),
                            QMessageBox::Yes | QMessageBox::No, &window);
            QTimer::singleShot(0, &box, [&box, close] {
                box.activateWindow();
                (void)QTest::qWaitForWindowActive(&box, 1000);
                close(box);
            });
            box.exec();
        };
    }

    QWidget window;
    QFrame *frame = nullptr;
    QLineEdit *box = nullptr;
    Preview preview;
    int boxes = 0;
};

// A key the text box leaves unused (F5) reaches the frame and the window: one first delivery.
// A key the box takes (a letter) stops there: one too. Keys in turn: one each.
TEST_F(KeyDeliveryTest, AKeyHandedUpThroughTheParentsCountsOnce)
{
    QTest::keyClick(box, Qt::Key_F5);
    QTest::keyClick(box, Qt::Key_A);
    QTest::keyClick(box, Qt::Key_F5);
    QTest::keyClick(frame, Qt::Key_F5);
    QTest::keyClick(&window, Qt::Key_F5);
    EXPECT_EQ(preview.firsts.join(u' ').toStdString(), "F5 A F5 F5 F5");
}

// The key opens a modal box; the keys that close it pass the preview; after the box, Qt hands
// the first key on to the frame and the window: it is not a new key.
TEST_F(KeyDeliveryTest, AKeyWhoseBoxIsClosedWithKeysCountsOnce)
{
    const struct {
        const char *way;
        std::function<void(QMessageBox &)> close;
        QStringList seen; // keys typed in the box that reach the preview first
    } rows[] = {
        {"Escape", [](QMessageBox &b) { QTest::keyClick(b.focusWidget() ? b.focusWidget() : &b, Qt::Key_Escape); },
         {"Esc"}},
        {"Enter", [](QMessageBox &b) { QTest::keyClick(b.button(QMessageBox::No), Qt::Key_Return); }, {"Return"}},
        {"Space", [](QMessageBox &b) { QTest::keyClick(b.button(QMessageBox::No), Qt::Key_Space); }, {"Space"}},
        {"accelerator", [](QMessageBox &b) {
             const QString t = b.button(QMessageBox::No)->text();
             const int at = int(t.indexOf(QLatin1Char('&')));
             QTest::keyClick(&b, Qt::Key(t.at(at + 1).toUpper().unicode()), Qt::AltModifier);
         },
         {"Alt"}},
        {"click", [](QMessageBox &b) { QTest::mouseClick(b.button(QMessageBox::No), Qt::LeftButton); }, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.way);
        preview.firsts.clear();
        boxes = 0;
        boxOn(Qt::Key_Home, row.close);
        QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(boxes, 1);
        ASSERT_FALSE(preview.firsts.isEmpty());
        // Ctrl (its own key), Ctrl+Home, then what the box took.
        EXPECT_EQ(preview.firsts.count(QStringLiteral("Ctrl+Home")), 1) << preview.firsts.join(u' ').toStdString();
        for (const QString &k : row.seen)
            EXPECT_TRUE(preview.firsts.join(u' ').contains(k)) << preview.firsts.join(u' ').toStdString();
    }
}

// A box within a box: each key once, the outer one too.
TEST_F(KeyDeliveryTest, BoxesWithinBoxesCountEachKeyOnce)
{
    int outer = 0, inner = 0;
    preview.act = [&](const QKeyEvent &k) {
        if (k.key() == Qt::Key_End) {
            ++outer;
            QMessageBox box(QMessageBox::Question, QStringLiteral("Qor"), QStringLiteral("1"), QMessageBox::Ok, &window);
            QTimer::singleShot(0, &box, [&box] { QTest::keyClick(&box, Qt::Key_F2); });
            box.exec();
        } else if (k.key() == Qt::Key_F2) {
            ++inner;
            QMessageBox box(QMessageBox::Question, QStringLiteral("Qor"), QStringLiteral("2"), QMessageBox::Ok, &window);
            QTimer::singleShot(0, &box, [&box] { QTest::keyClick(&box, Qt::Key_Escape); });
            box.exec();
            QWidget *first = QApplication::activeModalWidget();
            if (first)
                QTest::keyClick(first, Qt::Key_Escape);
        }
    };
    QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 1);
}

// A wait that lets the window's events run without a loop of its own (keys typed meanwhile
// arrive in the same loop): the key that waited still counts once when Qt hands it on.
TEST_F(KeyDeliveryTest, KeysTypedDuringAWaitOfTheSameLoopLeaveTheFirstOneCountedOnce)
{
    int waits = 0;
    preview.act = [&](const QKeyEvent &k) {
        if (k.key() != Qt::Key_F9)
            return;
        ++waits;
        QTimer::singleShot(0, box, [this] { QTest::keyClick(box, Qt::Key_Escape); });
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    QTest::keyClick(box, Qt::Key_F9);
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(preview.firsts.join(u' ').toStdString(), "F9 Esc");
}

} // namespace
