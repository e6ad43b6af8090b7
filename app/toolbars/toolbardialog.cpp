#include "app/toolbars/toolbardialog.h"

#include "app/toolbars/toolbars.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qor::app {

namespace {

// The design in twips, 15 to a pixel: buttons of 375 in steps of 480 from 120, frames 30
// outside them.
constexpr int px(int twips) { return twips / 15; }

} // namespace

ToolBarDialog::ToolBarDialog(QToolBar *tbMain, ToolBarIconFlagArray &iconFlags, std::vector<std::int16_t> &editFlags,
                             const core::ParamStore &params, const core::UiTexts &texts, QWidget *parent)
    : QDialog(parent), m_bar(tbMain), m_iconFlags(iconFlags), m_edit(editFlags), m_params(params), m_texts(texts)
{
    setObjectName(QStringLiteral("fmToolbar"));
    setWindowTitle(texts.text(5912));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QWidget;
    grid->setObjectName(QStringLiteral("picGrid"));
    grid->setFixedSize(px(120 + 10 * 480), px(120 + 8 * 480));
    for (int i = 0; i < kToolBarDialogButtons; ++i) {
        const int x = px(120 + (i % 10) * 480), y = px(120 + (i / 10) * 480);
        auto *frame = new QFrame(grid);
        frame->setObjectName(QStringLiteral("shpTb(%1)").arg(i));
        frame->setGeometry(x - px(30), y - px(30), px(435), px(435));
        frame->setStyleSheet(QStringLiteral("QFrame { border: 2px solid rgb(0, 192, 0); }"));
        auto *b = new QToolButton(grid);
        b->setObjectName(QStringLiteral("cmdTb(%1)").arg(i));
        b->setGeometry(x, y, px(375), px(375));
        b->setIconSize(QSize(px(375) - 4, px(375) - 4));
        b->setFocusPolicy(Qt::StrongFocus);
        b->installEventFilter(this);
        connect(b, &QToolButton::clicked, this, [this, i] { toggle(i); });
        m_buttons[i] = b;
        m_frames[i] = frame;
    }
    layout->addWidget(grid);
    m_legend = new QLineEdit;
    m_legend->setObjectName(QStringLiteral("txtButtonLegend"));
    m_legend->setReadOnly(true);
    layout->addWidget(m_legend);
    auto *row = new QHBoxLayout;
    auto *all = new QPushButton(texts.text(793));
    all->setObjectName(QStringLiteral("cmdDisplayAll"));
    auto *none = new QPushButton(texts.text(794));
    none->setObjectName(QStringLiteral("cmdDisplayNone"));
    auto *defaults = new QPushButton(texts.text(792));
    defaults->setObjectName(QStringLiteral("cmdDefault"));
    for (QPushButton *b : {all, none, defaults}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    layout->addLayout(row);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("cmdOk"));
    auto *cancel = new QPushButton(texts.text(791));
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setAutoDefault(false);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
    connect(all, &QPushButton::clicked, this, [this] { setAll(1); });
    connect(none, &QPushButton::clicked, this, [this] { setAll(0); });
    connect(defaults, &QPushButton::clicked, this, [this] {
        SetDefaultToolBarIcons(m_edit, m_iconFlags, false);
        showFrames();
    });
    connect(ok, &QPushButton::clicked, this, &ToolBarDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &ToolBarDialog::reject);
}

void ToolBarDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    activate();
}

void ToolBarDialog::activate()
{
    const bool tips = m_params.get(core::IntKey::Display_tooltips_help) != 0;
    const std::pair<const char *, int> fixed[] = {{"txtButtonLegend", 1275}, {"cmdDisplayAll", 1276},
                                                  {"cmdDisplayNone", 1277},  {"cmdDefault", 1278},
                                                  {"cmdOk", 1279},           {"cmdCancel", 1280}};
    for (const auto &[name, number] : fixed)
        findChild<QWidget *>(QLatin1String(name))->setToolTip(tips ? m_texts.text(number) : QString());

    const QList<QAction *> actions = m_bar->actions();
    m_usedSlots = 0;
    m_slotAction.assign(static_cast<std::size_t>(actions.size()) + 1, -1);
    if (m_edit.size() < m_slotAction.size())
        m_edit.resize(m_slotAction.size(), 0);
    for (int b = 0; b < actions.size(); ++b) {
        if (actions[b]->isSeparator() || m_usedSlots >= kToolBarDialogButtons)
            continue;
        const int n = ++m_usedSlots;
        m_slotAction[static_cast<std::size_t>(n)] = b;
        m_edit[static_cast<std::size_t>(n)] = n < static_cast<int>(m_iconFlags.size()) ? m_iconFlags[std::size_t(n)] : 0;
    }
    for (int i = 0; i < kToolBarDialogButtons; ++i) {
        const bool used = i < m_usedSlots;
        m_buttons[i]->setVisible(used);
        if (used) {
            // Picture i + 1 of the bar's image list: the bar's rank i + 1 shows that picture.
            QAction *a = actions[m_slotAction[static_cast<std::size_t>(i) + 1]];
            m_buttons[i]->setIcon(a->icon());
            m_buttons[i]->setToolTip(tips ? a->toolTip() : QString());
        } else {
            m_buttons[i]->setToolTip(QString());
        }
    }
    m_legend->clear();
    showFrames();
}

void ToolBarDialog::showFrames()
{
    for (int i = 0; i < kToolBarDialogButtons; ++i)
        m_frames[i]->setVisible(i < m_usedSlots && m_edit[static_cast<std::size_t>(i) + 1] == 1);
}

void ToolBarDialog::toggle(int index)
{
    std::int16_t &flag = m_edit[static_cast<std::size_t>(index) + 1];
    flag = flag != 0 ? 0 : 1;
    showFrames();
}

void ToolBarDialog::setAll(int value)
{
    for (int n = 1; n <= m_usedSlots; ++n)
        m_edit[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(value);
    showFrames();
}

bool ToolBarDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        for (int i = 0; i < m_usedSlots; ++i)
            if (watched == m_buttons[i])
                m_legend->setText(m_bar->actions()[m_slotAction[static_cast<std::size_t>(i) + 1]]->toolTip());
    }
    return QDialog::eventFilter(watched, event);
}

void ToolBarDialog::accept()
{
    for (int n = 1; n <= m_usedSlots && n < static_cast<int>(m_iconFlags.size()); ++n)
        m_iconFlags[static_cast<std::size_t>(n)] = m_edit[static_cast<std::size_t>(n)];
    ApplyToolBarVisibility(m_bar, m_iconFlags);
    QDialog::accept();
}

} // namespace qor::app
