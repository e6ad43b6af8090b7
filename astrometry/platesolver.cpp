// solve-field as a child process in its own process group (it starts the search engine and
// the source extractor itself), killed whole on Stop or past the time limit.
#include "astrometry/platesolver.h"
#include "core/windowwaits.h"

#include "voz/fitsopen.h"
#include "voz/voz.h"

#include <fitsio.h>

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include "core/fileio.h"
#include <cmath>
#include <csignal>
#include <unistd.h>

namespace qor::astrometry {

namespace {

constexpr const char *kSolver = "solve-field";
// The base name handed to --out. The result files image.solved, image.wcs and image.corr are named
// by literals in SolveArguments and processEnded, so a new base has to be changed there as well.
constexpr const char *kBase = "image";

QString number(double v) { return QString::number(v, 'g', 12); }

// Each call starts from a fresh status, because a cfitsio call handed a nonzero status does
// nothing and returns it.
bool readKey(fitsfile *f, const char *key, double &v)
{
    int status = 0;
    return fits_read_key_dbl(f, key, &v, nullptr, &status) == 0;
}

} // namespace

// Files come in the order of the folders, by name within each. An empty result is what start()
// reports as NoIndex.
QStringList IndexFiles(const QStringList &folders)
{
    QStringList files;
    for (const QString &folder : folders) {
        // A QDir built from an empty path means the current directory, which would be searched by
        // accident.
        if (folder.isEmpty())
            continue;
        const QDir d(folder);
        for (const QString &name : d.entryList({QStringLiteral("index*.fits"), QStringLiteral("index*.fits.fz")},
                                               QDir::Files | QDir::Readable, QDir::Name))
            files << d.filePath(name);
    }
    return files;
}

// Runs the program with --help and looks for its name in the output, so a missing program or one
// that cannot run counts as absent. The call blocks its thread, up to 5 s for the start and 10 s
// for the end.
bool IsSolverInstalled()
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QString::fromLatin1(kSolver), {QStringLiteral("--help")});
    if (!p.waitForStarted(5000))
        return false;
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.readAll().contains("solve-field");
}

QStringList SolveArguments(const SolveRequest &r, int width, int height, const QString &config,
                           const QString &outputFolder)
{
    const QDir out(outputFolder);
    // All output goes to one folder, which start() makes for this solve. ReadSolution depends on
    // --crpix-center: it puts the reference point in the middle of the image, so that CRVAL1 and
    // CRVAL2 are the field centre.
    QStringList a{r.path,
                  QStringLiteral("--config"), config,
                  QStringLiteral("--dir"), outputFolder,
                  QStringLiteral("--temp-dir"), outputFolder,
                  QStringLiteral("--out"), QString::fromLatin1(kBase),
                  QStringLiteral("--overwrite"),
                  QStringLiteral("--no-plots"),
                  QStringLiteral("--no-remove-lines"),
                  QStringLiteral("--uniformize"), QStringLiteral("0"),
                  QStringLiteral("--crpix-center"),
                  QStringLiteral("--new-fits"), QStringLiteral("none"),
                  QStringLiteral("--match"), QStringLiteral("none"),
                  QStringLiteral("--rdls"), QStringLiteral("none"),
                  QStringLiteral("--index-xyls"), QStringLiteral("none"),
                  QStringLiteral("--corr"), out.filePath(QStringLiteral("image.corr")),
                  QStringLiteral("--wcs"), out.filePath(QStringLiteral("image.wcs")),
                  QStringLiteral("--cpulimit"), QString::number(std::max(1, r.maxSeconds))};
    // The sign of a scale may carry the parity (ReadSolution gives a mirrored field a negative
    // scaleX), while the engine wants plain sizes.
    const double sx = std::abs(r.scaleX), sy = std::abs(r.scaleY);
    const double lo = std::min(sx, sy), hi = std::max(sx, sy);
    // The hint: a search about the given centre within the field's diagonal and a degree more,
    // scales within 20 % of the given ones.
    double radius = 5.0;
    // Scales of 1.0 and 1.2 arc seconds per pixel give the bounds 0.8 and 1.5. If either scale is
    // zero no bounds are passed and the radius stays at 5 degrees.
    if (lo > 0) {
        a << QStringLiteral("--scale-units") << QStringLiteral("arcsecperpix") << QStringLiteral("--scale-low")
          << number(lo * 0.8) << QStringLiteral("--scale-high") << number(hi * 1.25);
        // For example 3000 x 2000 pixels at 1.8 arc seconds are 1.5 x 1.0 degrees: a diagonal of
        // 1.80, hence a radius of 2.80 degrees.
        const double w = width * sx / 3600.0, h = height * sy / 3600.0;
        radius = std::hypot(w, h) + 1.0;
    }
    // Hours of any sign are brought into 0 to 24, then turned into degrees. The inner fmod keeps
    // the sign, so 24 is added and the remainder taken again: -1 h becomes 23 h, or 345 degrees.
    const double ra = std::fmod(std::fmod(r.centreRa, 24.0) + 24.0, 24.0) * 15.0;
    a << QStringLiteral("--ra") << number(ra) << QStringLiteral("--dec") << number(std::clamp(r.centreDec, -90.0, 90.0))
      << QStringLiteral("--radius") << number(std::min(radius, 180.0));
    return a;
}

// Without a readable WCS file holding all six keywords there is no solution. The matched stars are
// optional: trouble with their table leaves the star list empty and the solution valid.
std::optional<SolvedField> ReadSolution(const QString &wcsPath, const QString &corrPath)
{
    SolvedField s;
    fitsfile *f = nullptr;
    int status = 0;
    if (voz::OpenFitsDiskFile(&f, QFile::encodeName(wcsPath).toStdString(), READONLY))
        return std::nullopt;
    double ra = 0, dec = 0, cd11 = 0, cd12 = 0, cd21 = 0, cd22 = 0;
    const bool ok = readKey(f, "CRVAL1", ra) && readKey(f, "CRVAL2", dec) && readKey(f, "CD1_1", cd11) &&
                    readKey(f, "CD1_2", cd12) && readKey(f, "CD2_1", cd21) && readKey(f, "CD2_2", cd22);
    status = 0;
    fits_close_file(f, &status);
    if (!ok)
        return std::nullopt;
    // CD: degrees of (east, north) per pixel of (x, y). Sky seen from inside (north up, east
    // left) has a negative determinant.
    const double det = cd11 * cd22 - cd12 * cd21;
    // With CD1_1 = -0.0005, CD2_2 = 0.0005 and zeros elsewhere the determinant is negative, so the
    // field is not mirrored.
    s.mirrored = det > 0;
    s.centreRa = std::fmod(ra / 15.0 + 24.0, 24.0);
    s.centreDec = dec;
    // A scale is the length of a CD column, the step on the sky for one pixel along that axis:
    // 0.0005 degrees give 1.8 arc seconds. The sign of scaleX records the parity, negative when
    // mirrored.
    s.scaleX = std::hypot(cd11, cd21) * 3600.0 * (s.mirrored ? -1 : 1);
    s.scaleY = std::hypot(cd12, cd22) * 3600.0;
    // The angle of the image's y axis from north towards east: 0 when CD1_2 is zero and CD2_2
    // positive, 45 when both are equal and positive.
    s.rotation = std::atan2(cd12, cd22) * 180.0 / M_PI;

    status = 0;
    if (voz::OpenFitsDiskFile(&f, QFile::encodeName(corrPath).toStdString(), READONLY))
        return s; // a solution without matched stars
    int hduType = 0;
    // The table is in the second HDU, since a FITS primary HDU cannot hold one. The status runs
    // through the calls that follow, so the single test below covers a missing extension or
    // position column.
    fits_movabs_hdu(f, 2, &hduType, &status);
    long rows = 0;
    fits_get_num_rows(f, &rows, &status);
    int cx = 0, cy = 0, cra = 0, cdec = 0, cflux = 0;
    fits_get_colnum(f, CASEINSEN, const_cast<char *>("field_x"), &cx, &status);
    fits_get_colnum(f, CASEINSEN, const_cast<char *>("field_y"), &cy, &status);
    fits_get_colnum(f, CASEINSEN, const_cast<char *>("field_ra"), &cra, &status);
    fits_get_colnum(f, CASEINSEN, const_cast<char *>("field_dec"), &cdec, &status);
    if (status == 0 && rows > 0 && rows < 1000000) {
        const std::size_t n = std::size_t(rows);
        std::vector<double> x(n), y(n), r(n), d(n), fl(n, 0.0);
        int any = 0;
        fits_read_col(f, TDOUBLE, cx, 1, 1, rows, nullptr, x.data(), &any, &status);
        fits_read_col(f, TDOUBLE, cy, 1, 1, rows, nullptr, y.data(), &any, &status);
        fits_read_col(f, TDOUBLE, cra, 1, 1, rows, nullptr, r.data(), &any, &status);
        fits_read_col(f, TDOUBLE, cdec, 1, 1, rows, nullptr, d.data(), &any, &status);
        // FLUX has a status of its own: without that column the stars are still kept, with the
        // flux 0 set above.
        int fs = 0;
        if (fits_get_colnum(f, CASEINSEN, const_cast<char *>("FLUX"), &cflux, &fs) == 0)
            fits_read_col(f, TDOUBLE, cflux, 1, 1, rows, nullptr, fl.data(), &any, &fs);
        // All or nothing: if one position column fails to read, no star is added.
        if (status == 0)
            for (std::size_t i = 0; i < x.size(); ++i)
                // The engine counts FITS pixels from 1.
                s.stars.push_back({x[i] - 1.0, y[i] - 1.0, std::fmod(r[i] / 15.0 + 24.0, 24.0), d[i], fl[i]});
    }
    int closeStatus = 0;
    fits_close_file(f, &closeStatus);
    return s;
}

PlateSolver::PlateSolver(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<SolvedField>();
    qRegisterMetaType<SolveStatus>();
    m_watchdog.setSingleShot(true);
    // The flag tells processEnded that the kill came from the time limit, which it reports as
    // NotSolved.
    connect(&m_watchdog, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        killGroup();
    });
}

// The signals are cut first, so that the dying process cannot call processEnded on an object being
// destroyed. No finished() is sent for this solve.
PlateSolver::~PlateSolver()
{
    if (m_process) {
        m_process->disconnect(this);
        killGroup();
        m_process->waitForFinished(2000);
    }
}

// On false, immediate holds the reason and no process was launched; on true, the outcome comes
// through finished(). The optional imageFound and imageError are filled once the file has been
// looked at, also when it is found good.
bool PlateSolver::start(const SolveRequest &request, SolveStatus &immediate, core::FileReadStatus *imageFound,
                        int *imageError)
{
    // One solve at a time: a second request is refused and the running one goes on untouched.
    if (m_process) {
        immediate = SolveStatus::Failed;
        return false;
    }
    // solve-field runs in a folder of its own: every path it is handed names its file from
    // the folder this program runs in.
    SolveRequest r = request;
    r.path = QFileInfo(request.path).absoluteFilePath();
    for (QString &folder : r.indexFolders)
        if (!folder.isEmpty())
            folder = QFileInfo(folder).absoluteFilePath();
    if (!r.tempParent.isEmpty())
        r.tempParent = QFileInfo(request.tempParent).absoluteFilePath();
    // The image is looked at before any reader opens it: a FIFO in its place would hold the
    // opening until a writer comes.
    int error = 0;
    const core::FileReadStatus found = core::RegularFileStatus(r.path, &error);
    if (imageFound)
        *imageFound = found;
    if (imageError)
        *imageError = error;
    if (found != core::FileReadStatus::Read) {
        immediate = SolveStatus::CannotAttach;
        return false;
    }
    int status = 0;
    const int encoding = voz::FitsBitPix(QFile::encodeName(r.path).toStdString(), status);
    if (encoding < 1 || encoding > 5) {
        immediate = SolveStatus::CannotAttach;
        return false;
    }
    const QStringList indexes = IndexFiles(r.indexFolders);
    if (indexes.isEmpty()) {
        immediate = SolveStatus::NoIndex;
        return false;
    }
    int width = 0, height = 0;
    {
        fitsfile *f = nullptr;
        int s = voz::OpenFitsDiskFile(&f, QFile::encodeName(r.path).toStdString(), READONLY);
        if (s == 0) {
            // The zeros matter for an image with fewer than two axes: its height stays 0 and it is
            // refused below.
            long naxes[2] = {0, 0};
            int naxis = 0;
            fits_get_img_dim(f, &naxis, &s);
            fits_get_img_size(f, 2, naxes, &s);
            width = int(naxes[0]);
            height = int(naxes[1]);
            int c = 0;
            fits_close_file(f, &c);
        }
        if (s != 0 || width <= 0 || height <= 0) {
            immediate = SolveStatus::CannotAttach;
            return false;
        }
    }
    // Held as a member because the folder must outlive this call: QTemporaryDir deletes its
    // contents when destroyed, which processEnded brings about after reading the results.
    m_dir = std::make_unique<QTemporaryDir>(r.tempParent.isEmpty() ? QDir::tempPath() + QStringLiteral("/qor-solve-XXXXXX")
                                                                    : QDir(r.tempParent).filePath(QStringLiteral("qor-solve-XXXXXX")));
    if (!m_dir->isValid()) {
        m_dir.reset();
        immediate = SolveStatus::Failed;
        return false;
    }
    const QString config = m_dir->filePath(QStringLiteral("astrometry.cfg"));
    {
        core::SaveFile cfg(config, core::Durability::Scratch);
        if (!cfg.open(QIODevice::WriteOnly)) {
            m_dir.reset();
            immediate = SolveStatus::Failed;
            return false;
        }
        QByteArray text = "inparallel\n";
        // Each index file by name: a folder may hold other FITS files.
        for (const QString &file : indexes)
            text += "index " + QFile::encodeName(file) + '\n';
        cfg.write(text);
        if (!cfg.commit()) {
            m_dir.reset();
            immediate = SolveStatus::Failed;
            return false;
        }
    }
    m_log.clear();
    // Both flags belong to one solve; left over from the last one, they would make processEnded
    // misreport this one.
    m_stopped = m_timedOut = false;
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setWorkingDirectory(m_dir->path());
    // Its own process group, so that Stop ends the helpers it starts too.
    m_process->setChildProcessModifier([] { ::setpgid(0, 0); });
    connect(m_process.get(), &QProcess::readyRead, this, [this] { m_log += QString::fromLocal8Bit(m_process->readAll()); });
    connect(m_process.get(), &QProcess::finished, this, &PlateSolver::processEnded);
    // QProcess sends no finished() when the program cannot be started, so that case is passed on
    // here. Other errors, such as a crash, reach processEnded through finished().
    connect(m_process.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            processEnded();
    });
    m_process->start(QString::fromLatin1(kSolver), SolveArguments(r, width, height, config, m_dir->path()));
    // The CPU limit bounds the search; the wall clock gets a margin for loading and extraction.
    m_watchdog.start((std::max(1, r.maxSeconds) + 60) * 1000);
    return true;
}

void PlateSolver::killGroup()
{
    if (!m_process)
        return;
    const qint64 pid = m_process->processId();
    // A negative pid addresses the process group, whose number is the child's pid because of the
    // setpgid at its start. The test matters: a pid of 0 would signal this program's own group.
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
    m_process->kill();
}

// Returns without waiting: finished() follows with Stopped once the process has ended. Without a
// running solve it does nothing.
void PlateSolver::stop()
{
    if (!m_process)
        return;
    m_stopped = true;
    killGroup();
}

// Reached from finished() and from a failed start. Moving m_process out makes a second call for
// the same solve return at once.
void PlateSolver::processEnded()
{
    if (!m_process)
        return;
    m_watchdog.stop();
    std::unique_ptr<QProcess> p = std::move(m_process);
    p->disconnect(this);
    // Helpers left behind by a killed engine go with it.
    const qint64 pid = p->processId();
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
    // Takes what arrived after the last readyRead, whose connection is cut by now.
    m_log += QString::fromLocal8Bit(p->readAll());
    const bool started = p->error() != QProcess::FailedToStart;
    const bool normal = p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
    SolveStatus st = SolveStatus::Failed;
    SolvedField field;
    const QDir out(m_dir ? m_dir->path() : QString());
    // The order decides. A killed process also looks like a failed one, so Stop and the time limit
    // are tested before the results, and they win even if a solution was already written. An
    // image.solved whose WCS cannot be read stays Failed.
    if (m_stopped)
        st = SolveStatus::Stopped;
    else if (!started)
        st = SolveStatus::NoEngine;
    else if (m_timedOut)
        st = SolveStatus::NotSolved;
    else if (QFileInfo::exists(out.filePath(QStringLiteral("image.solved")))) {
        if (auto s = ReadSolution(out.filePath(QStringLiteral("image.wcs")), out.filePath(QStringLiteral("image.corr")))) {
            field = *s;
            st = SolveStatus::Solved;
        }
    } else if (normal)
        st = SolveStatus::NotSolved;
    // Only now, since ReadSolution needed the files in this folder.
    m_dir.reset();
    // This runs inside a signal of the process itself, so it must not be destroyed here. Deletion
    // is left to the event loop, and release() keeps the unique_ptr from deleting it too.
    p->deleteLater();
    p.release();
    // Sent last, with m_process empty and the folder gone, so a receiver may start the next solve
    // directly.
    emit finished(st, field);
}

// The blocking form of start(): a nested event loop keeps events running until finished() arrives.
// If start() refuses, field is left untouched.
SolveStatus PlateSolver::solve(const SolveRequest &request, SolvedField &field)
{
    SolveStatus result = SolveStatus::Failed;
    if (!start(request, result))
        return result;
    // The program's exit asked meanwhile stops the solver and what it started.
    const core::WindowWait wait([this] { stop(); });
    QEventLoop loop;
    // The lambda refers to locals of this call, hence the disconnect before returning.
    const auto c = connect(this, &PlateSolver::finished, &loop, [&](SolveStatus s, const SolvedField &f) {
        result = s;
        field = f;
        loop.quit();
    });
    loop.exec();
    disconnect(c);
    return result;
}

} // namespace qor::astrometry
