/*
 * Edits three lines of text and one corner choice held in the settings store. showPageTexts
 * refills the controls through prepare and then runs the window modally. Typing and clear() change
 * only the controls; accept collects them into a PageTexts and hands it to StorePageTexts, while
 * Cancel goes to QDialog's own reject() and leaves the store alone.
 */
#include "output/windows/pagetextsdialog.h"

#include "core/settings/paramstore.h"
#include "core/uitexts.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qor::output {

using core::IntKey;

PageTextsDialog::PageTextsDialog(core::ParamStore &params, const core::UiTexts &texts, QWidget *parent)
    : QDialog(parent), m_params(params), m_texts(texts)
{
    setObjectName(QStringLiteral("fmPageSteupText"));
    setModal(true);
    setWindowTitle(texts.text(5266));

    // The three lines inside a frame, the corners laid out as on a page.
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("Shape1"));
    frame->setFrameShape(QFrame::Box);
    auto *linesLayout = new QVBoxLayout(frame);
    for (int i = 0; i < 3; ++i) {
        auto *e = new QLineEdit;
        e->setObjectName(QStringLiteral("txtText(%1)").arg(i));
        e->setMaxLength(PageTextMaxLength);
        e->setMinimumWidth(420);
        // Sends the box's events through eventFilter, which selects the text on focus.
        e->installEventFilter(this);
        linesLayout->addWidget(e);
        m_lines[std::size_t(i)] = e;
    }
    auto *corners = new QGridLayout;
    const int captions[3] = {5267, 5268, 5269};
    for (int i = 0; i < 3; ++i) {
        auto *o = new QRadioButton(texts.text(captions[i]));
        o->setObjectName(QStringLiteral("optTextPos(%1)").arg(i));
        m_corners[std::size_t(i)] = o;
    }
    // The index is the stored corner number, not the reading order: 1 is top left, 2 top right and
    // 0 bottom left. The bottom right cell stays empty.
    corners->addWidget(m_corners[1], 0, 0);
    corners->addWidget(m_corners[2], 0, 1);
    corners->addWidget(m_corners[0], 1, 0);

    m_ok = new QPushButton(QStringLiteral("OK"));
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    m_clear = new QPushButton(texts.text(5271));
    m_clear->setObjectName(QStringLiteral("cmdClear"));
    m_clear->setAutoDefault(false);
    m_cancel = new QPushButton(texts.text(5270));
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &PageTextsDialog::accept);
    connect(m_clear, &QPushButton::clicked, this, [this] { clear(); });
    connect(m_cancel, &QPushButton::clicked, this, &PageTextsDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_clear);
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(corners);
    layout->addLayout(buttons);
}

void PageTextsDialog::prepare()
{
    const bool tips = m_params.get(IntKey::Display_tooltips_help) == 1;
    const auto tip = [&](QWidget *w, int number) { w->setToolTip(tips ? m_texts.text(number) : QString()); };
    for (QLineEdit *e : m_lines)
        tip(e, 1597);
    tip(m_corners[0], 1594);
    tip(m_corners[1], 1595);
    tip(m_corners[2], 1596);
    tip(m_ok, 1599);
    tip(m_clear, 1598);
    tip(m_cancel, 1593);
    const PageTexts t = PageTextsFromSettings(m_params);
    // The corner indexes the array unchecked, so PageTextsFromSettings has to return 0, 1 or 2.
    m_corners[std::size_t(t.corner)]->setChecked(true);
    // A stored line longer than PageTextMaxLength is shown cut, and OK then stores the cut text.
    for (int i = 0; i < 3; ++i)
        m_lines[std::size_t(i)]->setText(t.lines[std::size_t(i)].left(PageTextMaxLength));
}

void PageTextsDialog::showPageTexts()
{
    prepare();
    exec();
}

// The selection waits for the event loop because the mouse press that follows the focus change
// would place the cursor and undo it. The box is the timer's context, so nothing runs if it is
// destroyed first.
bool PageTextsDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A box that receives the focus selects its whole text (after the click that gave it).
    if (event->type() == QEvent::FocusIn)
        if (auto *e = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, e, [e] { e->selectAll(); });
    // The event is passed on, so the box still handles its focus normally.
    return QDialog::eventFilter(watched, event);
}

void PageTextsDialog::clear()
{
    // Nothing is stored until OK.
    for (QLineEdit *e : m_lines)
        e->clear();
}

void PageTextsDialog::accept()
{
    PageTexts t;
    for (int i = 0; i < 3; ++i)
        t.lines[std::size_t(i)] = m_lines[std::size_t(i)]->text();
    // The last button needs no test: with top right checked, the first two fail and 2 remains.
    // Lines emptied by clear() are passed on as empty strings.
    t.corner = m_corners[0]->isChecked() ? 0 : (m_corners[1]->isChecked() ? 1 : 2);
    StorePageTexts(m_params, t);
    QDialog::accept();
}

} // namespace qor::output
