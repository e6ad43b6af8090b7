/*
 * Builds and runs the window of star-catalogue options, and the small progress window of an index
 * rebuild. The constructor creates the controls once, mostly from the tick and band-group tables,
 * and fill() loads them from the parameter store when the dialog is shown. Edits stay in the
 * controls until accept() stores them, except for band choices that bandChosen() writes at the
 * click. A rebuild hides the dialog and hands its piece call to an IndexRebuildRunner, whose
 * signals drive the progress window. The runner and that window share one cancel flag, owned by
 * the dialog.
 */
#include "options/windows/staradvanceddialog.h"
#include "core/unwired.h"

#include "vur/publishedstars.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

namespace qor::options {

using core::IntKey;
using core::StrKey;

namespace {

// Names of two dynamic properties: the tab a control belongs to, kept as text ("-1" for the
// buttons common to all tabs), and the focus policy it gets back while that tab is current.
const char *const kTag = "tag";
const char *const kTabStopPolicy = "tabStopPolicy";

// Has to run before refreshTabStops() first reaches the control: the policy saved is the one found
// now, and a call made later could save NoFocus for good. Controls without a tag are left alone by
// refreshTabStops().
void tag(QWidget *w, int tab)
{
    w->setProperty(kTag, QString::number(tab));
    w->setProperty(kTabStopPolicy, static_cast<int>(w->focusPolicy()));
}

} // namespace

// ---- Progress window --------------------------------------------------------------------------

RebuildProgressWindow::RebuildProgressWindow(const core::UiTexts &texts, std::int16_t &cancelRequested,
                                             QWidget *parent)
    : QWidget(parent, Qt::Tool), m_cancel(cancelRequested)
{
    setObjectName(QStringLiteral("fmMessage"));
    auto *layout = new QVBoxLayout(this);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("lblMsg"));
    m_label->setMinimumWidth(360);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("barProgress"));
    m_bar->setRange(0, 100);
    auto *cancel = new QPushButton(texts.text(297), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    layout->addWidget(cancel, 0, Qt::AlignRight);
    // Only raises the flag, held by reference from the dialog. The window stays open until the
    // runner signals that it has ended.
    connect(cancel, &QPushButton::clicked, this, [this] { m_cancel = -1; });
}

void RebuildProgressWindow::setProgress(const QString &label, int percent)
{
    // The percentage must stay within 0 to 100, as QProgressBar ignores a value outside its range
    // and would keep the former position.
    m_label->setText(label);
    m_bar->setValue(percent);
}

void RebuildProgressWindow::keyPressEvent(QKeyEvent *event)
{
    // A plain QWidget has none of QDialog's Escape handling, so the key is caught here and does
    // the same as the Cancel button.
    if (event->key() == Qt::Key_Escape) {
        m_cancel = -1;
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- Dialog -----------------------------------------------------------------------------------

StarAdvancedDialog::StarAdvancedDialog(core::ParamStore &params, core::Messages &messages, OptionsFlags &flags,
                                       QWidget *parent)
    : QDialog(parent), m_params(params), m_messages(messages), m_flags(flags)
{
    setObjectName(QStringLiteral("fmOptionsStarAdvanced"));
    setWindowTitle(text(704));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTabOptStarAdv"));
    // The Tab key stays among the current tab's controls; Ctrl+Tab still changes tabs.
    m_tabs->setFocusPolicy(Qt::NoFocus);
    m_tabs->tabBar()->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_tabs);
    // The position is the tab number used by the tables and the tags. A double ampersand shows as
    // one, since a single one would mark a shortcut letter; entry 10 is empty because its caption
    // comes from the text table.
    static const char *const captions[kStarAdvancedTabCount] = {
        "Guide Star", "USNO", "Tycho-2", "Hipparcos", "UCAC 1 && 2", "UCAC 3", "UCAC4", "NOMAD",
        "PPMXL",      "WDS",  "",        "Gliese",    "CMC15",       "URAT1",  "Gaia"};
    std::array<QGridLayout *, kStarAdvancedTabCount> grids{};
    // Next free row of each tab's grid, carried on from the ticks to the rebuild buttons: after
    // three ticks in rows 0 to 2, a rebuild button goes to row 3.
    std::array<int, kStarAdvancedTabCount> rows{};
    for (int t = 0; t < kStarAdvancedTabCount; ++t) {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("tabStarAdv(%1)").arg(t));
        grids[t] = new QGridLayout(page);
        m_tabs->addTab(page, t == 10 ? text(6728) : QLatin1String(captions[t]));
    }

    // The position in this table is also the index in m_ticks and in the ticks of
    // StarAdvancedValues, so fill(), shownValues() and setToolTips() all rely on the same order.
    const auto &ticks = StarAdvancedTicks();
    for (int i = 0; i < kStarAdvancedTickCount; ++i) {
        auto *c = new QCheckBox(text(ticks[i].caption));
        c->setObjectName(QLatin1String(ticks[i].name));
        tag(c, ticks[i].tab);
        grids[ticks[i].tab]->addWidget(c, rows[ticks[i].tab]++, 0, 1, 2);
        m_ticks[i] = c;
    }

    // Asterisms.
    {
        QGridLayout *g = grids[10];
        auto *l1 = new QLabel(text(7057));
        l1->setObjectName(QStringLiteral("lblAsterisms1"));
        m_asterismSize = new QLineEdit;
        m_asterismSize->setObjectName(QStringLiteral("txtAsterismSize"));
        tag(m_asterismSize, 10);
        auto *l2 = new QLabel(text(7058));
        l2->setObjectName(QStringLiteral("lblAsterisms2"));
        g->addWidget(l1, 0, 0);
        g->addWidget(m_asterismSize, 0, 1);
        g->addWidget(l2, 0, 2);
        rows[10] = 1;
    }

    const auto &groups = StarAdvancedBandGroups();
    for (int gi = 0; gi < kStarAdvancedBandGroupCount; ++gi) {
        const StarAdvancedBandGroup &g = groups[gi];
        auto *frame = new QGroupBox(text(g.frameCaption));
        // The first three letters of the group's name are replaced: a group "optBand" would get
        // the frame "fraBand".
        frame->setObjectName(QStringLiteral("fra") + QLatin1String(g.name).mid(3));
        auto *fg = new QGridLayout(frame);
        auto *bg = new QButtonGroup(this);
        bg->setObjectName(QLatin1String(g.name));
        m_groups[gi] = bg;
        int row = 0;
        auto addOption = [&](int index, const QString &caption) {
            auto *r = new QRadioButton(caption);
            r->setObjectName(QStringLiteral("%1(%2)").arg(QLatin1String(g.name)).arg(index));
            tag(r, g.tab);
            // The button's id is the band index itself, the number that is loaded, stored and
            // passed to bandChosen().
            bg->addButton(r, index);
            fg->addWidget(r, row++, 0);
            return r;
        };
        for (int b = 0; b < g.bands.size(); ++b) {
            // A heading takes a row but no id, so rows and ids drift apart: 2MASS is at row 0,
            // bands 0 to 2 at rows 1 to 3, USNO-B at row 4 and band 3 at row 5.
            if (gi == 1 && (b == 0 || b == 3)) { // PPMXL: the 2MASS and USNO-B bands
                auto *l = new QLabel(b == 0 ? QStringLiteral("2MASS:") : QStringLiteral("USNO-B:"));
                fg->addWidget(l, row++, 0);
            }
            addOption(b, g.bands[b]);
        }
        // A negative firstAvailable marks a group without the two extra options and their Set
        // buttons.
        if (g.firstAvailable >= 0) {
            for (int k = 0; k < 2; ++k) {
                const int index = k == 0 ? g.firstAvailable : g.compound;
                addOption(index, text(k == 0 ? 7849 : 7850));
                auto *set = new QPushButton(text(7844));
                set->setObjectName(QLatin1String(k == 0 ? g.prioritiesButton : g.compoundButton));
                // Without this, a button that has the focus would take the Enter key away from OK.
                set->setAutoDefault(false);
                tag(set, g.tab);
                // addOption() has already moved on to the next row, so row - 1 puts the button
                // beside its option.
                fg->addWidget(set, row - 1, 1);
                connect(set, &QPushButton::clicked, this, [this, gi, k, caption = set->text()] {
                    // Tested at the click and not at construction, because the hooks are filled in
                    // after the dialog is built.
                    if (!hooks.compoundMagnitudes) {
                        unwired(caption);
                        return;
                    }
                    hooks.compoundMagnitudes(StarAdvancedBandGroups()[gi].catalogue, k == 0 ? 1 : 2);
                });
            }
            // idClicked comes from the user's clicks and not from setChecked(), which is why
            // fill() calls bandChosen() itself. This connection precedes the one to
            // refreshTabStops(), so the Set buttons are already enabled or disabled when the tab
            // stops are worked out.
            connect(bg, &QButtonGroup::idClicked, this, [this, gi](int id) { bandChosen(gi, id); });
        }
        connect(bg, &QButtonGroup::idClicked, this, [this] { refreshTabStops(); });
        // The frame stands to the right of the ticks and spans more rows than they use, so its
        // height is not forced on a single row: four ticks give a span of 6, none a span of 3.
        grids[g.tab]->addWidget(frame, 0, 2, std::max(rows[g.tab], 1) + 2, 1);
    }

    for (const auto &[tab, name, caption] :
         {std::tuple{8, "cmdPPMXLrebuildIndex", 7149}, std::tuple{12, "cmdCMC15rebuildIndex", 8248}}) {
        auto *b = new QPushButton(text(caption));
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        tag(b, tab);
        grids[tab]->addWidget(b, rows[tab]++, 0);
        const IndexCatalogue which = tab == 8 ? IndexCatalogue::Ppmxl : IndexCatalogue::Cmc15;
        connect(b, &QPushButton::clicked, this, [this, which, c = b->text()] { rebuildIndex(which, c); });
    }
    // rowCount() is one past the last used row; giving that empty row the stretch keeps the
    // controls at the top.
    for (QGridLayout *g : grids)
        g->setRowStretch(g->rowCount(), 1);
    // The tab bar's scroll arrows are its own tool buttons and carry no tag, so they are taken out
    // of the Tab order once, here.
    for (QToolButton *scroll : m_tabs->tabBar()->findChildren<QToolButton *>())
        scroll->setFocusPolicy(Qt::NoFocus);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("OK"));
    m_ok->setObjectName(QStringLiteral("cmdOk"));
    m_ok->setDefault(true);
    tag(m_ok, -1);
    m_cancel = new QPushButton(text(297));
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cancel->setAutoDefault(false);
    tag(m_cancel, -1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &StarAdvancedDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &StarAdvancedDialog::reject);
    // Connected only now because adding the first tab already emits currentChanged, and
    // refreshTabStops() needs m_ok.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { refreshTabStops(); });

    // The PPMXL accelerator comes from the computation library, on the folders that a chart
    // request would give it.
    hooks.ppmxlPiece = [](const RebuildPiece &p, std::int32_t &error) {
        return vur::ComputePpmxlAccelerator(p.lastCall, p.zone, p.band, p.part, error);
    };
    // Only the zone and the last-call mark are passed on here; the PPMXL call also takes band and
    // part. Both defaults can be replaced after construction.
    hooks.cmc15Piece = [](const RebuildPiece &p, std::int32_t &error) {
        return vur::ComputeCmc15Accelerator(p.lastCall, p.zone, error);
    };
}

StarAdvancedDialog::~StarAdvancedDialog() = default;

QString StarAdvancedDialog::text(int number) const
{
    return m_messages.texts().text(number);
}

void StarAdvancedDialog::unwired(const QString &caption)
{
    core::MsgUnwired(m_messages, core::PlainCaption(caption));
}

void StarAdvancedDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    fill();
}

void StarAdvancedDialog::fill()
{
    const StarAdvancedValues v = LoadStarAdvanced(m_params);
    for (int i = 0; i < kStarAdvancedTickCount; ++i)
        m_ticks[i]->setChecked(v.ticks[i] == 1);
    for (int gi = 0; gi < kStarAdvancedBandGroupCount; ++gi) {
        // The value loaded must be an id of the group, as button() returns null for any other.
        m_groups[gi]->button(v.bands[gi])->setChecked(true);
        // The stored choice sets the Set buttons exactly as a click would.
        if (StarAdvancedBandGroups()[gi].firstAvailable >= 0)
            bandChosen(gi, v.bands[gi]);
    }
    m_asterismSize->setText(v.asterismSize);
    setToolTips();
    // Comes last because the checked options decide which buttons are tab stops.
    refreshTabStops();
}

// Valid only for groups with a firstAvailable option, since the others have no Set buttons to
// find. A choice marked storedAtOnce goes straight to the store and so remains after Cancel.
void StarAdvancedDialog::bandChosen(int group, int index)
{
    const StarAdvancedBandGroup &g = StarAdvancedBandGroups()[group];
    const BandChoice c = ChooseBandOption(g, index);
    findChild<QPushButton *>(QLatin1String(g.prioritiesButton))->setEnabled(c.prioritiesEnabled);
    findChild<QPushButton *>(QLatin1String(g.compoundButton))->setEnabled(c.compoundEnabled);
    if (c.storedAtOnce) {
        m_params.set(g.key, static_cast<std::int16_t>(index));
        m_flags.OptionsRecomputePending = -1;
    }
}

void StarAdvancedDialog::refreshTabStops()
{
    // The focus moves to OK first, so that it is not left on a control of a tab no longer shown.
    m_ok->setFocus();
    const QString current = QString::number(m_tabs->currentIndex());
    for (QWidget *w : findChildren<QWidget *>()) {
        const QVariant t = w->property(kTag);
        if (!t.isValid())
            continue;
        const bool stop = t.toString() == current || t.toString() == QLatin1String("-1");
        w->setFocusPolicy(stop ? static_cast<Qt::FocusPolicy>(w->property(kTabStopPolicy).toInt()) : Qt::NoFocus);
    }
    // Has to follow the loop above, which has just given every option of the current tab its
    // policy back. Only the checked option of a group then remains a tab stop.
    for (QButtonGroup *g : m_groups)
        for (QAbstractButton *b : g->buttons())
            if (!b->isChecked())
                b->setFocusPolicy(Qt::NoFocus);
}

void StarAdvancedDialog::setToolTips()
{
    const bool on = m_params.get(IntKey::Display_tooltips_help) != 0;
    // Number 0, or help switched off, sets an empty text and so removes an earlier tip.
    auto tip = [&](QWidget *w, int number) { w->setToolTip(on && number ? text(number) : QString()); };
    tip(m_ok, 1118);
    tip(m_cancel, 1119);
    tip(m_asterismSize, 2141);
    tip(findChild<QWidget *>(QStringLiteral("cmdPPMXLrebuildIndex")), 2169);
    tip(findChild<QWidget *>(QStringLiteral("cmdCMC15rebuildIndex")), 2340);
    for (int i = 0; i < kStarAdvancedTickCount; ++i)
        tip(m_ticks[i], StarAdvancedTicks()[i].toolTip);
    for (int gi = 0; gi < kStarAdvancedBandGroupCount; ++gi) {
        const StarAdvancedBandGroup &g = StarAdvancedBandGroups()[gi];
        for (QAbstractButton *b : m_groups[gi]->buttons()) {
            const int id = m_groups[gi]->id(b);
            int number = 0;
            // The two extra options are tested before the band list. An id beyond bandTips keeps
            // number 0 and gets no tip.
            if (id == g.firstAvailable)
                number = 2304;
            else if (id == g.compound)
                number = 2305;
            else if (id < static_cast<int>(g.bandTips.size()))
                number = g.bandTips[static_cast<std::size_t>(id)];
            tip(b, number);
        }
    }
}

StarAdvancedValues StarAdvancedDialog::shownValues() const
{
    StarAdvancedValues v;
    for (int i = 0; i < kStarAdvancedTickCount; ++i)
        v.ticks[i] = m_ticks[i]->isChecked() ? 1 : 0;
    // checkedId() is -1 when nothing is checked; that is stored as band 0.
    for (int gi = 0; gi < kStarAdvancedBandGroupCount; ++gi)
        v.bands[gi] = std::max(0, m_groups[gi]->checkedId());
    v.asterismSize = m_asterismSize->text();
    return v;
}

void StarAdvancedDialog::accept()
{
    // The flag is raised but never lowered here, so a recomputation already pending from a band
    // click survives an OK that changes nothing.
    if (StoreStarAdvanced(shownValues(), m_params))
        m_flags.OptionsRecomputePending = -1;
    QDialog::accept();
}

void StarAdvancedDialog::rebuildIndex(IndexCatalogue catalogue, const QString &caption)
{
    // A copy, because it is moved into the runner below; moving the hook itself would leave
    // nothing for the next rebuild.
    RebuildPieceCall call = catalogue == IndexCatalogue::Cmc15 ? hooks.cmc15Piece : hooks.ppmxlPiece;
    if (!call) {
        unwired(caption);
        return;
    }
    // The runner is kept after it ends, so its outcome is tested and not just its presence.
    // Replacing it during a run would destroy it at work.
    if (m_runner && m_runner->outcome() == IndexRebuildRunner::Outcome::Running)
        return;
    const RebuildTexts t = RebuildTextsOf(catalogue);
    // Any answer but Yes returns before a folder is set or a window hidden.
    if (m_messages.sink().ask(core::MessageIcon::Warning, text(t.title), text(7148), core::Yes | core::No,
                              core::No) != core::Yes)
        return;
    // The piece calls carry no paths, so the library must be given its folders before the runner
    // starts.
    if (catalogue == IndexCatalogue::Ppmxl)
        vur::UsePpmxlFolders(m_params.get(StrKey::Ppmxl_path).toStdString(),
                             (m_params.get(StrKey::Catalog_path) + QStringLiteral("/vur.ppi")).toStdString());
    else
        vur::UseCmc15Folders(m_params.get(StrKey::Cmc15_path).toStdString(),
                             (m_params.get(StrKey::Catalog_path) + QStringLiteral("/vur.cmi")).toStdString());

    // Read before hiding, to centre the progress window where the dialog stood: around (500, 400),
    // a window of 380 by 100 goes to (310, 350).
    const QRect where = geometry();
    hide();
    if (auto *owner = qobject_cast<QDialog *>(parentWidget()))
        owner->hide();
    if (hooks.putWindowsAside)
        hooks.putWindowsAside();
    // Made at the first rebuild and reused. It has no Qt parent, so this pointer is its only
    // owner.
    if (!m_progress)
        m_progress = std::make_unique<RebuildProgressWindow>(m_messages.texts(), m_cancelRequested);
    m_progress->setWindowTitle(text(t.caption));
    m_progress->setProgress(QString(), 0);
    // The size must be settled before the move, which uses width and height.
    m_progress->adjustSize();
    m_progress->move(where.center() - QPoint(m_progress->width() / 2, m_progress->height() / 2));
    m_progress->show();
    m_progress->activateWindow();
    m_progress->setFocus();

    m_runner = std::make_unique<IndexRebuildRunner>(catalogue, RebuildPieces(catalogue, text(7152)), std::move(call),
                                                    m_messages, m_cancelRequested);
    // Both connections precede start(), so no early signal is missed.
    connect(m_runner.get(), &IndexRebuildRunner::progress, m_progress.get(), &RebuildProgressWindow::setProgress);
    connect(m_runner.get(), &IndexRebuildRunner::ended, m_progress.get(), &QWidget::hide);
    m_runner->start();
}

} // namespace qor::options
