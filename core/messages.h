#pragma once
// Message boxes chosen by UI-text number, and the main window's status line by code.
// Logic never shows a box itself: it talks to a MessageSink, which the application backs
// with real Qt boxes and tests back with a RecordingMessageSink.
#include "core/uitexts.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace qor::core {

// Line break inside a box text.
inline const QString kCrLf = QStringLiteral("\r\n");

enum class MessageIcon { Information, Warning, Error, Question };

// Buttons of a question box; the values combine as flags.
enum MessageButton : int {
    NoButton = 0,
    Ok = 1,
    Cancel = 2,
    Yes = 4,
    No = 8,
    Retry = 16,
    Abort = 32,
    Ignore = 64,
};

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Shows a modal box with OK only and returns when it is closed.
    virtual void show(MessageIcon icon, const QString &title, const QString &text) = 0;
    // Shows a modal question with the given buttons and returns the one chosen.
    virtual MessageButton ask(MessageIcon icon, const QString &title, const QString &text,
                              int buttons, MessageButton defaultButton) = 0;
};

// A box whose text is empty or blank tells the user nothing: it is reported on the logging
// category "qor.messages" (the test programs turn that report into a failure).
void ReportEmptyBox(const QString &title, const QString &text);

// Remembers every box and answers questions from a preset queue (then with the default
// button). Used by tests and by headless runs.
class RecordingMessageSink : public MessageSink {
public:
    struct Box {
        MessageIcon icon;
        QString title;
        QString text;
        int buttons = Ok;
    };
    void show(MessageIcon icon, const QString &title, const QString &text) override;
    MessageButton ask(MessageIcon icon, const QString &title, const QString &text, int buttons,
                      MessageButton defaultButton) override;

    void presetAnswer(MessageButton answer) { m_answers.push_back(answer); }
    // Forgets the answers no question took.
    void dropAnswers() { m_answers.clear(); }
    const std::vector<Box> &boxes() const { return m_boxes; }
    void clear() { m_boxes.clear(); }

private:
    std::vector<Box> m_boxes;
    std::deque<MessageButton> m_answers;
};

// The message family: each member shows one modal box titled UI text 3.
// A text number without a text shows the internal-error box naming the number(s).
class Messages {
public:
    Messages(const UiTexts &texts, MessageSink &sink) : m_texts(texts), m_sink(sink) {}

    void MsgInfoRes(int a);
    void MsgInfoRes3(int a, int b, int c);
    void MsgInfoText(const QString &free);
    // flag -1: error icon; any other value: warning icon.
    void MsgRes(int a, int flag);
    void MsgText(const QString &free, int flag);
    void MsgRes2(int a, int b, int flag);
    void MsgResText(int a, const QString &free, int flag);
    void MsgRes2Text(int a, const QString &free, int b, int flag);
    void MsgRes2TextLast(int a, int b, const QString &free, int flag);
    // A failed write or read of a file: text a, the file's path, then what happened, from
    // the system's error number (FileErrorText, core/fileio.h).
    void MsgFileError(int a, const QString &path, int error, int flag);

    // A question built from UI texts joined by CR LF; a missing text shows the
    // internal-error box and answers defaultButton.
    MessageButton Ask(std::initializer_list<int> numbers, int buttons, MessageButton defaultButton,
                      MessageIcon icon = MessageIcon::Question);
    MessageButton AskText(const QString &text, int buttons, MessageButton defaultButton,
                          MessageIcon icon = MessageIcon::Question);

    const UiTexts &texts() const { return m_texts; }
    MessageSink &sink() { return m_sink; }

private:
    static MessageIcon iconFor(int flag) { return flag == -1 ? MessageIcon::Error : MessageIcon::Warning; }
    QString title() const { return m_texts.text(3); }
    void showInternalError(int first, int second = INT32_MIN);

    const UiTexts &m_texts;
    MessageSink &m_sink;
};

// Colours are 32-bit values, red in the lowest byte.
constexpr std::uint32_t kStatusBlack = 0x000000;
constexpr std::uint32_t kStatusDarkRed = 128;

// Where the status line is shown (the main window's txtLegend).
class StatusLine {
public:
    virtual ~StatusLine() = default;
    virtual void setStatusText(const QString &text) = 0;
    virtual void setStatusColour(std::uint32_t colour) = 0;
    virtual void beep() = 0;
    // Repaints the line at once, even while a long operation holds the window thread.
    virtual void repaintStatus() = 0;
};

// Status line that only remembers what it was told (tests, headless runs).
class RecordingStatusLine : public StatusLine {
public:
    void setStatusText(const QString &text) override { m_text = text; }
    void setStatusColour(std::uint32_t colour) override { m_colour = colour; }
    void beep() override { ++m_beeps; }
    void repaintStatus() override { ++m_repaints; }

    QString m_text;
    std::uint32_t m_colour = kStatusBlack;
    int m_beeps = 0;
    int m_repaints = 0;
};

class StatusText {
public:
    StatusText(const UiTexts &texts, StatusLine &line) : m_texts(texts), m_line(line) {}

    // Codes 0 to 28 set the text (and for most the colour, with a beep for warnings);
    // any code repaints.
    void SetStatusText(int code);

    // Text shown by code 0.
    QString CustomStatusText;
    // UI-text number of the dynamic catalogue's name, used by codes 21 to 25.
    int DynamicCatalogueNameText = 0;
    // Values shown by codes 27 and 28 (settings Fm_ccd_rot and Fm_ccd_g_angle).
    std::function<float()> ccdRotation;
    std::function<float()> ccdGuideAngle;

private:
    const UiTexts &m_texts;
    StatusLine &m_line;
};

} // namespace qor::core
