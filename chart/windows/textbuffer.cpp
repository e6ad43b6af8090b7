/*
 * Gives the chart a hidden child panel that holds a plain-text editor and a column of three
 * buttons. The editor is the sole store of the text, so whatever the user types or deletes in it
 * is what text() and the copy button return. Appending works while the panel is hidden; opening
 * and closing go through ToggleTextBuffer, which also hands the focus to the chart and reports the
 * new state.
 */
#include "chart/windows/textbuffer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace qor::chart {

TextBuffer::TextBuffer(QWidget *chart) : QWidget(chart)
{
    setObjectName(QStringLiteral("txtBufferPanel"));
    // Without its own background a child widget lets the chart show through the margins and
    // between the buttons.
    setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("txtBuffer"));
    layout->addWidget(m_text, 1);
    auto *buttons = new QVBoxLayout;
    const char *names[3] = {"cmdBufferCopy", "cmdBufferClear", "cmdBufferClose"};
    const char *captions[3] = {"C", "E", "X"};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QPushButton(QString::fromLatin1(captions[i]), this);
        b->setObjectName(QString::fromLatin1(names[i]));
        b->setFixedWidth(24);
        buttons->addWidget(b);
        // i is captured by value, so each button keeps its own number. Close can use the toggle
        // because a button can be clicked only while the panel is visible.
        connect(b, &QPushButton::clicked, this, [this, i] {
            if (i == 0)
                QGuiApplication::clipboard()->setText(m_text->toPlainText());
            else if (i == 1)
                m_text->clear();
            else
                ToggleTextBuffer();
        });
    }
    layout->addLayout(buttons);
    // An explicit hide keeps the panel closed when the chart is shown later; otherwise it would
    // appear together with its parent.
    hide();
}

// Replaces the whole document each time, which also drops the editor's undo history. "a" followed
// by "b" gives two lines, and an empty text added to a filled buffer adds an empty line.
void TextBuffer::AppendToTextBuffer(const QString &text)
{
    if (m_text->toPlainText().isEmpty())
        m_text->setPlainText(text);
    else
        m_text->setPlainText(m_text->toPlainText() + QStringLiteral("\n") + text);
    // setPlainText puts the cursor back at the start; moving it to the end scrolls the newest line
    // into view.
    m_text->moveCursor(QTextCursor::End);
}

QString TextBuffer::text() const { return m_text->toPlainText(); }

void TextBuffer::ToggleTextBuffer()
{
    if (isVisible()) {
        hide();
    } else {
        // The width is read at each opening, so the panel fits a chart resized while it was
        // closed.
        setGeometry(0, 0, parentWidget()->width(), 90);
        show();
        raise();
    }
    // Keys typed next must reach the chart and not the editor, after opening as well as after
    // closing.
    parentWidget()->setFocus();
    if (toggled)
        toggled(isVisible());
}

} // namespace qor::chart
