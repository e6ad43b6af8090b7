// The observation-program editor in the running program: opened by the console's program
// button, and its time table written into the observation list, shown on the night's date.
#include "observatory/wiring/observatoryservice.h"
#include "obslist/wiring/observationlistservice.h"
#include "observatory/windows/consolecommands.h"
#include "observatory/windows/programeditorwindow.h"
#include "support/runningprogram.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace qor;
using qor::test::RunningProgram;

namespace {

class ObservationProgramWiring : public RunningProgram {};

void type(QWidget &w, const QString &name, const QString &text)
{
    auto *e = w.findChild<QLineEdit *>(name);
    ASSERT_NE(e, nullptr) << name.toStdString();
    ASSERT_TRUE(e->isEnabled()) << name.toStdString();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
}

} // namespace

TEST_F(ObservationProgramWiring, ConsoleButtonOpensTheEditorAndItsTimeTableFillsTheList)
{
    observatory::ObservatoryService &observatory = app->services()->observatory();
    observatory.ShowConsole();
    observatory::TarvWindow &console = observatory.window();
    ASSERT_TRUE(test::waitFor([&] { return console.isVisible(); }));
    observatory::ConsoleCommandsPanel *commands = observatory::CommandsOf(console);
    ASSERT_NE(commands, nullptr);
    auto *programButton = qobject_cast<QPushButton *>(commands->control(QStringLiteral("cmdObsProg(0)")));
    ASSERT_NE(programButton, nullptr);
    EXPECT_EQ(programButton->text(), QStringLiteral("Éditer le programme…"));
    for (int i = 0; i < commands->count(); ++i)
        if (commands->widget(i)->isAncestorOf(programButton))
            commands->setCurrentIndex(i);
    QTest::mouseClick(programButton, Qt::LeftButton);
    observatory::ProgramEditorWindow *editor = observatory.programEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(test::waitFor([&] { return editor->isVisible(); }));
    // A tool window of the main window: it stays above it.
    EXPECT_EQ(editor->parentWidget(), app->mainWindow());
    EXPECT_TRUE(editor->windowFlags() & Qt::Tool);

    // The position buttons: the chart centre, the test point, no identified object.
    QTest::mouseClick(editor->findChild<QRadioButton *>(QStringLiteral("optSeqPos(1)")), Qt::LeftButton, {}, QPoint(7, 8));
    const auto boxes = [editor] {
        QStringList t;
        for (const char *n : {"txtSeqPosRAh", "txtSeqPosRAm", "txtSeqPosRAs", "txtSeqPosDEd", "txtSeqPosDEm", "txtSeqPosDEs"})
            t << editor->findChild<QLineEdit *>(QString::fromLatin1(n))->text();
        return t.join(u' ');
    };
    core::ParamStore &params = app->params();
    const QString centre = QStringLiteral("%1 %2 %3 %4%5 %6 %7")
                               .arg(params.get(core::IntKey::Ra_h), 2, 10, QLatin1Char('0'))
                               .arg(params.get(core::IntKey::Ra_m), 2, 10, QLatin1Char('0'))
                               .arg(params.get(core::IntKey::Ra_s), 2, 10, QLatin1Char('0'))
                               .arg(params.get(core::IntKey::De_d) < 0 || params.get(core::IntKey::De_negzero) == 1 ? QStringLiteral("-") : QStringLiteral("+"))
                               .arg(std::abs(params.get(core::IntKey::De_d)), 2, 10, QLatin1Char('0'))
                               .arg(params.get(core::IntKey::De_m), 2, 10, QLatin1Char('0'))
                               .arg(params.get(core::IntKey::De_s), 2, 10, QLatin1Char('0'));
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("cmdSeqUseMapCenter")), Qt::LeftButton);
    EXPECT_EQ(boxes().toStdString(), centre.toStdString());
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("cmdSeqTestPosition")), Qt::LeftButton);
    EXPECT_NE(boxes(), centre);
    EXPECT_EQ(boxes().size(), centre.size());
    sink.clear();
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("cmdSeqUseIdentifiedObject")), Qt::LeftButton);
    ASSERT_FALSE(sink.boxes().empty());
    EXPECT_EQ(sink.boxes().back().text, app->texts().text(8458));

    // One light sequence on M42 (RA 5h35m, Dec -5°23'), then the time table.
    type(*editor, QStringLiteral("txtSeqPosRAs"), QStringLiteral("0"));
    type(*editor, QStringLiteral("txtSeqPosDEs"), QStringLiteral("0"));
    type(*editor, QStringLiteral("txtSeqPosRAh"), QStringLiteral("5"));
    type(*editor, QStringLiteral("txtSeqPosRAm"), QStringLiteral("35"));
    type(*editor, QStringLiteral("txtSeqPosDEd"), QStringLiteral("-5"));
    type(*editor, QStringLiteral("txtSeqPosDEm"), QStringLiteral("23"));
    type(*editor, QStringLiteral("txtSeqFileRoot"), QStringLiteral("M42"));
    sink.clear();
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("cmdTimeTable")), Qt::LeftButton);

    obslist::ObservationListService &list = app->services()->observationList();
    ASSERT_EQ(list.list().count(), 2);
    EXPECT_EQ(list.list().items[0].Name, QStringLiteral("Sequence 1"));
    EXPECT_NEAR(list.list().items[0].RightAscension, (5 + 35 / 60.0) * M_PI / 12, 1e-6);
    EXPECT_NEAR(list.list().items[0].Declination, -(5 + 23 / 60.0) * M_PI / 180, 1e-6);
    EXPECT_EQ(list.list().items[1].Name, QStringLiteral("End"));
    // An immediate start follows the chart's instant, 21:00 UT.
    EXPECT_EQ(list.list().items[0].StartTime, 21 * 3600);
    EXPECT_EQ(list.list().items[1].StartTime, 21 * 3600 + list.list().items[0].Duration);
    // The chart shows a fixed date: the notice, then the list on the night's date.
    ASSERT_FALSE(sink.boxes().empty());
    QString notice = sink.boxes().front().text;
    notice.replace(core::kCrLf, QStringLiteral("\n"));
    EXPECT_EQ(notice.toStdString(), app->texts().text(8618).toStdString());
    EXPECT_EQ(app->params().get(core::IntKey::Scheduler_obsdate_type), 1);
    EXPECT_EQ(app->params().get(core::IntKey::Scheduler_obsdate_day), 15);
    EXPECT_EQ(app->params().get(core::IntKey::Scheduler_obsdate_month), 1);
    EXPECT_EQ(app->params().get(core::IntKey::Scheduler_obsdate_year), 2024);
    ASSERT_TRUE(test::waitFor([&] { return list.window().isVisible(); }));
    EXPECT_EQ(list.list().Computed, -1);
    EXPECT_EQ(int(list.window().lines().size()), 2);
    EXPECT_TRUE(notAvailableBoxes().isEmpty());
    list.window().grab().save(QDir::temp().filePath(QStringLiteral("qor-program-timetable.png")));
}

TEST_F(ObservationProgramWiring, DisplayAndHideMarkTheProgramsPositionsOnTheChart)
{
    observatory::ObservatoryService &observatory = app->services()->observatory();
    observatory.ShowProgramEditor();
    observatory::ProgramEditorWindow *editor = observatory.programEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(test::waitFor([&] { return editor->isVisible(); }));
    auto *display = editor->findChild<QPushButton *>(QStringLiteral("cmdDisplayPositions"));
    auto *hide = editor->findChild<QPushButton *>(QStringLiteral("cmdHidePositions"));
    ASSERT_NE(display, nullptr);
    ASSERT_NE(hide, nullptr);

    // The target typed in the boxes only (not stored yet): the chart's centre, 5h35m +2°.
    QTest::mouseClick(editor->findChild<QRadioButton *>(QStringLiteral("optSeqPos(1)")), Qt::LeftButton, {}, QPoint(7, 8));
    type(*editor, QStringLiteral("txtSeqPosRAh"), QStringLiteral("5"));
    type(*editor, QStringLiteral("txtSeqPosRAm"), QStringLiteral("35"));
    type(*editor, QStringLiteral("txtSeqPosRAs"), QStringLiteral("0"));
    type(*editor, QStringLiteral("txtSeqPosDEd"), QStringLiteral("+2"));
    type(*editor, QStringLiteral("txtSeqPosDEm"), QStringLiteral("0"));
    type(*editor, QStringLiteral("txtSeqPosDEs"), QStringLiteral("0"));

    const chart::ChartView &v = engine().view();
    const QPoint centre(int(v.ScreenCentreX / app->constants().ScreenTwipsPerPixelX),
                        int(v.ScreenCentreY / app->constants().ScreenTwipsPerPixelY));
    // Pixels around the centre that took the target mark's colour since the chart was drawn
    // without it (a star of that colour may lie there already).
    drawn();
    const QImage unmarked = picture().buffer().copy();
    const auto marked = [&] {
        const QImage &b = picture().buffer();
        int n = 0;
        for (int y = centre.y() - 10; y <= centre.y() + 10; ++y)
            for (int x = centre.x() - 10; x <= centre.x() + 10; ++x)
                if (b.valid(x, y) && (b.pixel(x, y) & 0xFFFFFF) == 0xFF8000 && (unmarked.pixel(x, y) & 0xFFFFFF) != 0xFF8000)
                    ++n;
        return n;
    };

    int before = picture().drawingCount();
    QTest::mouseClick(display, Qt::LeftButton);
    EXPECT_TRUE(editor->positionsShown());
    // The shown sequence was stored first, and the chart was drawn anew with the mark.
    EXPECT_EQ(editor->model().table[0][observatory::SeqPosition], QStringLiteral("05h35m00s+02d00'00\""));
    ASSERT_TRUE(test::waitFor([&] { return picture().drawingCount() > before; }));
    EXPECT_GT(marked(), 20);
    picture().buffer().save(QDir::temp().filePath(QStringLiteral("qor-program-positions.png")));
    editor->grab().save(QDir::temp().filePath(QStringLiteral("qor-program-editor-positions.png")));

    before = picture().drawingCount();
    QTest::mouseClick(hide, Qt::LeftButton);
    EXPECT_FALSE(editor->positionsShown());
    ASSERT_TRUE(test::waitFor([&] { return picture().drawingCount() > before; }));
    EXPECT_EQ(marked(), 0);
    EXPECT_TRUE(notAvailableBoxes().isEmpty());
}
