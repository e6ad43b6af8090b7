/*
 * Turns UI text numbers into finished box texts and passes them to a message sink, and turns
 * status codes into text, colour and beep on the status line. The numbered boxes first check that
 * their texts exist and fall back to the internal-error box, so a wrong number is seen rather than
 * giving a blank box. The sink decides how a box appears: the recording one only stores it, and a
 * MessageQueue may hold it back, so a return from show does not prove that the user has read it.
 */
#include "core/messages.h"
#include "core/numbertext.h"

#include "core/fileio.h"

#include <QDir>

#include <QLocale>
#include <QLoggingCategory>

namespace qor::core {

Q_LOGGING_CATEGORY(lcMessageBoxes, "qor.messages")

void ReportEmptyBox(const QString &title, const QString &text)
{
    // Text of blanks or line breaks alone counts as empty too. The report changes nothing in the
    // caller, which goes on to record the box.
    if (text.trimmed().isEmpty())
        qCWarning(lcMessageBoxes, "a message box without text (title \"%s\")", qUtf8Printable(title));
}

void RecordingMessageSink::show(MessageIcon icon, const QString &title, const QString &text)
{
    ReportEmptyBox(title, text);
    m_boxes.push_back({icon, title, text, Ok});
}

MessageButton RecordingMessageSink::ask(MessageIcon icon, const QString &title, const QString &text,
                                        int buttons, MessageButton defaultButton)
{
    ReportEmptyBox(title, text);
    m_boxes.push_back({icon, title, text, buttons});
    // Preset answers are used up in the order they were given, one per question, without checking
    // that the answer is among the buttons offered.
    if (m_answers.empty())
        return defaultButton;
    const MessageButton answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

void Messages::showInternalError(int first, int second)
{
    QString text = m_texts.text(60) + kCrLf + m_texts.text(61) + QString::number(first);
    // INT32_MIN stands for "no second number", so that 0 and negative numbers can still be
    // reported as a second one.
    if (second != INT32_MIN)
        text += QLatin1Char(' ') + m_texts.text(62) + QLatin1Char(' ') + QString::number(second);
    m_sink.show(MessageIcon::Error, title(), text);
}

void Messages::MsgInfoRes(int a)
{
    if (!m_texts.has(a))
        return showInternalError(a);
    m_sink.show(MessageIcon::Information, title(), m_texts.text(a));
}

void Messages::MsgInfoRes3(int a, int b, int c)
{
    if (!m_texts.has(a) || !m_texts.has(b) || !m_texts.has(c))
        return showInternalError(a);
    m_sink.show(MessageIcon::Information, title(),
                m_texts.text(a) + kCrLf + m_texts.text(b) + kCrLf + m_texts.text(c));
}

void Messages::MsgInfoText(const QString &free)
{
    m_sink.show(MessageIcon::Information, title(), free);
}

void Messages::MsgRes(int a, int flag)
{
    if (!m_texts.has(a))
        return showInternalError(a);
    m_sink.show(iconFor(flag), title(), m_texts.text(a));
}

void Messages::MsgText(const QString &free, int flag)
{
    m_sink.show(iconFor(flag), title(), free);
}

void Messages::MsgRes2(int a, int b, int flag)
{
    // Both numbers are named even when only one of them lacks its text.
    if (!m_texts.has(a) || !m_texts.has(b))
        return showInternalError(a, b);
    m_sink.show(iconFor(flag), title(), m_texts.text(a) + kCrLf + m_texts.text(b));
}

void Messages::MsgResText(int a, const QString &free, int flag)
{
    if (!m_texts.has(a))
        return showInternalError(a);
    m_sink.show(iconFor(flag), title(), m_texts.text(a) + kCrLf + free);
}

void Messages::MsgFileError(int a, const QString &path, int error, int flag)
{
    if (!m_texts.has(a))
        return showInternalError(a);
    // The path is shown with the separators of the platform, backslashes on Windows.
    m_sink.show(iconFor(flag), title(),
                m_texts.text(a) + kCrLf + QDir::toNativeSeparators(path) + kCrLf + FileErrorText(m_texts, error));
}

void Messages::MsgRes2Text(int a, const QString &free, int b, int flag)
{
    if (!m_texts.has(a) || !m_texts.has(b))
        return showInternalError(a, b);
    m_sink.show(iconFor(flag), title(), m_texts.text(a) + kCrLf + free + kCrLf + m_texts.text(b));
}

void Messages::MsgRes2TextLast(int a, int b, const QString &free, int flag)
{
    if (!m_texts.has(a) || !m_texts.has(b))
        return showInternalError(a, b);
    m_sink.show(iconFor(flag), title(), m_texts.text(a) + kCrLf + m_texts.text(b) + kCrLf + free);
}

MessageButton Messages::Ask(std::initializer_list<int> numbers, int buttons, MessageButton defaultButton,
                            MessageIcon icon)
{
    // All texts are gathered before anything is asked. The first missing number ends the call
    // after its error box, so the user never sees half a question and the caller gets
    // defaultButton as if it had been chosen.
    QStringList parts;
    for (int n : numbers) {
        if (!m_texts.has(n)) {
            showInternalError(n);
            return defaultButton;
        }
        parts << m_texts.text(n);
    }
    return m_sink.ask(icon, title(), parts.join(kCrLf), buttons, defaultButton);
}

MessageButton Messages::AskText(const QString &text, int buttons, MessageButton defaultButton,
                                MessageIcon icon)
{
    return m_sink.ask(icon, title(), text, buttons, defaultButton);
}

namespace {

// What one status code shows. The code is the entry's place in the table below, so entries must
// not be reordered or removed: code 5, for example, takes text 50 in dark red with a beep.
struct StatusCode {
    int text;      // UI text number, 0 when the code builds its own text
    int colour;    // 0 unchanged, 1 black, 2 dark red (with a beep)
};

// Codes 0 to 28.
constexpr StatusCode kStatusCodes[29] = {
    {0, 0},    {5, 0},    {4, 1},    {18, 1},   {49, 1},   {50, 2},   {88, 1},   {102, 1},
    {103, 1},  {108, 2},  {151, 1},  {152, 1},  {156, 1},  {157, 1},  {163, 1},  {282, 1},
    {292, 1},  {319, 1},  {320, 2},  {322, 2},  {326, 1},  {6884, 1}, {6886, 2}, {6887, 2},
    {6888, 1}, {6890, 2}, {6938, 2}, {7634, 1}, {7635, 1},
};

// An unset function counts as 0 degrees, since calling an empty std::function would throw. A value
// of 3.5 gives "3.5°", with the decimal separator of the user's locale.
QString degrees(const std::function<float()> &value)
{
    const float v = value ? value() : 0.0f;
    return ShortestText(v) + QChar(0x00B0);
}

} // namespace

void StatusText::SetStatusText(int code)
{
    // This range must match the size of the table, which is indexed directly by the code.
    if (code >= 0 && code <= 28) {
        const StatusCode &c = kStatusCodes[code];
        const QString name = m_texts.text(DynamicCatalogueNameText);
        QString text;
        switch (code) {
        case 0: text = CustomStatusText; break;
        // The catalogue name follows the text for these codes but comes before it for code 24;
        // code 22 does not use it.
        case 21: case 23: case 25: text = m_texts.text(c.text) + name; break;
        case 24: text = name + m_texts.text(c.text); break;
        case 27: text = m_texts.text(c.text) + degrees(ccdRotation); break;
        case 28: text = m_texts.text(c.text) + degrees(ccdGuideAngle); break;
        default: text = m_texts.text(c.text); break;
        }
        m_line.setStatusText(text);
        // Codes 0 and 1 have colour 0 and leave the line in whatever colour the previous code gave
        // it.
        if (c.colour == 1)
            m_line.setStatusColour(kStatusBlack);
        else if (c.colour == 2) {
            m_line.setStatusColour(kStatusDarkRed);
            m_line.beep();
        }
    }
    // Outside the range check, so a code such as -1 serves to repaint the line with its text and
    // colour untouched.
    m_line.repaintStatus();
}

} // namespace qor::core
