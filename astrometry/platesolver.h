#pragma once
// The plate-solving engine: astrometry.net's solve-field run as a separate process on a FITS
// image, from an approximate centre and scale, in a temporary folder with a generated
// configuration naming the index folders. The process runs while the window's events go on;
// stop() kills it and every process it started.
#include "images/imagetypes.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace qor::core {
enum class FileReadStatus;
}

namespace qor::astrometry {

// The folder of the Debian index packages.
inline constexpr const char *kSystemIndexFolder = "/usr/share/astrometry";

struct SolveRequest {
    QString path;              // the FITS image
    double scaleX = 0;         // approximate scales, arc seconds per pixel (0: unknown)
    double scaleY = 0;
    double centreRa = 0;       // approximate centre: hours
    double centreDec = 0;      // degrees
    int maxSeconds = 120;      // CPU limit of the search
    QStringList indexFolders;  // where the index files are looked for
    QString tempParent;        // where the temporary folder is made (empty: the system's)
};

// The solution read back from the engine's files. Scales are signed: the horizontal scale is
// negative for a mirrored image (east to the right with north up).
struct SolvedField {
    double centreRa = 0;   // hours, at the image centre
    double centreDec = 0;  // degrees
    double scaleX = 0;     // arc seconds per pixel
    double scaleY = 0;
    double rotation = 0;   // position angle of the image's up direction, degrees east of north
    bool mirrored = false;
    struct Star {
        double x = 0, y = 0;        // 0-based image pixels (column, row; row 0 first in the file)
        double ra = 0, dec = 0;     // hours, degrees: the image star through the solution
        double flux = 0;            // the extractor's flux, 0 when unknown
    };
    std::vector<Star> stars;
};

enum class SolveStatus {
    Solved,
    NotSolved,     // the search ended without a solution (time limit included)
    Failed,        // the engine failed, or its files could not be read
    CannotAttach,  // the image is not a readable FITS image
    NoEngine,      // solve-field cannot be run
    NoIndex,       // no index file in the index folders
    Stopped,
};

// Index files of the folders (index*.fits).
QStringList IndexFiles(const QStringList &folders);
// Whether solve-field can be started (it answers its help within a few seconds).
bool IsSolverInstalled();
// The argument vector of solve-field for a request, its image of width x height pixels, the
// configuration file and the output folder.
QStringList SolveArguments(const SolveRequest &r, int width, int height, const QString &config,
                           const QString &outputFolder);
// Reads <base>.wcs and <base>.corr of the output folder; nullopt when they cannot be read.
std::optional<SolvedField> ReadSolution(const QString &wcsPath, const QString &corrPath);

class PlateSolver : public QObject {
    Q_OBJECT
public:
    explicit PlateSolver(QObject *parent = nullptr);
    ~PlateSolver() override;

    // Starts a solve; false with the status when it ended at once (finished() is not sent).
    // An image file that cannot be read (CannotAttach) leaves what stands in its place in
    // `imageFound` and the system's error number in `imageError`, when given; a readable file
    // that is no FITS image leaves Read there.
    bool start(const SolveRequest &request, SolveStatus &immediate, core::FileReadStatus *imageFound = nullptr,
               int *imageError = nullptr);
    void stop();
    bool running() const { return m_process != nullptr; }
    const QString &log() const { return m_log; }

    // The same, waiting in a local event loop; for batch work and tests.
    SolveStatus solve(const SolveRequest &request, SolvedField &field);

signals:
    void finished(qor::astrometry::SolveStatus status, const qor::astrometry::SolvedField &field);

private:
    void processEnded();
    void killGroup();

    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QTemporaryDir> m_dir;
    QTimer m_watchdog;
    QString m_log;
    bool m_stopped = false;
    bool m_timedOut = false;
};

} // namespace qor::astrometry

Q_DECLARE_METATYPE(qor::astrometry::SolvedField)
