/*
 * Draws the logbook report from top to bottom through a ReportSink, which both measures the texts
 * and receives them. The rows share one cursor, `y`: run() writes the title line, then looks up
 * each wanted entry and hands it to entry(), which lowers the cursor row by row. The cursor step
 * comes before the row's text, because it may open a new page and move `y` to its top.
 */
#include "logbook/logbookpdf.h"

#include <QLocale>
#include <QStringList>

#include "core/uitexts.h"

namespace qor::logbook {

namespace {

class Layout {
public:
    Layout(const LogbookPdfInput &in, const core::UiTexts &texts, ReportSink &sink)
        : m_in(in), m_texts(texts), m_sink(sink), W(in.letter ? kLetterWidth : kA4Width),
          H(in.letter ? kLetterHeight : kA4Height), M(W / 18)
    {
    }

    // A failed lookup ends the report with its number in lookupError; the entries drawn before it
    // stay and are counted.
    ReportOutcome run()
    {
        m_sink.newPage();
        m_page = 1;
        const float y0 = H - M - 16;
        const QString title = m_texts.text(7626);
        m_sink.text(PdfFont::Regular, 16, (W - m_sink.textWidth(PdfFont::Regular, 16, title)) / 2, y0, title);
        m_sink.text(PdfFont::Regular, 10, M, y0, m_texts.text(6631) + m_in.version);
        const QString date = FormatEntryDate(m_in.nowLocal, m_in.dateFormat);
        m_sink.text(PdfFont::Regular, 10, W - M - m_sink.textWidth(PdfFont::Regular, 10, date), y0, date);
        pageNumber(PdfFont::Oblique, 9);
        // On A4, M is 595.276 / 18 = 33.07, y0 is 792.82 and the cursor starts at 743.21.
        y = y0 - 1.5f * M;
        ReportOutcome out;
        for (const std::int32_t id : m_in.ids) {
            if (m_in.only != -1 && m_in.only != id)
                continue;
            LogbookEntry e;
            LogbookNotes notes{};
            const int r = m_in.lookup ? m_in.lookup(id, e, notes) : 7536;
            if (r) {
                out.lookupError = r;
                break;
            }
            entry(e, NotesText(notes));
            ++out.entries;
        }
        out.pages = m_page;
        return out;
    }

private:
    void pageNumber(PdfFont font, float size)
    {
        const QString t = QStringLiteral("Page ") + QString::number(m_page);
        m_sink.text(font, size, (W - m_sink.textWidth(font, size, t)) / 2, M, t);
    }
    // The number of the new page is written at once. `y` restarts at H - 1.2 M, or 802.2 on A4, so
    // a row position taken before this call no longer holds.
    void pageBreak()
    {
        ++m_page;
        m_sink.newPage();
        pageNumber(PdfFont::Oblique, 8);
        y = H - 1.2f * M;
    }
    // At a size of 10 the step is 14 points. Rows stay above 2 M, clear of the page number at M.
    void newLine()
    {
        y -= 1.4f * fs;
        if (y <= 2 * M)
            pageBreak();
    }
    float width9(PdfFont f, const QString &t) { return m_sink.textWidth(f, 9, t); }
    // W / 2 - M is the room from the left margin to the middle and also from the middle to the
    // right margin (264.57 points on A4), so one test serves either column.
    bool fitsHalf(const QString &label, const QString &value) { return width9(PdfFont::Regular, label + value) <= W / 2 - M; }
    void labelled(float x, PdfFont labelFont, const QString &label, const QString &value)
    {
        m_sink.text(labelFont, 9, x, y, label);
        m_sink.text(PdfFont::Regular, 9, x + width9(labelFont, label), y, value);
    }
    // A pair of rows: the second on the first's line at W / 2 when `beside`.
    void pair(PdfFont font, const QString &l1, const QString &v1, const QString &l2, const QString &v2)
    {
        newLine();
        labelled(M, font, l1, v1);
        if (fitsHalf(l1, v1) && fitsHalf(l2, v2)) {
            labelled(W / 2, font, l2, v2);
        } else {
            newLine();
            labelled(M, font, l2, v2);
        }
    }
    void plain(float x, const QString &t) { m_sink.text(PdfFont::Regular, 9, x, y, t); }

    void entry(const LogbookEntry &e, const QString &notes)
    {
        const std::int16_t df = m_in.dateFormat;
        // Breaks early enough for at least two rows to follow the box: from just above 99.2 on A4
        // they fall near 85 and 71, over the limit of 66.1.
        if (y <= 3 * M)
            pageBreak();
        const float BW = W - 2 * M, BH = 14;
        m_sink.headerBox(M, y, BW, BH);
        fs = 10;
        QString dates = m_texts.text(7602) + FormatEntryDate(e.obsStart, df);
        // A new entry gets -1000 here, which means no end and prints nothing.
        if (e.obsEnd > 0)
            dates += QStringLiteral("    ") + m_texts.text(7603) + FormatEntryDate(e.obsEnd, df);
        m_sink.text(PdfFont::Bold, 10, M + 5, y + 4, dates);
        const QString kind = m_texts.text(e.obsType == 1 ? 7604 : 7605);
        m_sink.text(PdfFont::Bold, 10, M + BW - m_sink.textWidth(PdfFont::Bold, 10, kind) - 5, y + 4, kind);
        const QString tag = FieldText(e.obsTag);
        if (!tag.isEmpty()) {
            newLine();
            labelled(M, PdfFont::Bold, m_texts.text(8595), tag);
        }
        pair(PdfFont::Oblique, m_texts.text(7606), FieldText(e.observerName), m_texts.text(7607), FieldText(e.obsLocation));
        pair(PdfFont::Bold, m_texts.text(7608), FieldText(e.targetObject), m_texts.text(7609), FieldText(e.targetName));

        const QString type = m_in.typeNames && e.objectType >= 0 ? m_in.typeNames(e.objectType) : QString();
        bool row10 = false;
        if (!type.isEmpty()) {
            newLine();
            plain(M, m_texts.text(7610) + type);
            row10 = true;
        }
        // Codes 0 to 87 cover the 88 constellations; -1 is the mark for none.
        const QString constellation = e.constellation >= 0 && e.constellation <= 87 && m_in.constellationName
                                          ? m_in.constellationName(e.constellation)
                                          : QString();
        if (!constellation.isEmpty()) {
            if (row10) {
                plain(W / 2, m_texts.text(7611) + constellation);
            } else {
                newLine();
                plain(M, m_texts.text(7611) + constellation);
            }
        }
        bool row12 = false;
        // -1000 marks a missing position. row12 records that the left half is taken, so magnitude
        // and size go beside the position instead of on their own row.
        if (e.ra > -1000) {
            newLine();
            plain(M, QStringLiteral("AD : ") + FormatEntryRa(e.ra) + QStringLiteral("   DE : ") + FormatEntryDe(e.de));
            row12 = true;
        }
        const QString size = FieldText(e.objectSize);
        if (e.magnitude > -1000 || !size.isEmpty()) {
            QString t;
            if (e.magnitude > -1000)
                t = m_texts.text(7614) + QLocale().toString(e.magnitude, 'g', 15) + QStringLiteral("    ");
            if (!size.isEmpty())
                t += m_texts.text(7615) + size;
            if (row12) {
                plain(W / 2, t);
            } else {
                newLine();
                plain(M, t);
            }
        }
        halfPair(7616, FieldText(e.mountDesc), 7617, FieldText(e.scopeDesc));
        halfPair(7618, FieldText(e.cameraDesc), 7619, FieldText(e.filterDesc));
        const QString eyepiece = FieldText(e.eyepieceDesc);
        if (!eyepiece.isEmpty()) {
            newLine();
            plain(M, m_texts.text(7620) + eyepiece);
        }
        const QString seeing = m_in.seeingNames && e.seeing >= 0 ? m_in.seeingNames(e.seeing) : QString();
        bool row19 = false;
        if (!seeing.isEmpty()) {
            newLine();
            plain(M, m_texts.text(7621) + seeing);
            row19 = true;
        }
        if (e.moonPhase >= 0) {
            const QString t = m_texts.text(7622) + QString::number(e.moonPhase) + QLatin1Char('%');
            if (row19) {
                plain(W / 2, t);
            } else {
                newLine();
                plain(M, t);
            }
        }
        const QString weather = FieldText(e.weather);
        if (!weather.isEmpty()) {
            // Further weather lines start at xc, under the first line's text and not under its
            // label.
            const QString label = m_texts.text(7623);
            const float xc = M + width9(PdfFont::Regular, label);
            const QStringList parts = weather.split(QStringLiteral("\r\n"));
            for (int i = 0; i < parts.size(); ++i) {
                newLine();
                if (i == 0)
                    plain(M, label + parts[i]);
                else
                    plain(xc, parts[i]);
            }
        }
        if (!notes.isEmpty()) {
            // wrapNotes() steps 12 points before each line; these 2 more put the first one 14
            // below, like other rows.
            y -= 0.2f * fs;
            wrapNotes(notes);
        }
        // SplitImageNames() turns a stored '/' back into ';', so the names appear as they were
        // before storage.
        const QString images = SplitImageNames(FieldText(e.images)).join(QLatin1Char(';'));
        if (!images.isEmpty()) {
            newLine();
            plain(M, m_texts.text(7625) + images);
        }
        // Leaves 42 points between entries. The cursor may fall below the foot here; the test at
        // the start of the next entry opens the page, so the last entry adds no empty one.
        y -= 3 * BH;
    }

    // Rows that share a line when the first was written and both fit a half.
    void halfPair(int label1, const QString &v1, int label2, const QString &v2)
    {
        const QString l1 = m_texts.text(label1), l2 = m_texts.text(label2);
        // An empty value takes no row here, unlike in pair(); a second value alone starts at the
        // left margin.
        bool first = false;
        if (!v1.isEmpty()) {
            newLine();
            plain(M, l1 + v1);
            first = true;
        }
        if (v2.isEmpty())
            return;
        if (first && fitsHalf(l1, v1) && fitsHalf(l2, v2)) {
            plain(W / 2, l2 + v2);
        } else {
            newLine();
            plain(M, l2 + v2);
        }
    }

    void wrapNotes(const QString &notes)
    {
        const QString label = m_texts.text(7624);
        const float indent = M + width9(PdfFont::Regular, label);
        // A width, not a position: 502.68 points on A4, which leaves 0.8 M, or 26.46, for the
        // label's indent before the right margin.
        const float limit = W - 2.8f * M;
        const QStringList paragraphs = notes.split(QStringLiteral("\r\n"));
        for (int p = 0; p < paragraphs.size(); ++p) {
            QString line = p == 0 ? label : QString();
            float x = p == 0 ? M : indent;
            for (const QString &word : paragraphs[p].split(QLatin1Char(' '))) {
                if (width9(PdfFont::Regular, line) + width9(PdfFont::Regular, word) > limit) {
                    y -= 1.2f * 10;
                    if (y <= 2 * M)
                        pageBreak();
                    plain(x, line);
                    x = indent;
                    line = word;
                } else {
                    line += word;
                }
                line += QLatin1Char(' ');
            }
            // The rest of each paragraph is drawn here, so an empty paragraph still takes a blank
            // line.
            y -= 1.2f * 10;
            if (y <= 2 * M)
                pageBreak();
            plain(x, line);
        }
    }

    const LogbookPdfInput &m_in;
    const core::UiTexts &m_texts;
    ReportSink &m_sink;
    // The constructor computes M from W, and members are initialised in the order declared, so W
    // must come before M.
    const float W, H, M;
    float y = 0, fs = 10;
    int m_page = 0;
};

} // namespace

ReportOutcome LayOutLogbookReport(const LogbookPdfInput &input, const core::UiTexts &texts, ReportSink &sink)
{
    return Layout(input, texts, sink).run();
}

} // namespace qor::logbook
