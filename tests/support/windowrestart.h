#pragma once
// What the restart tests share: the program's settings as it holds them and as qor.ini keeps
// them, the windows' controls by name and the state a user sees in each, the changes a user
// makes with one click or a few keys, and the place settings of every window that keeps its
// place. Only the app area's tests include it (it needs the running program).
#include "support/runningprogram.h"

#include "core/settings/paramkeys.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTcpSocket>
#include <QTest>
#include <functional>
#include <map>
#include <optional>

namespace qor::test {

using SettingValues = std::map<QString, QString>;

// The settings as the program holds them.
inline SettingValues settingsOf(const core::ParamStore &p)
{
    SettingValues v;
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
inline SettingValues fileValues(const QString &path)
{
    SettingValues v;
    for (const QByteArray &line : readFile(path).split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        if (equals > 0)
            v[text.left(equals)] = text.mid(equals + 1);
    }
    return v;
}

// "key: old → new" for every key of `a` that `b` lacks or holds otherwise.
inline QStringList differences(const SettingValues &a, const SettingValues &b)
{
    QStringList out;
    for (const auto &[key, value] : a) {
        const auto it = b.find(key);
        if (it == b.end() || it->second != value)
            out << QStringLiteral("%1: %2 → %3").arg(key, value, it == b.end() ? QStringLiteral("(none)") : it->second);
    }
    return out;
}

// The keys whose values differ between `a` and `b`, with their values in `b`.
inline SettingValues changedValues(const SettingValues &a, const SettingValues &b)
{
    SettingValues out;
    for (const auto &[key, value] : b) {
        const auto it = a.find(key);
        if (it == a.end() || it->second != value)
            out[key] = value;
    }
    return out;
}

// A control of a window by its object name, or by its class and rank among its unnamed kin.
inline QString controlName(QWidget *window, QWidget *c)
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

inline QWidget *controlOf(QWidget *window, const QString &name)
{
    for (QWidget *c : window->findChildren<QWidget *>())
        if (controlName(window, c) == name)
            return c;
    return nullptr;
}

// What a user sees in a control: ticked or not, the chosen line, the text.
inline QString stateOf(QWidget *c)
{
    if (auto *b = qobject_cast<QAbstractButton *>(c))
        return b->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked");
    if (auto *l = qobject_cast<QComboBox *>(c))
        return QString::number(l->currentIndex());
    if (auto *s = qobject_cast<QAbstractSpinBox *>(c))
        return s->text();
    if (auto *e = qobject_cast<QLineEdit *>(c))
        return e->text();
    return {};
}

// The kinds of controls a restart test changes.
enum class ControlKinds {
    ClickAndList, // check boxes and lists: one click each
    Typed,        // those, and text boxes, spin boxes and option buttons
};

// A text box a user types a number into (its own number changed by one), or a free text
// into; none for a box that shows a password or no text to change.
inline std::optional<QString> typedText(const QLineEdit &e)
{
    if (e.isReadOnly() || e.echoMode() != QLineEdit::Normal)
        return std::nullopt;
    const QString text = e.text().trimmed();
    bool integer = false;
    const int n = text.toInt(&integer);
    if (integer)
        return QString::number(n == 0 ? 1 : n - 1);
    QString decimal = text;
    const bool comma = decimal.contains(QLatin1Char(','));
    decimal.replace(QLatin1Char(','), QLatin1Char('.'));
    bool real = false;
    const double x = decimal.toDouble(&real);
    if (real) {
        const qsizetype point = decimal.indexOf(QLatin1Char('.'));
        const int places = point < 0 ? 0 : int(decimal.size() - point - 1);
        QString next = QString::number(x - 1.0, 'f', places);
        if (comma)
            next.replace(QLatin1Char('.'), QLatin1Char(','));
        return next;
    }
    if (text.isEmpty() || text.contains(QLatin1Char('/')) || text.contains(QLatin1Char(':')))
        return std::nullopt;
    return text + QStringLiteral("b");
}

// The controls a user changes: enabled, shown, of the kinds asked for.
inline QList<QWidget *> changeable(QWidget *window, ControlKinds kinds)
{
    QList<QWidget *> out;
    for (QWidget *c : window->findChildren<QWidget *>()) {
        if (!c->isVisibleTo(window) || !c->isEnabled())
            continue;
        if (qobject_cast<QCheckBox *>(c) || (qobject_cast<QComboBox *>(c) && static_cast<QComboBox *>(c)->count() > 1))
            out << c;
        if (kinds != ControlKinds::Typed)
            continue;
        if (auto *r = qobject_cast<QRadioButton *>(c); r && !r->isChecked())
            out << c;
        else if (auto *s = qobject_cast<QAbstractSpinBox *>(c); s && !s->isReadOnly())
            out << c;
        else if (auto *e = qobject_cast<QLineEdit *>(c); e && !qobject_cast<QAbstractSpinBox *>(e->parentWidget())
                                                       && !qobject_cast<QComboBox *>(e->parentWidget()) && typedText(*e))
            out << c;
    }
    return out;
}

// Changes a control as a user does: a click, the next line of a list, a step of a spin box,
// a text typed over a text box's and confirmed.
inline void change(QWidget *c)
{
    if (auto *b = qobject_cast<QCheckBox *>(c)) {
        b->click();
    } else if (auto *r = qobject_cast<QRadioButton *>(c)) {
        if (!r->isChecked())
            r->click();
    } else if (auto *l = qobject_cast<QComboBox *>(c)) {
        const int next = (l->currentIndex() + 1) % l->count();
        l->setCurrentIndex(next);
        emit l->activated(next);
    } else if (auto *s = qobject_cast<QAbstractSpinBox *>(c)) {
        const QString before = s->text();
        s->stepBy(1);
        if (s->text() == before)
            s->stepBy(-1);
        emit s->editingFinished();
    } else if (auto *e = qobject_cast<QLineEdit *>(c)) {
        if (const std::optional<QString> text = typedText(*e)) {
            e->selectAll();
            QTest::keyClicks(e, *text);
            emit e->editingFinished();
        }
    }
    QCoreApplication::processEvents();
}

// Every window that keeps its place, by its window name, with the settings that keep it
// (twips): the settings table's "…_left" and "…_top" of each window.
struct PlaceKeys {
    const char *window;
    const char *left;
    const char *top;
};
inline constexpr PlaceKeys kWindowPlaces[] = {
    {"fmAcqInfo", "ACQ_info_left", "ACQ_info_top"},
    {"fmBackImages", "Backimage_left", "Backimage_top"},
    {"fmBkimgAdj", "Backimage_adj_left", "Backimage_adj_top"},
    {"fmBrowseBT", "Browse_bt_left", "Browse_bt_top"},
    {"fmBTpicture", "Bt_picture_left", "Bt_picture_top"},
    {"fmDSS", "Dss_left", "Dss_top"},
    {"fmEcliptic", "Ecliptic_left", "Ecliptic_top"},
    {"fmEphemeris", "Ephem_left", "Ephem_top"},
    {"fmField", "Field_left", "Field_top"},
    {"fmFieldMarkers", "Field_markers_left", "Field_markers_top"},
    {"fmFind", "Find_left", "Find_top"},
    {"fmFocus", "Focus_left", "Focus_top"},
    {"fmImageAnalysis", "Imaa_left", "Imaa_top"},
    {"fmInfo", "Info_left", "Info_top"},
    {"fmLogbookTool", "Logbook_left", "Logbook_top"},
    {"fmMagnitudeHisto", "Mag_histo_left", "Mag_histo_top"},
    {"fmMoonPhases", "Moon_phases_left", "Moon_phases_top"},
    {"fmOptions", "Options_left", "Options_top"},
    {"fmPicture", "Picture_left", "Picture_top"},
    {"fmPlanetVisibility", "Planet_visibility_left", "Planet_visibility_top"},
    {"fmPlanner", "Planner_left", "Planner_top"},
    {"fmPpos", "Ppos_left", "Ppos_top"},
    {"fmRemoteCatalog", "Remote_catalog_left", "Remote_catalog_top"},
    {"fmScheduler", "Scheduler_left", "Scheduler_top"},
    {"fmSunRiseSet", "Sunriseset_left", "Sunriseset_top"},
    {"fmTarv", "Tarv_left", "Tarv_top"},
    {"fmTarvAllsky", "Tarv_allsky_left", "Tarv_allsky_top"},
    {"fmTarvHighResView", "Tarv_highres_left", "Tarv_highres_top"},
    {"fmTarvObservationProgram", "Tarv_obsprog_left", "Tarv_obsprog_top"},
    {"fmTextInformation", "Textinformation_left", "Textinformation_top"},
    {"fmThc", "Thc_left", "Thc_top"},
    {"fmToolAC", "ToolAC_left", "ToolAC_top"},
    {"fmTrackingTest", "Tracking_test_left", "Tracking_test_top"},
    {"fmTrackingTestFFT", "Tracking_test_fft_left", "Tracking_test_fft_top"},
    {"fmUserImaObs", "User_imaobs_left", "User_imaobs_top"},
    {"fmVisibility", "Visibility_left", "Visibility_top"},
};

inline const PlaceKeys *placeKeysOf(const QString &window)
{
    for (const PlaceKeys &k : kWindowPlaces)
        if (window == QLatin1String(k.window))
            return &k;
    return nullptr;
}

// A program whose tool windows the test opens through the entries a user clicks.
class WindowRestartProgram : public RunningProgram {
public:
    // Information, Find and the field as windows of their own, the information window at its
    // own place (not beside each object); two preset telescope positions; the survey entries
    // send their request to a closed port of this computer.
    QString extraSettings() const override
    {
        return QStringLiteral("Info_integrate=0\r\nFind_integrate=0\r\nField_integrate=0\r\nInfo_auto_place=0\r\n"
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
    // same one in both runs). A `hidden` entry (in no menu a user sees: the console, which a
    // user opens with the start argument) runs its command.
    void openThrough(const QString &entry, ModalCloser &closer, bool hidden = false)
    {
        if (contextEntries.contains(entry)) {
            openContextMenu(closer);
        } else {
            app->params().set(core::IntKey::Map_field, 1);
            engine().SetView(startView.CentreRA, startView.CentreDE, startView.FieldWidth, startView.FieldHeight);
        }
        if (hidden) {
            w->commands().run(entry);
            QCoreApplication::processEvents();
        } else if (QAction *a = action(entry); a && findable(a) && a->isEnabled()) {
            a->trigger();
            QCoreApplication::processEvents();
        }
    }

    // "quit;" on the command socket, as another program ends Qor: the program writes its
    // settings and its main window goes; the program object is gone afterwards.
    void quitThroughTheSocket()
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(waitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 10000))
            << "the command socket does not answer";
        socket.write("quit;");
        QByteArray reply;
        waitFor(
            [&] {
                reply += socket.readAll();
                return reply.endsWith("\r\n");
            },
            20000);
        EXPECT_EQ(reply, QByteArray("OK\r\n"));
        EXPECT_TRUE(waitFor([&] { return w->isClosing() && !w->isVisible(); }, 20000)) << "quit; does not end the program";
        app.reset();
        w = nullptr;
    }

    // Opens each tool window once, through the first entry that shows it: the `hidden` entries
    // first, then every entry in name order (QOR_TEST_ENTRIES, a comma-separated list, keeps only
    // those). `visit` gets each window new to the run and the entry that opened it; the others
    // shown are hidden.
    void openEachWindowOnce(ModalCloser &closer, const QStringList &hidden,
                            const std::function<void(QWidget *, const QString &entry, bool hidden)> &visit)
    {
        QSet<QString> seen;
        QStringList names = w->commands().names();
        names.sort();
        for (const QString &entry : hidden + names) {
            if (entry.startsWith(QLatin1String("Exit")) || entry.startsWith(QLatin1String("PopupPreset")))
                continue;
            if (qEnvironmentVariableIsSet("QOR_TEST_ENTRIES")
                && !qEnvironmentVariable("QOR_TEST_ENTRIES").split(QLatin1Char(',')).contains(entry))
                continue;
            const bool isHidden = hidden.contains(entry);
            openThrough(entry, closer, isHidden);
            for (QWidget *top : toolWindowsShown()) {
                const QString window = top->objectName();
                if (window.isEmpty() || seen.contains(window)) {
                    top->hide();
                    continue;
                }
                seen.insert(window);
                visit(top, entry, isHidden);
            }
        }
    }

    // The window `window` opened again through `entry`, every other tool window hidden; null
    // (and a failure) when the entry does not open it. The others are hidden first too: a
    // window opened over the controls of another steps aside, and here its own stored place
    // is what is looked at.
    QWidget *openAgain(const QString &window, const QString &entry, ModalCloser &closer, bool hidden = false)
    {
        for (QWidget *shown : toolWindowsShown())
            shown->hide();
        openThrough(entry, closer, hidden);
        QWidget *top = nullptr;
        for (QWidget *shown : toolWindowsShown())
            if (shown->objectName() == window)
                top = shown;
            else
                shown->hide();
        if (!top)
            ADD_FAILURE() << window.toStdString() << " does not open again through " << entry.toStdString();
        return top;
    }

    QSet<QString> contextEntries;
};

} // namespace qor::test
