#include "observing/guidinglog.h"

#include "core/fileio.h"

#include <QFile>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace qor::observing {

namespace {

// Lines as a text reader gives them: CR LF, LF or CR ends a line; a final terminator does
// not open an empty last line.
template <typename F>
void forEachLine(const QByteArray &text, F &&f)
{
    const char *p = text.constData();
    const char *end = p + text.size();
    while (p < end) {
        const char *q = p;
        while (q < end && *q != '\n' && *q != '\r')
            ++q;
        if (!f(std::string_view(p, std::size_t(q - p))))
            return;
        if (q < end && *q == '\r' && q + 1 < end && q[1] == '\n')
            ++q;
        p = q + 1;
    }
}

std::string_view trimLeadingBlanks(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    return s.substr(i);
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Parts between separators; empty parts kept.
void splitInto(std::string_view s, char sep, std::vector<std::string_view> &parts)
{
    parts.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t i = s.find(sep, start);
        if (i == std::string_view::npos) {
            parts.push_back(s.substr(start));
            return;
        }
        parts.push_back(s.substr(start, i - start));
        start = i + 1;
    }
}

// Runs of blanks reduced to one.
std::string collapseBlanks(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c == ' ' && !out.empty() && out.back() == ' ')
            continue;
        out.push_back(c);
    }
    return out;
}

bool isSignedInteger(std::string_view s)
{
    std::size_t i = 0;
    if (!s.empty() && (s[0] == '+' || s[0] == '-'))
        ++i;
    if (i >= s.size())
        return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

std::optional<long long> integerValue(std::string_view s)
{
    if (!isSignedInteger(s))
        return std::nullopt;
    if (s[0] == '+')
        s.remove_prefix(1);
    long long v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size())
        return std::nullopt;
    return v;
}

std::optional<float> localeNumber(std::string_view s, const QLocale &locale)
{
    bool ok = false;
    const double v = locale.toDouble(QString::fromLatin1(s.data(), qsizetype(s.size())).trimmed(), &ok);
    if (!ok || !std::isfinite(float(v)))
        return std::nullopt;
    return float(v);
}

float leading(std::string_view s) { return float(LeadingNumber(s)); }

} // namespace

std::int16_t DetectLogLayout(std::string_view line)
{
    if (line == "0.000 0.000")
        return LayoutIris;
    if (startsWith(line, "Date-Time Timer"))
        return LayoutGuideMaster;
    if (line == "CCDSoft Tracking Report")
        return LayoutCcdSoft;
    if (startsWith(line, "Track Log Started at"))
        return LayoutMaximDl;
    if (startsWith(line, "PHD Guide") || startsWith(line, "Logging manually enabled"))
        return LayoutPhd;
    return LayoutAstroArt;
}

int LogLayoutLabel(std::int16_t layout)
{
    switch (layout) {
    case LayoutIris:
        return 6063;
    case LayoutGuideMaster:
        return 6064;
    case LayoutCcdSoft:
        return 6094;
    case LayoutMaximDl:
        return 6099;
    case LayoutPhd:
        return 7327;
    default:
        return 6065;
    }
}

double LeadingNumber(std::string_view text)
{
    // Blanks and tabs dropped first; then sign, digits, point, digits, exponent.
    char buf[128];
    std::size_t n = 0;
    for (char c : text) {
        if (c == ' ' || c == '\t')
            continue;
        if (n + 1 >= sizeof buf)
            break;
        const bool numberChar = (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E' ||
                                c == 'd' || c == 'D';
        if (!numberChar)
            break;
        buf[n++] = c == 'd' || c == 'D' ? 'e' : c;
    }
    std::size_t i = 0;
    bool negative = false;
    if (i < n && (buf[i] == '+' || buf[i] == '-')) {
        negative = buf[i] == '-';
        ++i;
    }
    double v = 0;
    const auto r = std::from_chars(buf + i, buf + n, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Too large for a double: the largest; too small: zero.
        std::size_t k = i;
        while (k < n && buf[k] != 'e')
            ++k;
        const bool hugeExp = k + 1 < n && buf[k + 1] != '-';
        v = hugeExp ? 1.7976931348623157e308 : 0.0;
    } else if (r.ec != std::errc()) {
        return 0.0;
    }
    return negative ? -v : v;
}

GuidingLogParse ParseGuidingLogText(std::int16_t layout, const QByteArray &text, const QLocale &locale)
{
    GuidingLogParse out;
    std::vector<std::string_view> parts;
    auto add = [&out](float t, float x, float y) {
        out.t.push_back(t);
        out.x.push_back(x);
        out.y.push_back(y);
    };
    auto stop = [&out](int number, bool withPath) {
        out.messages.push_back({number, withPath});
        out.ended = true;
        return false;
    };
    switch (layout) {
    case LayoutAstroArt:
        forEachLine(text, [&](std::string_view line) {
            line = trimLeadingBlanks(line);
            if (line.empty() || line[0] < '0' || line[0] > '9')
                return true;
            const std::string collapsed = collapseBlanks(line);
            splitInto(collapsed, ' ', parts);
            if (parts.size() != 3)
                return stop(5649, true);
            add(leading(parts[2]), leading(parts[0]), leading(parts[1]));
            return true;
        });
        break;
    case LayoutGuideMaster: {
        bool first = true;
        forEachLine(text, [&](std::string_view line) {
            if (first) {
                first = false;
                return true;
            }
            splitInto(line, ' ', parts);
            if (parts.size() != 9)
                return stop(6061, false);
            const auto t = localeNumber(trimLeadingBlanks(parts[1]), locale);
            const auto x = localeNumber(trimLeadingBlanks(parts[2]), locale);
            const auto y = localeNumber(trimLeadingBlanks(parts[3]), locale);
            if (!t || !x || !y)
                return stop(6061, false);
            add(*t, *x, *y);
            return true;
        });
        break;
    }
    case LayoutCcdSoft: {
        bool header = false;
        forEachLine(text, [&](std::string_view line) {
            if (!header) {
                header = line.size() >= 15 && startsWith(line, "|Elapsed Secs|");
                return true;
            }
            line = trimLeadingBlanks(line);
            if (line.empty() || line[0] != '|')
                return true;
            auto field = [&line](std::size_t from) {
                return from < line.size() ? trimLeadingBlanks(line.substr(from, 12)) : std::string_view();
            };
            add(leading(field(1)), leading(field(66)), leading(field(79)));
            return true;
        });
        if (!header)
            stop(6095, true);
        break;
    }
    case LayoutMaximDl: {
        int skipped = -1; // -1 before the recognised line
        double t0 = 0, previous = 0, dayOffset = 0;
        bool firstSample = true;
        forEachLine(text, [&](std::string_view line) {
            if (skipped < 0) {
                if (!line.empty())
                    skipped = 0;
                return true;
            }
            if (skipped < 1) {
                ++skipped;
                return true;
            }
            splitInto(line, ',', parts);
            if (parts.size() != 8)
                return stop(6100, false);
            const std::string_view clock = parts[0];
            const auto h = clock.size() >= 2 ? integerValue(clock.substr(0, 2)) : std::nullopt;
            const auto m = clock.size() >= 5 ? integerValue(clock.substr(3, 2)) : std::nullopt;
            const auto s = clock.size() >= 2 ? integerValue(clock.substr(clock.size() - 2)) : std::nullopt;
            if (!h || !m || !s)
                return stop(6100, false);
            double value = 3600.0 * double(*h) + 60.0 * double(*m) + double(*s);
            if (firstSample) {
                t0 = value;
                firstSample = false;
            } else if (value + dayOffset < previous) {
                dayOffset += 86400.0; // the log ran past midnight
            }
            value += dayOffset;
            previous = value;
            add(float(value - t0), leading(parts[3]), leading(parts[4]));
            return true;
        });
        break;
    }
    case LayoutPhd: {
        bool header = false;
        long long expected = 1;
        forEachLine(text, [&](std::string_view line) {
            if (!header) {
                header = line.size() >= 17 && startsWith(line, "Frame,Time,dx,dy");
                return true;
            }
            splitInto(line, ',', parts);
            if (parts.size() != 11)
                return false;
            const auto frame = integerValue(parts[0]);
            if (!frame || *frame != expected)
                return false;
            ++expected;
            add(leading(parts[1]), leading(parts[2]), leading(parts[3]));
            return true;
        });
        if (!header)
            stop(7328, true);
        break;
    }
    default:
        break;
    }
    return out;
}

GuidingLogParse ParseIrisPair(const QByteArray &xText, const QByteArray &yText)
{
    GuidingLogParse out;
    forEachLine(xText, [&](std::string_view line) {
        const std::size_t blank = line.find(' ');
        if (blank == std::string_view::npos) {
            out.t.push_back(0);
            out.x.push_back(0);
        } else {
            out.t.push_back(float(LeadingNumber(line.substr(0, blank))));
            out.x.push_back(float(LeadingNumber(line.substr(blank + 1))));
        }
        return true;
    });
    out.y.assign(out.t.size(), 0.0f);
    std::size_t k = 0;
    bool tooMany = false;
    forEachLine(yText, [&](std::string_view line) {
        if (k >= out.t.size()) {
            tooMany = true;
            return false;
        }
        const std::size_t blank = line.find(' ');
        if (blank != std::string_view::npos)
            out.y[k] = float(LeadingNumber(line.substr(blank + 1)));
        ++k;
        return true;
    });
    if (tooMany || k < out.t.size())
        out.messages.push_back({5650, false});
    return out;
}

QString IrisPartner(const QString &path)
{
    // The letter keeps its case, and so does the extension: names are case-sensitive here.
    const QString tail = path.right(5).toLower();
    if (tail != QLatin1String("x.dat") && tail != QLatin1String("y.dat"))
        return {};
    QString other = path;
    const QChar letter = path.at(path.size() - 5);
    const QChar swapped = tail[0] == QLatin1Char('x') ? QLatin1Char('y') : QLatin1Char('x');
    other[other.size() - 5] = letter.isUpper() ? swapped.toUpper() : swapped;
    return other;
}

DriftSeries MakeDriftSeries(std::int16_t layout, std::vector<float> t, std::vector<float> x, std::vector<float> y,
                            bool switchXY)
{
    DriftSeries d;
    d.LogLayout = layout;
    const std::size_t n = t.size();
    if (switchXY)
        std::swap(x, y);
    d.Times = std::move(t);
    d.XValues = std::move(x);
    d.YValues = std::move(y);
    d.SampleCount = std::int32_t(n);
    if (n == 0)
        return d;
    d.ViewStart = d.Times.front();
    d.ViewEnd = d.Times.back();
    d.TotalDuration = d.ViewWidth = d.ViewEnd - d.ViewStart;
    d.IsGlobalView = -1;
    d.VisibleSpan = std::int32_t(n);

    const float fn = float(n);
    float st = 0, sx = 0, sy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        st += d.Times[i];
        sx += d.XValues[i];
        sy += d.YValues[i];
    }
    const float tm = st / fn, xm = sx / fn, ym = sy / fn;
    float stt = 0, sxx = 0, syy = 0, sxt = 0, syt = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const float dt = d.Times[i] - tm, dx = d.XValues[i] - xm, dy = d.YValues[i] - ym;
        stt += dt * dt;
        sxx += dx * dx;
        syy += dy * dy;
        sxt += dx * dt;
        syt += dy * dt;
    }
    stt /= fn, sxx /= fn, syy /= fn, sxt /= fn, syt /= fn;
    const bool usable = stt > 0.0f && std::isfinite(stt);
    d.SlopeX = usable ? sxt / stt : 0.0f;
    d.SlopeY = usable ? syt / stt : 0.0f;
    if (!std::isfinite(d.SlopeX))
        d.SlopeX = 0;
    if (!std::isfinite(d.SlopeY))
        d.SlopeY = 0;
    d.NormalizedX.resize(n);
    d.NormalizedY.resize(n);
    float snx = 0, sny = 0;
    for (std::size_t i = 0; i < n; ++i) {
        d.NormalizedX[i] = d.XValues[i] - d.SlopeX * d.Times[i];
        d.NormalizedY[i] = d.YValues[i] - d.SlopeY * d.Times[i];
        snx += d.NormalizedX[i];
        sny += d.NormalizedY[i];
    }
    d.MeanX = xm;
    d.MeanY = ym;
    d.MeanNormalizedX = snx / fn;
    d.MeanNormalizedY = sny / fn;
    d.SigmaX = std::sqrt(sxx);
    d.SigmaY = std::sqrt(syy);
    return d;
}

namespace {

// A guiding log of a whole night at several lines a second stays far below this.
constexpr qint64 kMaxGuidingLogBytes = qint64(256) << 20;

// A regular file only: a FIFO would hold the window, /dev/zero would never end.
std::optional<QByteArray> readWhole(const QString &path, core::FileReadStatus &status, int &error)
{
    QByteArray bytes;
    status = core::ReadRegularFile(path, bytes, kMaxGuidingLogBytes, &error);
    if (status != core::FileReadStatus::Read)
        return std::nullopt;
    return bytes;
}

} // namespace

GuidingLogLoad LoadGuidingLogFile(const QString &path, bool switchXY, const QLocale &locale)
{
    GuidingLogLoad load;
    const auto text = readWhole(path, load.status, load.error);
    if (!text) {
        load.unread = path;
        return load;
    }
    load.opened = true;
    std::string_view first;
    forEachLine(*text, [&first](std::string_view line) {
        if (line.empty())
            return true;
        first = line;
        return false;
    });
    load.layout = DetectLogLayout(first);
    GuidingLogParse parse;
    if (load.layout == LayoutIris) {
        const QString partner = IrisPartner(path);
        if (partner.isEmpty()) {
            load.messages.push_back({6062, true});
            return load;
        }
        const bool chosenIsX = path.right(5).toLower() == QLatin1String("x.dat");
        const auto other = readWhole(partner, load.status, load.error);
        if (!other) {
            // The pair cannot be read: as for a chosen file that cannot be.
            load.opened = false;
            load.unread = partner;
            return load;
        }
        parse = chosenIsX ? ParseIrisPair(*text, *other) : ParseIrisPair(*other, *text);
    } else {
        parse = ParseGuidingLogText(load.layout, *text, locale);
    }
    load.messages = parse.messages;
    if (parse.ended)
        return load;
    if (parse.t.empty()) {
        load.messages.push_back({6108, true});
        return load;
    }
    load.series = MakeDriftSeries(load.layout, std::move(parse.t), std::move(parse.x), std::move(parse.y), switchXY);
    return load;
}

int ClampToInt(double v)
{
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(v, -2147483000.0, 2147483000.0));
}

void MinutesSeconds(float seconds, int &m, int &s)
{
    // Times of a damaged log can be any float: minutes beyond the int range are clamped.
    const double minutes = std::floor(double(seconds) / 60.0);
    m = ClampToInt(minutes);
    s = ClampToInt(std::nearbyint(double(seconds) - 60.0 * minutes));
    if (s > 59) {
        s = 0;
        ++m;
    }
}

QString DurationText(const QString &label, float seconds)
{
    int m = 0, s = 0;
    MinutesSeconds(seconds, m, s);
    return label + QString::number(m) + QLatin1Char('m') + QStringLiteral("%1").arg(s, 2, 10, QLatin1Char('0')) +
           QLatin1Char('s');
}

} // namespace qor::observing
