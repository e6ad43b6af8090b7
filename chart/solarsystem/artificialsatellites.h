#pragma once
// Artificial satellites: the list of two-line element files kept in vur.sat (work folder),
// the positions the ephemeris script gives for the chart instant and site, the position of
// one satellite at any Julian day (for tracking rates), and the satellite layer of the chart.
//
// The positions of every displayed file come from one run of the script, which runs beside
// the window (the window never waits for it): the chart keeps the previous table until the
// answer comes, then is drawn again. A computation whose inputs are all unchanged (chart
// instant, site, the content of vur.sat and the dates of the displayed files) runs nothing:
// a pan or a zoom runs no script. A file listed twice is run once; a path that names no
// regular file is left out and named once.
#include "chart/layers/layercontext.h"
#include "vur/vurtypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qor::core {
class Messages;
}

namespace qor::chart {

// The TLE files of vur.sat in list order with their display flags (-1 displayed, 0 not).
struct SatelliteFileList {
    QStringList paths;
    std::vector<std::int16_t> flags;
    std::int16_t count = 0;
};

struct SatellitePosition {
    QString Name;             // as the script returned it
    double RA = 0.0;          // radians, J2000
    double DE = 0.0;          // radians, J2000
    QString File;             // the TLE file's name without its folder
    std::int16_t FileIndex = 0; // 0-based position in SatelliteFileList
};

struct SatellitePositionTable {
    std::vector<SatellitePosition> entries; // entry n (1-based) is entries[n - 1]
    int count() const { return int(entries.size()); }
};

// Reads vur.sat: -1 when read to its end, 0 when it cannot be opened (or is not a regular
// file) or a non-empty line is shorter than two characters (the entries before that line
// stay in the list).
std::int16_t ReadSatelliteFileList(const QString &path, SatelliteFileList &list);
// The same reading of the file's bytes.
std::int16_t ParseSatelliteFileList(const QByteArray &bytes, SatelliteFileList &list);
// Writes vur.sat ("1 " or "0 " and the path, CR LF per line) through a temporary file in
// the same folder renamed over the old one: a failure leaves the old file whole. False on
// failure.
bool WriteSatelliteFileList(const QString &path, const QStringList &paths, const std::vector<bool> &displayed);

// Appends the records of a tle1 answer line ("name;ra;de#" each; what follows the last "#"
// is ignored, a record without three fields is skipped).
void AppendSatelliteRecords(const QString &line, const QString &fileName, std::int16_t fileIndex,
                            SatellitePositionTable &table);
// The one record of a tle2 answer; false unless the line holds exactly one "#" and three
// fields before it.
bool ParseSingleSatelliteRecord(const QString &line, double &ra, double &de);

// The satellite symbol (image 25 of the solar-system image list): a body with two panels,
// drawn on black, pasted with OR so that the black leaves the chart as it is.
QImage ArtificialSatelliteSymbol();

struct SatelliteDrawSettings {
    bool labelNames = false; // Artsat_label_names
    LabelFont font;          // the object-label font
    QRgb labelColour = qRgb(255, 255, 255); // chart colour 48
};

// The answer of one "tle_files" run: each file's records ("name;ra;de#" each), the files'
// parts joined by "|" in the order of `fileIndexes`; a part past the last is empty.
void AppendSatelliteFileRecords(const QString &line, const QStringList &fileNames,
                                const std::vector<std::int16_t> &fileIndexes, SatellitePositionTable &table);

class ArtificialSatellites {
public:
    // Runs the ephemeris script with its arguments and a time-out in seconds; returns the
    // first line of its answer, empty on any failure (the runner has reported it).
    using ScriptCall = std::function<QString(const QStringList &arguments, float timeoutSeconds)>;
    // Starts the script and returns at once; `done` receives the first line of its answer
    // (empty on any failure, which the runner reports) later, on this thread.
    using AsyncScriptCall = std::function<void(const QStringList &arguments, float timeoutSeconds,
                                               std::function<void(const QString &line)> done)>;

    // `listScript` gives the positions of the displayed files; `singleScript` one
    // satellite's position at a Julian day.
    ArtificialSatellites(QString satFilePath, core::Messages &messages, AsyncScriptCall listScript,
                         ScriptCall singleScript);
    ~ArtificialSatellites();
    ArtificialSatellites(const ArtificialSatellites &) = delete;
    ArtificialSatellites &operator=(const ArtificialSatellites &) = delete;

    std::int16_t ReadSatelliteFileList();
    // Asks for the positions at the instant (UT) and site; see the header comment for when
    // a run starts and when the table changes.
    void ComputeSatellitePositions(const vur::DateRecord &instantUt, const vur::ObserverSite &site);
    // Called when an answer has replaced the table (the chart is to be drawn again).
    std::function<void()> updated;
    // True while a run is under way.
    bool running() const { return m_running; }
    // Entry (1-based) at a UT Julian day: 1 and the place in radians, or 0 after UI text
    // 8832.
    std::int16_t ComputeSatellitePositionAt(int entry, double julianDay, const vur::ObserverSite &site, double &ra,
                                            double &de);
    // The layer: 0 when the table is empty, else -1. On a printed page (PrintSatellites) each
    // satellite is the printed symbol "s" and the label colour is the caller's paper colour.
    std::int16_t DrawSatellites(LayerContext &c, const SatelliteDrawSettings &s);

    const SatelliteFileList &fileList() const { return m_files; }
    const SatellitePositionTable &table() const { return m_table; }
    const QString &satFilePath() const { return m_path; }
    // Number of script runs so far (for the reuse test and the status of a computation).
    int scriptRuns() const { return m_scriptRuns; }

private:
    struct Run {
        QStringList inputs;                   // what the answer is for
        QStringList arguments;                // the script's
        QStringList fileNames;                // of the displayed files, each once
        std::vector<std::int16_t> fileIndexes; // their positions in the list
    };
    void start(Run run);

    QString m_path;
    core::Messages &m_messages;
    AsyncScriptCall m_listScript;
    ScriptCall m_singleScript;
    SatelliteFileList m_files;
    QByteArray m_listBytes; // vur.sat as last read
    SatellitePositionTable m_table;
    QStringList m_wanted;    // inputs of the run under way or of the table
    bool m_running = false;
    std::optional<Run> m_next; // asked for while a run was under way
    QSet<QString> m_named;     // paths already said to name no regular file
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    int m_scriptRuns = 0;
    QImage m_symbol;
};

} // namespace qor::chart
