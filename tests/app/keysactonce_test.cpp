// A key whose command opens a box acts once, however the user closes the box: with Enter,
// Escape, Space, a click or the button's accelerator. The boxes are the program's real modal
// boxes, shown offscreen and closed with real key and mouse events while they run.
#include "app/qtmessagesink.h"
#include "support/runningprogram.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

#include <map>

using namespace qor;

namespace {

// The program's boxes shown for real, each remembered as it opens.
class ShownBoxes : public core::MessageSink {
public:
    void show(core::MessageIcon icon, const QString &title, const QString &text) override
    {
        boxes.push_back({icon, title, text, core::Ok});
        m_real.show(icon, title, text);
    }
    core::MessageButton ask(core::MessageIcon icon, const QString &title, const QString &text, int buttons,
                            core::MessageButton defaultButton) override
    {
        boxes.push_back({icon, title, text, buttons});
        return m_real.ask(icon, title, text, buttons, defaultButton);
    }
    std::vector<core::RecordingMessageSink::Box> boxes;

private:
    app::QtMessageSink m_real;
};

// The ways a user closes a box.
enum class Way { Enter, Escape, Space, Click, Accelerator };
const char *nameOf(Way w)
{
    switch (w) {
    case Way::Enter: return "Enter";
    case Way::Escape: return "Escape";
    case Way::Space: return "Space";
    case Way::Click: return "click";
    case Way::Accelerator: return "accelerator";
    }
    return "?";
}
constexpr Way kWays[] = {Way::Enter, Way::Escape, Way::Space, Way::Click, Way::Accelerator};

// Which button the user means: the box's "yes" (OK, Oui, Enregistrer...) or its "no".
enum class Answer { Yes, No };

// The button of a modal window that gives the answer; null when it has none.
QAbstractButton *buttonFor(QWidget *modal, Answer answer)
{
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        for (QAbstractButton *b : box->buttons()) {
            const QMessageBox::ButtonRole role = box->buttonRole(b);
            if (answer == Answer::Yes ? (role == QMessageBox::AcceptRole || role == QMessageBox::YesRole)
                                      : (role == QMessageBox::RejectRole || role == QMessageBox::NoRole))
                return b;
        }
        return nullptr;
    }
    for (auto *bb : modal->findChildren<QDialogButtonBox *>())
        for (QAbstractButton *b : bb->buttons()) {
            const QDialogButtonBox::ButtonRole role = bb->buttonRole(b);
            if (answer == Answer::Yes ? (role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::YesRole)
                                      : (role == QDialogButtonBox::RejectRole || role == QDialogButtonBox::NoRole))
                return b;
        }
    // The program's own dialogs: their OK and Cancel buttons by name or caption.
    static const QRegularExpression yes(QStringLiteral("^cmd(OK|Ok|Oui|Valider)$|^(OK|Oui|Valider)$"));
    static const QRegularExpression no(QStringLiteral("^cmd(Cancel|Annuler|Close|Fermer|Non)$|^(Annuler|Fermer|Non)$"));
    for (auto *b : modal->findChildren<QPushButton *>()) {
        if (!b->isVisible() || !b->isEnabled())
            continue;
        QString caption = b->text();
        caption.remove(QLatin1Char('&'));
        const QRegularExpression &wanted = answer == Answer::Yes ? yes : no;
        if (wanted.match(b->objectName()).hasMatch() || wanted.match(caption).hasMatch())
            return b;
    }
    if (answer == Answer::Yes)
        for (auto *b : modal->findChildren<QPushButton *>())
            if (b->isDefault() && b->isVisible())
                return b;
    return nullptr;
}

// The letter of a button's accelerator ("&Oui" -> 'O'), or 0.
int mnemonicOf(const QAbstractButton *b)
{
    const QString t = b->text();
    for (qsizetype i = 0; i + 1 < t.size(); ++i) {
        if (t.at(i) != QLatin1Char('&'))
            continue;
        if (t.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return t.at(i + 1).toUpper().unicode();
    }
    return 0;
}

// Counts every modal window the program shows and closes each, as it opens, the way asked.
class ModalWatch : public QObject {
public:
    ModalWatch(Way way, Answer answer) : m_way(way), m_answer(answer)
    {
        qApp->installEventFilter(this);
        m_timer.setInterval(15);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { closeActive(); });
        m_timer.start();
    }
    ~ModalWatch() override { qApp->removeEventFilter(this); }

    int shown = 0;              // modal windows shown
    QStringList titles;         // their titles, in order
    QStringList identities;     // their names, titles and texts, in order
    QStringList cannot;         // windows the asked way could not close
    QStringList without;        // windows without the button or accelerator asked (closed by Escape)

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (w->isWindow() && w->isModal()) {
                ++shown;
                titles << w->windowTitle();
                const auto *box = qobject_cast<QMessageBox *>(w);
                identities << w->objectName() + QLatin1Char('|') + w->windowTitle() + QLatin1Char('|') +
                                  (box ? box->text() : QString());
            }
        } else if (event->type() == QEvent::Hide && watched->isWidgetType()) {
            m_acting.remove(static_cast<QWidget *>(watched));
        }
        return false;
    }

private:
    void closeActive()
    {
        QWidget *m = QApplication::activeModalWidget();
        if (!m || !m->isVisible())
            return;
        if (const auto it = m_acting.constFind(m); it != m_acting.constEnd()) {
            // The way asked did not close it: said, and closed so that the test goes on. A box's
            // buttons all close it (an accelerator's after its click shows, 100 ms); a dialog's
            // button taken for its answer may not.
            const bool box = qobject_cast<QMessageBox *>(m) != nullptr;
            if (it->isValid() && it->elapsed() > (box ? 5000 : 1000)) {
                (box ? cannot : without)
                    << m->windowTitle() + QStringLiteral(": still open after ") + QString::fromLatin1(nameOf(m_way));
                m_acting.remove(m);
                if (auto *d = qobject_cast<QDialog *>(m))
                    d->reject();
                else
                    m->close();
            }
            return;
        }
        m_acting[m].invalidate();
        // Acted on from the box's own loop, not from this timer's call: a box that the answer
        // opens in turn is closed by this timer too (a timer never runs within its own call).
        QMetaObject::invokeMethod(this, [this, box = QPointer<QWidget>(m)] {
            if (box && box->isVisible()) {
                act(box);
                if (const auto it = m_acting.find(box); it != m_acting.end())
                    it->start();
            }
        }, Qt::QueuedConnection);
    }
    void act(QWidget *m)
    {
        // The user types into the box they see: it is the active window.
        m->activateWindow();
        if (!QTest::qWaitForWindowActive(m, 1000))
            cannot << m->windowTitle() + QStringLiteral(": never active");
        QAbstractButton *button = buttonFor(m, m_answer);
        const auto escape = [m] { QTest::keyClick(m->focusWidget() ? m->focusWidget() : m, Qt::Key_Escape); };
        if (m_way == Way::Escape)
            return escape();
        // The other ways press the button of the answer asked.
        const int accelerator = button ? mnemonicOf(button) : 0;
        if (!button || (m_way == Way::Accelerator && !accelerator)) {
            without << m->windowTitle() + (button ? QStringLiteral(": no accelerator") : QStringLiteral(": no button"));
            return escape();
        }
        if (m_way == Way::Enter)
            QTest::keyClick(button, Qt::Key_Return);
        else if (m_way == Way::Space)
            QTest::keyClick(button, Qt::Key_Space);
        else if (m_way == Way::Click)
            QTest::mouseClick(button, Qt::LeftButton);
        else
            QTest::keyClick(m, Qt::Key(accelerator), Qt::AltModifier);
    }

    // The windows being closed, since when.
    QHash<QWidget *, QElapsedTimer> m_acting;
    Way m_way;
    Answer m_answer;
    QTimer m_timer;
};

class KeysActOnce : public test::RunningProgram {
protected:
    core::MessageSink &messageSink() override { return boxes; }
    void SetUp() override
    {
        RunningProgram::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    QString work(const char *name) const { return QDir(dir.path()).filePath(QString::fromLatin1(name)); }
    // Lets the key's command and what it queued run out.
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QTest::qWait(60);
        QCoreApplication::processEvents();
    }
    // The key typed on the chart as a user types it, the box it opens closed the way asked;
    // the modal windows shown meanwhile.
    ModalWatch &typeOnChart(ModalWatch &watch, Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        picture().setFocus();
        QTest::keyClick(&picture(), key, modifiers);
        settle();
        return watch;
    }

    ShownBoxes boxes;
};

// Ctrl+Home without a default configuration says so once; Ctrl+End asks once, and saves
// once for "Oui" and not at all for "Non", whichever way the box is closed.
TEST_F(KeysActOnce, DefaultConfigurationKeysActOnceWhateverClosesTheirBox)
{
    const QString ccf = work("qor_default.ccf");
    for (Way way : kWays) {
        SCOPED_TRACE(nameOf(way));
        QFile::remove(ccf);
        boxes.boxes.clear();
        {
            ModalWatch watch(way, Answer::Yes);
            typeOnChart(watch, Qt::Key_Home, Qt::ControlModifier);
            EXPECT_TRUE(watch.cannot.isEmpty()) << watch.cannot.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(watch.shown, 1) << "Ctrl+Home: " << watch.titles.join(QStringLiteral(" | ")).toStdString();
        }
        EXPECT_EQ(boxes.boxes.size(), 1u);
        if (!boxes.boxes.empty()) {
            EXPECT_EQ(boxes.boxes[0].text, app->texts().text(8835));
        }

        for (Answer answer : {Answer::Yes, Answer::No}) {
            if (way == Way::Escape && answer == Answer::Yes)
                continue; // Escape answers "Non"
            SCOPED_TRACE(answer == Answer::Yes ? "Oui" : "Non");
            QFile::remove(ccf);
            boxes.boxes.clear();
            ModalWatch watch(way, answer);
            typeOnChart(watch, Qt::Key_End, Qt::ControlModifier);
            EXPECT_TRUE(watch.cannot.isEmpty()) << watch.cannot.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(watch.without.isEmpty()) << watch.without.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(watch.shown, 1) << "Ctrl+End: " << watch.titles.join(QStringLiteral(" | ")).toStdString();
            if (!boxes.boxes.empty()) {
                EXPECT_EQ(boxes.boxes[0].text, app->texts().text(8833));
            }
            EXPECT_EQ(QFileInfo::exists(ccf), answer == Answer::Yes);
        }
    }
}

} // namespace

// F3 and F4 typed in the search window's boxes (which leave them to the window) zoom the chart
// by one step, as typed on the chart: the main window's entries take them, once.
TEST_F(KeysActOnce, ZoomKeysTypedInTheSearchWindowZoomOnce)
{
    for (Qt::Key key : {Qt::Key_F3, Qt::Key_F4}) {
        SCOPED_TRACE(key == Qt::Key_F3 ? "F3" : "F4");
        engine().SetView(startView.CentreRA, startView.CentreDE, startView.FieldWidth, startView.FieldHeight);
        drawn();
        picture().setFocus();
        QTest::keyClick(&picture(), key);
        settle();
        const double onChart = engine().view().FieldWidth / startView.FieldWidth;
        ASSERT_NE(onChart, 1.0);

        engine().SetView(startView.CentreRA, startView.CentreDE, startView.FieldWidth, startView.FieldHeight);
        drawn();
        QTest::keyClick(&picture(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        settle();
        QWidget *search = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("fmFind") && top->isVisible())
                search = top;
        ASSERT_NE(search, nullptr);
        QApplication::setActiveWindow(search);
        ASSERT_TRUE(QTest::qWaitForWindowActive(search));
        auto *box = search->findChild<QLineEdit *>(QStringLiteral("txtQuickSearch"));
        ASSERT_NE(box, nullptr);
        box->setFocus();
        QTest::keyClick(box, key);
        settle();
        EXPECT_DOUBLE_EQ(engine().view().FieldWidth / startView.FieldWidth, onChart);
    }
}

// ---------------------------------------------------------------- every key of every window

namespace {

// A key as the user types it: a key with its modifiers, or a character (its text).
struct Stroke {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    QString name() const
    {
        if (!text.isEmpty())
            return QStringLiteral("'%1'").arg(text);
        return QKeySequence(QKeyCombination(modifiers, key)).toString(QKeySequence::PortableText);
    }
};

// Every key of a French keyboard with every mix of Ctrl, Shift and Alt, and every character.
std::vector<Stroke> everyStroke()
{
    std::vector<Qt::Key> keys;
    for (int k = Qt::Key_F1; k <= Qt::Key_F12; ++k)
        keys.push_back(Qt::Key(k));
    for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k)
        keys.push_back(Qt::Key(k));
    for (int k = Qt::Key_0; k <= Qt::Key_9; ++k)
        keys.push_back(Qt::Key(k));
    for (Qt::Key k : {Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Insert, Qt::Key_Delete,
                      Qt::Key_Return, Qt::Key_Escape, Qt::Key_Space, Qt::Key_Backspace, Qt::Key_Tab, Qt::Key_Left,
                      Qt::Key_Up, Qt::Key_Right, Qt::Key_Down})
        keys.push_back(k);
    const Qt::KeyboardModifiers mixes[] = {
        Qt::NoModifier,
        Qt::ShiftModifier,
        Qt::ControlModifier,
        Qt::AltModifier,
        Qt::ControlModifier | Qt::ShiftModifier,
        Qt::ControlModifier | Qt::AltModifier,
        Qt::AltModifier | Qt::ShiftModifier,
        Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier,
    };
    std::vector<Stroke> out;
    for (Qt::KeyboardModifiers m : mixes)
        for (Qt::Key k : keys)
            out.push_back({k, m, QString()});
    for (char c = '!'; c <= '~'; ++c)
        out.push_back({Qt::Key(QChar::fromLatin1(c).toUpper().unicode()), Qt::NoModifier, QString(QLatin1Char(c))});
    out.push_back({Qt::Key_twosuperior, Qt::NoModifier, QStringLiteral("²")});
    return out;
}

void type(QWidget *target, const Stroke &s)
{
    if (s.text.isEmpty())
        QTest::keyClick(target, s.key, s.modifiers);
    else
        QTest::sendKeyEvent(QTest::Click, target, s.key, s.text, s.modifiers);
}

QSet<QWidget *> shownToolWindows()
{
    QSet<QWidget *> out;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && !top->isModal() && top->windowType() != Qt::Popup && top->windowType() != Qt::ToolTip)
            out.insert(top);
    return out;
}

} // namespace

// A window of the program and the keys typed in it: every stroke that opens a modal window
// (found with Escape closing it) is typed again and its window closed each way, with each
// answer: the command runs once, its window never comes twice.
class EveryKeyActsOnce : public KeysActOnce {
protected:
    void SetUp() override
    {
        KeysActOnce::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Ctrl+X ends the program: here it only says it would.
        w->commands().targets.exitProgram = [this](bool) { ++exits; };
    }
    struct Found {
        Stroke stroke;
        QStringList identities;   // the modal windows it showed (closed by Escape)
        QPointer<QWidget> keyboard; // where it was typed (the window's focus moves as keys go)
    };
    // The keyboard where a user types in the window: its focus (the window when none).
    static QWidget *keyboardOf(QWidget *window)
    {
        if (window->isHidden())
            return nullptr;
        // The activation back where the user types, as the window manager gives it back when
        // a box closes (offscreen, it stays with the hidden box).
        if (QApplication::activeWindow() != window) {
            QApplication::setActiveWindow(window);
            if (!QTest::qWaitForWindowActive(window, 1000))
                return nullptr;
        }
        QWidget *f = window->focusWidget();
        return f && f->isVisible() && f->isEnabled() ? f : window;
    }
    // Each stroke typed where `prepare` puts the keyboard: those that open a modal window
    // (closed by Escape) each time they are typed, and the tool windows the strokes open. A
    // stroke after which a modal window showed once only (a box of an earlier stroke come late,
    // a window that is modal at its first showing) is told in `once`.
    std::vector<Found> sweep(const QString &where, const std::function<QWidget *()> &prepare,
                             QHash<QWidget *, Stroke> *opened = nullptr, QStringList *once = nullptr)
    {
        QPointer<QWidget> at;
        const auto typed = [&](const Stroke &s, QStringList &identities) {
            QWidget *target = prepare();
            at = target;
            if (!target) {
                ADD_FAILURE() << where.toStdString() << ": no keyboard to type " << s.name().toStdString() << " on";
                return false;
            }
            const QSet<QWidget *> before = shownToolWindows();
            ModalWatch watch(Way::Escape, Answer::No);
            type(target, s);
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            EXPECT_TRUE(watch.cannot.isEmpty()) << where.toStdString() << ", " << s.name().toStdString() << ": "
                                                << watch.cannot.join(QLatin1Char('\n')).toStdString();
            identities = watch.identities;
            if (opened)
                for (QWidget *o : shownToolWindows() - before)
                    if (!opened->contains(o))
                        opened->insert(o, s);
            return true;
        };
        std::vector<Found> found;
        for (const Stroke &s : everyStroke()) {
            QStringList identities, again;
            if (!typed(s, identities))
                break;
            if (identities.isEmpty())
                continue;
            if (!typed(s, again))
                break;
            if (again.isEmpty()) {
                if (once)
                    *once << s.name() + QStringLiteral(" (") + identities.join(QStringLiteral(" ; ")) + QLatin1Char(')');
                continue;
            }
            found.push_back({s, identities, at});
            // Typed twice, it showed its windows each time, each window once.
            for (const QStringList &shown : {identities, again}) {
                QStringList seen;
                for (const QString &t : shown) {
                    EXPECT_FALSE(seen.contains(t)) << where.toStdString() << ", " << s.name().toStdString()
                                                   << ", Escape: came again: " << t.toStdString();
                    seen << t;
                }
            }
        }
        return found;
    }
    // The strokes found typed again, each window closed every way with every answer.
    void eachWay(const QString &where, const std::vector<Found> &found, const std::function<QWidget *()> &prepare)
    {
        for (const Found &f : found) {
            for (Way way : kWays)
                for (Answer answer : {Answer::Yes, Answer::No}) {
                    if (way == Way::Escape && answer == Answer::Yes)
                        continue;
                    QWidget *target = prepare();
                    ASSERT_NE(target, nullptr) << where.toStdString();
                    if (f.keyboard && f.keyboard->isVisible() && f.keyboard->window() == target->window()) {
                        f.keyboard->setFocus(Qt::OtherFocusReason);
                        target = f.keyboard;
                    }
                    // What a "yes" writes in the work folder (the default configuration) goes
                    // after the row: the next finds the folder as the sweep did.
                    const QStringList files = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
                    const chart::ChartView view = engine().view();
                    ModalWatch watch(way, answer);
                    type(target, f.stroke);
                    settle();
                    for (const QString &made : QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
                        if (!files.contains(made) && !QFile::remove(dir.filePath(made)))
                            QDir(dir.filePath(made)).removeRecursively();
                    // The chart as it was (a "yes" may have narrowed its field).
                    if (engine().view().FieldWidth != view.FieldWidth || engine().view().CentreRA != view.CentreRA ||
                        engine().view().CentreDE != view.CentreDE) {
                        engine().SetView(view.CentreRA, view.CentreDE, view.FieldWidth, view.FieldHeight);
                        drawn();
                    }
                    const std::string row = where.toStdString() + ", " + f.stroke.name().toStdString() + ", " +
                                            nameOf(way) + (answer == Answer::Yes ? ", yes" : ", no");
                    EXPECT_TRUE(watch.cannot.isEmpty()) << row << ": " << watch.cannot.join(QLatin1Char('\n')).toStdString();
                    if (!watch.shown) {
                        // The command's state has moved on (a "yes" taken, a window left open):
                        // this row shows nothing to count.
                        quiet << QString::fromStdString(row);
                        continue;
                    }
                    QStringList seen;
                    for (const QString &t : watch.identities) {
                        EXPECT_FALSE(seen.contains(t)) << row << ": came again: " << t.toStdString();
                        seen << t;
                    }
                    ++rows;
                }
        }
    }
    void mainWindow(const QString &where, QWidget *keyboard);
    // The tool windows of the program, each with how the user opens it: every entry of the
    // menus triggered, every key of the main window typed on the chart.
    struct ToolWindow {
        QWidget *window;
        QString opener; // the menu entry or the key of the main window that opens it
        std::function<void()> open;
    };
    QList<ToolWindow> toolWindows();
    int exits = 0;
    int rows = 0;
    QStringList quiet; // rows after which no modal window showed
};

// The chart's keys and the main window's shortcuts, typed where the keyboard is in the main
// window.
void EveryKeyActsOnce::mainWindow(const QString &where, QWidget *keyboard)
{
    const auto prepare = [this, keyboard]() -> QWidget * {
        if (!keyboardOf(w))
            return nullptr;
        keyboard->setFocus(Qt::OtherFocusReason);
        return keyboard;
    };
    QStringList once;
    const std::vector<Found> found = sweep(where, prepare, nullptr, &once);
    QStringList names;
    for (const Found &f : found)
        names << f.stroke.name();
    // The keys a user most meets a box with are among those found.
    for (const char *key : {"Ctrl+Home", "Ctrl+End", "F7", "Ctrl+0"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(key)))
            << where.toStdString() << ": " << key << " not in " << names.join(QStringLiteral(", ")).toStdString();
    eachWay(where, found, prepare);
    for (const char *key : {"Ctrl+Home", "Ctrl+End", "F7", "Ctrl+0"})
        for (const QString &row : quiet)
            EXPECT_FALSE(row.contains(QStringLiteral(", %1, ").arg(QLatin1String(key))))
                << row.toStdString() << ": no window this time";
    std::cout << where.toStdString() << ": " << rows << " rows over " << names.join(QStringLiteral(", ")).toStdString()
              << "; without a window: " << quiet.join(QStringLiteral(", ")).toStdString() << "\n";
    if (!once.isEmpty())
        std::cout << where.toStdString() << ", a modal window once only: " << once.join(QStringLiteral(", ")).toStdString()
                  << "\n";
}

TEST_F(EveryKeyActsOnce, MainWindowKeysTypedOnTheChart)
{
    mainWindow(QStringLiteral("main window, chart"), &picture());
}

// A tool-bar box leaves the keys it does not use to the tool bar, which leaves them to the
// window: each passes the chart's preview on its way.
TEST_F(EveryKeyActsOnce, MainWindowKeysTypedInAToolBarBox)
{
    mainWindow(QStringLiteral("main window, field value box"), w->fieldValueBox());
}

QList<EveryKeyActsOnce::ToolWindow> EveryKeyActsOnce::toolWindows()
{
    QList<ToolWindow> out;
    const auto add = [&](QWidget *window, const QString &how, std::function<void()> open) {
        if (window == w)
            return;
        for (const auto &known : out)
            if (known.window == window)
                return;
        out.append({window, how, std::move(open)});
    };
    std::function<void(QMenu *)> entries = [&](QMenu *menu) {
        QMetaObject::invokeMethod(menu, "aboutToShow", Qt::DirectConnection);
        for (QAction *a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            if (a->menu()) {
                entries(a->menu());
                continue;
            }
            if (!a->isEnabled())
                continue;
            const QSet<QWidget *> before = shownToolWindows();
            {
                ModalWatch watch(Way::Escape, Answer::No);
                a->trigger();
                for (int i = 0; i < 3; ++i)
                    QCoreApplication::processEvents();
            }
            for (QWidget *o : shownToolWindows() - before)
                add(o, a->objectName(), [a] {
                    ModalWatch watch(Way::Escape, Answer::No);
                    a->trigger();
                });
        }
    };
    for (QAction *top : w->menuBar()->actions())
        if (top->menu())
            entries(top->menu());
    QHash<QWidget *, Stroke> opened;
    sweep(QStringLiteral("main window, chart (looking for tool windows)"),
          [this]() -> QWidget * {
              if (!keyboardOf(w))
                  return nullptr;
              picture().setFocus(Qt::OtherFocusReason);
              return &picture();
          },
          &opened);
    for (auto it = opened.cbegin(); it != opened.cend(); ++it)
        add(it.key(), it.value().name(), [this, s = it.value()] {
            ModalWatch watch(Way::Escape, Answer::No);
            keyboardOf(w);
            picture().setFocus(Qt::OtherFocusReason);
            type(&picture(), s);
        });
    std::sort(out.begin(), out.end(),
              [](const ToolWindow &a, const ToolWindow &b) { return a.window->objectName() < b.window->objectName(); });
    return out;
}


// The tool windows and how the user opens them from the main window.
struct ToolWindowRow {
    const char *window;
    const char *opener; // a menu entry, or a key typed on the chart
};
constexpr ToolWindowRow kToolWindows[] = {
    {"fmBackImages", "BackgroundImagesMenuItem"},
    {"fmBrowseBT", "BrowseBTMenuItem"},
    {"fmDSS", "DSSMenuItem"},
    {"fmEcliptic", "EclipticViewMenuItem"},
    {"fmEphemeris", "EphemerisMenuItem"},
    {"fmField", "Ctrl+Shift+H"},
    {"fmFind", "Ctrl+Shift+F"},
    {"fmImageAnalysis", "ImageAnalysisMenuItem"},
    {"fmLogbookTool", "LogbookMenuItem"},
    {"fmMagnitudeHisto", "MagnitudeHistogramMenuItem"},
    {"fmMoonPhases", "MoonPhasesMenuItem"},
    {"fmPhoto", "SnaphotMenuItem"},
    {"fmPicture", "ImageProcessingMenuItem"},
    {"fmPlanetVisibility", "PvisibilityMenuItem"},
    {"fmPlanner", "ObservationPlannerMenuItem"},
    {"fmPpos", "PposMenuItem"},
    {"fmRemoteCatalog", "RemoteCatalogueMenuItem"},
    {"fmScheduler", "ObservationSchedulerMenuItem"},
    {"fmSunRiseSet", "SunRiseSetMenuItem"},
    {"fmThc", "TelescopeHandControllerMenuItem"},
    {"fmToolAC", "ToolACMenuItem"},
    {"fmToolACupdate", "Ctrl+Alt+Shift+E"},
    {"fmTrackingTest", "TrackingDriftAnalysisMenuItem"},
    {"fmUserImaObs", "ImaObsMenuItem"},
    {"fmVisibility", "VisibilityWindowMenuItem"},
};

// Every tool window the menus and the main window's keys open is a row of the table below, so
// that its keys are walked.
TEST_F(EveryKeyActsOnce, EveryToolWindowIsWalked)
{
    QStringList found, listed;
    for (const ToolWindow &t : toolWindows())
        found << t.window->objectName() + QLatin1Char(' ') + t.opener;
    for (const ToolWindowRow &row : kToolWindows)
        listed << QString::fromLatin1(row.window) + QLatin1Char(' ') + QString::fromLatin1(row.opener);
    EXPECT_EQ(found, listed);
}

class ToolWindowKeys : public EveryKeyActsOnce, public ::testing::WithParamInterface<ToolWindowRow> {};

// Every key typed in the tool window (where its keyboard is when it opens): each that opens a
// modal window acts once, whichever way that window is closed; every window its keys open is
// walked too (a row of the table).
TEST_P(ToolWindowKeys, ActOnce)
{
    const ToolWindowRow row = GetParam();
    const QString name = QString::fromLatin1(row.window);
    const QString opener = QString::fromLatin1(row.opener);
    const auto window = [&name]() -> QWidget * {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == name)
                return top;
        return nullptr;
    };
    const auto open = [&] {
        ModalWatch watch(Way::Escape, Answer::No);
        if (QAction *entry = w->entry(opener)) {
            entry->trigger();
        } else {
            const QKeySequence key = QKeySequence::fromString(opener, QKeySequence::PortableText);
            keyboardOf(w);
            picture().setFocus(Qt::OtherFocusReason);
            QTest::keyClick(&picture(), key[0].key(), key[0].keyboardModifiers());
        }
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    open();
    ASSERT_NE(window(), nullptr) << opener.toStdString() << " opens no " << name.toStdString();
    const auto prepare = [&]() -> QWidget * {
        if (!window() || window()->isHidden())
            open();
        return window() ? keyboardOf(window()) : nullptr;
    };
    QHash<QWidget *, Stroke> opened;
    QStringList once;
    const std::vector<Found> found = sweep(name, prepare, &opened, &once);
    for (auto it = opened.cbegin(); it != opened.cend(); ++it) {
        bool listed = false;
        for (const ToolWindowRow &r : kToolWindows)
            listed = listed || it.key()->objectName() == QLatin1String(r.window);
        EXPECT_TRUE(listed) << name.toStdString() << ": " << it.value().name().toStdString() << " opens "
                            << it.key()->objectName().toStdString() << ", a window not walked";
    }
    // The main window's shortcuts reach the tool window's keyboard as they reach the chart's
    // (the main window's test closes their windows every way); typed here, each was typed
    // twice above and showed its windows once each time. The window's own keys: every way.
    QSet<QKeyCombination> shared;
    for (QAction *a : w->findChildren<QAction *>())
        if (a->shortcutContext() == Qt::ApplicationShortcut || a->associatedObjects().contains(w))
            for (const QKeySequence &k : a->shortcuts())
                if (!k.isEmpty())
                    shared.insert(k[0]);
    std::vector<Found> own;
    QStringList names;
    for (const Found &f : found) {
        names << f.stroke.name();
        if (!shared.contains(QKeyCombination(f.stroke.modifiers, f.stroke.key)) || !f.stroke.text.isEmpty())
            own.push_back(f);
    }
    eachWay(name, own, prepare);
    std::cout << name.toStdString() << ": " << rows << " rows over " << names.join(QStringLiteral(", ")).toStdString()
              << "; without a window: " << quiet.join(QStringLiteral(", ")).toStdString() << "\n";
    if (!once.isEmpty())
        std::cout << name.toStdString() << ", a modal window once only: " << once.join(QStringLiteral(", ")).toStdString()
                  << "\n";
}

INSTANTIATE_TEST_SUITE_P(Windows, ToolWindowKeys, ::testing::ValuesIn(kToolWindows),
                         [](const ::testing::TestParamInfo<ToolWindowRow> &info) {
                             return std::string(info.param.window);
                         });
