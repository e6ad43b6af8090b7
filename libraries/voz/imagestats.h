#pragma once
// Image statistics on the unsigned 16-bit values of a FITS image (the values u before the
// library halves them for display): sky background, mode, extremes and the stars' width.
#include <cstdint>
#include <string>
#include <vector>

namespace voz {

// The primary image of a FITS file as unsigned 16-bit values u (the rule of ReadFitsPixels,
// without the halving), x fastest, row 0 the file's first row. 0 or a CFITSIO status.
int ReadFitsUnsignedPixels(const std::string &fitsPath, int &width, int &height, std::vector<std::uint16_t> &pixels);

struct ImageStatistics {
    int rows = 0;    // height
    int columns = 0; // width
    double fwhm = 0; // median full width at half maximum of the measured stars, pixels; 0 none
    int starsMeasured = 0;
    double backgroundMean = 0;  // sigma-clipped mean of the sky
    double backgroundSigma = 0; // its standard deviation
    int mode = 0;               // most frequent value
    int highest = 0;
    int lowest = 0;
};

// The largest number of stars whose widths enter the median.
inline constexpr int kMaxStatisticsStars = 100;

// Statistics of width x height values u: the background is the mean of the values left after
// clipping at 3 standard deviations about the median, repeated until stable (at most 10
// rounds); stars are the local maxima more than 5 standard deviations above it, the brightest
// kMaxStatisticsStars of them that are not saturated (a flat top at 99 % of the highest value
// or more: an equal neighbour, or 5 of the 3 x 3 pixels there, round the peak or a neighbour)
// measured by FitStarProfile, and only those of a star's shape: at least 5 pixels of the 3 x 3
// around the peak more than 2 standard deviations above the sky, and a fitted FWHM
// above a pixel both ways (a hot pixel is no star). The fit sees each star's window spread
// over the 16-bit range, so that every encoding of an image gives the same widths. 0, or 251
// for an empty image.
int MeasureImageStatistics(const std::uint16_t *u, int width, int height, ImageStatistics &stats);

// The highest value within `radius` pixels of column x, row y (0-based); 0 outside.
int PeakNear(const std::uint16_t *u, int width, int height, double x, double y, int radius);

} // namespace voz
