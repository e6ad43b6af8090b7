// fmScheduler offscreen with real Qt events: the working copy read with a bad line (reported,
// kept as vur.cos.bak), Add and Edit through the item editor, Delete, the sequence, Save and
// Load, Escape. A screenshot of the window goes to the temporary folder.
#include "core/messages.h"
#include "core/textcodec.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "obslist/windows/schedulerwindow.h"
#include "support/testsupport.h"
#include "support/textfit.h"

#include <QApplication>
#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::obslist;
using core::IntKey;

namespace {

class SchedulerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::writeFile(dir.filePath(QStringLiteral("vur.cos")), "M 31;0.186;0.72;3.4;79200;600;\r\n"
                                                                  "cassée\r\n"
                                                                  "M 42;1.46;-0.09;4;80000;600;nébuleuse\r\n");
        window = std::make_unique<SchedulerWindow>(list, params, texts, messages, dir.path());
        window->hooks.site = [] {
            vur::ObserverSite s;
            s.Latitude = 48.8566 * M_PI / 180.0;
            s.Longitude = -2.3522 * M_PI / 180.0;
            s.TimeZone = 1.0;
            return s;
        };
        window->hooks.chartDate = [] {
            vur::DateRecord d;
            d.Day = 15;
            d.Month = 1;
            d.Year = 2024;
            return d;
        };
        window->hooks.theoryYears = [] { return std::pair{1900, 2100}; };
        window->loadWorkingCopy();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    template <typename T> T *find(const char *name) { return window->findChild<T *>(QString::fromLatin1(name)); }
    // Fills the modal editor once it is shown, then presses OK.
    void editorWill(std::function<void(SchedEditDialog &)> fill)
    {
        QTimer::singleShot(0, window.get(), [this, fill] {
            SchedEditDialog &e = window->editor();
            fill(e);
            QTest::mouseClick(e.findChild<QPushButton *>(QStringLiteral("cmdSchedEditOK")), Qt::LeftButton);
        });
    }

    QTemporaryDir dir;
    test::ScopedLocale locale{QLocale(QLocale::French, QLocale::France)};
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    core::ParamStore params;
    ObservationList list;
    std::unique_ptr<SchedulerWindow> window;
};

} // namespace

TEST_F(SchedulerWindowTest, WorkingCopyAddEditDeleteSequenceSaveLoad)
{
    // The bad line is reported and skipped; the good ones are kept.
    ASSERT_EQ(list.count(), 2);
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_TRUE(sink.boxes()[0].text.contains(QStringLiteral("2"))) << sink.boxes()[0].text.toStdString();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Programme d'observations [2 items]"));
    EXPECT_EQ(window->table()->item(0, 1)->text(), QStringLiteral("M 31"));

    // Add through the editor.
    editorWill([](SchedEditDialog &e) {
        const char *values[] = {"NGC 7000", "20", "59", "17", "44", "31", "43", "4", "", "", "", "", "", "", ""};
        for (int i = 0; i < 15; ++i) {
            e.box(i)->setFocus();
            QTest::keyClicks(e.box(i), QString::fromUtf8(values[i]));
        }
    });
    QTest::mouseClick(find<QPushButton>("cmdSchedulerAdd"), Qt::LeftButton);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.items[2].Name, QStringLiteral("NGC 7000"));
    // The backup of the file with the bad line was kept before the rewrite.
    EXPECT_TRUE(test::readFile(dir.filePath(QStringLiteral("vur.cos.bak"))).contains("cassée") ||
                test::readFile(dir.filePath(QStringLiteral("vur.cos.bak"))).contains("cass\xe9"));
    EXPECT_FALSE(test::readFile(dir.filePath(QStringLiteral("vur.cos"))).contains("cass"));

    // Edit the selected row: the comment changes, the count does not.
    window->table()->selectRow(2);
    editorWill([](SchedEditDialog &e) { e.box(14)->setText(QStringLiteral("Pélican à côté")); });
    QTest::mouseClick(find<QPushButton>("cmdSchedulerEdit"), Qt::LeftButton);
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.items[2].Comment, QStringLiteral("Pélican à côté"));

    // The sequence from 23:50 local, ten-minute observations, one-minute gaps, overwrite.
    find<QLineEdit>("txtSchedulerTFO(0)")->setText(QStringLiteral("23"));
    find<QLineEdit>("txtSchedulerTFO(1)")->setText(QStringLiteral("50"));
    QTest::mouseClick(find<QCheckBox>("chkSchedulerDEOoverwrite"), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>("cmdSchedulerComputeSequence"), Qt::LeftButton);
    EXPECT_EQ(list.items[0].StartTime, 82200);
    EXPECT_EQ(list.items[2].StartTime, 82200 + 2 * 660);
    EXPECT_EQ(window->table()->item(0, 2)->text(), QStringLiteral("22:50:00"));

    const QString shot = QDir::temp().filePath(QStringLiteral("qor-scheduler-window.png"));
    window->grab().save(shot);

    // A bad time box stops the command with its message and shows the stored value again.
    find<QLineEdit>("txtSchedulerTFO(0)")->setText(QStringLiteral("24"));
    sink.clear();
    QTest::mouseClick(find<QPushButton>("cmdSchedulerRefresh"), Qt::LeftButton);
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes()[0].text, texts.text(7012));
    EXPECT_EQ(find<QLineEdit>("txtSchedulerTFO(0)")->text(), QStringLiteral("23"));

    // Delete rows 1 and 3: one is left.
    window->table()->clearSelection();
    window->table()->selectionModel()->select(window->table()->model()->index(0, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    window->table()->selectionModel()->select(window->table()->model()->index(2, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::mouseClick(find<QPushButton>("cmdSchedulerDelete"), Qt::LeftButton);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.items[0].Name, QStringLiteral("M 42"));

    // Save to a file, clear, load it back.
    const QString path = dir.filePath(QStringLiteral("nuit.cos"));
    window->hooks.saveFileName = [path](const QString &, const QString &, const QString &) { return path; };
    window->hooks.openFileName = [path](const QString &, const QString &, const QString &) { return path; };
    QTest::mouseClick(find<QPushButton>("cmdSchedulerSave"), Qt::LeftButton);
    sink.presetAnswer(core::Yes);
    QTest::mouseClick(find<QPushButton>("cmdSchedulerClear"), Qt::LeftButton);
    EXPECT_EQ(list.count(), 0);
    QTest::mouseClick(find<QPushButton>("cmdSchedulerLoad"), Qt::LeftButton);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.items[0].Comment, QStringLiteral("nébuleuse"));
    EXPECT_EQ(params.get(core::StrKey::Scheduler_dir_path), dir.path());

    // Escape closes (hides) the window and writes the working copy.
    QTest::keyClick(window->table(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    ObservationList back;
    ASSERT_TRUE(LoadObservationList(dir.filePath(QStringLiteral("vur.cos")), back).opened);
    EXPECT_EQ(back.count(), 1);
}

// The calendar picture opens the date dialog on the three boxes' date and writes the chosen
// one back (only while the fixed date is chosen); the window-alone switch shows the main
// window's state in its colour and toggles it; closing tells the program.
TEST_F(SchedulerWindowTest, CalendarPictureAndWindowAloneSwitch)
{
    QRadioButton *chartDate = find<QRadioButton>("optSchedulerDate(0)");
    QRadioButton *fixedDate = find<QRadioButton>("optSchedulerDate(1)");
    QToolButton *calendar = find<QToolButton>("imgSchedulerDate");
    ASSERT_NE(calendar, nullptr);
    QTest::mouseClick(chartDate, Qt::LeftButton);
    EXPECT_FALSE(calendar->isEnabled());
    QTest::mouseClick(fixedDate, Qt::LeftButton);
    ASSERT_TRUE(calendar->isEnabled());

    find<QLineEdit>("txtSchedulerFixedDateDay")->setText(QStringLiteral("3"));
    find<QLineEdit>("txtSchedulerFixedDateMonth")->setText(QStringLiteral("2"));
    find<QLineEdit>("txtSchedulerFixedDateYear")->setText(QStringLiteral("2024"));
    vur::DateRecord asked;
    bool accept = false;
    window->hooks.pickDate = [&](vur::DateRecord &d) {
        asked = d;
        if (accept) {
            d.Day = 29;
            d.Month = 2;
            d.Year = 2028;
        }
        return accept;
    };
    QTest::mouseClick(calendar, Qt::LeftButton);
    EXPECT_EQ(asked.Day, 3);
    EXPECT_EQ(asked.Month, 2);
    EXPECT_EQ(asked.Year, 2024);
    EXPECT_EQ(asked.Hour, 0);
    EXPECT_EQ(find<QLineEdit>("txtSchedulerFixedDateDay")->text(), QStringLiteral("3")) << "cancelled: unchanged";
    accept = true;
    QTest::mouseClick(calendar, Qt::LeftButton);
    EXPECT_EQ(find<QLineEdit>("txtSchedulerFixedDateDay")->text(), QStringLiteral("29"));
    EXPECT_EQ(find<QLineEdit>("txtSchedulerFixedDateMonth")->text(), QStringLiteral("2"));
    EXPECT_EQ(find<QLineEdit>("txtSchedulerFixedDateYear")->text(), QStringLiteral("2028"));
    EXPECT_EQ(params.get(IntKey::Scheduler_obsdate_year), 2011) << "stored only by the next command";

    bool mainVisible = true;
    int toggles = 0, closes = 0;
    window->hooks.mainWindowVisible = [&] { return mainVisible; };
    window->hooks.toggleMainWindow = [&] {
        ++toggles;
        mainVisible = !mainVisible;
    };
    window->hooks.closed = [&] { ++closes; };
    QWidget *frame = find<QWidget>("shpWindowAlone");
    ASSERT_NE(frame, nullptr);
    EXPECT_GE(frame->geometry().left(), window->table()->geometry().right()) << "top right corner";
    QTest::mouseClick(find<QToolButton>("imgWindowAlone"), Qt::LeftButton);
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(frame->palette().color(QPalette::Window), QColor(255, 128, 128)) << "main window hidden: light red";
    QTest::mouseClick(find<QToolButton>("imgWindowAlone"), Qt::LeftButton);
    EXPECT_EQ(frame->palette().color(QPalette::Window), QColor(128, 255, 128)) << "shown again: light green";
    window->grab().save(QDir::temp().filePath(QStringLiteral("qor-scheduler-calendar.png")));
    // Nothing clipped: every caption within its place, no control over another one.
    for (QWidget *c : window->findChildren<QWidget *>()) {
        if (auto *l = qobject_cast<QLabel *>(c); l && !l->text().isEmpty()) {
            EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->width()) << l->text().toStdString();
        }
        auto *b = qobject_cast<QAbstractButton *>(c);
        const bool radio = qobject_cast<QRadioButton *>(c) != nullptr;
        if (b && (radio || qobject_cast<QCheckBox *>(c)) && !b->text().isEmpty()) {
            const int indicator = b->style()->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, nullptr, b);
            const int spacing = b->style()->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing, nullptr, b);
            EXPECT_LE(indicator + spacing + b->fontMetrics().horizontalAdvance(b->text()), b->width()) << b->text().toStdString();
        }
    }
    const QList<QWidget *> row = find<QWidget>("fraSchedulerComputeSequence")->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *a : row)
        for (QWidget *b : row)
            if (a != b && (qobject_cast<QLineEdit *>(a) || qobject_cast<QLabel *>(a)) && qobject_cast<QLineEdit *>(b)) {
                EXPECT_FALSE(a->geometry().intersects(b->geometry())) << a->objectName().toStdString() << " over "
                                                                       << b->objectName().toStdString();
            }
    QTest::keyClick(window->table(), Qt::Key_Escape);
    EXPECT_EQ(closes, 1);
}

// The caption counts the items as the user adds and deletes them with the window's buttons,
// and every caption of the window, its item editor and its options is shown whole at their
// own size, in the font they are made with: the application's, and the same in bold (wider
// on any machine; the "Loc" option beside its time boxes was cut short).
TEST_F(SchedulerWindowTest, CaptionCountsTheItemsAndEveryTextIsWhole)
{
    QTimer::singleShot(0, window.get(), [&] {
        SchedEditDialog &e = window->editor();
        const char *values[] = {"NGC 7000", "20", "59", "17", "44", "31", "43", "4"};
        for (int i = 0; i < 8; ++i)
            QTest::keyClicks(e.box(i), QString::fromUtf8(values[i]));
        QTest::mouseClick(e.findChild<QPushButton *>(QStringLiteral("cmdSchedEditOK")), Qt::LeftButton);
    });
    QTest::mouseClick(find<QPushButton>("cmdSchedulerAdd"), Qt::LeftButton);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Programme d'observations [3 items]"));
    window->table()->selectRow(0);
    QTest::mouseClick(find<QPushButton>("cmdSchedulerDelete"), Qt::LeftButton);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Programme d'observations [2 items]"));
    window->hide();

    const QString shots = qEnvironmentVariable("QOR_TEST_SCREENSHOTS", QDir::tempPath());
    const QFont plain = QApplication::font();
    QFont bold = plain;
    bold.setBold(true);
    const struct {
        const char *name;
        QFont font;
    } fonts[] = {{"application-font", plain}, {"bold", bold}};
    for (const auto &f : fonts) {
        SCOPED_TRACE(f.name);
        QApplication::setFont(f.font);
        SchedulerWindow w(list, params, texts, messages, dir.path());
        w.loadWorkingCopy();
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        const auto button = [&w](const char *name) { return w.findChild<QPushButton *>(QString::fromLatin1(name)); };
        QStringList editorCut, optionsCut;
        QTimer::singleShot(0, &w, [&] {
            editorCut = test::CaptionsCutShort(&w.editor());
            w.editor().grab().save(shots + QStringLiteral("/qor-scheduler-editor-%1.png").arg(QLatin1String(f.name)));
            QTest::mouseClick(w.editor().findChild<QPushButton *>(QStringLiteral("cmdSchedEditCancel")), Qt::LeftButton);
        });
        QTest::mouseClick(button("cmdSchedulerAdd"), Qt::LeftButton);
        QTimer::singleShot(0, &w, [&] {
            optionsCut = test::CaptionsCutShort(&w.options());
            w.options().grab().save(shots + QStringLiteral("/qor-scheduler-options-%1.png").arg(QLatin1String(f.name)));
            QTest::mouseClick(w.options().findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
        });
        QTest::mouseClick(button("cmdSchedulerOptions"), Qt::LeftButton);
        w.grab().save(shots + QStringLiteral("/qor-scheduler-whole-%1.png").arg(QLatin1String(f.name)));
        EXPECT_EQ(test::CaptionsCutShort(&w).join(QLatin1Char('\n')).toStdString(), "") << "list window";
        EXPECT_EQ(editorCut.join(QLatin1Char('\n')).toStdString(), "") << "item editor";
        EXPECT_EQ(optionsCut.join(QLatin1Char('\n')).toStdString(), "") << "options";
    }
    QApplication::setFont(plain);
}

namespace {

// The controls of a window whose tool tip is not empty.
QStringList withToolTips(QWidget *window)
{
    QStringList names;
    for (QWidget *c : window->findChildren<QWidget *>())
        if (!c->toolTip().isEmpty())
            names << c->objectName();
    return names;
}

} // namespace

// Each check of the item editor that fails shows its first line, a line break and the
// question whether every change is to be dropped, with Yes and No. No returns to the editor
// with the boxes as typed; Yes closes it and leaves the item as it was.
TEST_F(SchedulerWindowTest, EditorWarningsAskWhetherToDropEveryChange)
{
    const QString question = QStringLiteral("Voulez vous ignorer tous les changements réalisés ?");
    const struct {
        const char *name;
        std::vector<std::pair<int, const char *>> boxes;
        const char *firstLine;
    } rows[] = {
        {"no name", {{0, ""}}, "Le nom de l'objet doit être spécifié."},
        {"right ascension incomplete", {{3, ""}}, "L'ascension droite doit être entièrement spécifiée."},
        {"declination incomplete", {{6, ""}}, "La déclinaison doit être entièrement spécifiée."},
        {"hours 24", {{1, "24"}}, "Ascension droite incorrecte."},
        {"degrees 91", {{4, "91"}}, "Déclinaison incorrecte."},
        {"magnitude 101", {{7, "101"}}, "Magnitude incorrecte."},
        {"start without minutes", {{8, "22"}, {9, ""}, {10, ""}},
         "L'heure de début d'observation doit être soit vide soit entièrement spécifiée."},
        {"start at 24 h", {{8, "24"}, {9, "0"}, {10, "0"}}, "L'heure de début d'observation est incorrecte."},
        {"duration without hours", {{11, ""}, {12, "5"}, {13, "0"}},
         "La durée d'observation doit être soit vide soit entièrement spécifiée."},
        {"duration of 24 h", {{11, "24"}, {12, "0"}, {13, "0"}}, "La durée d'observation est incorrecte."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const ObservationListItem before = list.items[0];
        window->table()->clearSelection();
        window->table()->selectRow(0);
        sink.clear();
        bool returned = false;
        QStringList typed;
        QTimer::singleShot(0, window.get(), [&] {
            SchedEditDialog &e = window->editor();
            e.box(14)->setText(QStringLiteral("changé"));
            for (const auto &[i, t] : row.boxes)
                e.box(i)->setText(QString::fromUtf8(t));
            QPushButton *ok = e.findChild<QPushButton *>(QStringLiteral("cmdSchedEditOK"));
            // No: back in the editor, the boxes as typed.
            sink.presetAnswer(core::No);
            QTest::mouseClick(ok, Qt::LeftButton);
            returned = e.isVisible();
            for (int i = 0; i < 15; ++i)
                typed << e.box(i)->text();
            // Yes: every change dropped.
            sink.presetAnswer(core::Yes);
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        QTest::mouseClick(find<QPushButton>("cmdSchedulerEdit"), Qt::LeftButton);
        EXPECT_TRUE(returned) << "No keeps the editor open";
        ASSERT_EQ(typed.size(), 15);
        EXPECT_EQ(typed[14], QStringLiteral("changé"));
        EXPECT_FALSE(window->editor().isVisible());
        ASSERT_EQ(sink.boxes().size(), 2u);
        const core::RecordingMessageSink::Box &box = sink.boxes()[0];
        EXPECT_EQ(box.text, QString::fromUtf8(row.firstLine) + QLatin1Char('\n') + question);
        EXPECT_EQ(box.title, QStringLiteral("Avertissement"));
        EXPECT_EQ(box.icon, core::MessageIcon::Warning);
        EXPECT_EQ(box.buttons, core::Yes | core::No);
        ASSERT_EQ(list.count(), 2);
        EXPECT_EQ(list.items[0].Name, before.Name);
        EXPECT_EQ(list.items[0].Comment, before.Comment) << "Yes drops the changed comment";
        EXPECT_EQ(list.items[0].RightAscension, before.RightAscension);
    }
}

// The options: Escape stores the choice as Close does (there is no Cancel); the close box
// stores nothing; an out-of-range stored value shows the first option.
TEST_F(SchedulerWindowTest, OptionsEscapeStoresTheChoiceAsCloseDoes)
{
    params.set(IntKey::Scheduler_options_orientation, 7);
    params.set(IntKey::Scheduler_options_export_format, 5);
    SchedulerOptionsDialog &o = window->options();
    const auto open = [&](std::function<void()> act) {
        QTimer::singleShot(0, window.get(), act);
        QTest::mouseClick(find<QPushButton>("cmdSchedulerOptions"), Qt::LeftButton);
        EXPECT_FALSE(o.isVisible());
    };
    bool north = false, qor = false;
    open([&] {
        north = o.findChild<QRadioButton *>(QStringLiteral("optOrientation(0)"))->isChecked();
        qor = o.findChild<QRadioButton *>(QStringLiteral("optExportFormat(0)"))->isChecked();
        o.close(); // the close box
    });
    EXPECT_TRUE(north) << "a stored 7 shows Nord";
    EXPECT_TRUE(qor) << "a stored 5 shows the first format";
    EXPECT_EQ(params.get(IntKey::Scheduler_options_orientation), 7) << "the close box stores nothing";
    EXPECT_EQ(params.get(IntKey::Scheduler_options_export_format), 5);

    open([&] {
        QTest::mouseClick(o.findChild<QRadioButton *>(QStringLiteral("optOrientation(3)")), Qt::LeftButton, {},
                          QPoint(8, 10));
        QTest::mouseClick(o.findChild<QRadioButton *>(QStringLiteral("optExportFormat(1)")), Qt::LeftButton, {},
                          QPoint(8, 10));
        const QString shot = qEnvironmentVariable("QOR_TEST_SCREENSHOTS");
        o.grab().save((shot.isEmpty() ? QDir::tempPath() : shot) + QStringLiteral("/qor-scheduler-options.png"));
        QTest::keyClick(o.findChild<QRadioButton *>(QStringLiteral("optExportFormat(1)")), Qt::Key_Escape);
    });
    EXPECT_EQ(params.get(IntKey::Scheduler_options_orientation), 3) << "Escape stores Est";
    EXPECT_EQ(params.get(IntKey::Scheduler_options_export_format), 1);

    open([&] {
        QTest::mouseClick(o.findChild<QRadioButton *>(QStringLiteral("optOrientation(1)")), Qt::LeftButton, {},
                          QPoint(8, 10));
        QTest::mouseClick(o.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
    });
    EXPECT_EQ(params.get(IntKey::Scheduler_options_orientation), 1) << "Fermer stores Sud";
}

// The list window, its item editor and its options show their help tool tips only while
// Display_tooltips_help is 1; with 0 no control of theirs has one.
TEST_F(SchedulerWindowTest, ToolTipsFollowTheHelpSetting)
{
    SchedulerOptionsDialog &o = window->options();
    const auto openOptions = [&] {
        QTimer::singleShot(0, window.get(), [&] {
            QTest::mouseClick(o.findChild<QPushButton *>(QStringLiteral("cmdClose")), Qt::LeftButton);
        });
        QTest::mouseClick(find<QPushButton>("cmdSchedulerOptions"), Qt::LeftButton);
    };
    const auto openEditor = [&] {
        QTimer::singleShot(0, window.get(), [&] {
            QTest::mouseClick(window->editor().findChild<QPushButton *>(QStringLiteral("cmdSchedEditCancel")),
                              Qt::LeftButton);
        });
        QTest::mouseClick(find<QPushButton>("cmdSchedulerAdd"), Qt::LeftButton);
    };
    const auto activate = [&] {
        window->hide();
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), 5000);
    };

    params.set(IntKey::Display_tooltips_help, 0);
    activate();
    openOptions();
    openEditor();
    EXPECT_EQ(withToolTips(window.get()).join(QLatin1Char(' ')).toStdString(), "");
    EXPECT_EQ(withToolTips(&o).join(QLatin1Char(' ')).toStdString(), "");

    params.set(IntKey::Display_tooltips_help, 1);
    activate();
    openOptions();
    EXPECT_EQ(find<QPushButton>("cmdSchedulerPrint")->toolTip(), QStringLiteral("Impression du programme courant"));
    EXPECT_EQ(find<QLineEdit>("txtSchedulerTFO(1)")->toolTip(),
              QStringLiteral("Heure (minutes) de la première observation dans la séquence"));
    EXPECT_EQ(o.findChild<QRadioButton *>(QStringLiteral("optOrientation(1)"))->toolTip(),
              QStringLiteral("Affichage d'une vue de l'horizon Sud"));
    EXPECT_EQ(o.findChild<QPushButton *>(QStringLiteral("cmdClose"))->toolTip(),
              QStringLiteral("Fermeture de la fenêtre des options"));
}

// In the item editor a box that receives the focus (Tab from the box before it) selects its
// whole text, so typing replaces it; the comment box keeps its text unselected.
TEST_F(SchedulerWindowTest, EditorBoxesSelectTheirTextOnFocus)
{
    window->table()->clearSelection();
    window->table()->selectRow(1); // M 42, with a comment
    QString hours, minutes, comment;
    bool active = false;
    QTimer::singleShot(0, window.get(), [&] {
        SchedEditDialog &e = window->editor();
        e.activateWindow();
        active = QTest::qWaitForWindowActive(&e);
        // The focus moves, then the box selects its text: both are events.
        // What the caller compares: nothing when the box never has the focus with its text selected.
        const auto selectionOf = [](QLineEdit *box) {
            return QTest::qWaitFor([box] { return box->hasFocus() && box->hasSelectedText(); }, 2000)
                       ? box->selectedText()
                       : QString();
        };
        e.box(0)->setFocus();
        QTest::keyClick(e.box(0), Qt::Key_Tab);
        hours = selectionOf(e.box(1));
        // A click gives the focus too.
        QTest::mouseClick(e.box(2), Qt::LeftButton, {}, QPoint(4, 4));
        minutes = selectionOf(e.box(2));
        // The comment box, reached by Tab, keeps its text unselected.
        e.box(14)->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(QTest::qWaitFor([&e] { return e.box(14)->hasFocus(); }, 2000)) << "the comment box never had the focus";
        QCoreApplication::processEvents();
        comment = e.box(14)->selectedText();
        QTest::keyClick(&e, Qt::Key_Escape);
    });
    QTest::mouseClick(find<QPushButton>("cmdSchedulerEdit"), Qt::LeftButton);
    ASSERT_TRUE(active) << "the editor takes the keys";
    EXPECT_EQ(hours, QStringLiteral("5")) << "the whole text of the hours box";
    EXPECT_EQ(minutes, QStringLiteral("34")) << "and of the minutes box, clicked";
    EXPECT_EQ(comment, QString()) << "the comment box (\"nébuleuse\") selects nothing";
}

// "Enregistrer en texte" in both layouts with Greek letters, symbols and accents: the list's
// own layout keeps every character and reads back as the text shown; the tab layout, read by
// another program in Windows-1252, keeps what that code page holds and names the others.
TEST_F(SchedulerWindowTest, TextExportKeepsEveryNameOrSaysWhichItCannot)
{
    const QString names[] = {QStringLiteral("ω Centauri"), QStringLiteral("Œuvre ★"), QStringLiteral("Nébuleuse €")};
    for (const QString &n : names) {
        ObservationListItem it;
        it.Name = n;
        it.RightAscension = 3.5;
        it.Declination = -0.8;
        ASSERT_TRUE(window->AddToObservationList(it, -1, 0, -1));
    }
    // The list as a user sees it, when asked for.
    if (const QString shots = qEnvironmentVariable("QOR_TEST_SCREENSHOTS"); !shots.isEmpty())
        window->grab().save(QDir(shots).filePath(QStringLiteral("qor-scheduler-names.png")));
    const QString path = dir.filePath(QStringLiteral("export.txt"));
    window->hooks.saveFileName = [path](const QString &, const QString &, const QString &) { return path; };

    params.set(IntKey::Scheduler_options_export_format, 0);
    sink.clear();
    sink.presetAnswer(core::No); // every item
    QTest::mouseClick(find<QAbstractButton>("cmdSchedulerSaveText"), Qt::LeftButton);
    const QString own = core::decodeAnsiText(test::readFile(path));
    for (const QString &n : names)
        EXPECT_TRUE(own.contains(n)) << n.toStdString();
    EXPECT_EQ(sink.boxes().size(), 1u) << "the question alone";

    params.set(IntKey::Scheduler_options_export_format, 1);
    QFile::remove(path);
    sink.clear();
    sink.presetAnswer(core::No);
    QTest::mouseClick(find<QAbstractButton>("cmdSchedulerSaveText"), Qt::LeftButton);
    const QByteArray bytes = test::readFile(path);
    EXPECT_TRUE(bytes.contains("? Centauri\t")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("\x8Cuvre ?\t"));
    EXPECT_TRUE(bytes.contains("N\xE9" "buleuse \x80\t")) << "Windows-1252 bytes";
    ASSERT_EQ(sink.boxes().size(), 2u);
    const QString told = sink.boxes().back().text;
    EXPECT_TRUE(told.contains(QStringLiteral("Windows-1252")));
    EXPECT_TRUE(told.contains(names[0]));
    EXPECT_TRUE(told.contains(names[1]));
    EXPECT_FALSE(told.contains(names[2])) << "kept whole";
}

// A batch appended at once: one refresh (the last item selected), one write of vur.cos, and
// the list full at 2,047 with message 8945 once.
TEST_F(SchedulerWindowTest, ABatchIsAppendedWithOneRefreshAndOneWrite)
{
    const int before = list.count();
    std::vector<ObservationListItem> batch(2100);
    for (std::size_t i = 0; i < batch.size(); ++i) {
        batch[i].Name = QStringLiteral("Objet %1 ω").arg(i);
        batch[i].RightAscension = double(i % 360) * M_PI / 180;
        batch[i].StartTime = 79200;
    }
    sink.clear();
    const int added = window->AppendToObservationList(batch);
    EXPECT_EQ(added, 2047 - before);
    EXPECT_EQ(list.count(), 2047);
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes()[0].text, texts.text(8945));
    EXPECT_EQ(window->table()->rowCount(), 2047);
    EXPECT_EQ(window->table()->currentRow(), 2046);
    ObservationList saved;
    ASSERT_TRUE(LoadObservationList(dir.filePath(QStringLiteral("vur.cos")), saved).opened);
    ASSERT_EQ(saved.count(), 2047);
    EXPECT_EQ(saved.items.back().Name, QStringLiteral("Objet %1 ω").arg(2046 - before));
}

// The program's wiring gives the calendar picture its date dialog. Found unconnected, the click
// says so as a fault of the program (error icon, "Erreur interne" with the box's caption) and
// leaves the date as it was; connected, it asks the dialog and shows nothing.
TEST_F(SchedulerWindowTest, AnUnconnectedCalendarIsAFaultOfTheProgram)
{
    QTest::mouseClick(find<QRadioButton>("optSchedulerDate(1)"), Qt::LeftButton);
    QToolButton *calendar = find<QToolButton>("imgSchedulerDate");
    ASSERT_TRUE(calendar->isEnabled());
    find<QLineEdit>("txtSchedulerFixedDateDay")->setText(QStringLiteral("3"));
    find<QLineEdit>("txtSchedulerFixedDateMonth")->setText(QStringLiteral("2"));
    find<QLineEdit>("txtSchedulerFixedDateYear")->setText(QStringLiteral("2024"));
    window->hooks.pickDate = nullptr;
    sink.clear();
    QTest::mouseClick(calendar, Qt::LeftButton);
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes()[0].icon, core::MessageIcon::Error);
    EXPECT_EQ(sink.boxes()[0].text,
              QStringLiteral("Erreur interne\r\n« Première observation » n'est relié à aucune commande du programme."));
    EXPECT_EQ(find<QLineEdit>("txtSchedulerFixedDateDay")->text(), QStringLiteral("3"));

    int asked = 0;
    window->hooks.pickDate = [&](vur::DateRecord &) { ++asked; return false; };
    sink.clear();
    QTest::mouseClick(calendar, Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(sink.boxes().empty());
}
