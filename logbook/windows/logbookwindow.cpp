/*
 * Builds the logbook dialog and moves values between its controls and the session's current entry,
 * filter record or defaults. A box is written back when it loses the focus; the buttons take no
 * focus, so runCommand commits the box in edit before a command runs. The session answers through
 * the callbacks set in wireSession, which refill the list, select a row or show an entry.
 * m_filterMode and m_defaultsMode turn the same boxes into a form for criteria or defaults, and
 * saving() then keeps them out of the entry. m_filling marks list changes made by code.
 */
#include "logbook/windows/logbookwindow.h"
#include "core/unwired.h"

#include <QSignalBlocker>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>

#include "core/anglehelpers.h"
#include "core/fileio.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "core/windowplacement.h"

namespace qor::logbook {

using core::IntKey;
using core::SngKey;
using core::StrKey;

namespace {

// Twips to pixels at 96 dots per inch.
// The window keeps its place in twips, 15 to a pixel.
constexpr double kTwipsPerPixel = 15.0;
// Rounds positive lengths to the nearest pixel: 255 twips give 262 / 15 = 17, 22 give 1 and 23
// give 2. The integer division drops the fraction, so the 7 has to be added before it.
int px(int twips) { return (twips + 7) / 15; }
// Position and size are rounded separately, so the right edge can lie a pixel away from the
// rounded edge in twips: 8 and 8 twips give 1 + 1 pixels, while 16 twips give 1.
QRect tw(int l, int t, int w, int h) { return QRect(px(l), px(t), px(w), px(h)); }

// Red sits in the low byte: 0x0080FF gives red 255, green 128 and blue 0. Handing the number
// straight to QColor would read red and blue the other way round.
QColor colourOf(std::uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// An invalid colour, such as a default QColor(), puts the application's own colours back. Three
// palette roles are set together because text boxes paint their ground with Base, buttons with
// Button and labels with Window, and callers pass all of these kinds of widget.
void setBack(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    const QColor colour = c.isValid() ? c : QApplication::palette().color(QPalette::Base);
    p.setColor(QPalette::Base, colour);
    p.setColor(QPalette::Button, c.isValid() ? c : QApplication::palette().color(QPalette::Button));
    p.setColor(QPalette::Window, c.isValid() ? c : QApplication::palette().color(QPalette::Window));
    w->setPalette(p);
}

QColor buttonFace() { return QApplication::palette().color(QPalette::Button); }

// Changes WindowText alone, the role labels draw their text with, so the text typed in a box keeps
// its colour.
void setFore(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

// The columns of the distinct values by field.
const std::map<int, const char *> kValueColumns = {{2, "observerName"}, {3, "obsLocation"}, {10, "mountDesc"},
                                                   {11, "scopeDesc"},   {12, "cameraDesc"}, {13, "eyepieceDesc"},
                                                   {14, "filterDesc"},  {18, "obsTag"}};

// The text fields of an entry, by box index.
char *textField(LogbookEntry &e, int i, std::size_t &width)
{
    struct F {
        int index;
        std::size_t offset, width;
    };
    // Each width has to equal the declared size of its array in LogbookEntry: callers use it as
    // the bound when they read and write through the returned pointer. A field that changes size
    // must be changed here too.
    static const F fields[] = {{2, offsetof(LogbookEntry, observerName), 64},  {3, offsetof(LogbookEntry, obsLocation), 64},
                               {4, offsetof(LogbookEntry, targetObject), 64},  {5, offsetof(LogbookEntry, targetName), 64},
                               {9, offsetof(LogbookEntry, objectSize), 64},    {10, offsetof(LogbookEntry, mountDesc), 64},
                               {11, offsetof(LogbookEntry, scopeDesc), 64},    {12, offsetof(LogbookEntry, cameraDesc), 64},
                               {13, offsetof(LogbookEntry, eyepieceDesc), 64}, {14, offsetof(LogbookEntry, filterDesc), 64},
                               {16, offsetof(LogbookEntry, weather), 1024},    {18, offsetof(LogbookEntry, obsTag), 64}};
    // The result points into the entry passed in, so it lives no longer than that entry, and
    // writing through it changes the entry at once.
    for (const F &f : fields)
        if (f.index == i) {
            width = f.width;
            return reinterpret_cast<char *>(&e) + f.offset;
        }
    // Boxes 0, 1, 6, 7, 8, 15 and 17 hold dates, numbers or the notes and have no row in the
    // table, so they end here with width 0.
    width = 0;
    return nullptr;
}

// The text boxes that serve as criteria in filter mode. Each index must also be in textField's
// table, because the loops over this array use the returned pointer without testing it.
const int kCriteriaBoxes[] = {2, 3, 4, 5, 10, 11, 12, 13, 14, 18};
// The order is part of the stored data: objectType is the row in the type list, and row 0 is
// blank, so type 1 shows text 20 and type 29 the last one, 8762. Inserting a number in the middle
// would rename the types of existing entries; a new one at the end also needs the limit of 29
// raised in showCurrentEntry and cmdFilter.
const int kKindTexts[] = {20,   21,   22,   23,   24,   25,   26, 27, 28, 29,   30,   31,   32,   33,  34,
                          7571, 7572, 37,   38,   39,   40,   41, 7573, 6980, 7810, 8429, 8561, 8562, 8762};

} // namespace

// The steps depend on each other: setCaptions and the lines after it use controls that
// buildControls creates, and the session is wired last, so its callbacks find a complete window.
// The session, parameters, messages and texts are held by the caller and must outlive this
// window's use of them.
LogbookWindow::LogbookWindow(LogbookSession &session, core::ParamStore &params, core::Messages &messages,
                             const core::UiTexts &texts, QWidget *parent)
    : QDialog(parent, Qt::Tool), m_session(session), m_params(params), m_messages(messages), m_texts(texts)
{
    setObjectName(QStringLiteral("fmLogbookTool"));
    setFixedSize(px(10005), px(7275));
    // The layout is in twips for an 8-point interface font.
    QFont small = font();
    // Set before the controls are made, so the child widgets take the smaller font from the
    // window.
    small.setPointSizeF(7.5);
    setFont(small);
    buildControls();
    setCaptions();
    // The place of last time, back to 0 when beyond 95 % of the screen.
    core::RestoreWindowPlace(*this, m_params, SngKey::Logbook_left, SngKey::Logbook_top, kTwipsPerPixel);
    // setChecked does not emit clicked, so showing the stored order does not run the sort command.
    // A stored value other than 1 selects the second button.
    m_optSort[m_params.get(IntKey::Logbook_sort) == 1 ? 0 : 1]->setChecked(true);
    // Undo starts with nothing to bring back, which is why the button is disabled on the next
    // line; runCommand enables it again once the session holds deleted entries.
    m_session.clearDeletedEntries();
    button(QStringLiteral("cmdUndo"))->setEnabled(false);
    wireSession();
}

// The controls and the timer have this window or one of its frames as their Qt parent, so they are
// deleted with it and need no code here.
LogbookWindow::~LogbookWindow() = default;

// Creates the controls, places them and connects them, but leaves most captions to setCaptions.
// Widgets are kept in arrays by the box index used throughout the class, and push buttons in
// m_buttons by object name. Order matters: a button must exist before button() can find it, and
// the boxes before their ">" buttons are placed beside them.
void LogbookWindow::buildControls()
{
    auto makeButton = [this](const QString &name, const QString &caption, QRect place) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setGeometry(place);
        // Without focus of its own, a clicked button leaves focusWidget() on the box in edit,
        // which is what commitEditing looks for.
        b->setFocusPolicy(Qt::NoFocus);
        m_buttons[name] = b;
        return b;
    };
    m_fraSort = new QGroupBox(this);
    m_fraSort->setGeometry(tw(60, 60, 1935, 855));
    for (int i = 0; i < 2; ++i) {
        m_optSort[std::size_t(i)] = new QRadioButton(m_fraSort);
        // The whole inside of the frame, as the captions need it in the window's font.
        m_optSort[std::size_t(i)]->setGeometry(px(90), px(240 + 270 * i), m_fraSort->width() - px(90) - 2, px(255));
        // clicked comes from the user and not from setChecked, so the constructor can preset the
        // button without sorting. Button 0 asks for order 1 and button 1 for order 2, matching the
        // test on Logbook_sort in the constructor.
        connect(m_optSort[std::size_t(i)], &QRadioButton::clicked, this, [this] {
            runCommand([this] {
                hideValues();
                m_session.SetSortOrder(m_optSort[0]->isChecked() ? 1 : 2);
            });
        });
    }
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstEntries"));
    m_list->setGeometry(tw(60, 960, 1935, 5910));
    m_list->installEventFilter(this);
    // Two kinds of change are ignored: those made by code while m_filling is set, and row -1,
    // which means no current row, for instance after the list is cleared.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_filling || row < 0)
            return;
        hideValues();
        m_session.SelectRow(row);
    });

    struct Place {
        int l, t, w, h;
    };
    // The position in this table is the box index used by textField, leaveField and the label
    // texts, so the rows must not be reordered. They do not follow the layout: the last one, box
    // 18, stands at the top of the column.
    const Place places[19] = {{2040, 900, 1635, 285},  {2040, 1440, 1635, 285}, {2040, 1980, 1635, 285},
                              {2040, 2520, 1635, 285}, {2040, 3060, 1575, 285}, {2040, 3600, 1875, 285},
                              {2040, 4740, 975, 285},  {3000, 4740, 915, 285},  {2040, 5280, 795, 285},
                              {2880, 5280, 1035, 285}, {3960, 360, 2775, 285},  {7020, 360, 2655, 285},
                              {3960, 900, 2775, 285},  {7020, 900, 2655, 285},  {3960, 1440, 2775, 285},
                              {7680, 1440, 495, 285},  {8220, 1440, 1695, 525}, {3960, 1980, 5955, 4575},
                              {2040, 360, 1635, 285}};
    for (int i = 0; i < 19; ++i) {
        const Place &p = places[i];
        QWidget *w;
        // Boxes 16 and 17 take several lines. fieldText and setFieldText tell the two widget kinds
        // apart with qobject_cast, and eventFilter leaves Enter to these two boxes.
        if (i == 16 || i == 17)
            w = new QPlainTextEdit(this);
        else
            w = new QLineEdit(this);
        w->setObjectName(QStringLiteral("txtLogbook%1").arg(i));
        w->setGeometry(tw(p.l, p.t, p.w, p.h));
        // The filter is what records the text at focus, saves on leaving and handles Enter; a box
        // without it would not be saved by moving the focus.
        w->installEventFilter(this);
        m_txt[std::size_t(i)] = w;
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("lblLogbook%1").arg(i));
        // The label stands 240 twips above its box. Label 16 gets 1780 twips, 119 pixels, instead
        // of the 113 of its box.
        label->setGeometry(tw(p.l, p.t - 240, i == 16 ? 1780 : p.w, 240));
        m_lbl[std::size_t(i)] = label;
    }
    // Both date boxes are read-only: dates come from the date buttons and the calendar, which set
    // the stored number and the shown text together. leaveField therefore has nothing to parse for
    // them.
    static_cast<QLineEdit *>(m_txt[0])->setReadOnly(true);
    static_cast<QLineEdit *>(m_txt[1])->setReadOnly(true);
    // Label 18 is drawn as white text on a coloured ground, and a QLabel paints its Window colour
    // only with this switched on.
    m_lbl[18]->setAutoFillBackground(true);
    // Labels 19 to 22 belong to the type, constellation, seeing and image lists; they get their
    // places once those lists are made.
    for (int i = 19; i < 23; ++i) {
        m_lbl[std::size_t(i)] = new QLabel(this);
        m_lbl[std::size_t(i)]->setObjectName(QStringLiteral("lblLogbook%1").arg(i));
    }
    const QString dateCaptions[5] = {QStringLiteral("!"), QStringLiteral("!"), QStringLiteral("x"), QStringLiteral("x"),
                                     QStringLiteral("v")};
    const QRect datePlaces[5] = {tw(3660, 660, 255, 255), tw(3660, 1200, 255, 255), tw(3420, 660, 255, 255),
                                 tw(3420, 1200, 255, 255), tw(3180, 1200, 255, 255)};
    // The index is the case number in dateCommand: 0 and 1 set start and end to now, 2 and 3 clear
    // them, and 4 sets the end half a day after the start.
    for (int i = 0; i < 5; ++i) {
        m_cmdDate[std::size_t(i)] = makeButton(QStringLiteral("cmdDate%1").arg(i), dateCaptions[i], datePlaces[i]);
        connect(m_cmdDate[std::size_t(i)], &QPushButton::clicked, this, [this, i] { runCommand([this, i] { dateCommand(i); }); });
    }
    // An entry keeps its start date, so the button that clears it is shown only in filter mode,
    // where an empty start means no criterion.
    m_cmdDate[2]->hide();
    for (int i = 0; i < 2; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QStringLiteral("imgDate%1").arg(i));
        b->setText(QStringLiteral("…"));
        b->setGeometry(px(3700), px(960 + 540 * i) - 2, px(255), px(255));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, [this, i] { runCommand([this, i] { calendarCommand(i); }); });
        m_imgDate[std::size_t(i)] = b;
    }
    // The place of the calendar pictures is right of the date boxes.
    m_imgDate[0]->move(px(3700), px(900));
    m_imgDate[1]->move(px(3700), px(1440));
    m_cmdDate[0]->move(px(3660) - px(255) * 0 + 0, px(660));

    connect(makeButton(QStringLiteral("cmdPopulateLogbookTarget"), QStringLiteral("?"), tw(3660, 3060, 255, 285)),
            &QPushButton::clicked, this, [this] { runCommand([this] { fillFromTarget(); }); });

    m_cmbType = new QComboBox(this);
    m_cmbType->setObjectName(QStringLiteral("cmbTypeObject"));
    m_cmbType->setGeometry(tw(2040, 4140, 1875, 315));
    m_cmbConst = new QComboBox(this);
    m_cmbConst->setObjectName(QStringLiteral("cmbConstellation"));
    m_cmbConst->setGeometry(tw(2040, 5820, 1875, 315));
    m_cmbSeeing = new QComboBox(this);
    m_cmbSeeing->setObjectName(QStringLiteral("cmbSeeing"));
    m_cmbSeeing->setGeometry(tw(7020, 1440, 615, 315));
    // The blank first row makes the row number equal to the seeing value: row 3 is seeing 3 and
    // row 0 means none. leaveCombo stores the row as it is.
    m_cmbSeeing->addItems({QString(), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                           QStringLiteral("5")});
    m_cmbImages = new QComboBox(this);
    m_cmbImages->setObjectName(QStringLiteral("cmbImages"));
    m_cmbImages->setGeometry(tw(5940, 6900, 2115, 315));
    // These lists have no connection for a changed choice. Leaving the list, or commitEditing, is
    // what stores it, and the former comes through this filter.
    for (QComboBox *c : {m_cmbType, m_cmbConst, m_cmbSeeing, m_cmbImages})
        c->installEventFilter(this);
    m_lbl[19]->setGeometry(tw(2040, 3900, 1875, 240));
    m_lbl[20]->setGeometry(tw(2040, 5580, 1875, 240));
    m_lbl[21]->setGeometry(tw(7020, 1200, 615, 240));
    m_lbl[22]->setGeometry(tw(5340, 6930, 600, 285));

    m_fraObs = new QGroupBox(this);
    m_fraObs->setGeometry(tw(2040, 6180, 1875, 675));
    // The frame is 125 pixels wide. The second button starts at px(990) = 66 and 60 more would
    // reach 126, so min() cuts it to 125 - 66 - 1 = 58; the first has room and keeps 60.
    for (int i = 0; i < 2; ++i) {
        m_optObs[std::size_t(i)] = new QRadioButton(m_fraObs);
        // The second ends inside its frame (900 twips would pass its right edge by a pixel).
        m_optObs[std::size_t(i)]->setGeometry(px(60 + 930 * i), px(300), std::min(px(900), m_fraObs->width() - px(60 + 930 * i) - 1), px(285));
        m_optObs[std::size_t(i)]->installEventFilter(this);
    }
    m_fraObsFilter = new QGroupBox(this);
    m_fraObsFilter->setGeometry(tw(4020, 6180, 1875, 675));
    const QString filterCaptions[3] = {QStringLiteral("V"), QStringLiteral("P"), QString()};
    // The third button stands for no criterion on the kind of observation, a choice an entry
    // itself does not have. The frame stays hidden until cmdFilter lays it over m_fraObs.
    for (int i = 0; i < 3; ++i) {
        m_optObsFilter[std::size_t(i)] = new QRadioButton(filterCaptions[i], m_fraObsFilter);
        m_optObsFilter[std::size_t(i)]->setGeometry(px(90 + 480 * i), px(300), px(i == 2 ? 900 : 470), px(285));
    }
    m_fraObsFilter->hide();

    for (const auto &[index, column] : kValueColumns) {
        const QRect r = m_txt[std::size_t(index)]->geometry();
        auto *b = makeButton(QStringLiteral("cmdUniqueValues%1").arg(index), QStringLiteral(">"),
                             QRect(r.right() + 1, r.top(), px(255), r.height()));
        m_cmdValues[std::size_t(index)] = b;
        // The init capture copies index into i, since a structured binding cannot be captured
        // directly before C++20.
        connect(b, &QPushButton::clicked, this, [this, i = index] { runCommand([this, i] { openValues(i); }); });
    }
    // Boxes with a ">" button give it room.
    for (const auto &[index, column] : kValueColumns) {
        QWidget *w = m_txt[std::size_t(index)];
        // The box gives up 17 pixels and the button fills them, so the old right edge is kept. Box
        // 2 starts at 136 and shrinks from 109 to 92 pixels; its button then covers 228 to 244.
        // The + 1 is needed because QRect::right() is the last pixel inside the rectangle.
        w->resize(w->width() - px(255), w->height());
        m_cmdValues[std::size_t(index)]->move(w->geometry().right() + 1, w->y());
    }
    m_lstValues = new QListWidget(this);
    m_lstValues->setObjectName(QStringLiteral("lstUniqueValues"));
    m_lstValues->setGeometry(tw(5280, 2520, 2895, 1005));
    m_lstValues->hide();
    // A click in this list bypasses runCommand: the list has the focus by then, so chooseValue
    // stores the text of its box itself.
    connect(m_lstValues, &QListWidget::itemClicked, this, [this] { chooseValue(); });

    connect(makeButton(QStringLiteral("cmdInsertTime"), QStringLiteral("!"), tw(9600, 6600, 255, 255)),
            &QPushButton::clicked, this, [this] { runCommand([this] { insertTime(); }); });

    struct Bottom {
        const char *name;
        const char *caption;
        int left, width;
    };
    // Captions go through fromUtf8 because several are symbols outside Latin-1. The two empty ones
    // are filled by setCaptions. cmdRemove has no connection below, as eventFilter handles its
    // release.
    const Bottom bottom[] = {{"cmdAdd", "+", 60, 315},          {"cmdRemove", "−", 360, 315},
                             {"cmdUndo", "↶", 660, 315},        {"cmdFilter", "", 1020, 615},
                             {"cmdClearFilter", "∅", 1620, 315}, {"cmdDefault", "Def.", 2040, 555},
                             {"cmdDuplicate1", "D1", 2700, 315}, {"cmdDuplicate2", "D2", 3000, 315},
                             {"cmdDuplicate3", "D3", 3300, 315}, {"cmdExportCurrent", "P1", 3720, 315},
                             {"cmdExportAll", "P", 4020, 315},   {"cmdBackup", "S", 4440, 315},
                             {"cmdImport", "I", 4740, 255},      {"cmdExport", "E", 4980, 255},
                             {"cmdImageAdd", "+", 8040, 315},    {"cmdImageRemove", "-", 8340, 315},
                             {"cmdImageView", "◉", 8700, 315},   {"cmdClose", "", 9120, 795}};
    for (const Bottom &b : bottom)
        makeButton(QString::fromLatin1(b.name), QString::fromUtf8(b.caption), tw(b.left, 6900, b.width, 315));
    // Wraps each command in runCommand, so the box in edit is committed first and the undo button
    // is brought up to date afterwards. The buttons looked up here must have been made by the loop
    // above.
    auto on = [this](const char *name, std::function<void()> f) {
        connect(button(QString::fromLatin1(name)), &QPushButton::clicked, this, [this, f] { runCommand(f); });
    };
    // The argument separates a plain new entry, 0, from the three duplicate buttons, 1 to 3; the
    // session decides what each one copies.
    on("cmdAdd", [this] { hideValues(); m_session.AddLogbookEntry(0); });
    on("cmdDuplicate1", [this] { hideValues(); m_session.AddLogbookEntry(1); });
    on("cmdDuplicate2", [this] { hideValues(); m_session.AddLogbookEntry(2); });
    on("cmdDuplicate3", [this] { hideValues(); m_session.AddLogbookEntry(3); });
    on("cmdUndo", [this] { m_session.UndoRemoval(); });
    on("cmdFilter", [this] { cmdFilter(); });
    on("cmdClearFilter", [this] { cmdClearFilter(); });
    on("cmdDefault", [this] { cmdDefault(); });
    on("cmdClose", [this] { cmdClose(); });
    on("cmdExport", [this] { exportEntries(); });
    on("cmdImport", [this] { importEntries(); });
    on("cmdBackup", [this] { m_session.BackupDatabase(); });
    // Passes -1 where the single export passes an entry's id. With no hook set, the message takes
    // text 2265, the same one showEvent uses as this button's tooltip.
    on("cmdExportAll", [this] {
        if (hooks.exportPdf)
            hooks.exportPdf(-1);
        else
            core::MsgUnwired(m_messages, m_texts.text(2265));
    });
    on("cmdExportCurrent", [this] {
        if (hooks.exportPdf)
            hooks.exportPdf(m_session.current().entryId);
        else
            core::MsgUnwired(m_messages, m_texts.text(2264));
    });
    on("cmdImageAdd", [this] { addImage(); });
    on("cmdImageRemove", [this] { removeImage(); });
    on("cmdImageView", [this] { viewImage(); });
    // The remove button acts on release, with the keyboard's shift state of that moment.
    button(QStringLiteral("cmdRemove"))->installEventFilter(this);

    m_windowAlone = new QToolButton(this);
    m_windowAlone->setObjectName(QStringLiteral("imgWindowAlone"));
    m_windowAlone->setGeometry(tw(9360, 30, 315, 315));
    m_windowAlone->setFocusPolicy(Qt::NoFocus);
    m_windowAlone->setAutoFillBackground(true);
    // The colour is read after the toggle, so it shows the new state: red when the main window is
    // hidden, green when it is visible or when no hook can tell.
    connect(m_windowAlone, &QToolButton::clicked, this, [this] {
        if (hooks.toggleMainWindow)
            hooks.toggleMainWindow();
        setBack(m_windowAlone, hooks.mainWindowVisible && !hooks.mainWindowVisible() ? QColor(255, 128, 128)
                                                                                     : QColor(128, 255, 128));
    });

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("lblMsg"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setAutoFillBackground(true);
    m_message->setFrameShape(QFrame::Box);
    m_message->hide();
    m_messageTimer = new QTimer(this);
    // Single shot: a message hides once and the timer then rests until the next
    // showLogbookMessage.
    m_messageTimer->setSingleShot(true);
    connect(m_messageTimer, &QTimer::timeout, this, [this] {
        m_message->hide();
        setBack(m_message, colourOf(kMessageGrey));
    });
}

// Fills the window's texts by number. Labels 0 to 17 use consecutive numbers, so label 17 has
// 7561, and labels 19 to 22 go on with 7562 to 7565; label 18 stands outside that run and has
// 8594. cmdFilter replaces the first two captions and puts 7544 and 7545 back, so these numbers
// have to agree in both places.
void LogbookWindow::setCaptions()
{
    setWindowTitle(m_texts.text(7540));
    m_fraSort->setTitle(m_texts.text(7541));
    m_optSort[0]->setText(m_texts.text(7542));
    m_optSort[1]->setText(m_texts.text(7543));
    for (int i = 0; i <= 17; ++i)
        m_lbl[std::size_t(i)]->setText(m_texts.text(7544 + i));
    m_lbl[18]->setText(m_texts.text(8594));
    for (int i = 19; i <= 22; ++i)
        m_lbl[std::size_t(i)]->setText(m_texts.text(7562 + i - 19));
    m_fraObs->setTitle(m_texts.text(7566));
    m_fraObsFilter->setTitle(m_texts.text(7566));
    m_optObs[0]->setText(m_texts.text(7567));
    m_optObs[1]->setText(m_texts.text(7568));
    m_optObsFilter[2]->setText(m_texts.text(7599));
    button(QStringLiteral("cmdFilter"))->setText(m_texts.text(7569));
    button(QStringLiteral("cmdClose"))->setText(m_texts.text(7570));
    m_cmbType->clear();
    // The blank row 0 stands for no type and shifts kKindTexts by one, which the stored objectType
    // relies on.
    m_cmbType->addItem(QString());
    for (int t : kKindTexts)
        m_cmbType->addItem(m_texts.text(t));
    refillConstellations();
}

void LogbookWindow::refillConstellations()
{
    // The shown choice is kept by its constellation code (the rows' order follows the
    // naming mode), without the change counting as an edit of the entry.
    // Each row keeps the code it was filled with: the code tables already follow the new
    // naming mode when this runs.
    const QVariant kept = m_cmbConst->currentIndex() > 0 ? m_cmbConst->currentData() : QVariant();
    // A negative code means that nothing was chosen, or that the row carries no code because the
    // hook was absent when it was filled. Both end on the blank row.
    const int code = kept.isValid() ? kept.toInt() : -1;
    const QSignalBlocker block(m_cmbConst);
    m_cmbConst->clear();
    m_cmbConst->addItem(QString());
    if (hooks.constellationNames)
        m_cmbConst->addItems(hooks.constellationNames());
    if (hooks.constellationCodeOfRow)
        for (int r = 1; r < m_cmbConst->count(); ++r)
            m_cmbConst->setItemData(r, hooks.constellationCodeOfRow(r));
    // The code is turned into a row of the new order. A row of 0 or one beyond the list falls back
    // to the blank row.
    const int again = code >= 0 && hooks.constellationRowOfCode ? hooks.constellationRowOfCode(code) : 0;
    m_cmbConst->setCurrentIndex(again > 0 && again < m_cmbConst->count() ? again : 0);
}

// Gives the session its way back to the window. A command normally changes the session, and the
// session then calls one of these to redraw, so command methods need not refill the list
// themselves.
void LogbookWindow::wireSession()
{
    LogbookView &v = m_session.view;
    v.listRefilled = [this] { refillList(); };
    // The row comes from the session, so m_filling is set while it is selected. Otherwise
    // currentRowChanged would hand the same row back to SelectRow.
    v.rowSelected = [this](int row) {
        m_filling = true;
        m_list->setCurrentRow(row);
        m_filling = false;
    };
    v.showCurrentEntry = [this] { showCurrentEntry(); };
    v.setEntryEditing = [this](bool on) { setEntryEditing(on); };
    v.filterColours = [this] { applyFilterColours(); };
    v.message = [this](std::uint32_t colour, const QString &text, double seconds) { showLogbookMessage(colour, text, seconds); };
}

// Returns null for a name that was never created. Callers use the result unchecked, so a name
// written there must match one given to makeButton.
QPushButton *LogbookWindow::button(const QString &name) const
{
    const auto it = m_buttons.find(name);
    return it == m_buttons.end() ? nullptr : it->second;
}

// Several-line boxes use a bare line feed inside Qt, while the texts compared and stored by
// leaveField use carriage return and line feed. Converting here keeps an unchanged note from
// looking edited.
QString LogbookWindow::fieldText(int index) const
{
    QWidget *w = m_txt[std::size_t(index)];
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    return static_cast<QPlainTextEdit *>(w)->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// Shows text without storing it; saving remains the work of leaveField. Carriage returns are taken
// out for the several-line boxes, the reverse of fieldText, and in a line box the cursor goes to
// the front so that a long text shows its beginning.
void LogbookWindow::setFieldText(int index, const QString &text)
{
    QWidget *w = m_txt[std::size_t(index)];
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->setText(text);
        e->setCursorPosition(0);
    } else
        static_cast<QPlainTextEdit *>(w)->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Rebuilds the rows in the order of listedDates(). The row number is what SelectRow receives
// later, so nothing may be inserted or sorted on this side. m_filling covers the whole rebuild,
// because clearing the list also changes its current row.
void LogbookWindow::refillList()
{
    m_filling = true;
    m_list->clear();
    const std::int16_t format = m_params.get(IntKey::Date_format);
    for (double d : m_session.listedDates())
        m_list->addItem(FormatEntryDate(d, format));
    m_filling = false;
}

// Copies the session's current entry into the controls and stores nothing. For end date, right
// ascension, declination and magnitude, a value of -1000 or below means not set and leaves the box
// empty, so that a real 0 can still be shown.
void LogbookWindow::showCurrentEntry()
{
    const LogbookEntry &e = m_session.current();
    const std::int16_t format = m_params.get(IntKey::Date_format);
    setFieldText(0, FormatEntryDate(e.obsStart, format));
    setFieldText(1, e.obsEnd > -1000 ? FormatEntryDate(e.obsEnd, format) : QString());
    for (int i : {2, 3, 4, 5, 9, 10, 11, 12, 13, 14, 16, 18}) {
        std::size_t width = 0;
        // The cast is there because textField takes a changeable entry; the pointer is only read
        // from here.
        char *f = textField(const_cast<LogbookEntry &>(e), i, width);
        setFieldText(i, FieldText(f, width));
    }
    // A type outside 0 to 29 shows the blank row instead of being passed on as a row number.
    m_cmbType->setCurrentIndex(e.objectType < 0 || e.objectType > 29 ? 0 : e.objectType);
    setFieldText(6, e.ra > -1000 ? FormatEntryRa(e.ra) : QString());
    setFieldText(7, e.de > -1000 ? FormatEntryDe(e.de) : QString());
    // Written with the default locale's decimal sign and up to 15 significant digits.
    setFieldText(8, e.magnitude > -1000 ? QLocale().toString(e.magnitude, 'g', 15) : QString());
    int row = 0;
    // Codes run from 0 to 87 and row 0 is blank, so without the hook code 0 is row 1 and code 87
    // is row 88. With the hook the row follows the order of the names in use.
    if (e.constellation >= 0 && e.constellation <= 87)
        row = hooks.constellationRowOfCode ? hooks.constellationRowOfCode(e.constellation) : e.constellation + 1;
    m_cmbConst->setCurrentIndex(row < m_cmbConst->count() ? row : 0);
    // Type 1 selects the first button and any other value the second; leaveCombo treats unexpected
    // values in the same way.
    m_optObs[e.obsType == 1 ? 0 : 1]->setChecked(true);
    m_cmbSeeing->setCurrentIndex(e.seeing >= 1 && e.seeing <= 5 ? e.seeing : 0);
    setFieldText(15, e.moonPhase >= 0 ? QString::number(e.moonPhase) : QString());
    setFieldText(17, NotesText(m_session.currentNotes()));
    m_cmbImages->clear();
    m_cmbImages->addItems(SplitImageNames(FieldText(e.images)));
    const bool any = m_cmbImages->count() > 0;
    if (any)
        m_cmbImages->setCurrentIndex(0);
    // Both image buttons need an image and an enabled form. The list was refilled just above, so
    // the count belongs to this entry.
    button(QStringLiteral("cmdImageRemove"))->setEnabled(any && m_editingEnabled);
    button(QStringLiteral("cmdImageView"))->setEnabled(any && m_editingEnabled);
}

// Enables or disables the entry form as a whole. Turning it off also empties the boxes, without
// touching the entry behind them. Turning it on leaves the contents alone, and cmdFilter depends
// on this: it reads the criteria from the boxes after calling this with true. The Add, Filter,
// Clear filter, Default, Undo and Close buttons are not handled here, so the two modes set those
// they need.
void LogbookWindow::setEntryEditing(bool on)
{
    const QColor dark(128, 0, 0), grey(128, 128, 128);
    for (int i = 2; i <= 18; ++i)
        setBack(m_txt[std::size_t(i)], on ? QColor() : buttonFace());
    for (QComboBox *c : {m_cmbConst, m_cmbImages, m_cmbSeeing, m_cmbType})
        setBack(c, on ? QColor() : buttonFace());
    if (!on) {
        for (int i = 0; i < 19; ++i)
            setFieldText(i, QString());
        m_cmbType->setCurrentIndex(0);
        m_cmbConst->setCurrentIndex(0);
        m_cmbSeeing->setCurrentIndex(0);
        m_cmbImages->clear();
    }
    // Disabling the box that has the focus makes Qt move the focus away, and the box has already
    // been emptied. The modes set their flag before calling this, so that saving() is false and
    // the empty text is not stored.
    for (QWidget *w : m_txt)
        w->setEnabled(on);
    for (const auto &[index, column] : kValueColumns)
        m_cmdValues[std::size_t(index)]->setEnabled(on);
    for (QWidget *w : std::initializer_list<QWidget *>{m_fraSort, m_optSort[0], m_optSort[1], m_imgDate[0], m_imgDate[1],
                                                      m_cmbType, m_cmbConst, m_cmbSeeing, m_cmbImages, m_fraObs,
                                                      m_optObs[0], m_optObs[1]})
        w->setEnabled(on);
    for (QWidget *w : m_cmdDate)
        w->setEnabled(on);
    for (const char *name : {"cmdPopulateLogbookTarget", "cmdRemove", "cmdDuplicate1", "cmdDuplicate2", "cmdDuplicate3",
                             "cmdExportCurrent", "cmdExportAll", "cmdImageAdd", "cmdImageRemove", "cmdImageView",
                             "cmdInsertTime", "cmdBackup", "cmdImport", "cmdExport"})
        button(QString::fromLatin1(name))->setEnabled(on);
    // Label 18 is left out because its text stays white; its state is shown by the ground colour
    // set below.
    for (int i = 0; i < 23; ++i)
        if (i != 18)
            setFore(m_lbl[std::size_t(i)], on ? dark : grey);
    QPalette tag = m_lbl[18]->palette();
    tag.setColor(QPalette::WindowText, Qt::white);
    tag.setColor(QPalette::Window, on ? grey : grey.lighter(130));
    m_lbl[18]->setPalette(tag);
    setFore(m_fraObs, on ? dark : grey);
    // Kept for showCurrentEntry, which combines it with the number of images.
    m_editingEnabled = on;
}

// Marks in red the boxes whose filter criterion is set and restores the others. It has to run
// after setEntryEditing, which resets the same backgrounds. The tests match those in cmdFilter: a
// date counts above -1000, a type above 0, a constellation from 0 and an observation kind when it
// is 1 or 2.
void LogbookWindow::applyFilterColours()
{
    const LogbookEntry &f = m_session.filter();
    const QColor red = colourOf(kFilterColour);
    for (int i : kCriteriaBoxes) {
        std::size_t w = 0;
        const char *field = textField(const_cast<LogbookEntry &>(f), i, w);
        setBack(m_txt[std::size_t(i)], FieldText(field, w).isEmpty() ? QColor() : red);
    }
    setBack(m_txt[0], f.obsStart > -1000 ? red : buttonFace());
    setBack(m_txt[1], f.obsEnd > -1000 ? red : buttonFace());
    setBack(m_cmbType, f.objectType > 0 ? red : QColor());
    setBack(m_cmbConst, f.constellation >= 0 ? red : QColor());
    for (QWidget *o : m_optObs)
        setBack(o, f.obsType == 1 || f.obsType == 2 ? red : buttonFace());
    // The two buttons follow filterActive(), so cmdFilter updates that state before it calls this.
    for (const char *name : {"cmdFilter", "cmdClearFilter"})
        setBack(button(QString::fromLatin1(name)), m_session.filterActive() ? red : buttonFace());
}

// A message over the window on a timer: nothing waits for it.
void LogbookWindow::showLogbookMessage(std::uint32_t colour, const QString &text, double seconds)
{
    // A hidden window drops the message instead of keeping it, which is why showLogbook calls
    // show() first.
    if (!isVisible())
        return;
    setBack(m_message, colourOf(colour));
    m_message->setText(text);
    m_message->adjustSize();
    // The margin of 40 by 20 pixels is added after adjustSize, with at least 260 by 40: a text 100
    // pixels wide gets 260 and one of 300 gets 340.
    m_message->resize(std::max(m_message->width() + 40, 260), std::max(m_message->height() + 20, 40));
    m_message->move((width() - m_message->width()) / 2, (height() - m_message->height()) / 2);
    m_message->raise();
    m_message->show();
    // Starting a running timer restarts it, so a second message gets its full time. A value of 0.8
    // seconds becomes 800 ms.
    m_messageTimer->start(int(seconds * 1000));
}

// Tells whether the boxes belong to an entry. In the two modes they hold criteria or defaults, and
// with an empty list there is no entry to write, so leaveField and leaveCombo store nothing then.
bool LogbookWindow::saving() const
{
    return !m_filterMode && !m_defaultsMode && m_session.listedCount() > 0;
}

// Checks and stores box i in the current entry. It runs when the focus leaves a box, from
// commitEditing and from chooseValue, so it may run twice for one edit; the comparisons make the
// second call do nothing. A bad number brings a message and the old text back, while a text that
// is too long is cut and still saved.
void LogbookWindow::leaveField(int i)
{
    if (!saving())
        return;
    QWidget *w = m_txt[std::size_t(i)];
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setCursorPosition(0);
    LogbookEntry &entry = m_session.current();
    const QString text = fieldText(i);
    if (i == 0 || i == 1)
        return;
    if (i == 6 || i == 7) {
        // Compared as text, so simply passing through the box does not replace the stored angle by
        // one read back from its rounded display.
        if (text == m_textAtFocus)
            return;
        QString normalised;
        const auto angle = i == 6 ? core::ParseHmsText(text, normalised) : core::ParseDmsText(text, normalised);
        // The entry has not been changed at this point, so putting the old text back is enough to
        // undo the edit.
        if (!angle) {
            m_messages.MsgRes(i == 6 ? 7576 : 7577, 0);
            setFieldText(i, m_textAtFocus);
            return;
        }
        (i == 6 ? entry.ra : entry.de) = *angle;
        setFieldText(i, normalised);
        // The box now shows the normalised form. Remembering it keeps the next loss of focus from
        // seeing a change and saving again.
        m_textAtFocus = normalised;
        m_session.SaveCurrentEntry();
        return;
    }
    if (i == 8 || i == 15) {
        if (text == m_textAtFocus)
            return;
        if (i == 8) {
            const auto m = CheckMagnitudeText(text);
            // A rejected magnitude, like a rejected moon value below, leaves the entry as it was
            // and restores the text the box had on entry.
            if (!m) {
                m_messages.MsgRes(7578, 0);
                setFieldText(i, m_textAtFocus);
                return;
            }
            entry.magnitude = *m;
        } else {
            const auto m = CheckMoonText(text);
            if (!m) {
                m_messages.MsgRes(7579, 0);
                setFieldText(i, m_textAtFocus);
                return;
            }
            entry.moonPhase = *m;
        }
        m_textAtFocus = text;
        m_session.SaveCurrentEntry();
        return;
    }
    if (i == 17) {
        // The notes are compared with the stored ones and not with the text at focus: insertTime
        // writes into the box before giving it the focus, so the text at focus may already contain
        // an unsaved line.
        if (NotesText(m_session.currentNotes()) == text)
            return;
        bool cut = false, wide = false;
        // kept is what fits within the limit of 8191. It is what gets stored, and the box is set
        // to it after a cut so that screen and entry agree.
        const QString kept = LimitDoubledLength(text, 8191, &cut, &wide);
        if (cut) {
            tooLong(7580, wide);
            setFieldText(i, kept);
        }
        SetNotesText(m_session.currentNotes(), kept);
        m_session.SaveCurrentEntry();
        return;
    }
    std::size_t width = 0;
    char *field = textField(entry, i, width);
    // Compared with the stored field for the same reason as the notes: chooseValue sets the text
    // by code, without an edit the focus could notice.
    if (!field || FieldText(field, width) == text)
        return;
    bool cut = false, wide = false;
    // One byte of the field stays free, so a field of 64 holds 63 and one of 1024 holds 1023. The
    // limit also picks the message: 7574 for the short fields and 7575 for the weather box.
    const int limit = int(width) - 1;
    const QString kept = LimitDoubledLength(text, limit, &cut, &wide);
    if (cut) {
        tooLong(limit == 63 ? 7574 : 7575, wide);
        setFieldText(i, kept);
    }
    SetFieldText(field, width, kept);
    m_session.SaveCurrentEntry();
}

// Stores the choice of a list, or of the pair of observation buttons, which are passed here as
// well. Apart from the image list, which is written each time it is left, a save happens only when
// the choice differs from the entry.
void LogbookWindow::leaveCombo(QWidget *combo)
{
    LogbookEntry &e = m_session.current();
    if (combo == m_cmbImages) {
        if (saving())
            storeImages();
        return;
    }
    if (combo == m_cmbSeeing) {
        if (saving() && m_cmbSeeing->currentIndex() != e.seeing) {
            e.seeing = std::int16_t(m_cmbSeeing->currentIndex());
            m_session.SaveCurrentEntry();
        }
        return;
    }
    if (!saving())
        return;
    if (combo == m_cmbType && m_cmbType->currentIndex() != e.objectType) {
        e.objectType = std::int16_t(m_cmbType->currentIndex());
        m_session.SaveCurrentEntry();
    } else if (combo == m_cmbConst) {
        const int row = m_cmbConst->currentIndex();
        // The reverse of showCurrentEntry: the blank row becomes -1, and without the hook row 5
        // becomes code 4. The code is stored and not the row, since the rows can change their
        // order with the naming mode.
        const int code = row <= 0 ? -1 : (hooks.constellationCodeOfRow ? hooks.constellationCodeOfRow(row) : row - 1);
        if (code != e.constellation) {
            e.constellation = std::int16_t(code);
            m_session.SaveCurrentEntry();
        }
    } else if (combo == m_optObs[0] || combo == m_optObs[1]) {
        // The second button stands for any type other than 1, so an entry with another value there
        // is not rewritten as 2 merely because the focus passed by.
        if (m_optObs[0]->isChecked() && e.obsType != 1)
            e.obsType = 1;
        else if (m_optObs[1]->isChecked() && e.obsType == 1)
            e.obsType = 2;
        else
            return;
        m_session.SaveCurrentEntry();
    }
}

// Shows the message with the given number; wide adds a paragraph on why fewer characters fit than
// the limit suggests.
void LogbookWindow::tooLong(int text, bool wide)
{
    if (!wide) {
        m_messages.MsgRes(text, 0);
        return;
    }
    // The field counts bytes: a character beyond Windows-1252 takes two to four of them.
    m_messages.MsgText(m_texts.text(text) + core::kCrLf + core::kCrLf +
                           QStringLiteral("Ce texte contient des caractères (lettres grecques, symboles…) qui "
                                          "occupent chacun plusieurs places dans le champ : il en tient moins."),
                       0);
}

// Writes the whole list of names back to the entry, so callers change the list first and then call
// this. The room in the field is checked by addImage before a name gets into the list.
void LogbookWindow::storeImages()
{
    QStringList names;
    for (int i = 0; i < m_cmbImages->count(); ++i)
        names << m_cmbImages->itemText(i);
    SetFieldText(m_session.current().images, JoinImageNames(names));
    m_session.SaveCurrentEntry();
}

// Buttons take no focus: the field being edited is left (and saved) before the command.
void LogbookWindow::commitEditing()
{
    // Within a dialog this is the control that has the focus, or would get it, and it stays the
    // same while a button is clicked.
    QWidget *f = focusWidget();
    if (!f)
        return;
    for (int i = 0; i < 19; ++i)
        if (m_txt[std::size_t(i)] == f) {
            leaveField(i);
            // The focus does not move, so no FocusIn will refresh the remembered text. Without
            // this line, a later invalid number would be replaced by the text from before the
            // command.
            m_textAtFocus = fieldText(i);
            return;
        }
    for (QWidget *c : std::initializer_list<QWidget *>{m_cmbType, m_cmbConst, m_cmbSeeing, m_cmbImages, m_optObs[0], m_optObs[1]})
        if (c == f)
            leaveCombo(c);
}

// The common frame for commands: commit, run, then update the undo button. The commit has to come
// first because commands read or replace the current entry, and a later save could put the old box
// text into another entry. Undo stays off in defaults mode, even when there are deleted entries.
void LogbookWindow::runCommand(const std::function<void()> &command)
{
    commitEditing();
    command();
    button(QStringLiteral("cmdUndo"))->setEnabled(!m_session.deletedEntries().empty() && !m_defaultsMode);
}

void LogbookWindow::hideValues() { m_lstValues->hide(); }

// Sees events before the watched control does. It returns false where the control should still do
// its own work and true only for the Enter key, which is used up by moving the focus.
bool LogbookWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == button(QStringLiteral("cmdRemove")) && event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        // A release outside the button is ignored, so the user can press, drag away and let go
        // without removing anything.
        if (button(QStringLiteral("cmdRemove"))->rect().contains(me->position().toPoint()) && button(QStringLiteral("cmdRemove"))->isEnabled()) {
            const Qt::KeyboardModifiers m = me->modifiers();
            // The removal waits until the button has finished handling its release. The modifiers
            // are copied into the lambda because the event no longer exists when it runs.
            QTimer::singleShot(0, this, [this, m] { removeCommand(m); });
        }
        return false;
    }
    if (watched == m_list) {
        // keyPressEvent uses this flag to accept Delete only while the list has the focus.
        if (event->type() == QEvent::FocusIn)
            m_listFocused = true;
        else if (event->type() == QEvent::FocusOut)
            m_listFocused = false;
        return false;
    }
    for (int i = 0; i < 19; ++i) {
        if (watched != m_txt[std::size_t(i)])
            continue;
        if (event->type() == QEvent::FocusIn) {
            m_textAtFocus = fieldText(i);
            // Selecting waits for the next turn of the event loop, since a mouse press that
            // brought the focus would otherwise set the cursor afterwards and undo the selection.
            if (auto *e = qobject_cast<QLineEdit *>(m_txt[std::size_t(i)]))
                QTimer::singleShot(0, e, [e] { e->selectAll(); });
            hideValues();
        } else if (event->type() == QEvent::FocusOut) {
            leaveField(i);
        } else if (event->type() == QEvent::KeyPress) {
            auto *ke = static_cast<QKeyEvent *>(event);
            // Enter is used up here because QDialog would otherwise press a default button with
            // it. Boxes 16 and 17 keep it for new lines.
            if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && i != 16 && i != 17) {
                moveFocusOnEnter(m_txt[std::size_t(i)]);
                return true;
            }
        }
        return false;
    }
    if (event->type() == QEvent::FocusOut) {
        // The three filter buttons are not in this list, because their choice is read when
        // cmdFilter leaves the mode.
        for (QWidget *c : std::initializer_list<QWidget *>{m_cmbType, m_cmbConst, m_cmbSeeing, m_cmbImages, m_optObs[0], m_optObs[1]})
            if (watched == c)
                leaveCombo(c);
    } else if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)
            for (QWidget *c : std::initializer_list<QWidget *>{m_cmbType, m_cmbConst, m_cmbSeeing, m_cmbImages, m_optObs[0], m_optObs[1]})
                if (watched == c) {
                    moveFocusOnEnter(c);
                    return true;
                }
    }
    return QDialog::eventFilter(watched, event);
}

// Chooses the next control for Enter. The jumps are listed first, and the last branch goes from
// box n to n + 1. In defaults mode the round is 18, 2, 3, the observation buttons, 10 to 14 and
// back to 18. For an entry it runs from 2 to 5, then type, 6 to 9, constellation, observation, 10
// to 14, seeing, 15 and 16. Where to stays null, the focus does not move.
void LogbookWindow::moveFocusOnEnter(QWidget *from)
{
    auto box = [this](int i) { return m_txt[std::size_t(i)]; };
    QWidget *to = nullptr;
    if (from == box(3))
        to = m_defaultsMode ? static_cast<QWidget *>(m_optObs[m_optObs[0]->isChecked() ? 0 : 1]) : box(4);
    else if (from == box(5))
        to = m_cmbType;
    else if (from == box(9))
        to = m_cmbConst;
    else if (from == box(14))
        to = (m_filterMode || m_defaultsMode) ? box(18) : static_cast<QWidget *>(m_cmbSeeing);
    else if (from == box(18))
        to = box(2);
    else if (from == m_cmbType)
        to = m_filterMode ? static_cast<QWidget *>(m_cmbConst) : box(6);
    else if (from == m_cmbConst)
        to = m_filterMode ? static_cast<QWidget *>(m_optObsFilter[m_optObsFilter[0]->isChecked() ? 0 : m_optObsFilter[1]->isChecked() ? 1 : 2])
                          : m_optObs[m_optObs[0]->isChecked() ? 0 : 1];
    else if (from == m_optObs[0] || from == m_optObs[1])
        to = box(10);
    else if (from == m_cmbSeeing)
        to = m_filterMode ? nullptr : box(15);
    else if (from == m_cmbImages)
        to = nullptr;
    else
        for (int n : {2, 4, 6, 7, 8, 10, 11, 12, 13, 15})
            if (from == box(n) && box(n + 1)->isEnabled())
                to = box(n + 1);
    if (to)
        to->setFocus(Qt::TabFocusReason);
}

// Escape closes one layer at a time: the list of values, then filter or defaults mode, then the
// window. Leaving a mode this way applies it just as its button does. The key must not reach
// QDialog, which would hide the window without closing the logbook in the session.
void LogbookWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        if (m_lstValues->isVisible())
            hideValues();
        else if (m_filterMode)
            runCommand([this] { cmdFilter(); });
        else if (m_defaultsMode)
            runCommand([this] { cmdDefault(); });
        else
            cmdClose();
        return;
    }
    if (m_listFocused && (event->key() == Qt::Key_Delete || event->text() == QStringLiteral("."))) {
        event->accept();
        // The plain removal is asked for whatever modifier keys are held; the other two kinds come
        // from the button.
        removeCommand(Qt::NoModifier);
        return;
    }
    QDialog::keyPressEvent(event);
}

// The release handler and the Delete key meet here, and both need runCommand because neither comes
// through a clicked signal.
void LogbookWindow::removeCommand(Qt::KeyboardModifiers modifiers)
{
    runCommand([this, modifiers] {
        hideValues();
        // The mask drops flags such as the keypad's, which would make a plain click look modified.
        // No modifier gives 0, Shift alone gives 1, and Ctrl, Alt or a mixture such as Shift with
        // Ctrl gives 2.
        const Qt::KeyboardModifiers m = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        m_session.RemoveEntries(m == Qt::NoModifier ? 0 : m == Qt::ShiftModifier ? 1 : 2);
    });
}

// Works as a switch: the first call turns the boxes into a form for the session's filter record,
// and the second reads them back and applies the filter. Texts and lists are copied to the record
// only on leaving, but dates are written to it at once by dateCommand and calendarCommand, since
// their boxes hold only formatted text.
void LogbookWindow::cmdFilter()
{
    LogbookEntry &f = m_session.filter();
    const std::int16_t format = m_params.get(IntKey::Date_format);
    if (!m_filterMode) {
        // The id is kept instead of the row, because the row may mean another entry once the list
        // has been filtered. It is -1 when nothing was selected.
        m_returnId = m_session.selectedRow() >= 0 ? m_session.listedIds()[std::size_t(m_session.selectedRow())] : -1;
        m_list->setEnabled(false);
        m_cmdDate[2]->show();
        // Must be set before setEntryEditing(false) empties the boxes, or losing the focus could
        // save an empty text into the current entry.
        m_filterMode = true;
        for (const char *name : {"cmdFilter", "cmdClearFilter"})
            setBack(button(QString::fromLatin1(name)), colourOf(kFilterModeColour));
        setEntryEditing(false);
        button(QStringLiteral("cmdAdd"))->setEnabled(false);
        button(QStringLiteral("cmdDefault"))->setEnabled(false);
        m_filling = true;
        m_list->clear();
        m_filling = false;
        // setEntryEditing(false) has just switched the date controls off, and a filter needs them
        // again.
        for (QWidget *w : m_cmdDate)
            w->setEnabled(true);
        for (QWidget *w : m_imgDate)
            w->setEnabled(true);
        const QColor blue(53, 58, 255);
        setFore(m_lbl[0], blue);
        setFore(m_lbl[1], blue);
        m_lbl[0]->setText(m_texts.text(7584));
        m_lbl[1]->setText(m_texts.text(7585));
        for (int i : kCriteriaBoxes) {
            m_txt[std::size_t(i)]->setEnabled(true);
            setBack(m_txt[std::size_t(i)], Qt::white);
            setFore(m_lbl[std::size_t(i)], blue);
            // Boxes 4 and 5 are criteria but have no list of distinct values, hence the test for a
            // button.
            if (m_cmdValues[std::size_t(i)])
                m_cmdValues[std::size_t(i)]->setEnabled(true);
            std::size_t w = 0;
            const char *field = textField(f, i, w);
            setFieldText(i, FieldText(field, w));
        }
        QPalette tag = m_lbl[18]->palette();
        tag.setColor(QPalette::Window, QColor(135, 140, 255));
        m_lbl[18]->setPalette(tag);
        for (QComboBox *c : {m_cmbType, m_cmbConst}) {
            c->setEnabled(true);
            setBack(c, Qt::white);
        }
        setFore(m_lbl[19], blue);
        setFore(m_lbl[20], blue);
        m_fraObs->hide();
        m_fraObsFilter->move(m_fraObs->pos());
        setFore(m_fraObsFilter, blue);
        m_fraObsFilter->show();
        setFieldText(0, f.obsStart > 0 ? FormatEntryDate(f.obsStart, format) : QString());
        setFieldText(1, f.obsEnd > 0 ? FormatEntryDate(f.obsEnd, format) : QString());
        m_cmbType->setCurrentIndex(f.objectType > 0 && f.objectType <= 29 ? f.objectType : 0);
        int row = 0;
        if (f.constellation >= 0)
            row = hooks.constellationRowOfCode ? hooks.constellationRowOfCode(f.constellation) : f.constellation + 1;
        m_cmbConst->setCurrentIndex(row < m_cmbConst->count() ? row : 0);
        // Type 0 in the filter means either kind and selects the third button.
        m_optObsFilter[f.obsType == 1 ? 0 : f.obsType == 2 ? 1 : 2]->setChecked(true);
        m_txt[18]->setFocus();
        showLogbookMessage(kFilterModeColour, m_texts.text(7598), 0.8);
        return;
    }
    m_filterMode = false;
    m_lbl[0]->setText(m_texts.text(7544));
    m_lbl[1]->setText(m_texts.text(7545));
    m_cmdDate[2]->hide();
    // Enables the form without changing the boxes, so the criteria can still be read below.
    setEntryEditing(true);
    m_list->setEnabled(true);
    button(QStringLiteral("cmdAdd"))->setEnabled(true);
    button(QStringLiteral("cmdDefault"))->setEnabled(true);
    m_fraObsFilter->hide();
    m_fraObs->show();
    // A date that is shown is already in the record with its full precision. Here an emptied box
    // just sets the record to -1000, which means no limit.
    if (fieldText(0).isEmpty())
        f.obsStart = -1000;
    if (fieldText(1).isEmpty())
        f.obsEnd = -1000;
    for (int i : kCriteriaBoxes) {
        std::size_t w = 0;
        char *field = textField(f, i, w);
        SetFieldText(field, w, fieldText(i));
    }
    // Row 0 becomes -1 here, and the tests for a set type look for values above 0.
    f.objectType = m_cmbType->currentIndex() < 1 ? std::int16_t(-1) : std::int16_t(m_cmbType->currentIndex());
    const int row = m_cmbConst->currentIndex();
    f.constellation = row < 1 ? std::int16_t(-1)
                              : std::int16_t(hooks.constellationCodeOfRow ? hooks.constellationCodeOfRow(row) : row - 1);
    f.obsType = m_optObsFilter[0]->isChecked() ? 1 : m_optObsFilter[1]->isChecked() ? 2 : 0;
    // The filter counts as active as soon as one criterion is set. Leaving the mode with
    // everything empty therefore switches it off and shows the full list.
    bool active = f.obsStart > -1000 || f.obsEnd > -1000 || f.objectType > 0 || f.constellation >= 0 || f.obsType != 0;
    for (int i : kCriteriaBoxes)
        active = active || !fieldText(i).isEmpty();
    // The state is set first because the colours of the two filter buttons and the rebuilt list
    // depend on it.
    m_session.setFilterActive(active);
    applyFilterColours();
    m_session.RefreshEntryList(true, -1, m_returnId);
}

// In filter mode this empties the form but stays in the mode, and the texts and lists reach the
// record when cmdFilter leaves it. Outside the mode it drops an active filter and rebuilds the
// list, passing the id remembered when a mode was last entered.
void LogbookWindow::cmdClearFilter()
{
    if (m_filterMode) {
        setFieldText(0, QString());
        setFieldText(1, QString());
        // The dates are reset in the record at once, because dateCommand and calendarCommand keep
        // them there and not just in the boxes.
        m_session.filter().obsStart = m_session.filter().obsEnd = -1000;
        for (int i : kCriteriaBoxes)
            setFieldText(i, QString());
        m_cmbType->setCurrentIndex(0);
        m_cmbConst->setCurrentIndex(0);
    } else if (m_session.filterActive()) {
        m_session.ResetLogbookFilter();
        m_session.RefreshEntryList(true, -1, m_returnId);
    }
}

// The switch for defaults mode, built like cmdFilter: the first call shows the session's defaults
// in eight boxes and the observation buttons, and the second stores them. The current entry is not
// involved, since saving() is false in between.
void LogbookWindow::cmdDefault()
{
    if (!m_defaultsMode) {
        m_returnId = m_session.selectedRow() >= 0 ? m_session.listedIds()[std::size_t(m_session.selectedRow())] : -1;
        m_list->setEnabled(false);
        // Set before the boxes are emptied, for the same reason as in cmdFilter.
        m_defaultsMode = true;
        setBack(button(QStringLiteral("cmdDefault")), colourOf(kDefaultsColour));
        setEntryEditing(false);
        for (const char *name : {"cmdFilter", "cmdClearFilter", "cmdAdd"})
            button(QString::fromLatin1(name))->setEnabled(false);
        m_cmdDate[3]->setEnabled(false);
        m_filling = true;
        m_list->clear();
        m_filling = false;
        const EntryDefaults d = m_session.defaults();
        const std::pair<int, QString> shown[] = {{2, d.observerName}, {3, d.obsLocation}, {10, d.mountDesc},
                                                 {11, d.scopeDesc},   {12, d.cameraDesc}, {13, d.eyepieceDesc},
                                                 {14, d.filterDesc},  {18, d.obsTag}};
        for (const auto &[i, text] : shown) {
            m_txt[std::size_t(i)]->setEnabled(true);
            setBack(m_txt[std::size_t(i)], Qt::white);
            setFore(m_lbl[std::size_t(i)], QColor(0, 128, 0));
            m_cmdValues[std::size_t(i)]->setEnabled(true);
            setFieldText(i, text);
        }
        // The frame has to be enabled along with its two buttons, because a Qt child stays
        // disabled while its parent is.
        m_fraObs->setEnabled(true);
        m_optObs[0]->setEnabled(true);
        m_optObs[1]->setEnabled(true);
        setFore(m_fraObs, QColor(0, 128, 0));
        m_optObs[d.typeObs == 1 ? 0 : 1]->setChecked(true);
        m_txt[18]->setFocus();
        showLogbookMessage(kDefaultsColour, m_texts.text(7597), 0.8);
        return;
    }
    m_defaultsMode = false;
    // Starts from a fresh record, and the boxes read here are the same eight that were filled on
    // entering the mode. A default added to one side must be added to the other.
    EntryDefaults d;
    d.observerName = fieldText(2);
    d.obsLocation = fieldText(3);
    d.mountDesc = fieldText(10);
    d.scopeDesc = fieldText(11);
    d.cameraDesc = fieldText(12);
    d.eyepieceDesc = fieldText(13);
    d.filterDesc = fieldText(14);
    d.obsTag = fieldText(18);
    d.typeObs = m_optObs[0]->isChecked() ? 1 : 2;
    m_session.setDefaults(d);
    setEntryEditing(true);
    m_list->setEnabled(true);
    for (const char *name : {"cmdFilter", "cmdClearFilter", "cmdAdd"})
        button(QString::fromLatin1(name))->setEnabled(true);
    m_cmdDate[3]->setEnabled(true);
    setBack(button(QStringLiteral("cmdDefault")), buttonFace());
    // The list was emptied on entering the mode, so it has to be rebuilt, and the remembered id is
    // passed along to find the entry again.
    m_session.RefreshEntryList(false, -1, m_returnId);
}

void LogbookWindow::cmdClose()
{
    // The field in edit is saved first.
    commitEditing();
    // A mode in progress is finished as if its button had been pressed, so criteria and defaults
    // are kept. closeEvent drops them instead.
    if (m_filterMode)
        cmdFilter();
    if (m_defaultsMode)
        cmdDefault();
    hideValues();
    core::StoreWindowPlace(*this, m_params, SngKey::Logbook_left, SngKey::Logbook_top, kTwipsPerPixel);
    // hide() does not bring a closeEvent, so the steps there are not repeated. The session is
    // closed only after the commit and the modes above, which still write to it.
    hide();
    m_session.CloseLogbook();
    if (hooks.closed)
        hooks.closed();
}

void LogbookWindow::closeEvent(QCloseEvent *event)
{
    // Closed by the title bar: the field in edit is saved; a mode in progress is dropped.
    commitEditing();
    // Cleared after the commit and not before: while the flag is set, saving() is false, so a
    // criterion in the box being edited does not end up in the entry.
    m_filterMode = false;
    if (m_defaultsMode) {
        m_defaultsMode = false;
        setEntryEditing(true);
        m_list->setEnabled(true);
    }
    core::StoreWindowPlace(*this, m_params, SngKey::Logbook_left, SngKey::Logbook_top, kTwipsPerPixel);
    // cmdClose may already have closed the session, hence the test.
    if (m_session.isOpen())
        m_session.CloseLogbook();
    if (hooks.closed)
        hooks.closed();
    event->accept();
}

void LogbookWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Read each time the window is shown, so a changed setting takes effect at the next showing.
    // An empty text removes a tooltip set earlier.
    const bool tips = m_params.get(IntKey::Display_tooltips_help) == 1;
    const std::pair<const char *, int> tipList[] = {
        {"cmdAdd", 2256},        {"cmdRemove", 2257},     {"cmdUndo", 2293},        {"cmdFilter", 2258},
        {"cmdClearFilter", 2259}, {"cmdDefault", 2260},   {"cmdDuplicate1", 2261},  {"cmdDuplicate2", 2262},
        {"cmdDuplicate3", 2263}, {"cmdExportCurrent", 2264}, {"cmdExportAll", 2265}, {"cmdBackup", 2266},
        {"cmdImport", 2288},     {"cmdExport", 2289},     {"cmdImageAdd", 2267},    {"cmdImageRemove", 2268},
        {"cmdImageView", 2269},  {"cmdClose", 2272},      {"cmdDate0", 2276},       {"cmdDate1", 2277},
        {"cmdDate2", 2278},      {"cmdDate3", 2278},      {"cmdDate4", 2279},       {"cmdPopulateLogbookTarget", 2280},
        {"cmdInsertTime", 2281}};
    for (const auto &[name, text] : tipList)
        button(QString::fromLatin1(name))->setToolTip(tips ? m_texts.text(text) : QString());
    m_optSort[0]->setToolTip(tips ? m_texts.text(2270) : QString());
    m_optSort[1]->setToolTip(tips ? m_texts.text(2271) : QString());
    // The main window may have been shown or hidden while this one was closed, so the colour is
    // worked out again.
    setBack(m_windowAlone, hooks.mainWindowVisible && !hooks.mainWindowVisible() ? QColor(255, 128, 128)
                                                                                 : QColor(128, 255, 128));
}

// Brings the window up and puts the focus on the list, so the arrow keys and Delete work at once.
// With no entries listed it says so for one second, and the text differs depending on whether a
// filter is the reason (7587) or not (7586).
void LogbookWindow::showLogbook()
{
    show();
    raise();
    activateWindow();
    if (m_list->isEnabled() && m_list->count() > 0)
        m_list->setFocus();
    else if (m_session.listedCount() == 0)
        showLogbookMessage(m_session.filterActive() ? kFilterColour : kMessageGrey,
                           m_texts.text(m_session.filterActive() ? 7587 : 7586), 1.0);
}

// Serves the five small date buttons. The date goes to the filter record in filter mode and to the
// current entry otherwise; the number is stored and the box gets its formatted text. Only an entry
// is saved here, as the filter is applied when its mode is left.
void LogbookWindow::dateCommand(int index)
{
    hideValues();
    const std::int16_t format = m_params.get(IntKey::Date_format);
    LogbookEntry &target = m_filterMode ? m_session.filter() : m_session.current();
    const double now = m_session.JulianDayNowLocal();
    switch (index) {
    case 0: target.obsStart = now; setFieldText(0, FormatEntryDate(now, format)); break;
    case 1: target.obsEnd = now; setFieldText(1, FormatEntryDate(now, format)); break;
    case 2:
        // An entry must keep its start date, so this case works only on a filter.
        if (!m_filterMode)
            return;
        target.obsStart = -1000;
        setFieldText(0, QString());
        break;
    case 3: target.obsEnd = -1000; setFieldText(1, QString()); break;
    case 4:
        if (!(target.obsStart > -1000))
            return;
        // Dates are counted in days, so 0.5 is 12 hours: a start at 21:00 gives an end at 09:00
        // the next day.
        target.obsEnd = target.obsStart + 0.5;
        setFieldText(1, FormatEntryDate(target.obsEnd, format));
        break;
    default: return;
    }
    if (m_filterMode)
        return;
    m_session.SaveCurrentEntry();
    // The list shows start dates and may be ordered by them, so a new start rebuilds it; the
    // entry's id is passed so that it can be selected again. A new end date does not appear in the
    // list.
    if (index == 0)
        m_session.RefreshEntryList(true, -1, m_session.current().entryId);
}

void LogbookWindow::calendarCommand(int index)
{
    hideValues();
    LogbookEntry &target = m_filterMode ? m_session.filter() : m_session.current();
    // A reference into the chosen record, so the assignment further down changes the entry or the
    // filter directly.
    double &date = index == 0 ? target.obsStart : target.obsEnd;
    double chosen = 0;
    if (!hooks.pickDate) {
        core::MsgUnwired(m_messages, m_texts.text(1185));
        return;
    }
    // The calendar opens on the stored date, or on the present moment when none is set. If the
    // hook returns false, date and box stay as they were.
    if (!hooks.pickDate(date > -1000 ? date : m_session.JulianDayNowLocal(), chosen))
        return;
    date = chosen;
    setFieldText(index, FormatEntryDate(chosen, m_params.get(IntKey::Date_format)));
    if (m_filterMode)
        return;
    m_session.SaveCurrentEntry();
    if (index == 0)
        m_session.RefreshEntryList(true, -1, m_session.current().entryId);
}

// Adds the time at the end of the notes, wherever the cursor was, on a new line if there is text
// already. The trailing space in the format lets the user type on directly, as in "21:04:07 ".
// Nothing is saved here; that happens when the notes box is left or the next command commits it.
void LogbookWindow::insertTime()
{
    hideValues();
    const QString now = m_session.LocalNow().time().toString(QStringLiteral("HH:mm:ss "));
    auto *notes = static_cast<QPlainTextEdit *>(m_txt[17]);
    if (notes->toPlainText().isEmpty())
        notes->setPlainText(now);
    else
        notes->setPlainText(notes->toPlainText() + QLatin1Char('\n') + now);
    notes->setFocus();
    notes->moveCursor(QTextCursor::End);
}

// Fills the entry from the object named in box 4. An empty text, one that ParseTargetPrefix does
// not accept or an absent hook ends it without a message.
void LogbookWindow::fillFromTarget()
{
    const QString text = fieldText(4);
    if (text.isEmpty())
        return;
    const auto d = ParseTargetPrefix(text);
    if (!d || !hooks.fillFromTarget)
        return;
    // The hook works on a copy, so when it returns false the current entry is untouched. The text
    // of box 4 is already in that copy, because runCommand committed it.
    LogbookEntry e = m_session.current();
    if (!hooks.fillFromTarget(*d, e))
        return;
    m_session.current() = e;
    showCurrentEntry();
    m_session.SaveCurrentEntry();
}

// Shows the values already used in this column beside the box's ">" button. If the session cannot
// deliver them or there are none, nothing opens. The index is remembered in m_valuesField for
// chooseValue.
void LogbookWindow::openValues(int index)
{
    hideValues();
    const auto it = kValueColumns.find(index);
    if (it == kValueColumns.end())
        return;
    QStringList values;
    if (!m_session.DistinctValues(QString::fromLatin1(it->second), values) || values.isEmpty())
        return;
    m_lstValues->clear();
    m_lstValues->addItems(values);
    int widest = 0;
    for (const QString &v : values)
        widest = std::max(widest, fontMetrics().horizontalAdvance(v));
    // The extra is 31 + 20 pixels with an Add button 21 pixels wide, and the limit is box 10's
    // width of 168. A longest value of 100 pixels gives a list of 151, and one of 130 would give
    // 181 and is held to 168.
    const int w = std::min(widest + int(1.5 * button(QStringLiteral("cmdAdd"))->width()) + 20, m_txt[10]->width());
    QPushButton *b = m_cmdValues[std::size_t(index)];
    int left = b->geometry().right() + 1;
    // A list that would pass the window's right edge opens on the left of the button instead. For
    // box 11 it would start at 645 of 667 pixels, so with a width of 151 it goes to 628 - 151 =
    // 477.
    if (left + w > width())
        left = b->x() - w;
    m_lstValues->setGeometry(left, b->y(), w, px(1005));
    m_valuesField = index;
    m_lstValues->show();
    m_lstValues->raise();
    m_lstValues->setFocus();
}

// Puts the clicked value in its box and stores it. leaveField is called directly because the box
// does not have the focus and so will not lose it. In filter or defaults mode that call stores
// nothing, and the value waits in the box until the mode is left.
void LogbookWindow::chooseValue()
{
    if (m_valuesField < 0 || !m_lstValues->currentItem())
        return;
    const int i = m_valuesField;
    setFieldText(i, m_lstValues->currentItem()->text());
    leaveField(i);
    hideValues();
    m_txt[std::size_t(i)]->setFocus();
    // Remembers the new text even if setFocus brings no FocusIn, so a later comparison starts from
    // the chosen value.
    m_textAtFocus = fieldText(i);
}

// Asks for a file through the hook and exports the listed entries. An empty file name means
// cancelled and changes nothing.
void LogbookWindow::exportEntries()
{
    if (!hooks.chooseExportFile)
        return;
    const QString folder = m_params.get(StrKey::Logbook_ie_dir_path);
    const QString file = hooks.chooseExportFile(QFileInfo(folder).isDir() ? folder : QString());
    if (file.isEmpty())
        return;
    // The folder is remembered before the question about overwriting, so it is kept even when the
    // user answers no.
    m_params.set(StrKey::Logbook_ie_dir_path, QFileInfo(file).absolutePath());
    if (QFileInfo::exists(file)
        && m_messages.sink().ask(core::MessageIcon::Warning, m_texts.text(7637),
                                 QFileInfo(file).fileName() + m_texts.text(679).replace(QStringLiteral("\\n"), QStringLiteral("\n")),
                                 core::Yes | core::No, core::No)
               != core::Yes)
        return;
    m_session.ExportListed(file);
}

// Uses the same remembered folder as exportEntries, so an import opens where the last export was
// made and the other way round.
void LogbookWindow::importEntries()
{
    if (!hooks.chooseImportFile)
        return;
    const QString folder = m_params.get(StrKey::Logbook_ie_dir_path);
    const QString file = hooks.chooseImportFile(QFileInfo(folder).isDir() ? folder : QString());
    if (file.isEmpty())
        return;
    m_params.set(StrKey::Logbook_ie_dir_path, QFileInfo(file).absolutePath());
    m_session.ImportFile(file);
}

// Attaches an image by its bare file name. The folder is not stored with the entry; viewImage
// looks for the name in the folder of User_obs_path.
void LogbookWindow::addImage()
{
    hideValues();
    if (!hooks.chooseImage)
        return;
    int filterIndex = m_params.get(IntKey::Logbook_load_mem_type);
    // The dialog's file type is kept between calls and must be 1 to 9; anything else becomes 9.
    if (filterIndex < 1 || filterIndex > 9)
        filterIndex = 9;
    const QString folder = m_params.get(StrKey::User_obs_path);
    const QString path = hooks.chooseImage(QFileInfo(folder).isDir() ? folder : QString(), filterIndex);
    m_params.set(IntKey::Logbook_load_mem_type, std::int16_t(filterIndex));
    // A path of four characters or fewer counts as no choice, and this includes the empty one from
    // a cancelled dialog.
    if (path.size() <= 4)
        return;
    const QString name = QFileInfo(path).fileName();
    // Names are compared without their folder, so files of the same name from two folders count as
    // one image.
    for (int i = 0; i < m_cmbImages->count(); ++i)
        if (m_cmbImages->itemText(i) == name) {
            m_messages.MsgRes(7582, 0);
            return;
        }
    // The names are joined on trial before the list changes, because the length in bytes, not the
    // number of images, decides whether one more fits.
    QStringList names;
    for (int i = 0; i < m_cmbImages->count(); ++i)
        names << m_cmbImages->itemText(i);
    // The field holds 1,023 bytes of names: one more that does not fit is not attached.
    if (RecordText(JoinImageNames(names << name)).size() >= qsizetype(sizeof(LogbookEntry::images))) {
        m_messages.MsgText(QStringLiteral("La liste des images de cette entrée est pleine : « %1 » n'a pas été "
                                          "attachée.").arg(name),
                           0);
        return;
    }
    m_cmbImages->addItem(name);
    m_cmbImages->setCurrentIndex(m_cmbImages->count() - 1);
    button(QStringLiteral("cmdImageRemove"))->setEnabled(true);
    button(QStringLiteral("cmdImageView"))->setEnabled(true);
    storeImages();
}

// Takes the shown name off the entry's list; the image file itself is not touched. The first
// remaining name is then shown, or both image buttons are switched off when none is left.
void LogbookWindow::removeImage()
{
    hideValues();
    if (m_cmbImages->count() == 0 || m_cmbImages->currentIndex() < 0)
        return;
    m_cmbImages->removeItem(m_cmbImages->currentIndex());
    if (m_cmbImages->count() == 0) {
        button(QStringLiteral("cmdImageRemove"))->setEnabled(false);
        button(QStringLiteral("cmdImageView"))->setEnabled(false);
    } else {
        m_cmbImages->setCurrentIndex(0);
    }
    storeImages();
}

void LogbookWindow::viewImage()
{
    hideValues();
    if (m_cmbImages->currentIndex() < 0)
        return;
    const QString name = m_cmbImages->currentText();
    // The path is put together from the folder set at this moment, so changing that folder changes
    // where the names of older entries are looked for.
    const QString path = QDir(m_params.get(StrKey::User_obs_path)).filePath(name);
    // Only a name that leads nowhere is an image not found; the picture window says why it
    // cannot read anything else there.
    if (core::RegularFileStatus(path) == core::FileReadStatus::Missing) {
        m_messages.MsgResText(7581, name, -1);
        return;
    }
    if (hooks.viewImage)
        hooks.viewImage(path, name);
    else
        core::MsgUnwired(m_messages, m_texts.text(2269));
}

} // namespace qor::logbook
