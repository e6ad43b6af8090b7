#pragma once
// txtBuffer: the text buffer shown over the top of the chart with its three buttons (copy
// to the clipboard, clear, close). The B key appends the cursor read-out to it.
#include <QWidget>
#include <functional>

class QPlainTextEdit;

namespace qor::chart {

class TextBuffer : public QWidget {
public:
    explicit TextBuffer(QWidget *chart);

    // The text becomes the buffer's when it is empty, else is appended after CR LF; the
    // buffer is not shown by this call.
    void AppendToTextBuffer(const QString &text);
    // Shows the buffer at the top of the chart, or hides it; the chart gets the focus.
    void ToggleTextBuffer();
    QString text() const;
    // Called after the toggle with the new state (the menu entry's check mark).
    std::function<void(bool shown)> toggled;

private:
    QPlainTextEdit *m_text = nullptr;
};

} // namespace qor::chart
