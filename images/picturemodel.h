#pragma once
// The displayed image of the picture window and the one road every image takes in
// (LoadImageFile): conversion of the astronomical kinds to a 16-bit PIC image, reading,
// first rendering, and the picture handed to the window. The window stays thin over it.
//
// A load decodes aside: the displayed image, its thresholds and its picture change only
// when the new image has been read and rendered, so a failed load leaves everything as it
// was (one message said why).
//
// A FITS image is decoded once into memory and shown from there; its PIC work file
// (_Qorw_tmp.pic) is written afterwards with the rendered BMP, through the renderer's pending
// writes: after the frame is painted, and before anyone reads either file (every reader
// calls renderer().flush() first).
#include "core/messages.h"
#include "images/imagetypes.h"
#include "images/picturecommands.h"
#include "images/renderer.h"

#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace qor::core {
class Messages;
class ParamStore;
} // namespace qor::core

namespace qor::images {

// Which of the window's controls a kind of image enables.
struct PictureControls {
    bool thresholds = false;   // labels, boxes, up-downs, sliders, refresh
    bool palettes = false;     // negative, grey, orange, rainbow, save, reset
    bool info = false;         // image information
    bool imageBack = false;    // show as chart background
    bool updateImageBack = false;
    bool print = false;
    bool load = true;
    bool autoThresholds = false; // the automatic and the seven level buttons
    bool zoom = false;          // zoom in, out, x1, fit
    bool astrometry = false;    // solving, astrometry boxes (FITS only)
    bool astrometryExport = false;
    bool pixelValue = false;
    bool starProfile = false;
};
PictureControls ControlsForKind(int type, bool commentEmpty, int backgroundIndex, int startMode);

// The outside things a load needs.
struct PictureEnvironment {
    QString workFolder;
    // The folder holding qor_raw2pgm (the program folder).
    QString programFolder;
    int startMode = 0;
    // The longest wait for the camera-raw converter, milliseconds.
    int rawTimeoutMs = 20000;
};

class PictureModel {
public:
    PictureModel(core::Messages &messages, core::ParamStore &params, PictureEnvironment env);

    // LoadImageFile. True when the image reached the window (picture() then holds it); false
    // on a failure (reported), an unknown kind or a background registration. A load that does
    // not reach the window leaves the shown image as it was: its state, solved stars,
    // Previous/Next, work files and header text (a background registration remembers the
    // request only). The header text in the work folder is the shown image's alone: a FITS
    // image shown writes its own, any other image shown removes it. An image that lies among the
    // work folder's temporary files (a sky-survey field, the camera's image) is shown from a
    // copy in the shown image's own work files (_Qorw_tmp.gif, the rendered picture for a BMP,
    // _Qorw_tmp.pic, _Qorw_tmp_shown.fit), made only when it is shown: the next download or
    // exposure cannot change it.
    // The path is kept as the whole path from the folder the program runs in.
    bool LoadImageFile(int type, const QString &path, const QString &title, int toBackground, int backgroundIndex,
                       int listNavigation, const QString &commentFile, int useGivenThresholds, int lowThreshold,
                       int highThreshold);
    // LoadImageFile as an ordinary display of `path` (title its file name), with the boxes a
    // failure would show kept in `failure` instead: for a reader that tries a file again while
    // another program may still be writing it, and says why only when it gives up.
    bool TryLoadImageFile(int type, const QString &path, std::vector<core::RecordingMessageSink::Box> &failure);
    // The file given by the user: its kind from its name; an unknown kind is reported with
    // UI text 5079 and the file name. ChartMatchStatus is set to 0.
    bool OpenFile(const QString &path);

    // Renders the 16-bit image again with the thresholds and palette (low above high gives
    // the negative); the picture changes on success.
    bool Render(int low, int high);
    bool SetPalette(int palette);
    // Automatic thresholds of a level (1..7).
    bool AutoLevel(int level, bool negative = false);
    // The thresholds of the first rendering of the image.
    bool ResetThresholds();
    // Writes the 16-bit image as a PIC file with the current thresholds.
    bool SavePic(const QString &path);
    // The save command's formats: 1 the rendering with the current thresholds and palette as
    // a BMP file, any other value the 16-bit image as a PIC file. The display is unchanged.
    bool SaveAs(const QString &path, int format);

    // The current object's files (set by whoever shows one of them) and the previous (-1)
    // and next (+1) commands: nothing at either end; a file that fails to load leaves the
    // shown one and its place in the list.
    UserFileList userFiles;
    bool StepUserFiles(int direction);

    // Star profile in the window of 1-based image corners. found only when the window holds a
    // star (the fit's rule: signal over the window's noise, a width of 1.5 pixels or more, a fit
    // that explains the pixels) with its centre at pixel 1 or beyond both ways; otherwise
    // every value is 0.
    struct StarProfile {
        bool found = false;
        double fwhmX = 0, fwhmY = 0, x = 0, y = 0, background = 0, intensity = 0;
    };
    StarProfile Profile(int x1, int y1, int x2, int y2) const;

    const DisplayedImageState &state() const { return m_state; }
    DisplayedImageState &state() { return m_state; }
    PixelImage &image() { return m_image; }
    const PixelImage &image() const { return m_image; }
    // The thresholds in use (the boxes' values).
    int low() const { return m_low; }
    int high() const { return m_high; }
    const QImage &picture() const { return m_picture; }
    const PictureControls &controls() const { return m_controls; }
    const QString &title() const { return m_state.ImageTitle; }
    PictureRenderer &renderer() { return m_renderer; }
    bool previousEnabled() const { return m_previous; }
    bool nextEnabled() const { return m_next; }
    const SolvedStarList &solvedStars() const { return m_solved; }
    // The last plate solution and its stars, written by the solve.
    SolvedStarList &solvedStars() { return m_solved; }
    PlateSolution &plateSolution() { return m_solution; }
    const PlateSolution &plateSolution() const { return m_solution; }

    // The user-file list position for the previous and next commands (set by the list's
    // owner): current index (1-based) and count.
    std::function<std::pair<int, int>()> listPosition;
    // Registers a background image (title, rendered picture, PIC source); unset: nothing.
    std::function<void(const QString &, const QString &, const QString &)> addBackgroundImage;
    // Called around the conversions (busy pointer).
    std::function<void(bool)> busy;

    QString workFile(const char *name) const;
    // Whether path is one of the program's temporary files in the work folder (a download or a
    // work file that something else rewrites): such an image is shown from a copy of its own.
    bool isWorkScratch(const QString &path) const;

private:
    // How a load ended: failed (the shown image stays as it was), shown, or laid under the chart
    // (the shown image stays, the request is remembered).
    enum class LoadEnd { Failed, Shown, UnderChart };
    LoadEnd loadPicture(int type, const QString &path, const QString &title, bool toBackground);
    LoadEnd load16Bit(int type, const QString &path, const QString &title, bool toBackground, bool givenThresholds,
                   int low, int high);
    bool convertRaw(const QString &path);
    // Reads the PIC file picPath (the image the user named path) into next, with its thresholds.
    bool readPic(const QString &path, const QString &picPath, PixelImage &next, int &lo, int &hi);
    // When the image library refused `file` (of the kind) for its size, says so in the box
    // with the size and `path` (the file the user asked for): beyond the bound, or within it
    // when `memoryFailed`. False (nothing said) when the size was not the reason.
    bool refusedForSize(int kind, const QString &file, const QString &path, bool memoryFailed);
    // When `file` (of type code `kind`) is shorter than its header needs: the box `lead`, `path`
    // and the reason, and true.
    bool refusedAsCut(int kind, const QString &file, const QString &path, const QString &lead);
    bool refusedAsCut(int kind, const QString &file, const QString &path, int lead);
    void setBusy(bool on);
    // After a load for the chart's background: the shown image's work files written again.
    void keepShownWorkFiles();

public:
    core::Messages &messages() { return m_messages; }
    core::ParamStore &params() { return m_params; }
    const PictureEnvironment &environment() const { return m_env; }

private:
    core::Messages &m_messages;
    // Where a load's boxes go: m_messages, or a recording during TryLoadImageFile.
    core::Messages *m_quiet = nullptr;
    core::Messages &out() { return m_quiet ? *m_quiet : m_messages; }
    core::ParamStore &m_params;
    PictureEnvironment m_env;
    PictureRenderer m_renderer;
    DisplayedImageState m_state;
    PixelImage m_image;
    // The buffer the next load decodes into; exchanged with m_image when the load succeeds,
    // so that loads of the same size reuse the same pages.
    PixelImage m_spare;
    QImage m_picture;
    PictureControls m_controls;
    SolvedStarList m_solved;
    PlateSolution m_solution;
    int m_low = 0;
    int m_high = 0;
    // The chart-match status of the shown image (callers set the state's before they load).
    std::int16_t m_shownChartMatchStatus = 0;
    bool m_previous = false;
    bool m_next = false;
};

} // namespace qor::images
