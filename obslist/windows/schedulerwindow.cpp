#include "obslist/windows/schedulerwindow.h"
#include "core/unwired.h"

#include "core/fileio.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "core/windowplacement.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <cmath>

namespace qor::obslist {

using core::IntKey;
using core::SngKey;
using core::StrKey;

namespace {

constexpr int Twips = 15;
// The property holding a control's help tool tip (a UI-text number).
constexpr const char *kTipText = "tipText";
QRect tw(int l, int t, int w, int h) { return QRect(l / Twips, t / Twips, w / Twips, h / Twips); }
// The width of a text box that shows `digits` digits whole in its own font.
int boxWidth(const QLineEdit *e, int digits)
{
    QStyleOptionFrame opt;
    opt.initFrom(e);
    const QSize text(e->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('0'))) + 6, e->fontMetrics().height());
    return e->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, text, e).width();
}

// A small calendar page: a red band of binding over a grid of days.
QPixmap CalendarPicture()
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(QColor(64, 64, 64));
    g.setBrush(Qt::white);
    g.drawRect(1, 2, 13, 12);
    g.fillRect(2, 3, 12, 3, QColor(200, 40, 40));
    g.setPen(QColor(96, 96, 96));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            g.drawPoint(3 + 3 * c, 8 + 2 * r);
    return p;
}

// Help tool tips at each activation: the UI texts of the controls that carry one when
// Display_tooltips_help is 1, otherwise no control of the window keeps a tool tip.
void applyToolTips(QWidget *window, const core::ParamStore &params, const core::UiTexts &texts)
{
    const bool on = params.get(IntKey::Display_tooltips_help) == 1;
    for (QWidget *c : window->findChildren<QWidget *>()) {
        const int tip = c->property(kTipText).toInt();
        c->setToolTip(on && tip ? texts.text(tip) : QString());
    }
}

} // namespace

// ---- fmSchedEdit -----------------------------------------------------------------------

SchedEditDialog::SchedEditDialog(core::ParamStore &params, const core::UiTexts &texts, core::Messages &messages,
                                 QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint), m_params(params), m_texts(texts),
      m_messages(messages)
{
    setObjectName(QStringLiteral("fmSchedEdit"));
    setWindowTitle(texts.text(7020));
    setModal(true);
    // A grid: the stars, the labels, then up to three boxes with their units; the window's
    // size follows from its captions in its own font.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    const int rows[] = {0, 1, 1, 1, 2, 2, 2, 3, 4, 4, 4, 5, 5, 5, 6};
    const char *units[] = {"", "h", "m", "s", "°", "'", "\"", "", "h", "m", "s", "h", "m", "s", ""};
    for (int r = 0; r < 7; ++r) {
        auto *l = new QLabel(texts.text(7021 + r), this);
        l->setObjectName(QStringLiteral("lblSchedEdit(%1)").arg(r));
        grid->addWidget(l, r, 1);
    }
    int column = 0;
    for (int i = 0; i < 15; ++i) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("txtShedEdit(%1)").arg(i));
        const bool wide = i == 0 || i == 14;
        column = (i == 0 || i == 1 || i == 4 || i == 7 || i == 8 || i == 11 || i == 14) ? 0 : column + 1;
        if (wide) {
            e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 20);
            grid->addWidget(e, rows[i], 2, 1, 7);
        } else {
            e->setFixedWidth(boxWidth(e, 4));
            grid->addWidget(e, rows[i], 2 + 2 * column);
        }
        m_boxes[std::size_t(i)] = e;
        e->installEventFilter(this);
        if (*units[i]) {
            auto *u = new QLabel(QString::fromUtf8(units[i]), this);
            grid->addWidget(u, rows[i], 3 + 2 * column);
        }
    }
    for (int k = 0; k < 2; ++k) {
        auto *x = new QPushButton(QStringLiteral("x"), this);
        x->setObjectName(QStringLiteral("cmdShedEdit(%1)").arg(k));
        x->setFixedWidth(std::max(x->fontMetrics().horizontalAdvance(QStringLiteral("x")) + 14, 26));
        grid->addWidget(x, 4 + k, 8);
        x->setAutoDefault(false);
        connect(x, &QPushButton::clicked, this, [this, k] {
            for (int i = 0; i < 3; ++i)
                m_boxes[std::size_t(8 + 3 * k + i)]->clear();
        });
    }
    for (int r : {0, 1, 2}) {
        auto *star = new QLabel(QStringLiteral("*"), this);
        star->setObjectName(QStringLiteral("lblSchedEdit(%1)").arg(19 + r));
        grid->addWidget(star, r, 0);
    }
    m_local = new QCheckBox(texts.text(7047), this);
    m_local->setObjectName(QStringLiteral("chkShedEditUseLocalTime"));
    grid->addWidget(m_local, 7, 1, 1, 8);
    connect(m_local, &QCheckBox::toggled, this,
            [this](bool on) { m_params.set(IntKey::Scheduler_edit_use_loc, on ? 1 : 0); });
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdSchedEditOK"));

    ok->setDefault(true);
    auto *cancel = new QPushButton(texts.text(7028), this);
    cancel->setObjectName(QStringLiteral("cmdSchedEditCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *all = new QVBoxLayout(this);
    all->addLayout(grid);
    all->addSpacing(6);
    all->addLayout(buttons);
    setFixedSize(all->sizeHint().expandedTo(QSize(480, 330)));
    connect(ok, &QPushButton::clicked, this, &SchedEditDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &SchedEditDialog::reject);
}

void SchedEditDialog::fill(const ObservationListItem *item, double timeZone)
{
    m_timeZone = timeZone;
    m_local->setChecked(m_params.get(IntKey::Scheduler_edit_use_loc) == 1);
    const EditorBoxes b = item ? EditorBoxesOf(*item, m_local->isChecked(), timeZone) : EditorBoxes{};
    for (int i = 0; i < 15; ++i)
        m_boxes[std::size_t(i)]->setText(b[std::size_t(i)]);
    m_boxes[0]->setFocus();
}

bool SchedEditDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A box receiving the focus selects its whole text, the comment box none (a line box
    // would select it on Tab); after the focus event, so that the click that gave the focus
    // does not place the cursor over the selection.
    if (event->type() == QEvent::FocusIn)
        if (auto *e = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, e, [e, comment = e == m_boxes[14]] {
                if (!e->hasFocus())
                    return;
                if (comment)
                    e->deselect();
                else
                    e->selectAll();
            });
    return QDialog::eventFilter(watched, event);
}

void SchedEditDialog::accept()
{
    EditorBoxes b;
    for (int i = 0; i < 15; ++i)
        b[std::size_t(i)] = m_boxes[std::size_t(i)]->text();
    const EditorResult r = CheckEditorBoxes(b, m_local->isChecked(), m_timeZone);
    if (r.message) {
        // Yes abandons every change; No returns to the editor.
        if (m_messages.sink().ask(core::MessageIcon::Warning, m_texts.text(5283), m_texts.text(r.message),
                                  core::Yes | core::No, core::No) == core::Yes)
            reject();
        return;
    }
    result = r.item;
    QDialog::accept();
}

// ---- fmSchedulerOptions ------------------------------------------------------------------

SchedulerOptionsDialog::SchedulerOptionsDialog(core::ParamStore &params, const core::UiTexts &texts, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint), m_params(params), m_texts(texts)
{
    setObjectName(QStringLiteral("fmSchedulerOptions"));
    setWindowTitle(texts.text(8599));
    setModal(true);
    auto *o = new QGroupBox(texts.text(8852), this);
    auto *orientationRow = new QHBoxLayout(o);
    m_orientation = new QButtonGroup(this);
    const int captions[] = {8601, 8602, 8603, 8604}, tips[] = {2036, 2369, 2370, 2371};
    for (int i = 0; i < 4; ++i) {
        auto *b = new QRadioButton(texts.text(captions[i]), o);
        b->setObjectName(QStringLiteral("optOrientation(%1)").arg(i));
        orientationRow->addWidget(b);
        b->setProperty(kTipText, tips[i]);
        m_orientation->addButton(b, i);
    }
    auto *f = new QGroupBox(texts.text(8853), this);
    auto *formatRow = new QHBoxLayout(f);
    m_format = new QButtonGroup(this);
    const char *formats[] = {"Qor", "Cloudy Night"};
    for (int i = 0; i < 2; ++i) {
        auto *b = new QRadioButton(QString::fromLatin1(formats[i]), f);
        b->setObjectName(QStringLiteral("optExportFormat(%1)").arg(i));
        formatRow->addWidget(b);
        b->setProperty(kTipText, 2418 + i);
        m_format->addButton(b, i);
    }
    auto *close = new QPushButton(texts.text(8600), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setProperty(kTipText, 2368);
    connect(close, &QPushButton::clicked, this, &SchedulerOptionsDialog::close_Click);
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeRow->addWidget(close);
    auto *all = new QVBoxLayout(this);
    all->addWidget(o);
    all->addWidget(f);
    all->addStretch(1);
    all->addLayout(closeRow);
    setFixedSize(all->sizeHint().expandedTo(QSize(380, 200)));
}

void SchedulerOptionsDialog::showEvent(QShowEvent *e)
{
    applyToolTips(this, m_params, m_texts);
    const int o = m_params.get(IntKey::Scheduler_options_orientation), f = m_params.get(IntKey::Scheduler_options_export_format);
    m_orientation->button(o >= 0 && o < 4 ? o : 0)->setChecked(true);
    m_format->button(f >= 0 && f < 2 ? f : 0)->setChecked(true);
    QDialog::showEvent(e);
}

void SchedulerOptionsDialog::keyPressEvent(QKeyEvent *e)
{
    // Escape acts as Close, which stores the choice: the window has no Cancel. The close
    // box (reject) stores nothing.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        close_Click();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void SchedulerOptionsDialog::close_Click()
{
    m_params.set(IntKey::Scheduler_options_orientation, std::int16_t(std::max(0, m_orientation->checkedId())));
    m_params.set(IntKey::Scheduler_options_export_format, m_format->checkedId() == 0 ? 0 : 1);
    accept();
}

// ---- fmScheduler -------------------------------------------------------------------------

SchedulerWindow::SchedulerWindow(ObservationList &list, core::ParamStore &params, const core::UiTexts &texts,
                                 core::Messages &messages, const QString &workFolder, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint), m_list(list), m_params(params), m_texts(texts),
      m_messages(messages), m_workFolder(workFolder)
{
    setObjectName(QStringLiteral("fmScheduler"));
    build();
    m_editor = new SchedEditDialog(params, texts, messages, this);
    m_options = new SchedulerOptionsDialog(params, texts, this);
    core::RestoreWindowPlace(*this, params, SngKey::Scheduler_left, SngKey::Scheduler_top,
                             params.environment().twipsPerPixel);
    FillSchedulerControls();
}

void SchedulerWindow::storePlace()
{
    core::StoreWindowPlace(*this, m_params, SngKey::Scheduler_left, SngKey::Scheduler_top,
                           m_params.environment().twipsPerPixel);
}

QString SchedulerWindow::text(int n) const { return m_texts.text(n); }

void SchedulerWindow::build()
{
    setWindowTitle(text(6988));
    QFont small = font();
    small.setPointSizeF(7.5);
    setFont(small);
    // The help tool tip's UI text rides on the control; applyToolTips sets or empties it.
    const auto reg = [this](QWidget *x, const QString &name, int tip) {
        x->setObjectName(name);
        m_w[name] = x;
        if (tip)
            x->setProperty(kTipText, tip);
        return x;
    };
    m_table = new QTableWidget(0, 8, this);
    reg(m_table, QStringLiteral("lstScheduler"), 0);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->setHorizontalHeaderLabels({QStringLiteral("#"), text(6990), text(6991), text(6992), text(6993),
                                        text(6994), text(6995), text(6996)});
    const int widths[] = {40, 150, 65, 65, 85, 85, 45, 200};
    for (int c = 0; c < 8; ++c)
        m_table->setColumnWidth(c, widths[c]);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] { enabling(); });
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row < 0 || row >= m_list.count())
            return;
        m_table->selectRow(row);
        cmdEdit_Click();
    });
    const struct {
        const char *name;
        QStyle::StandardPixmap icon;
        int tip;
        void (SchedulerWindow::*slot)();
    } side[] = {{"cmdSchedulerAdd", QStyle::SP_FileDialogNewFolder, 2100, &SchedulerWindow::cmdAdd_Click},
                {"cmdSchedulerEdit", QStyle::SP_FileDialogContentsView, 2101, &SchedulerWindow::cmdEdit_Click},
                {"cmdSchedulerDelete", QStyle::SP_TrashIcon, 2102, &SchedulerWindow::cmdDelete_Click},
                {"cmdSchedulerClear", QStyle::SP_DialogResetButton, 2103, &SchedulerWindow::cmdClear_Click},
                {"cmdSchedulerUp", QStyle::SP_ArrowUp, 2104, &SchedulerWindow::cmdUp_Click},
                {"cmdSchedulerDown", QStyle::SP_ArrowDown, 2105, &SchedulerWindow::cmdDown_Click},
                {"cmdSchedulerCenter", QStyle::SP_DialogYesButton, 2106, &SchedulerWindow::cmdCenter_Click},
                {"cmdSchedulerTelescope", QStyle::SP_ArrowForward, 2107, &SchedulerWindow::cmdTelescope_Click},
                {"cmdSchedulerCreateLogbookEntry", QStyle::SP_FileIcon, 2273, &SchedulerWindow::cmdLogbook_Click}};
    auto *sideColumn = new QVBoxLayout;
    sideColumn->setSpacing(2);
    for (int i = 0; i < 9; ++i) {
        auto *b = new QPushButton(this);
        reg(b, QString::fromLatin1(side[i].name), side[i].tip);
        b->setIcon(style()->standardIcon(side[i].icon));
        b->setFixedSize(tw(0, 0, 400, 270).size().expandedTo(b->minimumSizeHint()));
        connect(b, &QPushButton::clicked, this, side[i].slot);
        sideColumn->addWidget(b);
    }
    sideColumn->addStretch(1);
    // The window-alone switch in the top right corner: a coloured frame with the picture
    // centred in it; a click hides or shows the main window.
    m_windowAlone = new QWidget(this);
    reg(m_windowAlone, QStringLiteral("shpWindowAlone"), 0);
    m_windowAlone->setAutoFillBackground(true);
    auto *alone = new QToolButton(m_windowAlone);
    reg(alone, QStringLiteral("imgWindowAlone"), 0);
    alone->setIcon(style()->standardIcon(QStyle::SP_TitleBarNormalButton));
    alone->setAutoRaise(true);
    alone->setFocusPolicy(Qt::NoFocus);
    auto *aloneFrame = new QHBoxLayout(m_windowAlone);
    aloneFrame->setContentsMargins(3, 2, 3, 2);
    aloneFrame->addWidget(alone, 0, Qt::AlignCenter);
    sideColumn->insertWidget(0, m_windowAlone, 0, Qt::AlignHCenter);
    connect(alone, &QToolButton::clicked, this, [this] {
        if (hooks.toggleMainWindow)
            hooks.toggleMainWindow();
        paintWindowAlone();
    });
    // Date frame.
    auto *date = new QGroupBox(text(7019), this);
    reg(date, QStringLiteral("fraSchedulerObservationDate"), 0);
    m_date = new QButtonGroup(this);
    auto *chartDate = new QRadioButton(text(6997), date);
    reg(chartDate, QStringLiteral("optSchedulerDate(0)"), 2108);
    auto *dateGrid = new QGridLayout(date);
    dateGrid->setHorizontalSpacing(4);
    dateGrid->addWidget(chartDate, 0, 0, 1, 6);
    auto *fixed = new QRadioButton(QString(), date);
    reg(fixed, QStringLiteral("optSchedulerDate(1)"), 2109);
    dateGrid->addWidget(fixed, 2, 0);
    m_date->addButton(chartDate, 0);
    m_date->addButton(fixed, 1);
    const char *dateBoxes[] = {"txtSchedulerFixedDateDay", "txtSchedulerFixedDateMonth", "txtSchedulerFixedDateYear"};
    for (int i = 0; i < 3; ++i) {
        auto *l = new QLabel(text(6998 + i), date);
        dateGrid->addWidget(l, 1, 1 + i);
        auto *e = new QLineEdit(date);
        reg(e, QString::fromLatin1(dateBoxes[i]), 2110 + i);
        e->setMaxLength(i == 2 ? 4 : 2);
        e->setFixedWidth(boxWidth(e, i == 2 ? 4 : 2));
        dateGrid->addWidget(e, 2, 1 + i);
    }
    auto *today = new QPushButton(QStringLiteral("!"), date);
    reg(today, QStringLiteral("cmdSchedulerCurrentDate"), 2135);
    today->setFixedWidth(std::max(today->fontMetrics().horizontalAdvance(QStringLiteral("!")) + 12, tw(0, 0, 270, 0).width()));
    dateGrid->addWidget(today, 2, 4);
    // The calendar picture: the date dialog for the three boxes.
    auto *calendar = new QToolButton(date);
    reg(calendar, QStringLiteral("imgSchedulerDate"), 0);
    calendar->setIcon(QIcon(CalendarPicture()));
    calendar->setAutoRaise(true);
    calendar->setFocusPolicy(Qt::NoFocus);
    dateGrid->addWidget(calendar, 2, 5);
    dateGrid->setRowStretch(3, 1);
    connect(calendar, &QToolButton::clicked, this, [this] { imgDate_Click(); });
    connect(today, &QPushButton::clicked, this, [this] {
        const QDate d = QDate::currentDate();
        w<QLineEdit>(QStringLiteral("txtSchedulerFixedDateDay"))->setText(QString::number(d.day()));
        w<QLineEdit>(QStringLiteral("txtSchedulerFixedDateMonth"))->setText(QString::number(d.month()));
        w<QLineEdit>(QStringLiteral("txtSchedulerFixedDateYear"))->setText(QString::number(d.year()));
        StoreSchedulerSettings();
        if (m_list.count() > 0)
            RefreshObservationList(0);
    });
    connect(m_date, &QButtonGroup::idClicked, this, [this](int k) {
        for (const char *n : {"txtSchedulerFixedDateDay", "txtSchedulerFixedDateMonth", "txtSchedulerFixedDateYear",
                              "cmdSchedulerCurrentDate", "imgSchedulerDate"})
            m_w.at(QString::fromLatin1(n))->setEnabled(k == 1);
        StoreSchedulerSettings();
        if (m_list.count() > 0)
            RefreshObservationList(m_table->currentRow());
    });
    // Sequence frame.
    auto *seq = new QGroupBox(text(7002), this);
    reg(seq, QStringLiteral("fraSchedulerComputeSequence"), 0);
    auto *seqGrid = new QGridLayout(seq);
    seqGrid->setHorizontalSpacing(4);
    const int labelTexts[] = {7003, 7004, 7005};
    for (int r = 0; r < 3; ++r)
        seqGrid->addWidget(new QLabel(text(labelTexts[r]), seq), r, 0);
    const struct {
        const char *name;
        int row, col, tip;
    } boxes[] = {{"txtSchedulerTFO(0)", 0, 0, 2113}, {"txtSchedulerTFO(1)", 0, 1, 2114}, {"txtSchedulerTFO(2)", 0, 2, 2115},
                 {"txtSchedulerDEO(0)", 1, 1, 2116}, {"txtSchedulerDEO(1)", 1, 2, 2117},
                 {"txtSchedulerIB2O(0)", 2, 1, 2118}, {"txtSchedulerIB2O(1)", 2, 2, 2119}};
    const char *unitOf[] = {"h", "m", "s"};
    for (const auto &b : boxes) {
        auto *e = new QLineEdit(seq);
        reg(e, QString::fromLatin1(b.name), b.tip);
        e->setFixedWidth(boxWidth(e, 2));
        seqGrid->addWidget(e, b.row, 1 + 2 * b.col);
        seqGrid->addWidget(new QLabel(QString::fromLatin1(unitOf[b.col]), seq), b.row, 2 + 2 * b.col);
    }
    m_tfo = new QButtonGroup(this);
    auto *ut = new QRadioButton(text(7045), seq);
    reg(ut, QStringLiteral("optSchedulerTFO(0)"), 2120);
    seqGrid->addWidget(ut, 0, 7);
    auto *loc = new QRadioButton(text(7046), seq);
    reg(loc, QStringLiteral("optSchedulerTFO(1)"), 2121);
    seqGrid->addWidget(loc, 1, 7);
    m_tfo->addButton(ut, 0);
    m_tfo->addButton(loc, 1);
    auto *overwrite = new QCheckBox(text(7006), seq);
    reg(overwrite, QStringLiteral("chkSchedulerDEOoverwrite"), 2122);
    seqGrid->addWidget(overwrite, 3, 0);
    auto *compute = new QPushButton(text(7007), seq);
    reg(compute, QStringLiteral("cmdSchedulerComputeSequence"), 2123);
    seqGrid->addWidget(compute, 3, 1, 1, 7);
    seqGrid->setColumnStretch(0, 1);
    connect(compute, &QPushButton::clicked, this, &SchedulerWindow::cmdComputeSequence_Click);
    // Display boxes and the command row.
    const struct {
        const char *name;
        int caption, tip;
        IntKey key;
    } checks[] = {{"chkSchedulerHorizontal", 7044, 2125, IntKey::Scheduler_display_horiz},
                  {"chkSchedulerLocalTime", 7001, 2124, IntKey::Scheduler_display_loc},
                  {"chkSchedulerPlotPath", 7008, 2126, IntKey::Scheduler_plot_path}};
    auto *displayColumn = new QVBoxLayout;
    for (int i = 0; i < 3; ++i) {
        auto *c = new QCheckBox(text(checks[i].caption), this);
        reg(c, QString::fromLatin1(checks[i].name), checks[i].tip);
        displayColumn->addWidget(c);
        const IntKey key = checks[i].key;
        const bool plot = i == 2;
        connect(c, &QCheckBox::clicked, this, [this, key, plot](bool on) {
            m_params.set(key, on ? 1 : 0);
            if (plot) {
                if (m_params.get(IntKey::Map_field) == 0 && m_list.count() > 0 && hooks.requestChartRedraw)
                    hooks.requestChartRedraw();
            } else if (m_list.count() > 0) {
                RefreshObservationList(m_table->currentRow());
            }
        });
    }
    const struct {
        const char *name;
        QStyle::StandardPixmap icon;
        int tip;
        void (SchedulerWindow::*slot)();
    } row[] = {{"cmdSchedulerRefresh", QStyle::SP_BrowserReload, 2127, &SchedulerWindow::cmdRefresh_Click},
               {"cmdSchedulerDisplayMap", QStyle::SP_DesktopIcon, 2128, &SchedulerWindow::cmdDisplayMap_Click},
               {"cmdSchedulerSort", QStyle::SP_TitleBarUnshadeButton, 2129, nullptr},
               {"cmdSchedulerLoad", QStyle::SP_DialogOpenButton, 2130, &SchedulerWindow::cmdLoad_Click},
               {"cmdSchedulerSave", QStyle::SP_DialogSaveButton, 2131, &SchedulerWindow::cmdSave_Click},
               {"cmdSchedulerPrint", QStyle::SP_FileDialogDetailedView, 2132, &SchedulerWindow::cmdPrint_Click},
               {"cmdSchedulerSaveText", QStyle::SP_FileIcon, 2133, &SchedulerWindow::cmdSaveText_Click},
               {"cmdSchedulerOptions", QStyle::SP_FileDialogListView, 0, &SchedulerWindow::cmdOptions_Click}};
    auto *commandRow = new QHBoxLayout;
    commandRow->setSpacing(2);
    for (int i = 0; i < 8; ++i) {
        auto *b = new QPushButton(this);
        reg(b, QString::fromLatin1(row[i].name), row[i].tip);
        b->setIcon(style()->standardIcon(row[i].icon));
        b->setFixedSize(tw(0, 0, 400, 330).size().expandedTo(b->minimumSizeHint()));
        commandRow->addWidget(b);
        if (row[i].slot)
            connect(b, &QPushButton::clicked, this, row[i].slot);
    }
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("sortMenu"));
    for (int k = 0; k < 3; ++k) {
        QAction *a = menu->addAction(text(8856 + k));
        a->setObjectName(QStringLiteral("sortMenuItem(%1)").arg(k));
        connect(a, &QAction::triggered, this, [this, k] { sort(k); });
    }
    w<QPushButton>(QStringLiteral("cmdSchedulerSort"))->setMenu(menu);
    auto *close = new QPushButton(text(7010), this);
    reg(close, QStringLiteral("cmdSchedulerClose"), 2134);
    connect(close, &QPushButton::clicked, this, &SchedulerWindow::cmdClose_Click);
    commandRow->addStretch(1);
    commandRow->addWidget(close);
    displayColumn->addStretch(1);
    displayColumn->addLayout(commandRow);

    // The design's arrangement: the list with its column of picture buttons on top; below
    // it the date frame, the sequence frame, and the display boxes over the command row.
    // Layouts give every caption the room its text needs in the window's font; the window
    // keeps at least the design's size (12,000 by 4,700 twips), the list taking what is
    // left over, and is not resized by the user.
    auto *topRow = new QHBoxLayout;
    m_table->setMinimumSize(tw(0, 0, 11400, 2900).size());
    topRow->addWidget(m_table, 1);
    topRow->addLayout(sideColumn);
    auto *bottomRow = new QHBoxLayout;
    bottomRow->addWidget(date);
    bottomRow->addWidget(seq);
    bottomRow->addLayout(displayColumn, 1);
    auto *all = new QVBoxLayout(this);
    all->setContentsMargins(4, 4, 4, 4);
    all->addLayout(topRow, 1);
    all->addLayout(bottomRow);
    setFixedSize(all->sizeHint().expandedTo(QSize(12000 / Twips, 4700 / Twips)));
}

ObservationSettings SchedulerWindow::settings() const
{
    ObservationSettings s;
    s.horizontal = m_params.get(IntKey::Scheduler_display_horiz) == 1;
    s.localTime = m_params.get(IntKey::Scheduler_display_loc) == 1;
    s.fixedDate = m_params.get(IntKey::Scheduler_obsdate_type) != 0;
    s.day = m_params.get(IntKey::Scheduler_obsdate_day);
    s.month = m_params.get(IntKey::Scheduler_obsdate_month);
    s.year = m_params.get(IntKey::Scheduler_obsdate_year);
    s.southOrigin = m_params.get(IntKey::South_origin_az);
    s.tfoH = m_params.get(IntKey::Scheduler_seq_tfo_h);
    s.tfoM = m_params.get(IntKey::Scheduler_seq_tfo_m);
    s.tfoS = m_params.get(IntKey::Scheduler_seq_tfo_s);
    s.tfoUt = m_params.get(IntKey::Scheduler_seq_tfo_ut) == 1;
    s.deoM = m_params.get(IntKey::Scheduler_seq_deo_m);
    s.deoS = m_params.get(IntKey::Scheduler_seq_deo_s);
    s.deoOverwrite = m_params.get(IntKey::Scheduler_seq_deo_overwrite) == 1;
    s.ib2oM = m_params.get(IntKey::Scheduler_seq_ib2o_m);
    s.ib2oS = m_params.get(IntKey::Scheduler_seq_ib2o_s);
    return s;
}

void SchedulerWindow::FillSchedulerControls()
{
    const auto set = [this](const char *name, IntKey k) {
        w<QLineEdit>(QString::fromLatin1(name))->setText(QString::number(m_params.get(k)));
    };
    set("txtSchedulerTFO(0)", IntKey::Scheduler_seq_tfo_h);
    set("txtSchedulerTFO(1)", IntKey::Scheduler_seq_tfo_m);
    set("txtSchedulerTFO(2)", IntKey::Scheduler_seq_tfo_s);
    set("txtSchedulerDEO(0)", IntKey::Scheduler_seq_deo_m);
    set("txtSchedulerDEO(1)", IntKey::Scheduler_seq_deo_s);
    set("txtSchedulerIB2O(0)", IntKey::Scheduler_seq_ib2o_m);
    set("txtSchedulerIB2O(1)", IntKey::Scheduler_seq_ib2o_s);
    set("txtSchedulerFixedDateDay", IntKey::Scheduler_obsdate_day);
    set("txtSchedulerFixedDateMonth", IntKey::Scheduler_obsdate_month);
    set("txtSchedulerFixedDateYear", IntKey::Scheduler_obsdate_year);
    w<QCheckBox>(QStringLiteral("chkSchedulerDEOoverwrite"))->setChecked(m_params.get(IntKey::Scheduler_seq_deo_overwrite) == 1);
    w<QCheckBox>(QStringLiteral("chkSchedulerPlotPath"))->setChecked(m_params.get(IntKey::Scheduler_plot_path) == 1);
    w<QCheckBox>(QStringLiteral("chkSchedulerLocalTime"))->setChecked(m_params.get(IntKey::Scheduler_display_loc) == 1);
    w<QCheckBox>(QStringLiteral("chkSchedulerHorizontal"))->setChecked(m_params.get(IntKey::Scheduler_display_horiz) == 1);
    m_tfo->button(m_params.get(IntKey::Scheduler_seq_tfo_ut) == 1 ? 0 : 1)->setChecked(true);
    const int k = m_params.get(IntKey::Scheduler_obsdate_type) != 0 ? 1 : 0;
    m_date->button(k)->setChecked(true);
    for (const char *n : {"txtSchedulerFixedDateDay", "txtSchedulerFixedDateMonth", "txtSchedulerFixedDateYear",
                          "cmdSchedulerCurrentDate", "imgSchedulerDate"})
        m_w.at(QString::fromLatin1(n))->setEnabled(k == 1);
}

bool SchedulerWindow::StoreSchedulerSettings()
{
    m_params.set(IntKey::Scheduler_obsdate_type, m_date->checkedId() == 0 ? 0 : 1);
    const auto box = [this](const char *n) { return w<QLineEdit>(QString::fromLatin1(n))->text(); };
    SchedulerBoxes b{box("txtSchedulerFixedDateDay"), box("txtSchedulerFixedDateMonth"), box("txtSchedulerFixedDateYear"),
                     box("txtSchedulerTFO(0)"),       box("txtSchedulerTFO(1)"),         box("txtSchedulerTFO(2)"),
                     box("txtSchedulerDEO(0)"),       box("txtSchedulerDEO(1)"),         box("txtSchedulerIB2O(0)"),
                     box("txtSchedulerIB2O(1)")};
    const std::pair<int, int> years = hooks.theoryYears ? hooks.theoryYears() : std::pair{1, 9999};
    ObservationSettings s = settings();
    const SchedulerStore r = StoreSchedulerBoxes(b, years.first, years.second, s);
    m_params.set(IntKey::Scheduler_obsdate_day, std::int16_t(s.day));
    m_params.set(IntKey::Scheduler_obsdate_month, std::int16_t(s.month));
    m_params.set(IntKey::Scheduler_obsdate_year, std::int16_t(s.year));
    m_params.set(IntKey::Scheduler_seq_tfo_h, std::int16_t(s.tfoH));
    m_params.set(IntKey::Scheduler_seq_tfo_m, std::int16_t(s.tfoM));
    m_params.set(IntKey::Scheduler_seq_tfo_s, std::int16_t(s.tfoS));
    m_params.set(IntKey::Scheduler_seq_deo_m, std::int16_t(s.deoM));
    m_params.set(IntKey::Scheduler_seq_deo_s, std::int16_t(s.deoS));
    m_params.set(IntKey::Scheduler_seq_ib2o_m, std::int16_t(s.ib2oM));
    m_params.set(IntKey::Scheduler_seq_ib2o_s, std::int16_t(s.ib2oS));
    m_params.set(IntKey::Scheduler_seq_deo_overwrite, w<QCheckBox>(QStringLiteral("chkSchedulerDEOoverwrite"))->isChecked() ? 1 : 0);
    m_params.set(IntKey::Scheduler_plot_path, w<QCheckBox>(QStringLiteral("chkSchedulerPlotPath"))->isChecked() ? 1 : 0);
    m_params.set(IntKey::Scheduler_display_loc, w<QCheckBox>(QStringLiteral("chkSchedulerLocalTime"))->isChecked() ? 1 : 0);
    m_params.set(IntKey::Scheduler_display_horiz, w<QCheckBox>(QStringLiteral("chkSchedulerHorizontal"))->isChecked() ? 1 : 0);
    m_params.set(IntKey::Scheduler_seq_tfo_ut, m_tfo->checkedId() == 0 ? 1 : 0);
    for (int m : r.messages)
        m_messages.MsgRes(m, 0);
    if (!r.ok()) {
        // The refused groups show their stored values again.
        const bool dateOk = r.dateOk, timeOk = r.timeOk, durationOk = r.durationOk, intervalOk = r.intervalOk;
        const QString keep[] = {box("txtSchedulerFixedDateDay"), box("txtSchedulerFixedDateMonth"),
                                box("txtSchedulerFixedDateYear"), box("txtSchedulerTFO(0)"), box("txtSchedulerTFO(1)"),
                                box("txtSchedulerTFO(2)"), box("txtSchedulerDEO(0)"), box("txtSchedulerDEO(1)"),
                                box("txtSchedulerIB2O(0)"), box("txtSchedulerIB2O(1)")};
        FillSchedulerControls();
        const char *names[] = {"txtSchedulerFixedDateDay", "txtSchedulerFixedDateMonth", "txtSchedulerFixedDateYear",
                               "txtSchedulerTFO(0)", "txtSchedulerTFO(1)", "txtSchedulerTFO(2)", "txtSchedulerDEO(0)",
                               "txtSchedulerDEO(1)", "txtSchedulerIB2O(0)", "txtSchedulerIB2O(1)"};
        const bool groupOk[] = {dateOk, dateOk, dateOk, timeOk, timeOk, timeOk, durationOk, durationOk, intervalOk, intervalOk};
        for (int i = 0; i < 10; ++i)
            if (groupOk[i])
                w<QLineEdit>(QString::fromLatin1(names[i]))->setText(keep[i]);
    }
    return r.ok();
}

void SchedulerWindow::RefreshObservationList(int select)
{
    RefreshContext ctx;
    ctx.settings = settings();
    ctx.site = hooks.site ? hooks.site() : vur::ObserverSite();
    ctx.chartDate = hooks.chartDate ? hooks.chartDate() : vur::DateRecord();
    ctx.locale = QLocale();
    const QFontMetrics fm(m_table->font());
    ctx.nameFits = [fm](const QString &t) { return fm.horizontalAdvance(t) * Twips <= 1750; };
    ctx.commentFits = [fm](const QString &t) { return fm.horizontalAdvance(t) * Twips <= 3000; };
    m_lines = obslist::RefreshObservationList(m_list, ctx);
    m_table->setHorizontalHeaderItem(4, new QTableWidgetItem(text(ctx.settings.horizontal ? 7048 : 6993)));
    m_table->setHorizontalHeaderItem(5, new QTableWidgetItem(text(ctx.settings.horizontal ? 7049 : 6994)));
    m_table->clearSelection();
    m_table->setRowCount(int(m_lines.size()));
    for (int r = 0; r < int(m_lines.size()); ++r)
        for (int c = 0; c < 8; ++c)
            m_table->setItem(r, c, new QTableWidgetItem(m_lines[std::size_t(r)][c]));
    if (m_list.count() >= 1 && select >= 0) {
        const int row = std::min(select, m_list.count() - 1);
        m_table->setCurrentCell(row, 0);
        m_table->selectRow(row);
    }
    setWindowTitle(text(6988) + QStringLiteral(" [") + QString::number(m_list.count()) + QStringLiteral(" items]"));
    enabling();
}

bool SchedulerWindow::AddToObservationList(const ObservationListItem &item, std::int16_t mode, std::int16_t index,
                                           int select)
{
    if (!obslist::AddToObservationList(m_list, mode, index, item)) {
        m_messages.MsgRes(8945, -1);
        return false;
    }
    RefreshObservationList(select < 0 ? m_list.count() - 1 : select);
    saveWorkingCopy();
    return true;
}

int SchedulerWindow::AppendToObservationList(const std::vector<ObservationListItem> &items)
{
    int added = 0;
    for (const ObservationListItem &item : items) {
        if (!obslist::AddToObservationList(m_list, -1, 0, item)) {
            m_messages.MsgRes(8945, -1);
            break;
        }
        ++added;
    }
    if (added > 0) {
        RefreshObservationList(m_list.count() - 1);
        saveWorkingCopy();
    }
    return added;
}

void SchedulerWindow::loadWorkingCopy()
{
    const QString path = QDir(m_workFolder).filePath(QStringLiteral("vur.cos"));
    const ListFileReport r = LoadObservationList(path, m_list);
    if (r.tooMany)
        m_messages.MsgResText(7015, path, 0);
    if (r.badLines > 0) {
        QStringList numbers;
        for (int n : r.firstBadLines)
            numbers << QString::number(n);
        // The file with bad lines is kept before a save rewrites it without them, under a
        // backup name no older backup holds.
        QByteArray bytes;
        const QString backup = core::ReadRegularFile(path, bytes) == core::FileReadStatus::Read
                                   ? core::KeepBackupCopy(path, bytes)
                                   : QString();
        m_messages.MsgText(text(9854) + core::kCrLf + path + core::kCrLf + QString::number(r.badLines) + core::kCrLf +
                               text(9855) + QLatin1Char(' ') + numbers.join(QStringLiteral(", "))
                               + (backup.isEmpty() ? QString() : core::kCrLf + text(9858) + core::kCrLf + backup),
                           0);
    }
    RefreshObservationList(0);
    if (m_params.get(IntKey::Scheduler_plot_path) == 1 && m_params.get(IntKey::Map_field) == 0 && m_list.count() >= 1 &&
        hooks.requestChartRedraw)
        hooks.requestChartRedraw();
}

bool SchedulerWindow::saveWorkingCopy()
{
    const QString path = QDir(m_workFolder).filePath(QStringLiteral("vur.cos"));
    int error = 0;
    if (SaveObservationList(path, m_list, &error))
        return true;
    m_messages.MsgText(text(7018) + QDir::toNativeSeparators(path) + core::kCrLf + core::FileErrorText(m_texts, error), -1);
    return false;
}

std::vector<int> SchedulerWindow::selectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex &i : m_table->selectionModel()->selectedRows())
        rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void SchedulerWindow::enabling()
{
    const std::size_t n = selectedRows().size();
    const int count = m_list.count(), current = m_table->currentRow();
    const bool one = count > 0 && n == 1;
    m_w.at(QStringLiteral("cmdSchedulerUp"))->setEnabled(count > 1 && n == 1 && current > 0);
    m_w.at(QStringLiteral("cmdSchedulerDown"))->setEnabled(count > 1 && n == 1 && current < count - 1);
    for (const char *b : {"cmdSchedulerCenter", "cmdSchedulerTelescope", "cmdSchedulerCreateLogbookEntry", "cmdSchedulerEdit"})
        m_w.at(QString::fromLatin1(b))->setEnabled(one);
}

void SchedulerWindow::trackRedraw()
{
    if (m_params.get(IntKey::Scheduler_plot_path) == 1 && m_params.get(IntKey::Map_field) == 0 && hooks.requestChartRedraw)
        hooks.requestChartRedraw();
}

void SchedulerWindow::cmdAdd_Click()
{
    m_editor->fill(nullptr, hooks.site ? hooks.site().TimeZone : 0);
    if (m_editor->exec() != QDialog::Accepted)
        return;
    if (AddToObservationList(m_editor->result, -1, 0, -1) && m_editor->result.StartTime >= 0 &&
        m_editor->result.Duration >= 0)
        trackRedraw();
}

void SchedulerWindow::cmdEdit_Click()
{
    const std::vector<int> rows = selectedRows();
    if (rows.size() != 1)
        return;
    const int index = rows[0];
    m_editor->fill(&m_list.items[std::size_t(index)], hooks.site ? hooks.site().TimeZone : 0);
    if (m_editor->exec() != QDialog::Accepted)
        return;
    AddToObservationList(m_editor->result, 0, std::int16_t(index), index);
}

void SchedulerWindow::cmdDelete_Click()
{
    int highest = 0;
    for (int r : selectedRows()) {
        m_list.items[std::size_t(r)].Name.clear();
        highest = std::max(highest, r);
    }
    RemoveBlankObservationItems(m_list);
    RefreshObservationList(highest);
    saveWorkingCopy();
    trackRedraw();
}

void SchedulerWindow::cmdClear_Click()
{
    if (m_messages.sink().ask(core::MessageIcon::Warning, text(5283), text(7039), core::Yes | core::No, core::No) !=
        core::Yes)
        return;
    m_list.items.clear();
    RefreshObservationList(0);
    saveWorkingCopy();
    trackRedraw();
}

void SchedulerWindow::cmdUp_Click()
{
    const int r = m_table->currentRow();
    if (r <= 0)
        return;
    SwapObservationItems(m_list, r, r - 1);
    RefreshObservationList(r - 1);
    saveWorkingCopy();
}

void SchedulerWindow::cmdDown_Click()
{
    const int r = m_table->currentRow();
    if (r < 0 || r >= m_list.count() - 1)
        return;
    SwapObservationItems(m_list, r, r + 1);
    RefreshObservationList(r + 1);
    saveWorkingCopy();
}

void SchedulerWindow::cmdCenter_Click()
{
    const std::vector<int> rows = selectedRows();
    if (rows.size() == 1 && hooks.setView)
        hooks.setView(float(m_list.items[std::size_t(rows[0])].RightAscension),
                      float(m_list.items[std::size_t(rows[0])].Declination));
}

void SchedulerWindow::cmdTelescope_Click()
{
    const std::vector<int> rows = selectedRows();
    if (rows.size() == 1 && hooks.slewTelescope)
        hooks.slewTelescope(float(m_list.items[std::size_t(rows[0])].RightAscension),
                            float(m_list.items[std::size_t(rows[0])].Declination));
}

void SchedulerWindow::cmdLogbook_Click()
{
    const std::vector<int> rows = selectedRows();
    if (rows.size() != 1)
        return;
    if (!hooks.openLogbook || !hooks.addLogbookEntry) {
        m_messages.MsgRes(9856, 0);
        return;
    }
    if (hooks.openLogbook())
        hooks.addLogbookEntry(m_list.items[std::size_t(rows[0])]);
}

void SchedulerWindow::cmdRefresh_Click()
{
    if (!StoreSchedulerSettings())
        return;
    saveWorkingCopy();
    if (m_list.count() > 0)
        RefreshObservationList(m_table->currentRow());
    trackRedraw();
}

void SchedulerWindow::cmdComputeSequence_Click()
{
    if (!StoreSchedulerSettings())
        return;
    saveWorkingCopy();
    ComputeObservationSequence(m_list, settings(), hooks.site ? hooks.site().TimeZone : 0);
    if (m_list.count() == 0)
        return;
    RefreshObservationList(m_table->currentRow());
    saveWorkingCopy();
    trackRedraw();
}

void SchedulerWindow::sort(int k)
{
    if (!StoreSchedulerSettings())
        return;
    saveWorkingCopy();
    if (m_list.count() == 0)
        return;
    SortObservationList(m_list, k == 1 ? QStringLiteral("ra+") : k == 2 ? QStringLiteral("ra-") : QStringLiteral("time"),
                        hooks.site ? hooks.site().TimeZone : 0);
    RefreshObservationList(m_table->currentRow());
    saveWorkingCopy();
    trackRedraw();
}

void SchedulerWindow::cmdLoad_Click()
{
    if (!hooks.openFileName)
        return;
    const QString folder = m_params.get(StrKey::Scheduler_dir_path);
    const QString path = hooks.openFileName(text(6988), QDir(folder).exists() ? folder : QString(),
                                            QStringLiteral("Qor (*.cos)"));
    if (path.isEmpty())
        return;
    m_params.set(StrKey::Scheduler_dir_path, QFileInfo(path).absolutePath());
    const ListFileReport r = LoadObservationList(path, m_list);
    if (r.tooMany)
        m_messages.MsgResText(7015, path, 0);
    if (r.badLines > 0) {
        QStringList numbers;
        for (int n : r.firstBadLines)
            numbers << QString::number(n);
        m_messages.MsgText(text(9854) + core::kCrLf + path + core::kCrLf + QString::number(r.badLines) + core::kCrLf +
                               text(9855) + QLatin1Char(' ') + numbers.join(QStringLiteral(", ")),
                           0);
    }
    RefreshObservationList(0);
    saveWorkingCopy();
    trackRedraw();
}

void SchedulerWindow::cmdSave_Click()
{
    if (!hooks.saveFileName)
        return;
    const QString folder = m_params.get(StrKey::Scheduler_dir_path);
    const QString path = hooks.saveFileName(text(7041), QDir(folder).exists() ? folder : QString(),
                                            QStringLiteral("Qor (*.cos)"));
    if (path.isEmpty())
        return;
    m_params.set(StrKey::Scheduler_dir_path, QFileInfo(path).absolutePath());
    if (QFileInfo::exists(path) && m_messages.sink().ask(core::MessageIcon::Warning, text(7041), path + text(7040),
                                                         core::Yes | core::No, core::No) != core::Yes)
        return;
    int error = 0;
    if (!SaveObservationList(path, m_list, &error))
        m_messages.MsgText(text(7018) + QDir::toNativeSeparators(path) + core::kCrLf + core::FileErrorText(m_texts, error),
                           -1);
}

bool SchedulerWindow::askExportSelection(bool &onlySelected)
{
    const core::MessageButton a = m_messages.sink().ask(core::MessageIcon::Warning, text(8855), text(8854),
                                                        core::Yes | core::No | core::Cancel, core::No);
    if (a == core::Cancel)
        return false;
    onlySelected = a == core::Yes;
    return true;
}

QStringList SchedulerWindow::exportLines(bool onlySelected) const
{
    std::vector<bool> selected;
    if (onlySelected) {
        selected.assign(std::size_t(m_list.count()), false);
        for (int r : selectedRows())
            selected[std::size_t(r)] = true;
    }
    if (m_params.get(IntKey::Scheduler_options_export_format) == 0) {
        QStringList captions;
        for (int c = 0; c < 8; ++c)
            captions << m_table->horizontalHeaderItem(c)->text();
        return ExportListLayout(captions, m_lines, selected);
    }
    return ExportTabLayout(m_list, selected);
}

void SchedulerWindow::cmdSaveText_Click()
{
    bool only = false;
    if (!askExportSelection(only) || !hooks.saveFileName)
        return;
    const QString folder = m_params.get(StrKey::Scheduler_text_dir_path);
    const QString path = hooks.saveFileName(text(7009), QDir(folder).exists() ? folder : QString(),
                                            QStringLiteral("Text (*.txt)"));
    if (path.isEmpty())
        return;
    m_params.set(StrKey::Scheduler_text_dir_path, QFileInfo(path).absolutePath());
    if (QFileInfo::exists(path) && m_messages.sink().ask(core::MessageIcon::Warning, text(7009), path + text(679),
                                                         core::Yes | core::No, core::No) != core::Yes)
        return;
    int error = 0;
    // The tab layout is read by another program, in Windows-1252: what that code page lacks
    // is told, name by name.
    QStringList unkept;
    const bool saved = m_params.get(IntKey::Scheduler_options_export_format) == 0
                           ? SaveTextLines(path, exportLines(only), &error)
                           : SaveWindows1252Lines(path, exportLines(only), &error, &unkept);
    if (!saved) {
        m_messages.MsgFileError(9853, path, error, -1);
        return;
    }
    if (!unkept.isEmpty()) {
        QStringList names;
        for (const QString &l : unkept)
            names << l.section(QLatin1Char('\t'), 0, 0);
        m_messages.MsgText(QStringLiteral("Ce format d'export s'écrit en Windows-1252 : les caractères que ce jeu "
                                          "n'a pas sont remplacés par « ? » dans ces noms :")
                               + core::kCrLf + core::kCrLf + names.mid(0, 20).join(core::kCrLf)
                               + (names.size() > 20 ? core::kCrLf + QStringLiteral("…") : QString()),
                           0);
    }
}

void SchedulerWindow::cmdPrint_Click()
{
    bool only = false;
    // Cancel at the export question ends the print silently.
    if (!askExportSelection(only))
        return;
    if (!hooks.printLines) {
        m_messages.MsgRes(302, 0);
        return;
    }
    hooks.printLines(exportLines(only));
}

void SchedulerWindow::cmdOptions_Click() { m_options->exec(); }

void SchedulerWindow::cmdDisplayMap_Click()
{
    static const char directions[] = {'N', 'S', 'W', 'E'};
    const int o = m_params.get(IntKey::Scheduler_options_orientation);
    const QChar c = QLatin1Char(o >= 0 && o < 4 ? directions[o] : 'Z');
    // The tracks of this one drawing: a flag the chart drawing reads and clears, since the
    // redraw comes after this command returns.
    if (m_params.get(IntKey::Scheduler_plot_path) != 1)
        tracksForOneDrawing = true;
    if (hooks.chartCharacter)
        hooks.chartCharacter(c);
    if (hooks.focusMainWindow)
        hooks.focusMainWindow();
}

void SchedulerWindow::cmdClose_Click()
{
    const bool wasShown = isVisible();
    if (wasShown)
        storePlace();
    StoreSchedulerSettings();
    saveWorkingCopy();
    hide();
    if (wasShown && hooks.closed)
        hooks.closed();
}

void SchedulerWindow::imgDate_Click()
{
    QLineEdit *boxes[] = {w<QLineEdit>(QStringLiteral("txtSchedulerFixedDateDay")),
                          w<QLineEdit>(QStringLiteral("txtSchedulerFixedDateMonth")),
                          w<QLineEdit>(QStringLiteral("txtSchedulerFixedDateYear"))};
    if (!hooks.pickDate) {
        core::MsgUnwired(m_messages, text(7019));
        return;
    }
    vur::DateRecord d;
    d.Day = std::int16_t(boxes[0]->text().toInt());
    d.Month = std::int16_t(boxes[1]->text().toInt());
    d.Year = std::int16_t(boxes[2]->text().toInt());
    d.Hour = d.Minute = 0;
    d.Second = 0;
    if (!hooks.pickDate(d))
        return;
    boxes[0]->setText(QString::number(d.Day));
    boxes[1]->setText(QString::number(d.Month));
    boxes[2]->setText(QString::number(d.Year));
}

void SchedulerWindow::paintWindowAlone()
{
    const bool hidden = hooks.mainWindowVisible && !hooks.mainWindowVisible();
    QPalette p = m_windowAlone->palette();
    p.setColor(QPalette::Button, hidden ? QColor(255, 128, 128) : QColor(128, 255, 128));
    p.setColor(QPalette::Window, p.color(QPalette::Button));
    m_windowAlone->setPalette(p);
}

void SchedulerWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        cmdClose_Click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool SchedulerWindow::event(QEvent *e)
{
    if (e->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) {
        cmdClose_Click();
        e->accept();
        return true;
    }
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show) {
        applyToolTips(this, m_params, m_texts);
        enabling();
        paintWindowAlone();
    }
    return QWidget::event(e);
}

void SchedulerWindow::closeEvent(QCloseEvent *event)
{
    StoreSchedulerSettings();
    saveWorkingCopy();
    if (isVisible())
        storePlace();
    event->accept();
    if (hooks.closed)
        hooks.closed();
}

} // namespace qor::obslist
