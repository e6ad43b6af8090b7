/*
 * Carries the transit database from HTML to the text of vur.etd in three stages. TransitIndexLines
 * flattens the index page through libxml2, and ReadTransitIndex picks the numbered stars with
 * their links out of those lines. ReadTransitStarPage then fills one record from a star's page by
 * searching the raw text for fixed markers, without a parser, so it depends on the exact markup.
 * TransitCatalogueText writes the records last; a dataCount of -1 is what tells it to leave a star
 * out.
 */
#include "catalogues/transitpages.h"

#include <QUrl>
#include <cmath>
#include <cstring>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include "vur/vur.h"

namespace qor::catalogues {

namespace {

// Must stay the same as the link text that collectLines composes, single quote included, because
// ReadTransitIndex recognises star lines by it.
const QString kLinkMarker = QStringLiteral("href='etd.php?STARNAME=");
constexpr int kMaxHtmlBytes = 64 << 20;

// simplified() turns each run of white space into one blank, so the text holds no tab and cannot
// be mistaken for the tabs that collectLines puts between parts.
QString nodeText(xmlNode *node)
{
    xmlChar *content = xmlNodeGetContent(node);
    const QString text = content ? QString::fromUtf8(reinterpret_cast<const char *>(content)).simplified() : QString();
    xmlFree(content);
    return text;
}

// Depth-first search that returns the first star link in document order. It recurses, so it stops
// after 64 levels; a row whose link lies deeper is treated as ordinary text.
xmlNode *starLink(xmlNode *node, int depth = 0)
{
    for (xmlNode *n = node; n && depth < 64; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrcasecmp(n->name, BAD_CAST "a") == 0) {
            xmlChar *href = xmlGetProp(n, BAD_CAST "href");
            const bool star = href && QString::fromUtf8(reinterpret_cast<const char *>(href)).startsWith(QStringLiteral("etd.php?STARNAME="));
            xmlFree(href);
            if (star)
                return n;
        }
        if (xmlNode *inner = starLink(n->children, depth + 1))
            return inner;
    }
    return nullptr;
}

// Walks the tree iteratively (a deep page cannot exhaust the stack).
void collectLines(xmlNode *root, QStringList &lines)
{
    std::vector<xmlNode *> stack{root};
    while (!stack.empty()) {
        xmlNode *n = stack.back();
        stack.pop_back();
        if (!n)
            continue;
        // The sibling goes on the stack before the node is examined, for two reasons: the
        // children, pushed later, come off first and keep document order, and a node skipped by a
        // continue below still leads to those after it.
        if (n->next)
            stack.push_back(n->next);
        if (n->type == XML_TEXT_NODE) {
            const QString t = nodeText(n);
            if (!t.isEmpty())
                lines << t;
            continue;
        }
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrcasecmp(n->name, BAD_CAST "script") == 0 || xmlStrcasecmp(n->name, BAD_CAST "style") == 0)
            continue;
        // A row with a star link becomes one line and its children are not pushed, so its texts do
        // not appear a second time. A row numbered 12 for star X gives "12",
        // "href='etd.php?STARNAME=X'" and "X", joined by tabs.
        if (xmlStrcasecmp(n->name, BAD_CAST "tr") == 0) {
            if (xmlNode *link = starLink(n->children)) {
                QString first;
                for (xmlNode *c = n->children; c; c = c->next)
                    if (c->type == XML_ELEMENT_NODE) {
                        first = nodeText(c);
                        break;
                    }
                xmlChar *href = xmlGetProp(link, BAD_CAST "href");
                lines << first + QLatin1Char('\t') + QStringLiteral("href='")
                             + QString::fromUtf8(reinterpret_cast<const char *>(href)) + QLatin1Char('\'')
                             + QLatin1Char('\t') + nodeText(link);
                xmlFree(href);
                continue;
            }
        }
        if (n->children)
            stack.push_back(n->children);
    }
}

QString textAfter(const QString &text, const QString &marker)
{
    const qsizetype at = text.indexOf(marker);
    return at < 0 ? QString() : text.mid(at + marker.size());
}

// The next cell of a table row: what stands between the first "<td…>" and its "</td", and
// the text after that end tag. False when a cell is not closed.
bool nextCell(QString &rest, QString &cell)
{
    cell.clear();
    const qsizetype start = rest.indexOf(QStringLiteral("<td"));
    // Running out of cells is not an error here: the result is true with an empty cell, so a
    // caller that needs a value must test for emptiness itself.
    if (start < 0) {
        rest.clear();
        return true;
    }
    const qsizetype open = rest.indexOf(QLatin1Char('>'), start);
    if (open < 0)
        return false;
    const qsizetype end = rest.indexOf(QStringLiteral("</td"), open + 1);
    if (end < 0)
        return false;
    cell = rest.mid(open + 1, end - open - 1);
    // Five characters: "</td" and its ">".
    rest = rest.mid(end + 5);
    return true;
}

QString withoutBold(const QString &cell)
{
    // Seven is the length of "<b>" and "</b>" together: "<b>12</b>" has 9 characters and keeps 2.
    // The last four are dropped without being compared, so a cell that opens with "<b>" is
    // expected to end with "</b>".
    if (cell.startsWith(QStringLiteral("<b>")) && cell.size() >= 7)
        return cell.mid(3, cell.size() - 7);
    return cell;
}

// The leading number of a text, "." as the decimal point; 0 when it begins with none.
double leadingNumber(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype n = 0;
    while (n < t.size() && (t[n].isDigit() || t[n] == QLatin1Char('.') || t[n] == QLatin1Char('e')
                            || ((t[n] == QLatin1Char('-') || t[n] == QLatin1Char('+'))
                                && (n == 0 || t[n - 1] == QLatin1Char('e')))))
        ++n;
    // The scan above may take too much, so characters are given back until the rest converts:
    // "12.5em" is scanned as "12.5e", which fails, then read as 12.5.
    while (n > 0) {
        bool ok = false;
        const double v = t.left(n).toDouble(&ok);
        if (ok && std::isfinite(v))
            return v;
        --n;
    }
    return 0.0;
}

// Splits a cell such as "-05&nbsp;30&nbsp;10" into 5, 30 and 10 with `negative` set. The sign is
// returned apart because a first part of "-00" would lose it as a number.
bool threeParts(QString cell, bool allowSign, bool &negative, double values[3])
{
    cell.replace(QStringLiteral("&nbsp;"), QStringLiteral(";"));
    cell = cell.trimmed();
    negative = false;
    if (allowSign && cell.startsWith(QLatin1Char('-'))) {
        negative = true;
        cell.remove(0, 1);
    } else if (allowSign && cell.startsWith(QLatin1Char('+'))) {
        cell.remove(0, 1);
    }
    const QStringList p = cell.split(QLatin1Char(';'));
    if (p.size() < 3)
        return false;
    for (int i = 0; i < 3; ++i)
        values[i] = leadingNumber(p[i]);
    // These limits also keep the first two parts within 16 bits when the caller rounds and casts
    // them.
    return std::fabs(values[0]) < 400 && std::fabs(values[1]) < 100 && std::fabs(values[2]) < 100;
}

// One line of a star page holding the table's header and its data row.
bool readDataLine(const QString &line, const QString &header, TransitStarRecord &s)
{
    // Skips the rest of the header row, so the cells that follow are those of the data row. If a
    // marker is absent, textAfter gives an empty text and the test on the third cell rejects the
    // line. The first two cells are read only to step over them.
    QString rest = textAfter(textAfter(line, header), QStringLiteral("</tr>"));
    QString c[8];
    for (int i = 1; i <= 3; ++i)
        if (!nextCell(rest, c[i]))
            return false;
    if (c[3].isEmpty())
        return false;
    s.constellation = c[3];
    if (!nextCell(rest, c[4]))
        return false;
    bool ok = false;
    // A count of 0 is refused like an unreadable one, so a record that reads has at least one
    // measure.
    const int count = withoutBold(c[4]).trimmed().toInt(&ok);
    if (!ok || count <= 0)
        return false;
    if (!nextCell(rest, c[5]) || withoutBold(c[5]).isEmpty() || !nextCell(rest, c[6]) || withoutBold(c[6]).isEmpty())
        return false;
    s.measuresFrom = withoutBold(c[5]);
    s.measuresTo = withoutBold(c[6]);
    if (!nextCell(rest, c[7]))
        return false;
    // Takes off the first of each tag, makes the first "&nbsp;" a blank, then cuts at "(" with the
    // blanks before it: "<em>abc</em>&nbsp;(3)" becomes "abc (3)", then "abc". Unlike the two
    // cells before it, this one may be empty.
    QString change = c[7];
    for (const char *tag : {"<em class='red'>", "<em>", "</em>"}) {
        const qsizetype at = change.indexOf(QLatin1String(tag));
        if (at >= 0)
            change.remove(at, qsizetype(std::strlen(tag)));
    }
    const qsizetype nbsp = change.indexOf(QStringLiteral("&nbsp;"));
    if (nbsp >= 0)
        change.replace(nbsp, 6, QStringLiteral(" "));
    for (const char *tag : {"<b>", "</b>"}) {
        const qsizetype at = change.indexOf(QLatin1String(tag));
        if (at >= 0)
            change.remove(at, qsizetype(std::strlen(tag)));
    }
    const qsizetype paren = change.indexOf(QLatin1Char('('));
    if (paren >= 0) {
        change.truncate(paren);
        while (change.endsWith(QLatin1Char(' ')))
            change.chop(1);
    }
    s.lastChange = change;

    // Moves on to the row of values below this label. Without the label the rest is empty, and
    // threeParts fails because it finds fewer than three parts.
    rest = textAfter(rest, QStringLiteral("<td><b>duration (min)</b></td></tr>"));
    QString cell;
    double v[3];
    bool negative = false;
    if (!nextCell(rest, cell) || !threeParts(cell, false, negative, v))
        return false;
    s.rightAscension = vur::Hms2R(std::int16_t(std::nearbyint(v[0])), std::int16_t(std::nearbyint(v[1])), v[2]);
    if (!nextCell(rest, cell) || !threeParts(cell, true, negative, v))
        return false;
    s.declination = vur::Dms2R(negative ? 1 : 0, std::int16_t(std::nearbyint(std::fabs(v[0]))),
                               std::int16_t(std::nearbyint(v[1])), v[2]);
    // The next two values stand in the value attributes of input fields, not in cell text, so they
    // are found by marker and read up to the closing quote. The search for "</td>" then leaves the
    // second input's cell before nextCell resumes.
    rest = textAfter(rest, QStringLiteral("value='"));
    s.firstInputValue = leadingNumber(rest.section(QLatin1Char('\''), 0, 0));
    rest = textAfter(rest, QStringLiteral("value='"));
    s.epoch = leadingNumber(rest.section(QLatin1Char('\''), 0, 0));
    rest = textAfter(rest, QStringLiteral("</td>"));
    if (!nextCell(rest, cell))
        return false;
    s.firstValueAfterInputs = float(leadingNumber(cell));
    if (!nextCell(rest, cell))
        return false;
    s.secondValueAfterInputs = float(leadingNumber(withoutBold(cell)));
    if (!nextCell(rest, cell))
        return false;
    s.durationMinutes = leadingNumber(cell);
    s.dataCount = count;
    return true;
}

QString field(QString text)
{
    for (QChar &c : text)
        if (c == QLatin1Char(';') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return text;
}

// Shortest decimal form with "." whatever the locale (QString::number never uses the
// locale).
QString shortest(double v, int digits)
{
    return QString::number(v, 'g', digits);
}

} // namespace

QStringList TransitIndexLines(const QByteArray &html)
{
    QStringList lines;
    const QByteArray page = html.left(kMaxHtmlBytes);
    // The parser recovers from broken markup, reports nothing and never goes to the network. The
    // cut above keeps the size within the int it takes.
    htmlDocPtr doc = htmlReadMemory(page.constData(), int(page.size()), nullptr, "UTF-8",
                                    HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    if (!doc)
        return lines;
    // The root may be null for a page without elements; collectLines skips null nodes.
    collectLines(xmlDocGetRootElement(doc), lines);
    xmlFreeDoc(doc);
    return lines;
}

bool ReadTransitIndex(const QStringList &lines, std::vector<TransitStarRecord> &stars)
{
    stars.clear();
    bool inside = false;
    for (const QString &line : lines) {
        if (line == QStringLiteral("ETD - Exoplanet Transit Database")) {
            inside = true;
            continue;
        }
        if (!inside)
            continue;
        if (!line.contains(kLinkMarker)) {
            if (line.contains(QStringLiteral("Credit & Contact")))
                inside = false;
            continue;
        }
        QStringList p = line.split(QLatin1Char('\t'));
        for (QString &s : p)
            while (s.startsWith(QLatin1Char(' ')))
                s.remove(0, 1);
        // Seven is "href='" plus the closing quote, the least that can be cut below. The limit of
        // 1024 equals kMaxTransitStars in dynamiccatalogues.h. On false, `stars` still holds those
        // read so far.
        if (p.size() < 3 || p[1].size() < 7 || int(stars.size()) >= 1024)
            return false;
        bool ok = false;
        const double number = p[0].toDouble(&ok);
        if (!ok || !(std::fabs(number) <= 32767.0))
            return false;
        TransitStarRecord r;
        r.number = int(std::nearbyint(number));
        r.page = p[1].mid(6, p[1].size() - 7);
        r.name = p[2];
        stars.push_back(r);
    }
    return true;
}

QString TransitPageRequest(const QString &page)
{
    const QString key = QStringLiteral("STARNAME=");
    const qsizetype at = page.indexOf(key);
    if (at < 0)
        return QString::fromLatin1(QUrl::toPercentEncoding(page, "?=&/."));
    // Decoding first keeps a name that is already escaped from being escaped twice: "a%20b" would
    // otherwise become "a%2520b".
    const QString name = QUrl::fromPercentEncoding(page.mid(at + key.size()).toUtf8());
    return page.left(at + key.size()) + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

void ReadTransitStarPage(const QByteArray &html, TransitStarRecord &star)
{
    star.dataCount = -1;
    const QString header = QStringLiteral("<td><b>object</b></td><td><b>const</b></td>");
    const QString text = QString::fromUtf8(html.left(kMaxHtmlBytes));
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        // Lower case lets the markers match however the page writes its tags; the texts stored
        // from the line are therefore lower case too.
        const QString line = raw.toLower();
        if (!line.contains(header))
            continue;
        // Reading goes into a copy, so a line that fails halfway leaves no mixture of old and new
        // values in `star`.
        TransitStarRecord read = star;
        read.dataCount = -1;
        // The last such line decides; one that does not read marks the data as missing.
        if (readDataLine(line, header, read)) {
            star = read;
        } else {
            TransitStarRecord lacking;
            lacking.number = star.number;
            lacking.name = star.name;
            lacking.page = star.page;
            star = lacking;
        }
    }
}

QByteArray TransitCatalogueText(const std::vector<TransitStarRecord> &stars, int &missing)
{
    missing = 0;
    QString out;
    for (const TransitStarRecord &s : stars) {
        if (s.dataCount < 0) {
            ++missing;
            continue;
        }
        // The order of the fields is the file's format. The two floats get 7 digits because 15
        // would show their rounding: 0.1f would come out as 0.100000001490116.
        const QStringList f = {QString::number(s.number),
                               field(s.name),
                               field(s.page),
                               field(s.constellation),
                               QString::number(s.dataCount),
                               field(s.measuresFrom),
                               field(s.measuresTo),
                               field(s.lastChange),
                               QString::number(s.rightAscension, 'f', 14),
                               QString::number(s.declination, 'f', 15),
                               shortest(s.firstInputValue, 15),
                               shortest(s.epoch, 15),
                               shortest(double(s.firstValueAfterInputs), 7),
                               shortest(double(s.secondValueAfterInputs), 7),
                               shortest(s.durationMinutes, 15)};
        out += f.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

} // namespace qor::catalogues
