// The chart colours of the options ("Couleurs...") are listed in the order and with the captions
// that colorlkp.txt of the data folder gives, read as the program starts; without the file, in
// the built-in order.
#include "support/runningprogram.h"

#include <QListWidget>
#include <QPushButton>

using namespace qor;

namespace {

// Caption numbers of the first chart colours of the built-in order (the sky, the stars...).
constexpr int kBuiltInFirst[] = {288, 762, 820};

class ColourOrder : public test::RunningProgram {
protected:
    void SetUp() override
    {
        const QString real = test::dataDir();
        if (real.isEmpty() || !withLookup()) {
            RunningProgram::SetUp();
            return;
        }
        // The data folder seen through links, with a colorlkp.txt of its own.
        ASSERT_TRUE(linked.isValid());
        for (const QFileInfo &f : QDir(real).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
            ASSERT_TRUE(QFile::link(f.absoluteFilePath(), linked.filePath(f.fileName())));
        QByteArray lines;
        // The built-in table read backwards: colour 48 (caption 8760) first.
        const int captions[49] = {288, 762, 820, 268, 269, 304, 270, 271, 274, 289, 275, 276, 278, 279, 280, 281, 283,
                                  284, 285, 286, 287, 404, 912, 427, 607, 926, 927, 608, 609, 684, 817, 818, 819, 983,
                                  984, 5203, 5206, 5236, 5834, 5835, 6503, 6504, 6505, 6652, 6986, 6987, 7059, 8323, 8760};
        for (int i = 48; i >= 0; --i)
            lines += QByteArray::number(i) + '\t' + QByteArray::number(captions[i]) + "\r\n";
        test::writeFile(linked.filePath(QStringLiteral("colorlkp.txt")), lines);
        const QByteArray before = qgetenv("QOR_DATA_DIR");
        qputenv("QOR_DATA_DIR", linked.path().toUtf8());
        RunningProgram::SetUp();
        qputenv("QOR_DATA_DIR", before);
    }
    virtual bool withLookup() const { return true; }

    // The captions of the options' chart-colour list, as the user opens it: F7, "Couleurs...".
    QStringList listedColours()
    {
        QStringList listed;
        w->show();
        QApplication::setActiveWindow(w);
        QTimer driver;
        driver.setInterval(20);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QWidget *m = QApplication::activeModalWidget();
            if (!m || !m->isVisible())
                return;
            if (m->objectName() == QLatin1String("fmOptions")) {
                if (!listed.isEmpty()) {
                    static_cast<QDialog *>(m)->reject();
                    return;
                }
                auto *colours = m->findChild<QPushButton *>(QStringLiteral("cmdOptionsMiscColors"));
                if (colours)
                    QMetaObject::invokeMethod(colours, [colours] { QTest::mouseClick(colours, Qt::LeftButton); },
                                              Qt::QueuedConnection);
                else
                    static_cast<QDialog *>(m)->reject();
            } else if (m->objectName() == QLatin1String("fmColors")) {
                if (auto *list = m->findChild<QListWidget *>(QStringLiteral("lstColorsItems")))
                    for (int i = 0; i < list->count(); ++i)
                        listed << list->item(i)->text();
                if (listed.isEmpty())
                    listed << QStringLiteral("(empty)");
                static_cast<QDialog *>(m)->reject();
            } else if (auto *d = qobject_cast<QDialog *>(m)) {
                d->reject();
            }
        });
        driver.start();
        picture().setFocus();
        QTest::keyClick(&picture(), Qt::Key_F7);
        test::waitFor([] { return !QApplication::activeModalWidget(); });
        return listed;
    }

    QTemporaryDir linked;
};

class ColourOrderBuiltIn : public ColourOrder {
    bool withLookup() const override { return false; }
};

TEST_F(ColourOrder, TheOptionsListTheColoursInTheOrderOfTheDataFolder)
{
    const QStringList listed = listedColours();
    ASSERT_EQ(listed.size(), 49) << listed.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(listed.first(), app->texts().text(8760));
    EXPECT_EQ(listed.last(), app->texts().text(288));
}

TEST_F(ColourOrderBuiltIn, WithoutTheFileTheBuiltInOrderStands)
{
    const QStringList listed = listedColours();
    ASSERT_EQ(listed.size(), 49) << listed.join(QLatin1Char('|')).toStdString();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(listed[i], app->texts().text(kBuiltInFirst[i]));
}

} // namespace
