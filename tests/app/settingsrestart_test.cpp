// Every window that keeps settings keeps them across a restart of the program, run twice on
// one work folder. First run: each tool window an entry opens is moved to a place of its own
// and its check boxes and lists are changed as a user changes them, then closed; the program
// ends and writes qor.ini. Second run: each window opened again shows the place it was left
// at (when it keeps its place) and the values it stored; the program ends again and the
// second qor.ini holds the same values as the first: nothing was written over with what a
// window showed before the settings were read.
#include "support/runningprogram.h"
#include "support/screenconfig.h"

#include "core/settings/paramkeys.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <map>

using namespace qor;
using qor::test::ModalCloser;
using qor::test::RunningProgram;

namespace {

// A 1600 × 1000 screen holds every window whole at the places the first run gives them.
const bool kScreenChosen = qor::test::ChooseTestScreen();

using Values = std::map<QString, QString>;

// The settings as the program holds them.
Values settingsOf(const core::ParamStore &p)
{
    Values v;
    const struct {
        core::ParamTable table;
        int count;
    } tables[] = {{core::ParamTable::Int, core::kIntKeyCount}, {core::ParamTable::Sng, core::kSngKeyCount},
                  {core::ParamTable::Dbl, core::kDblKeyCount}, {core::ParamTable::Str, core::kStrKeyCount},
                  {core::ParamTable::Lng, core::kLngKeyCount}};
    for (const auto &t : tables)
        for (int i = 0; i < t.count; ++i)
            v[QString::fromLatin1(core::paramKey(t.table, i))] = p.valueText(t.table, i, QLatin1Char('.'));
    return v;
}

// The "Key=Value" lines of a settings file.
Values fileValues(const QString &path)
{
    Values v;
    for (const QByteArray &line : test::readFile(path).split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        if (equals > 0)
            v[text.left(equals)] = text.mid(equals + 1);
    }
    return v;
}

QStringList differences(const Values &a, const Values &b)
{
    QStringList out;
    for (const auto &[key, value] : a) {
        const auto it = b.find(key);
        if (it == b.end() || it->second != value)
            out << QStringLiteral("%1: %2 → %3").arg(key, value, it == b.end() ? QStringLiteral("(none)") : it->second);
    }
    return out;
}

// A control of a window by its object name, or by its class and rank among its unnamed kin.
QString controlName(QWidget *window, QWidget *c)
{
    if (!c->objectName().isEmpty())
        return c->objectName();
    const auto kin = window->findChildren<QWidget *>();
    int rank = 0;
    for (QWidget *k : kin) {
        if (k == c)
            break;
        if (k->objectName().isEmpty() && QLatin1String(k->metaObject()->className()) == c->metaObject()->className())
            ++rank;
    }
    return QStringLiteral("%1#%2").arg(QLatin1String(c->metaObject()->className())).arg(rank);
}

QWidget *controlOf(QWidget *window, const QString &name)
{
    for (QWidget *c : window->findChildren<QWidget *>())
        if (controlName(window, c) == name)
            return c;
    return nullptr;
}

QString stateOf(QWidget *c)
{
    if (auto *b = qobject_cast<QAbstractButton *>(c))
        return b->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked");
    if (auto *l = qobject_cast<QComboBox *>(c))
        return QString::number(l->currentIndex());
    return {};
}

// What the first run left in a window.
struct WindowRecord {
    QString entry;
    QPoint place;
    std::map<QString, QString> controls; // the stored ones: name → state
};

class SettingsRestart : public RunningProgram {
protected:
    // Information, Find and the field as windows of their own; two preset telescope positions.
    QString extraSettings() const override
    {
        return QStringLiteral("Info_integrate=0\r\nFind_integrate=0\r\nField_integrate=0\r\n"
                              "Thc_scope_predef_pos=1;Parc;180;10;-1000;-1000#1;Est;90;45;-1000;-1000\r\n"
                              "Dss_eso_url=http://127.0.0.1:9/dss/dss/image\r\n"
                              "Dss_stsci_url=http://127.0.0.1:9/cgi-bin/dss_search\r\n");
    }

    // The main window keeps the size each start gives it.
    QSize mainWindowSize() const override { return {}; }

    // The tool windows (not modal) visible now, other than the main window.
    QList<QWidget *> toolWindowsShown() const
    {
        QList<QWidget *> out;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top != w && top->isVisible() && !top->isModal() && top->windowType() != Qt::Popup
                && top->windowType() != Qt::ToolTip)
                out << top;
        return out;
    }

    // The entry clicked on the first view (a window that takes the chart's field finds the
    // same one in both runs).
    void openThrough(const QString &entry, ModalCloser &closer)
    {
        if (contextEntries.contains(entry)) {
            openContextMenu(closer);
        } else {
            app->params().set(core::IntKey::Map_field, 1);
            engine().SetView(startView.CentreRA, startView.CentreDE, startView.FieldWidth, startView.FieldHeight);
        }
        if (QAction *a = action(entry); a && findable(a) && a->isEnabled()) {
            a->trigger();
            QCoreApplication::processEvents();
        }
    }

    // The controls a user changes with one click: the check boxes and lists the window shows.
    static QList<QWidget *> changeable(QWidget *window)
    {
        QList<QWidget *> out;
        for (QWidget *c : window->findChildren<QWidget *>()) {
            if (!c->isVisibleTo(window) || !c->isEnabled())
                continue;
            if (qobject_cast<QCheckBox *>(c) || (qobject_cast<QComboBox *>(c) && static_cast<QComboBox *>(c)->count() > 1))
                out << c;
        }
        return out;
    }

    static void change(QWidget *c)
    {
        if (auto *b = qobject_cast<QCheckBox *>(c)) {
            b->click();
        } else if (auto *l = qobject_cast<QComboBox *>(c)) {
            const int next = (l->currentIndex() + 1) % l->count();
            l->setCurrentIndex(next);
            emit l->activated(next);
        }
        QCoreApplication::processEvents();
    }

    QSet<QString> contextEntries;
};

} // namespace

TEST_F(SettingsRestart, EveryWindowShowsItsStoredValuesAfterARestartAndTheNextExitKeepsThem)
{
    ModalCloser closer;
    contextEntries = contextEntryNames();
    const QString iniPath = dir.filePath(QStringLiteral("qor.ini"));

    // First run: open each window once, through the first entry that shows it.
    std::map<QString, WindowRecord> windows;
    QStringList names = w->commands().names();
    names.sort();
    int n = 0;
    for (const QString &entry : names) {
        if (entry.startsWith(QLatin1String("Exit")) || entry.startsWith(QLatin1String("PopupPreset")))
            continue;
        openThrough(entry, closer);
        for (QWidget *top : toolWindowsShown()) {
            const QString window = top->objectName();
            if (window.isEmpty() || windows.count(window)) {
                top->hide();
                continue;
            }
            WindowRecord &r = windows[window];
            r.entry = entry;
            ++n;
            // A place of its own, well inside the screen.
            r.place = QPoint(20 + 13 * n, 30 + 11 * n);
            top->move(r.place);
            for (QWidget *c : changeable(top)) {
                if (!c->isVisibleTo(top) || !c->isEnabled())
                    continue;
                const Values before = settingsOf(app->params());
                change(c);
                // A control whose change the program keeps in its settings.
                if (!differences(before, settingsOf(app->params())).isEmpty())
                    r.controls[controlName(top, c)] = stateOf(c);
            }
            top->close();
            QCoreApplication::processEvents();
            if (top->isVisible())
                top->hide();
        }
    }
    ASSERT_GE(windows.size(), 20u) << "the entries opened too few windows";
    if (qEnvironmentVariableIsSet("QOR_TEST_VERBOSE"))
        for (const auto &[window, r] : windows)
            qWarning() << window << r.entry << r.controls.size() << "stored controls";
    restart();
    const Values first = fileValues(iniPath);
    contextEntries = contextEntryNames();

    // Second run: each window as the first run left it.
    for (const auto &[window, r] : windows) {
        sink.clear();
        openThrough(r.entry, closer);
        QWidget *top = nullptr;
        for (QWidget *shown : toolWindowsShown())
            if (shown->objectName() == window)
                top = shown;
            else
                shown->hide();
        if (!top) {
            ADD_FAILURE() << window.toStdString() << " does not open again through " << r.entry.toStdString();
            continue;
        }
        // The window keeps its place when one of the "…_left" settings holds it.
        const QString left = QString::number(r.place.x() * 15);
        bool keepsPlace = false;
        for (const auto &[key, value] : first)
            keepsPlace = keepsPlace || (key.endsWith(QLatin1String("_left")) && value == left);
        if (keepsPlace) {
            EXPECT_EQ(top->pos(), r.place) << window.toStdString() << " (" << r.entry.toStdString() << ")";
        }
        for (const auto &[control, state] : r.controls) {
            QWidget *c = controlOf(top, control);
            ASSERT_TRUE(c) << window.toStdString() << " " << control.toStdString();
            EXPECT_EQ(stateOf(c), state) << window.toStdString() << ": " << control.toStdString()
                                         << " does not show its stored value";
        }
        top->close();
        QCoreApplication::processEvents();
        if (top->isVisible())
            top->hide();
    }
    restart();
    const QStringList overwritten = differences(first, fileValues(iniPath));
    EXPECT_TRUE(overwritten.isEmpty()) << "the second exit wrote over the first one's settings:\n"
                                       << overwritten.join(QLatin1Char('\n')).toStdString();
}
