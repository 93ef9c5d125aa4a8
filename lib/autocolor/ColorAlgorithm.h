// The colour algorithm of automatic colour: cuts a frame of fixed size into eight regions around
// the picture, each tied to an MPEG-V location, sums the sampled pixels of every region and gives
// each region's average colour. Controller -> here (sampling, colours) -> controller -> drivers.
#ifndef IMMERSA_AUTOCOLOR_COLORALGORITHM_H
#define IMMERSA_AUTOCOLOR_COLORALGORITHM_H

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace immersa {

// The sampled pixels of one region; count is the number of pixels added (4 for every group).
struct RegionSum {
    std::uint32_t red = 0;
    std::uint32_t green = 0;
    std::uint32_t blue = 0;
    std::uint32_t alpha = 0;
    std::uint32_t count = 0;
};

// Indexed by region code: 1 to 8 are the regions, 0 holds no pixel ever.
using RegionSums = std::array<RegionSum, 9>;

struct GeometryPoint {
    double x;
    double y;
};

// A line through a mark on the frame's edge and the centre, as row = intercept + column × slope.
struct EdgeLine {
    GeometryPoint point;
    double slope;
    double intercept;

    long double rowAt(long double column) const { return intercept + column * slope; }
};

struct RegionColor {
    int red;
    int green;
    int blue;
};

// Regions, as seen by a viewer: 1 the wedge at the middle of the first rows (back), 2 and 3 the
// corners of the first rows (left, right), 4 and 5 the wedges at the middle of the first and last
// columns, 6 and 7 the corners of the last rows, 8 the wedge at the middle of the last rows
// (front). The region of every pixel is worked out once, at construction.
class ColorAlgorithm {
  public:
    // A frame of width × height pixels (note the order of the arguments). Throws std::bad_alloc
    // when the region map does not fit in memory.
    ColorAlgorithm(std::uint32_t height, std::uint32_t width);

    std::uint32_t frameWidth() const { return width; }
    std::uint32_t frameHeight() const { return height; }
    double getCenterX() const { return centerX; }
    double getCenterY() const { return centerY; }
    // The marks on the edges: A and B on the first row, C and D on the first column.
    const GeometryPoint& getMarkA() const { return markA; }
    const GeometryPoint& getMarkB() const { return markB; }
    const GeometryPoint& getMarkC() const { return markC; }
    const GeometryPoint& getMarkD() const { return markD; }
    // The region of a pixel, 1 to 8; 0 outside the frame.
    std::uint8_t regionAt(std::uint32_t column, std::uint32_t row) const;

    void clearSums();
    // Adds one pixel to the sum of its region; nothing for a pixel outside the frame.
    void addPixel(std::uint32_t column, std::uint32_t row, std::uint32_t red, std::uint32_t green,
                  std::uint32_t blue, std::uint32_t alpha);
    // Adds the channel sums of four neighbouring pixels from (column, row) on, all of them to the
    // region of the first pixel, and 4 to its count; nothing when the first is outside the frame.
    void addGroup(std::uint32_t column, std::uint32_t row, std::uint32_t red, std::uint32_t green,
                  std::uint32_t blue, std::uint32_t alpha);
    // Adds sums of a part of the frame (a worker's band) field by field.
    void addSums(const RegionSums& part);
    const RegionSums& getSums() const { return sums; }

    // The average colour of a region from its sum, scaled by the average alpha when the sum holds
    // alpha; 0, 0, 0 for a region without sampled pixels or a code outside 0 to 8.
    RegionColor regionColor(int region) const;
    // The region's MPEG-V location term; an empty text for a code without one.
    const std::string& locationOf(int region) const;

    // Clears the sums and samples the whole frame into them: one row in stepY + 1 from row 0, and
    // in it one pixel in stepX + 1 from column 0 (negative steps count as 0). With
    // useFourPixelGroups the pixels of a row are taken as groups of four neighbours, one group in 4
    // × (stepX + 1) columns, each group for the region of its first pixel; a group that starts
    // within the last three columns holds only the pixels up to the end of the row. A pixelFormat
    // that is none of the five, or a null frame, samples nothing. frame holds width × height
    // pixels.
    void sampleFrame(const std::uint8_t* frame, int pixelFormat, int stepX, int stepY,
                     bool useFourPixelGroups);
    // The same for rows firstRow, firstRow + stepY + 1, ... below endRow (and below the frame's
    // height), added into bandSums rather than the algorithm's sums. Several threads may sample
    // bands of one frame at once, each into its own sums.
    void sampleBand(const std::uint8_t* frame, int pixelFormat, std::uint32_t firstRow,
                    std::uint32_t endRow, int stepX, int stepY, bool useFourPixelGroups,
                    RegionSums& bandSums) const;

  private:
    // Adds the channel sums of pixels pixels (1, or 4 for a group) to the region of the pixel at
    // column and row; nothing for a pixel outside the frame.
    void addToRegion(std::uint32_t column, std::uint32_t row, std::uint32_t red,
                     std::uint32_t green, std::uint32_t blue, std::uint32_t alpha,
                     std::uint32_t pixels);

    // Neighbouring pixels of one row in one region: columns begin to end, end excluded.
    struct RegionRun {
        std::uint32_t begin;
        std::uint32_t end;
        std::uint8_t region;
    };

    void buildRegionMap();
    void buildRuns();

    std::uint32_t width;
    std::uint32_t height;
    double centerX;
    double centerY;
    GeometryPoint markA;
    GeometryPoint markB;
    GeometryPoint markC;
    GeometryPoint markD;
    EdgeLine lineA;
    EdgeLine lineB;
    EdgeLine lineC;
    EdgeLine lineD;
    std::vector<std::uint8_t> regionMap;  // width × height region codes, row after row
    std::map<std::uint8_t, std::string> locations;
    RegionSums sums;

    // What sampling walks instead of the map: every row as its few runs of equal region.
    std::vector<RegionRun> runs;
    std::vector<std::size_t> firstRunOfRow;  // height + 1 entries; row y has runs [y] to [y + 1]
};

}  // namespace immersa

#endif
