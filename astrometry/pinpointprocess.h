#pragma once
// The picture window's road to the plate-solving engine: its presence test, the statistics of
// one FITS file, the plate solution of the displayed image (asynchronous: the window's events
// go on and Stop ends it) with the solved stars named from the project's star files and
// cross-identified in GCVS or WDS, and the solution written into the file as Qor's keywords.
#include "astrometry/platesolver.h"
#include "astrometry/referencecatalogues.h"
#include "images/imagetypes.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <thread>

namespace qor::core {
class UiTexts;
}

namespace qor::core {
class Messages;
class ParamStore;
} // namespace qor::core

namespace qor::astrometry {

// UI texts of this module.
inline constexpr int kTextEngineMissing = 6282;
inline constexpr int kTextSolving = 6270;
inline constexpr int kTextCrossIds = 8424;
inline constexpr int kTextNoIndex = 10250;
inline constexpr int kTextKeywordsNotWritten = 10251;
inline constexpr int kTextSolveStopped = 10252;
inline constexpr int kTextReferenceFallback = 10641;
// The catalogue that names a solution's stars when the chosen one is not at hand.
inline constexpr const char *kFallbackCatalogueName = "Hipparcos";

// The temporary 16-bit copy of an image of another encoding, in the work folder.
inline constexpr const char *kAnalysisCopy = "PinPointTmp.fit";

// Statistics of one FITS file into the first nine fields of info (values halved as the
// display's pixels are); false with the UI-text number to show. The file is read directly when
// it holds 16-bit integers, else through its 16-bit copy kAnalysisCopy in workFolder.
// An image beyond the bound of every picture, or whose memory could not be had, gives
// core::kTextPictureTooLarge or core::kTextPictureNoMemory.
bool AnalyzeImage(const QString &path, images::FitsImageInfo &info, int &messageNumber, const QString &workFolder);
// What the box of a failed analysis of `path` says: the UI text, with the image's size for an
// image refused for its size.
QString AnalysisFailureText(const core::UiTexts &texts, int messageNumber, const QString &path);

// The magnitude of a reference star in a colour band (0 U .. 4 I, 5 the pseudo band): B from
// V and B-V, V for the others (the star file holds no other band).
double BandMagnitude(int band, double vmag, double bv);

// What the solve reads of a star file to name the solved stars: the name and the band
// magnitude of the star within 2 arc seconds of a position (hours, degrees); false when none.
using ReferenceLookup = std::function<bool(double raHours, double decDegrees, int band, QString &name, double &magnitude)>;
// The project's own star file (vur.hip of the chart's data folder).
ReferenceLookup ProjectStarReference();
// The stars of a reference catalogue read around the field.
ReferenceLookup ReferenceStarsLookup(std::shared_ptr<const ReferenceStars> stars);
// The radius (degrees) of the cone around the field centre (hours, degrees) that holds every
// solved star, with the naming distance to spare.
double SolvedFieldRadius(const SolvedField &field);

// The solved stars of a field: named and given their band magnitude from the reference within
// 2 arc seconds (other stars' magnitudes from their flux on the named stars' zero point),
// flagged saturated when a pixel within 2 of their centre reaches 99 % of the image's highest
// value, cross-identified in GCVS (1) or WDS (2).
images::SolvedStarList BuildSolvedStars(const SolvedField &field, const QString &imagePath, int band, int crossMatch,
                                        const ReferenceLookup &reference);

class PinPointProcess : public QObject {
    Q_OBJECT
public:
    PinPointProcess(core::ParamStore &params, core::Messages &messages, images::PlateSolution &solution,
                    images::SolvedStarList &stars, QString workFolder, QObject *parent = nullptr);

    bool IsPinPointInstalled() const;
    bool AnalyzeImageWithPinPoint(const QString &path, images::FitsImageInfo &info, int &messageNumber) const
    {
        return AnalyzeImage(path, info, messageNumber, m_workFolder);
    }

    // Starts the solve of the displayed image; false when it ended at once (its message shown).
    // solveFinished() follows a started solve.
    bool SolvePlateWithPinPoint(const QString &path, double scaleX, double scaleY, double centreRa, double centreDec,
                                int catalogueCode, const QString &cataloguePath);
    void stop();
    bool running() const { return m_solver.running() || m_naming; }
    ~PinPointProcess() override;

    // QORCTRRA, QORCTRDE, QORSCLX, QORSCLY written through a copy renamed over the file; a
    // failure is said (UI text 10251) and leaves the file as it was.
    bool WriteAstrometryKeywords(const QString &path, double scaleX, double scaleY, double centreRa, double centreDec);

    // The index folders searched (the Debian folder unless set).
    QStringList indexFolders;
    // Names and magnitudes of the solved stars for the catalogue codes without a reader of
    // their own (1 to 3 and 5): the project's star files.
    ReferenceLookup reference = ProjectStarReference();
    // Where the catalogues of codes 4 and 6 to 10 are read, asked at each solve; the solve's
    // catalogue code chooses among them. Read on a worker thread while the window's events go on.
    std::function<ReferenceSources()> referenceSources;
    // The progress text (a UI-text number; 0 hides it), the boxes filled from the settings after
    // a solve, and the export button.
    std::function<void(int)> progress;
    std::function<void()> showAstrometricCentre;
    std::function<void(bool)> exportEnabled;
    // The solved field of the last solve, with its rotation and parity.
    const SolvedField &lastField() const { return m_lastField; }

signals:
    void solveFinished(bool solved);

private:
    void solverFinished(SolveStatus status, const SolvedField &field);
    void finishStars(const ReferenceLookup &lookup);
    void setProgress(int text);

    core::ParamStore &m_params;
    core::Messages &m_messages;
    images::PlateSolution &m_solution;
    images::SolvedStarList &m_stars;
    QString m_workFolder;
    PlateSolver m_solver;
    QString m_path;
    int m_catalogueCode = 0;
    SolvedField m_lastField;
    // The reference catalogue's reading: its worker, its stop flag.
    std::thread m_worker;
    std::atomic<bool> m_cancelNaming{false};
    bool m_naming = false;
};

} // namespace qor::astrometry
