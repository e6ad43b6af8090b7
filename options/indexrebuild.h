#pragma once
// The CMC15 and PPMXL index rebuilds: the pieces in their order with their progress texts,
// and a runner that computes each piece on a worker thread so that the window stays alive,
// and that asks, between two pieces, whether a requested stop is meant.
#include "core/messages.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace qor::options {

enum class IndexCatalogue { Cmc15, Ppmxl };

struct RebuildPiece {
    std::int16_t lastCall = 0;   // 1 on the final piece, which replaces the index
    std::int16_t zone = 0;       // CMC15 zone 0..35, or PPMXL hemisphere 0 (n) / 1 (s)
    std::int16_t band = 0;       // PPMXL band 0..89
    std::int16_t part = 0;       // PPMXL part 0..3 (a..d)
    QString label;               // progress text; empty: the previous text stays
    int percent = -1;            // the label's percentage
};

// CMC15: 36 zones, labels on zones 10..28 ("n/19", (n-1)*100/19 %); PPMXL: 720 files
// n00a..n89d, s00a..s89d, each labelled with its name and finished*100/720 %. Percentages
// are rounded halves upwards. `processing` is UI text 7152.
std::vector<RebuildPiece> RebuildPieces(IndexCatalogue catalogue, const QString &processing);

// UI texts of a rebuild: title, window caption, stop question, cancelled, finished.
struct RebuildTexts {
    int title, caption, stopQuestion, cancelled, finished;
};
RebuildTexts RebuildTextsOf(IndexCatalogue catalogue);

// One library call: result 0 when the piece is done, else `error` holds the UI text.
using RebuildPieceCall = std::function<std::int16_t(const RebuildPiece &piece, std::int32_t &error)>;

class IndexRebuildRunner : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Running, Finished, Cancelled, Failed };

    // `cancelRequested` is set to -1 by the progress window's Escape; the runner clears it.
    IndexRebuildRunner(IndexCatalogue catalogue, std::vector<RebuildPiece> pieces, RebuildPieceCall call,
                       core::Messages &messages, std::int16_t &cancelRequested, QObject *parent = nullptr);
    ~IndexRebuildRunner() override;

    // Starts the first piece and returns; the outcome comes with `ended`.
    void start();
    Outcome outcome() const { return m_outcome; }
    int finishedPieces() const { return m_done; }

signals:
    void progress(const QString &label, int percent);
    // Emitted before the closing message is shown.
    void ended(qor::options::IndexRebuildRunner::Outcome outcome);

private:
    void next();
    void pieceDone(std::int16_t result, std::int32_t error);
    void end(Outcome outcome, std::int32_t error = 0);

    IndexCatalogue m_catalogue;
    std::vector<RebuildPiece> m_pieces;
    RebuildPieceCall m_call;
    core::Messages &m_messages;
    std::int16_t &m_cancel;
    std::size_t m_index = 0;
    int m_done = 0;
    Outcome m_outcome = Outcome::Running;
    std::thread m_worker;
};

} // namespace qor::options
