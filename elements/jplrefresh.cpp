#include "elements/jplrefresh.h"
#include "core/fileio.h"

#include "core/messages.h"
#include "core/textcodec.h"
#include "core/uitexts.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <cmath>
#include <cstdlib>

namespace qor::elements {

QString JplDesignation(const core::OrbitalElementRecord &r)
{
    return r.Number >= 1 ? QString::number(r.Number) : r.Name.text();
}

QByteArray JplInputText(const core::OrbitalElementTable &table, const std::vector<std::int32_t> &records)
{
    QByteArray out;
    for (std::int32_t i : records) {
        const auto &r = table.record(i);
        if (r.Number >= 1)
            out += ' ' + QByteArray::number(r.Number) + ' ';
        else
            out += core::encodeWindows1252(r.Name.text());
        out += "\r\n";
    }
    return out;
}

namespace {
// The leading number of a field ("." decimal, exponent allowed, blanks skipped); 0 without one.
double leadingNumber(const QByteArray &field)
{
    const QByteArray text = field.trimmed();
    char *end = nullptr;
    const double v = std::strtod(text.constData(), &end);
    return end == text.constData() || !std::isfinite(v) ? 0.0 : v;
}
} // namespace

JplRefreshOutcome ApplyJplAnswer(core::OrbitalElementTable &table, const std::vector<std::int32_t> &records,
                                 const QByteArray &answer)
{
    JplRefreshOutcome out;
    if (answer.isEmpty())
        return out;
    for (const QByteArray &line : answer.split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        const QList<QByteArray> fields = l.split(',');
        if (fields.size() != 16) {
            out.state = JplRefreshState::BadFields;
            return out;
        }
        const QString designation = core::decodeWindows1252(fields[0]);
        std::int32_t target = 0;
        for (std::int32_t i : records)
            if (JplDesignation(table.record(i)) == designation) {
                target = i;
                break;
            }
        if (target == 0) {
            out.state = JplRefreshState::Unknown;
            out.designation = designation;
            return out;
        }
        double v[9];
        for (int k = 0; k < 9; ++k)
            v[k] = leadingNumber(fields[2 + k]);
        auto &r = table.record(target);
        const bool closedAsteroid = r.IsAsteroid == 1 && v[3] < 1.0;
        if (v[3] < 0 || !(v[2] > 0) || (closedAsteroid && !(v[1] > 0))) {
            out.state = JplRefreshState::Impossible;
            out.designation = designation;
            return out;
        }
        vur::SetElementBlock(r.Elements, v);
        ++out.applied;
    }
    return out;
}

JplRefreshOutcome RefreshFromJpl(ACrepository &repository, core::Messages &messages, const QString &workFolder,
                                 const std::vector<std::int32_t> &records, const JplRefreshHooks &hooks)
{
    const core::UiTexts &t = messages.texts();
    auto legend = [&](int n) {
        if (hooks.legend)
            hooks.legend(t.text(n));
    };
    JplRefreshOutcome out;
    legend(8881);
    const QString jpi = QDir(workFolder).filePath(QStringLiteral("vur.jpi"));
    const QString jpo = QDir(workFolder).filePath(QStringLiteral("vur.jpo"));
    // Written through a temporary file renamed into place: a FIFO or a device left in the
    // file's place is replaced, never opened.
    int error = 0;
    // The script's input, remade at each refresh: never flushed.
    if (!core::WriteFileAtomically(jpi, JplInputText(repository.table(), records), core::Durability::Scratch, &error)) {
        const bool writing = error == ENOSPC || error == EFBIG || error == EIO || error == EDQUOT;
        messages.MsgRes(writing ? 8878 : 8877, -1);
        legend(8882);
        out.state = JplRefreshState::FileError;
        return out;
    }
    const std::size_t n = records.size();
    if (n > 100) {
        messages.MsgRes(8887, -1);
        legend(8886);
        out.state = JplRefreshState::TooMany;
        return out;
    }
    if (n >= 21 && messages.sink().ask(core::MessageIcon::Warning, t.text(8884), t.text(8885), core::Yes | core::No,
                                       core::No) != core::Yes) {
        legend(8886);
        out.state = JplRefreshState::Declined;
        return out;
    }
    const QString status = hooks.runScript ? hooks.runScript({QStringLiteral("jpl_sbdb_multiple"), jpi, jpo}) : QString();
    if (status != QLatin1String("1")) {
        legend(8882);
        out.state = JplRefreshState::ScriptFailed;
        return out;
    }
    QByteArray body;
    core::ReadRegularFile(jpo, body);
    out = ApplyJplAnswer(repository.table(), records, body);
    if (out.applied > 0)
        repository.HasChanged = true; // the lines applied before a failure are in the table
    switch (out.state) {
    case JplRefreshState::Done:
        repository.HasChanged = true;
        if (hooks.refreshChart)
            hooks.refreshChart();
        legend(8883);
        break;
    case JplRefreshState::Unknown:
    case JplRefreshState::Impossible:
        messages.MsgResText(8880, out.designation, -1);
        legend(8882);
        break;
    default:
        messages.MsgRes(8879, -1);
        legend(8882);
        break;
    }
    return out;
}

} // namespace qor::elements
