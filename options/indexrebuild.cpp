#include "options/indexrebuild.h"

#include <QMetaObject>

namespace qor::options {

namespace {

// n * 100 / d rounded halves upwards, for n >= 0.
int roundedPercent(int n, int d)
{
    return (n * 200 + d) / (2 * d);
}

} // namespace

std::vector<RebuildPiece> RebuildPieces(IndexCatalogue catalogue, const QString &processing)
{
    std::vector<RebuildPiece> out;
    if (catalogue == IndexCatalogue::Cmc15) {
        int n = 0;
        for (int zone = 0; zone <= 35; ++zone) {
            RebuildPiece p;
            p.zone = static_cast<std::int16_t>(zone);
            p.lastCall = zone == 35 ? 1 : 0;
            // Only zones 10 to 28 hold enough stars to be worth a progress step.
            if (zone >= 10 && zone <= 28) {
                ++n;
                p.percent = roundedPercent(n - 1, 19);
                p.label = processing + QStringLiteral("%1/19  (%2%)").arg(n).arg(p.percent);
            }
            out.push_back(p);
        }
        return out;
    }
    int finished = 0;
    for (int hemisphere = 0; hemisphere < 2; ++hemisphere)
        for (int band = 0; band < 90; ++band)
            for (int part = 0; part < 4; ++part) {
                RebuildPiece p;
                p.zone = static_cast<std::int16_t>(hemisphere);
                p.band = static_cast<std::int16_t>(band);
                p.part = static_cast<std::int16_t>(part);
                p.lastCall = hemisphere == 1 && band == 89 && part == 3 ? 1 : 0;
                p.percent = roundedPercent(finished++, 720);
                p.label = processing + QStringLiteral("%1%2%3.dat  (%4%)")
                                           .arg(QLatin1Char(hemisphere == 0 ? 'n' : 's'))
                                           .arg(band, 2, 10, QLatin1Char('0'))
                                           .arg(QLatin1Char(static_cast<char>('a' + part)))
                                           .arg(p.percent);
                out.push_back(p);
            }
    return out;
}

RebuildTexts RebuildTextsOf(IndexCatalogue catalogue)
{
    if (catalogue == IndexCatalogue::Cmc15)
        return {8248, 8249, 8250, 8251, 8252};
    return {7149, 7151, 7157, 7150, 7153};
}

IndexRebuildRunner::IndexRebuildRunner(IndexCatalogue catalogue, std::vector<RebuildPiece> pieces,
                                       RebuildPieceCall call, core::Messages &messages, std::int16_t &cancelRequested,
                                       QObject *parent)
    : QObject(parent), m_catalogue(catalogue), m_pieces(std::move(pieces)), m_call(std::move(call)),
      m_messages(messages), m_cancel(cancelRequested)
{
}

IndexRebuildRunner::~IndexRebuildRunner()
{
    // A piece in progress cannot be interrupted; its result is dropped.
    if (m_worker.joinable())
        m_worker.join();
}

void IndexRebuildRunner::start()
{
    m_cancel = 0;
    m_index = 0;
    m_done = 0;
    m_outcome = Outcome::Running;
    next();
}

void IndexRebuildRunner::next()
{
    if (m_index >= m_pieces.size()) {
        end(Outcome::Finished);
        return;
    }
    if (m_cancel == -1) {
        const RebuildTexts t = RebuildTextsOf(m_catalogue);
        const core::UiTexts &texts = m_messages.texts();
        const core::MessageButton answer =
            m_messages.sink().ask(core::MessageIcon::Warning, texts.text(t.title), texts.text(t.stopQuestion),
                                  core::Yes | core::No, core::No);
        if (answer == core::Yes) {
            end(Outcome::Cancelled);
            return;
        }
        m_cancel = 0;
    }
    const RebuildPiece piece = m_pieces[m_index];
    if (!piece.label.isEmpty())
        emit progress(piece.label, piece.percent);
    m_worker = std::thread([this, piece] {
        std::int32_t error = 0;
        const std::int16_t result = m_call(piece, error);
        QMetaObject::invokeMethod(
            this, [this, result, error] { pieceDone(result, error); }, Qt::QueuedConnection);
    });
}

void IndexRebuildRunner::pieceDone(std::int16_t result, std::int32_t error)
{
    if (m_worker.joinable())
        m_worker.join();
    if (result != 0) {
        end(Outcome::Failed, error);
        return;
    }
    ++m_done;
    ++m_index;
    next();
}

void IndexRebuildRunner::end(Outcome outcome, std::int32_t error)
{
    m_outcome = outcome;
    emit ended(outcome);
    const RebuildTexts t = RebuildTextsOf(m_catalogue);
    if (outcome == Outcome::Failed)
        m_messages.MsgRes(error, -1);
    else
        m_messages.MsgInfoRes(outcome == Outcome::Cancelled ? t.cancelled : t.finished);
}

} // namespace qor::options
