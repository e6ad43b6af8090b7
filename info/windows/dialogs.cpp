/*
 * Implements a read-only text window, a month calendar control, a modal date and time dialog built
 * around that calendar, and a tool window for the chart's centre and field. The calendar widget
 * paints a MonthCalendar model and passes clicks to it, and the date dialog reads its answer back
 * from that same model. The dialog works on a caller's exchange record, which open() attaches and
 * accept() or reject() answers. The field window keeps a snapshot of the field settings, moves it
 * forward when a view is accepted, and writes it back on Close. Lengths handed to the model and to
 * the place storage are in twips, 15 to a pixel.
 */
#include "info/windows/dialogs.h"
#include "core/fileio.h"
#include "core/fonts.h"

#include "core/textcodec.h"
#include "core/windowplacement.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace qor::info {

using core::IntKey;
using core::SngKey;

namespace {

constexpr double kTwips = 15.0; // twips a pixel

} // namespace

// ---------------------------------------------------------------- fmTextInformation

TextInformationWindow::TextInformationWindow(core::ParamStore &settings, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_settings(settings)
{
    setObjectName(QStringLiteral("fmTextInformation"));
    setWindowTitle(QStringLiteral("Text Information"));
    auto *l = new QVBoxLayout(this);
    // The placeholder text stays until the first showText(), which replaces the whole content.
    m_text = new QPlainTextEdit(QStringLiteral("Text1"), this);
    m_text->setObjectName(QStringLiteral("txtInfo"));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont f = core::ProgramFont(QStringLiteral("Courier New"), core::FontKind::Mono);
    f.setPointSizeF(8.25);
    m_text->setFont(f);
    l->addWidget(m_text);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    l->addWidget(ok, 0, Qt::AlignHCenter);
    connect(ok, &QPushButton::clicked, this, &TextInformationWindow::ok);
    // 6885 by 3255 twips come out as 459 by 217 pixels. The default size is set first, so that the
    // stored place is applied to a window that already has its size.
    resize(int(6885 / kTwips), int(3255 / kTwips));
    core::RestoreWindowPlace(*this, settings, SngKey::Textinformation_left, SngKey::Textinformation_top, kTwips);
}

// Replaces whatever an earlier call left, so one window serves for successive texts. The window is
// shown last, with caption and text already in place.
void TextInformationWindow::showText(const QString &caption, const QStringList &lines)
{
    m_text->clear();
    setWindowTitle(caption);
    m_text->setPlainText(lines.join(QStringLiteral("\r\n")));
    show();
}

// Gives the lines separated by a plain LF: the text edit takes each CR LF pair as one paragraph
// break and writes it back as LF.
QString TextInformationWindow::text() const
{
    return m_text->toPlainText();
}

// Shared by the OK button and Escape. The place is stored while the window is still on screen;
// hiding keeps the object, so showText() can bring it back.
void TextInformationWindow::ok()
{
    core::StoreWindowPlace(*this, m_settings, SngKey::Textinformation_left, SngKey::Textinformation_top, kTwips);
    hide();
}

void TextInformationWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        ok();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Splits on LF and strips a CR from the end of each piece, so both line end styles work. For
// example CR LF, "A" CR LF, CR LF, "B" CR LF gives "A", "", "B": the leading empty line goes, the
// inner one stays. A file of nothing but line ends returns true with no lines.
bool ReadDistanceInformation(const QString &path, QStringList &lines)
{
    // Cleared before the read, so a false return leaves an empty list and not the lines of an
    // earlier call.
    lines.clear();
    // The computation writes at most 500 lines of under 128 bytes: a file far larger is no
    // distance note, refused unread.
    constexpr qint64 kMaxDistanceNoteBytes = qint64(1) << 20;
    QByteArray bytes;
    if (core::ReadRegularFile(path, bytes, kMaxDistanceNoteBytes) != core::FileReadStatus::Read)
        return false;
    const QString text = core::decodeAnsiText(bytes);
    QStringList raw = text.split(QLatin1Char('\n'));
    // Splitting text that ends in LF yields one extra empty piece. Just that one is removed here;
    // further empty lines at the end are kept.
    if (!raw.isEmpty() && raw.last().isEmpty())
        raw.removeLast(); // the file's final line end
    // The loop variable is a copy, so cutting the CR does not touch the split list.
    for (QString line : raw) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // The test on the result list being empty is what limits the skipping to the top: once a
        // line is stored, later empty lines pass.
        if (lines.isEmpty() && line.isEmpty())
            continue; // leading empty lines are dropped
        lines << line;
    }
    return true;
}

// When the note can't be read the window is left as it was, neither emptied nor shown.
void ShowDistanceInformation(const QString &workFolder, TextInformationWindow &window, const core::UiTexts &texts)
{
    QStringList lines;
    if (!ReadDistanceInformation(workFolder + QStringLiteral("/vur.adi"), lines))
        return;
    window.showText(texts.text(6909), lines);
}

// ---------------------------------------------------------------- stCalendar

CalendarWidget::CalendarWidget(QWidget *parent)
    : QWidget(parent), m_model(QDate::currentDate().year(), QDate::currentDate().month(), QDate::currentDate().day())
{
    setObjectName(QStringLiteral("stCal"));
    // Indexed by mark bit in paintEvent: bit 0 takes the first colour, bit 3 the last.
    m_markColours = {QColor(255, 0, 255), QColor(255, 0, 0), QColor(0, 255, 255), QColor(0, 255, 0)};
    setMinimumSize(7 * 24, 7 * 18);
}

// The names must stay the same as those in loadProperties(), which finds the values by them. The
// mark colours are not part of the saved set.
void CalendarWidget::saveProperties(std::function<void(const QString &, int)> write) const
{
    write(QStringLiteral("ViewHeaderCell"), m_viewHeaderCell);
    write(QStringLiteral("ViewDayCell"), m_viewDayCell);
    write(QStringLiteral("ViewSelCell"), m_viewSelCell);
    write(QStringLiteral("ViewHeaderChar"), m_model.ViewHeaderChar());
    write(QStringLiteral("ViewHeaderLang"), m_model.ViewHeaderLang());
    write(QStringLiteral("ViewEmptyCell"), m_viewEmptyCell);
    write(QStringLiteral("SelectionType"), m_model.SelectionType());
    write(QStringLiteral("cYear"), m_model.cYear());
    write(QStringLiteral("cMonth"), m_model.cMonth());
    write(QStringLiteral("cDay"), m_model.cDay());
}

// The fallback values for the four cell styles repeat the member initialisers in the class, so a
// missing property gives the same look as a new control. A missing date part falls back to today.
void CalendarWidget::loadProperties(const std::function<int(const QString &, int)> &read)
{
    const QDate today = QDate::currentDate();
    m_viewHeaderCell = read(QStringLiteral("ViewHeaderCell"), 2);
    m_viewDayCell = read(QStringLiteral("ViewDayCell"), 0);
    m_viewSelCell = read(QStringLiteral("ViewSelCell"), 1);
    m_viewEmptyCell = read(QStringLiteral("ViewEmptyCell"), 3);
    // The model is replaced as a whole, so the header, selection and size settings have to follow;
    // set before this line they would be lost.
    m_model = MonthCalendar(read(QStringLiteral("cYear"), today.year()), read(QStringLiteral("cMonth"), today.month()),
                            read(QStringLiteral("cDay"), today.day()));
    m_model.setViewHeaderChar(read(QStringLiteral("ViewHeaderChar"), 2));
    m_model.setViewHeaderLang(read(QStringLiteral("ViewHeaderLang"), 2));
    m_model.setSelectionType(read(QStringLiteral("SelectionType"), 0));
    // The new model has not been told the widget's size, and no resize event follows from loading,
    // so the size is passed by hand.
    m_model.resize(width() * kTwips, height() * kTwips);
    update();
}

// The model measures in twips: a width of 168 pixels reaches it as 2520. paintEvent() divides by
// the same factor, so the two must change together.
void CalendarWidget::resizeEvent(QResizeEvent *event)
{
    m_model.resize(width() * kTwips, height() * kTwips);
    QWidget::resizeEvent(event);
}

void CalendarWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const double cw = m_model.cellWidth() / kTwips, ch = m_model.cellHeight() / kTwips;
    const QColor white(255, 255, 255), grey(192, 192, 192), dark(128, 128, 128), cyan(0, 128, 128);
    // Paints one cell in a numbered style: 0 white, 1 cyan with a white outline, 2 dark with a
    // grey border, 3 plain grey, 4 and 5 bevelled. The style numbers come from the view
    // properties, and the state of the cell merely selects which property is used.
    auto drawStyle = [&](const QRectF &r, int style, const QString &text) {
        const QRectF inner = r.adjusted(1, 1, -1, -1);
        QColor textColour = Qt::black;
        switch (style) {
        case 0: p.fillRect(inner, white); break;
        case 1: p.fillRect(inner, cyan); p.setPen(white); p.drawRect(r); textColour = white; break;
        case 2: p.fillRect(r, grey); p.fillRect(inner, dark); textColour = white; break;
        case 3: p.fillRect(inner, grey); textColour = white; break;
        case 4: case 5: {
            p.fillRect(r, grey);
            // Style 5 is light at the top and left and dark at the bottom and right, so it looks
            // raised; style 4 swaps the two colours and looks sunken.
            p.setPen(style == 5 ? white : dark);
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.setPen(style == 5 ? dark : white);
            p.drawLine(r.topRight(), r.bottomRight());
            p.drawLine(r.bottomLeft(), r.bottomRight());
            break;
        }
        // An unknown style number leaves the cell with the window background and no text.
        default: return;
        }
        p.setPen(textColour);
        p.drawText(r, Qt::AlignCenter, text.trimmed());
    };
    for (int i = 0; i < MonthCalendar::kCells; ++i) {
        // Cells run row by row, seven to a row: index 16 is column 2, row 2. Each origin is
        // rounded from the exact product, so with a cell width of 24.3 column 2 starts at 49 (from
        // 48.6) and rounding errors don't add up across the row.
        const QRectF cell(std::round(cw * (i % 7)), std::round(ch * (i / 7)), std::round(cw), std::round(ch));
        switch (m_model.cellState(i)) {
        case MonthCalendar::Header: drawStyle(cell, m_viewHeaderCell, m_model.cellText(i)); break;
        case MonthCalendar::Empty: drawStyle(cell, m_viewEmptyCell, QString()); break;
        case MonthCalendar::Day: drawStyle(cell, m_viewDayCell, m_model.cellText(i)); break;
        // The selected cell is drawn one pixel smaller on each side, which leaves a thin rim of
        // background around it.
        case MonthCalendar::Selected: drawStyle(cell.adjusted(1, 1, -1, -1), m_viewSelCell, m_model.cellText(i)); break;
        }
        // The low four bits are corner marks, clockwise from the top left. A value of 5 has bits 0
        // and 2 set and so marks the top left and bottom right corners. They are painted after the
        // cell, otherwise its fill would cover them.
        const std::int16_t marks = m_model.cellMarks(i);
        // A mark takes 15 percent of the cell: in a cell of 24 by 18 pixels it is 4 by 3, from 3.6
        // and 2.7.
        const double pw = std::round(0.15 * cw), ph = std::round(0.15 * ch);
        const QPointF corners[4] = {{cell.left() + 3, cell.top() + 3},
                                    {cell.left() + cw - pw - 3, cell.top() + 3},
                                    {cell.left() + cw - pw - 3, cell.top() + ch - ph - 3},
                                    {cell.left() + 3, cell.top() + ch - ph - 3}};
        for (int b = 0; b < 4; ++b)
            if (marks & (1 << b))
                p.fillRect(QRectF(corners[b], QSizeF(pw, ph)), m_markColours[std::size_t(b)]);
    }
}

void CalendarWidget::mousePressEvent(QMouseEvent *event)
{
    // The model's callback has no captures and gets its context through a void pointer, so the
    // widget and the event travel in this local struct. It lives on the stack and is valid just
    // until this handler returns.
    struct Ctx {
        CalendarWidget *w;
        QMouseEvent *e;
    } ctx{this, event};
    const MonthCalendar::Click c = m_model.press(
        event->position().x() * kTwips, event->position().y() * kTwips,
        [](void *p, int day) {
            auto *c = static_cast<Ctx *>(p);
            // The handler's true cancels the click; with no handler set the answer is false and
            // the click goes ahead.
            return c->w->dayClicked ? c->w->dayClicked(int(c->e->button()), c->e->modifiers(), day) : false;
        },
        &ctx);
    update();
    // Emitted after press() has returned, so a receiver that reads the model finds it with the
    // click already handled.
    if (c.selChanged)
        emit SelChanged();
}

// ---------------------------------------------------------------- fmDateTime

DateTimeDialog::DateTimeDialog(const core::ParamStore &settings, const core::UiTexts &texts, const core::Clock &clock,
                               double siteZone, const char *theoryPath, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_texts(texts), m_clock(clock), m_siteZone(siteZone)
{
    setObjectName(QStringLiteral("fmDateTime"));
    setWindowTitle(texts.text(486));
    auto *outer = new QVBoxLayout(this);
    auto *dateFrame = new QGroupBox(QStringLiteral("Date"), this);
    dateFrame->setObjectName(QStringLiteral("fraDate"));
    auto *dl = new QGridLayout(dateFrame);
    m_month = new QComboBox(dateFrame);
    m_month->setObjectName(QStringLiteral("cmbMonth"));
    // Month captions are texts 5083 to 5094. The list index is the month less one, which
    // showDate() and the activated handler both count on.
    for (int m = 1; m <= 12; ++m)
        m_month->addItem(texts.text(5082 + m));
    m_year = new QComboBox(dateFrame);
    m_year->setObjectName(QStringLiteral("cmbYear"));
    int last = 2100;
    DateTimeYearRange(settings.get(IntKey::Solsys_planetary_pos) != 0, theoryPath, m_firstYear, last);
    // The years are consecutive from m_firstYear, so index and year differ by that constant.
    // showDate() computes the index from it; a gap in the list would select a wrong year.
    for (int y = m_firstYear; y <= last; ++y)
        m_year->addItem(QString::number(y));
    m_calendar = new CalendarWidget(dateFrame);
    m_calendar->model().setViewHeaderLang(1);
    dl->addWidget(m_month, 0, 0);
    dl->addWidget(m_year, 0, 1);
    dl->addWidget(m_calendar, 1, 0, 1, 2);
    outer->addWidget(dateFrame);

    m_timeFrame = new QGroupBox(texts.text(487), this);
    m_timeFrame->setObjectName(QStringLiteral("fraTime"));
    auto *tl = new QHBoxLayout(m_timeFrame);
    const char *units[3] = {"h", "m", "s"};
    for (int i = 0; i < 3; ++i) {
        auto *c = new QComboBox(m_timeFrame);
        c->setObjectName(QStringLiteral("cmbTime%1").arg(i));
        // The entries start at 0 and step by 1, so an index is the hour, minute or second itself
        // and accept() can pass the indices on. Minutes and seconds are padded to two digits,
        // hours are not.
        for (int v = 0; v < (i == 0 ? 24 : 60); ++v)
            c->addItem(i == 0 ? QString::number(v) : QString::number(v).rightJustified(2, QLatin1Char('0')));
        m_time[std::size_t(i)] = c;
        tl->addWidget(c);
        auto *zero = new QPushButton(QString::fromLatin1(units[i]), m_timeFrame);
        zero->setObjectName(QStringLiteral("imgZero%1").arg(QLatin1Char("HMS"[i])));
        // The list is the connection's context object, so the connection ends with it. The loop
        // variable is captured by value, which ties each button to its own list.
        connect(zero, &QPushButton::clicked, c, [c] { c->setCurrentIndex(0); });
        tl->addWidget(zero);
    }
    auto *zeroAll = new QPushButton(QStringLiteral("0"), m_timeFrame);
    zeroAll->setObjectName(QStringLiteral("imgZero"));
    connect(zeroAll, &QPushButton::clicked, this, [this] {
        for (QComboBox *c : m_time)
            c->setCurrentIndex(0);
    });
    tl->addWidget(zeroAll);
    outer->addWidget(m_timeFrame);

    auto *buttons = new QHBoxLayout;
    auto *now = new QPushButton(QStringLiteral("!"), this);
    now->setObjectName(QStringLiteral("cmdNow"));
    auto *nowDate = new QPushButton(QStringLiteral("D"), this);
    nowDate->setObjectName(QStringLiteral("cmdNowOnlyDate"));
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOk"));
    auto *cancel = new QPushButton(texts.text(488), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton *b : {now, nowDate, ok, cancel})
        buttons->addWidget(b);
    outer->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &DateTimeDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &DateTimeDialog::reject);
    // Shared by the two "now" buttons. The date-only button doesn't keep the time lists as they
    // are but sets them to 0:00:00, since showDate() is told to write the time in both cases.
    // Without an attached exchange nothing happens.
    auto takeNow = [this](bool withTime) {
        if (!m_exchange)
            return;
        DateTimeShown s = DateTimeNow(m_clock, *m_exchange, m_settings.get(IntKey::Date_local_time), m_siteZone,
                                      m_settings.get(SngKey::Date_time_zone));
        if (!withTime)
            s.hour = s.minute = s.second = 0;
        showDate(s, true);
    };
    connect(now, &QPushButton::clicked, this, [takeNow] { takeNow(true); });
    connect(nowDate, &QPushButton::clicked, this, [takeNow] { takeNow(false); });
    // The activated signal comes from the user's choice and not from setCurrentIndex(), so
    // showDate() can set the lists without running these handlers.
    connect(m_month, &QComboBox::activated, this, [this](int i) {
        m_calendar->model().setCMonth(i + 1);
        m_calendar->update();
    });
    connect(m_year, &QComboBox::activated, this, [this](int i) {
        // The year is taken from the entry's text, so this handler doesn't depend on the first
        // year.
        m_calendar->model().setCYear(m_year->itemText(i).toInt());
        m_calendar->update();
    });
    const bool tips = settings.get(IntKey::Display_tooltips_help) != 0;
    struct Tip {
        QWidget *w;
        int text;
    } list[] = {{m_calendar, 1185}, {m_year, 1750}, {m_month, 1751}, {m_time[0], 1186}, {m_time[1], 1187},
                {m_time[2], 1188},  {now, 1189},    {nowDate, 2429}, {ok, 1190},        {cancel, 1191}};
    for (const Tip &t : list)
        t.w->setToolTip(tips ? texts.text(t.text) : QString());
}

// Brings the calendar and the lists to one date. With withTime false the time lists keep their
// earlier values.
void DateTimeDialog::showDate(const DateTimeShown &s, bool withTime)
{
    // Month and year before the day: the calendar resets a day above 28 on a month change.
    MonthCalendar &c = m_calendar->model();
    c.setCMonth(s.month);
    m_month->setCurrentIndex(s.month - 1);
    c.setCYear(s.year);
    c.setCDay(s.day);
    // With a first year of 1900, 2024 is index 124. A year outside the list still goes to the
    // calendar, while the year list stays where it was.
    const int index = s.year - m_firstYear;
    if (index >= 0 && index < m_year->count())
        m_year->setCurrentIndex(index);
    if (withTime) {
        m_time[0]->setCurrentIndex(s.hour);
        m_time[1]->setCurrentIndex(s.minute);
        m_time[2]->setCurrentIndex(s.second);
    }
    m_calendar->update();
}

// Attaches the record and fills the controls but doesn't show the dialog; run() does that. The
// pointer is kept, so the record must live until it is detached or replaced.
void DateTimeDialog::open(DateTimeExchange &exchange)
{
    m_exchange = &exchange;
    m_timeFrame->setVisible(exchange.DateOnly == 0);
    showDate(DateTimeOnOpen(exchange), exchange.DateOnly == 0);
}

// Blocks in exec() until accept() or reject() has written the answer. The pointer is dropped
// afterwards, because the caller's record may not outlive the call.
void DateTimeDialog::run(DateTimeExchange &exchange)
{
    open(exchange);
    exec();
    m_exchange = nullptr;
}

// Takes the date from the calendar model, not from the month and year lists, since the day exists
// just there. The answer is written before the base class ends the modal loop.
void DateTimeDialog::accept()
{
    if (m_exchange) {
        const MonthCalendar &c = m_calendar->model();
        AcceptDateTime(*m_exchange, c.cDay(), c.cMonth(), c.cYear(), m_time[0]->currentIndex(),
                       m_time[1]->currentIndex(), m_time[2]->currentIndex());
    }
    QDialog::accept();
}

// Cancel, Escape and the dialog's close box all arrive here, because QDialog sends the last two to
// reject(). The mark is what turns the result of EditDateTime() to false.
void DateTimeDialog::reject()
{
    if (m_exchange)
        m_exchange->Cancelled = -1;
    QDialog::reject();
}

// The result is read from the exchange and not from exec(): true means that Cancelled is 0 once
// the dialog has closed.
bool EditDateTime(DateTimeExchange &exchange, const core::ParamStore &settings, const core::UiTexts &texts,
                  const core::Clock &clock, double siteZone, const char *theoryPath, QWidget *parent)
{
    DateTimeDialog dialog(settings, texts, clock, siteZone, theoryPath, parent);
    dialog.run(exchange);
    return exchange.Cancelled == 0;
}

// ---------------------------------------------------------------- fmField

namespace {
// Four groups of three boxes: right ascension, declination, field X and field Y. The position in
// this table is shared by the constructor, fill(), apply(), the tooltips and the Enter handling,
// so a change of order has to be made in all of them.
const char *const kFieldBoxes[12] = {"txtRAh",          "txtRAm",          "txtRAs",          "txtDEd",
                                     "txtDEm",          "txtDEs",          "txtFieldValueXd", "txtFieldValueXm",
                                     "txtFieldValueXs", "txtFieldValueYd", "txtFieldValueYm", "txtFieldValueYs"};
}

FieldWindow::FieldWindow(core::ParamStore &settings, const core::UiTexts &texts, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_settings(settings), m_texts(texts)
{
    setObjectName(QStringLiteral("fmField"));
    setWindowTitle(texts.text(124));
    auto *g = new QGridLayout(this);
    const int captions[4] = {120, 121, 122, 123};
    const char *units[4][3] = {{"h", "m", "s"}, {"°", "m", "s"}, {"°", "m", "s"}, {"°", "m", "s"}};
    for (int row = 0; row < 4; ++row) {
        g->addWidget(new QLabel(texts.text(captions[row]), this), row, 0);
        for (int k = 0; k < 3; ++k) {
            auto *b = new QLineEdit(this);
            // Row and part map to the table as row * 3 + k: row 2, part 1 is entry 7,
            // txtFieldValueXm.
            b->setObjectName(QString::fromLatin1(kFieldBoxes[row * 3 + k]));
            b->installEventFilter(this);
            // Boxes go in the odd columns 1, 3 and 5, with their unit labels to the right in 2, 4
            // and 6.
            g->addWidget(b, row, 1 + 2 * k);
            g->addWidget(new QLabel(QString::fromUtf8(units[row][k]), this), row, 2 + 2 * k);
        }
    }
    auto *applyButton = new QPushButton(texts.text(312), this);
    applyButton->setObjectName(QStringLiteral("cmdFieldDefApply"));
    auto *close = new QPushButton(texts.text(119), this);
    close->setObjectName(QStringLiteral("cmdFieldDefClose"));
    g->addWidget(applyButton, 4, 1, 1, 3);
    g->addWidget(close, 4, 4, 1, 3);
    connect(applyButton, &QPushButton::clicked, this, &FieldWindow::apply);
    connect(close, &QPushButton::clicked, this, &FieldWindow::closeField);
    core::RestoreWindowPlace(*this, settings, SngKey::Field_left, SngKey::Field_top, kTwips);
    const bool tips = settings.get(IntKey::Display_tooltips_help) == 1;
    // The lookup is by object name, so it must come after the loop that creates and names the
    // boxes. Tooltip texts run from 1019 to 1030 in table order.
    for (int i = 0; i < 12; ++i)
        fieldBox(kFieldBoxes[i])->setToolTip(tips ? texts.text(1019 + i) : QString());
    applyButton->setToolTip(tips ? texts.text(1043) : QString());
    close->setToolTip(tips ? texts.text(1044) : QString());
}

// Gives null for a name that no child line edit bears. The callers here use the result unchecked,
// so a name in the table has to match one set in the constructor.
QLineEdit *FieldWindow::fieldBox(const char *name) const
{
    return findChild<QLineEdit *>(QString::fromLatin1(name));
}

// The snapshot is taken at opening, so closing without an accepted Apply puts back the settings
// found here.
void FieldWindow::showField()
{
    m_snapshot = ReadFieldSettings(m_settings);
    show();
    fill();
}

void FieldWindow::fill()
{
    if (!hooks.fill)
        return;
    const chart::FieldWindowContent c = hooks.fill();
    const QString values[12] = {c.raH, c.raM, c.raS, c.deD, c.deM, c.deS,
                                c.widthD, c.widthM, c.widthS, c.heightD, c.heightM, c.heightS};
    for (int i = 0; i < 12; ++i)
        fieldBox(kFieldBoxes[i])->setText(values[i]);
    // Entries 9 to 11 are the height boxes; they are switched as a group.
    for (int i = 9; i < 12; ++i)
        fieldBox(kFieldBoxes[i])->setEnabled(c.heightEnabled);
    if (c.focusFieldWidthDegrees)
        fieldBox("txtFieldValueXd")->setFocus();
    // Remembers which settings the boxes now stand for, so that followView() can tell a real
    // change from a repeated call.
    m_shown = ReadFieldSettings(m_settings);
    m_shownSquare = m_settings.get(IntKey::Field_square) != 0;
}

// Refills the boxes just when the settings differ from those last shown. Without that test, a call
// with nothing new would wipe out what the user is typing. The snapshot moves too, so Close no
// longer goes back to the older view.
void FieldWindow::followView()
{
    const FieldValues now = ReadFieldSettings(m_settings);
    const bool square = m_settings.get(IntKey::Field_square) != 0;
    if (!isVisible() || (now == m_shown && square == m_shownSquare))
        return;
    m_snapshot = now;
    fill();
}

void FieldWindow::apply()
{
    FieldBoxes b;
    // The pointers follow the order of kFieldBoxes; entry i of one belongs to entry i of the
    // other.
    QString *parts[12] = {&b.raH, &b.raM, &b.raS, &b.deD, &b.deM, &b.deS, &b.xD, &b.xM, &b.xS, &b.yD, &b.yM, &b.yS};
    for (int i = 0; i < 12; ++i)
        *parts[i] = fieldBox(kFieldBoxes[i])->text();
    // The settings are written before the hook runs, since it takes no arguments. If it refuses
    // the view, the snapshot stays at the last accepted one and closeField() writes that back.
    WriteFieldSettings(m_settings, FieldValuesFromBoxes(b, m_settings.get(IntKey::Field_square) != 0));
    if (hooks.applyView && hooks.applyView())
        m_snapshot = ReadFieldSettings(m_settings);
}

// Used by the Close button, Escape and the close box. Values from a refused Apply are undone by
// the snapshot; after an accepted one the snapshot equals the applied view, so nothing changes.
void FieldWindow::closeField()
{
    core::StoreWindowPlace(*this, m_settings, SngKey::Field_left, SngKey::Field_top, kTwips);
    hide();
    m_settings.set(IntKey::Field_displayed_at_launch, 0);
    WriteFieldSettings(m_settings, m_snapshot);
}

void FieldWindow::closeEvent(QCloseEvent *event)
{
    // A window already hidden by closeField() or unloadWindow() is not closed a second time; that
    // would set the launch mark back to 0 after unloadWindow() had set it to 1.
    if (isVisible())
        closeField();
    QWidget::closeEvent(event);
}

void FieldWindow::unloadWindow()
{
    core::StoreWindowPlace(*this, m_settings, SngKey::Field_left, SngKey::Field_top, kTwips);
    m_settings.set(IntKey::Field_displayed_at_launch, 1);
    hide();
}

void FieldWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        closeField();
        return;
    }
    // A key that the main commands don't take goes on to the base class, so normal key handling is
    // kept.
    if (!hooks.keys.run(event->key()))
        QWidget::keyPressEvent(event);
}

bool FieldWindow::eventFilter(QObject *watched, QEvent *event)
{
    auto *b = qobject_cast<QLineEdit *>(watched);
    if (b && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, b, &QLineEdit::selectAll);
    if (b && event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter moves along the box's group, then to Apply.
            for (int i = 0; i < 12; ++i) {
                if (b->objectName() == QString::fromLatin1(kFieldBoxes[i])) {
                    // The remainder tells the place in the group: from entry 3 Enter goes to entry
                    // 4, from entry 5, the last of its three, it goes to Apply.
                    if (i % 3 < 2)
                        fieldBox(kFieldBoxes[i + 1])->setFocus();
                    else
                        findChild<QPushButton *>(QStringLiteral("cmdFieldDefApply"))->setFocus();
                    // The key is consumed, so the line edit doesn't handle Enter as well.
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qor::info
