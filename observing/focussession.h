#pragma once
// The focus tool's session: the numbered image series (name root, running number with its
// padded width, extension), the star window measured in each image, the width figures and
// the sixteen-slot thumbnail strip, and the range of the figures' chart.
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace qor::observing {

struct StarWindow {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0; // 1-based image pixels
};

struct FocusName {
    QString root;         // before the running number (may be empty)
    std::int32_t number = 0;
    int digits = 0;       // padded width of the first name
    QString extension;    // after the last "."
};

// Splits a file name: 0, -1 no extension (no "." or "." first), -2 no running number before
// the extension (or one beyond 32 bits).
int ParseFocusName(const QString &fileName, FocusName &out);
// root, the number left-padded with "0" to the first name's width, ".", extension.
QString FocusFileName(const FocusName &name, std::int64_t number);
// The tool's width figure from the fitted FWHM along x and y (pixels): √(FWHMx·FWHMy + FWHMx²).
double FocusFigure(double fwhmX, double fwhmY);

struct FocusAxis {
    double min = 0, max = 1;
};
// The value axis of the figures' chart: smallest − margin .. largest + margin (margin a tenth
// of the spread; 0..1 without figures); a typed limit that is a number replaces its end.
FocusAxis FocusCurveRange(const std::vector<float> &figures, const QString &minText, const QString &maxText);

class FocusSession {
public:
    static constexpr int kSlots = 16;
    static constexpr int kMaxFigures = 1024;

    // Takes the first image: its folder and file name; 0, -1 or -2 as ParseFocusName.
    int start(const QString &folder, const QString &fileName, const StarWindow &window, double firstFigure,
              int lowThreshold, int highThreshold);
    void clear();
    // The slot of the next image: the strip moves one slot to the left once full. Returns the
    // slot index and whether the strip moved.
    std::pair<int, bool> nextSlot();
    // Stores the figure of the image last given a slot (up to 1,024 figures).
    bool addFigure(double figure);
    // The image waited for was measured: the running number moves on.
    void advance();

    QString expectedName() const { return FocusFileName(name, std::int64_t(name.number) + 1); }
    QString expectedPath() const { return folder + QLatin1Char('/') + expectedName(); }
    QString nameAfterExpected() const { return FocusFileName(name, std::int64_t(name.number) + 2); }

    StarWindow window;
    double CurrentFwhm = 0;
    int lowThreshold = 0, highThreshold = 0;
    QString folder;
    QString firstName;
    FocusName name;
    std::int16_t SessionActive = 0;
    int SlotIndex = -1;
    // Images given a slot since the strip was last cleared.
    int ImageCount = 0;
    std::vector<float> FwhmValues;
    // The place in the series (1-based, counted as ImageCount) of each figure: an image whose
    // star could not be measured has no figure, and the curve keeps the later ones at their
    // own places.
    std::vector<int> FwhmImages;
};

} // namespace qor::observing
