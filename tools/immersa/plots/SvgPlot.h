// `immersa analyze --plot`: a line chart of intensity functions over the media time, written as a
// self-contained SVG file by a small writer of our own.
#ifndef IMMERSA_TOOLS_SVGPLOT_H
#define IMMERSA_TOOLS_SVGPLOT_H

#include <immersa/Inspection.h>

#include <ostream>
#include <string>
#include <vector>

namespace immersa::tool {

// The pieces of one intensity function, as the analysis built them.
using IntensityFunction = std::vector<IntensityPiece>;

struct PlotPoint {
    double time;  // media seconds
    double intensity;
};

struct PlotLine {
    std::string name;    // its legend text
    std::string colour;  // an SVG colour ("#1f77b4")
    std::vector<PlotPoint> points;
};

// The points of a line that follows function over [start, end]: 0 where no piece plays, straight
// between the values at each piece's start and end, vertical where a piece starts or ends away
// from 0. A piece overlapped by the next one is drawn only up to where that one starts, so time
// never runs backwards along the line. Values that are not finite are left out.
std::vector<PlotPoint> traceIntensity(const IntensityFunction& function, double start, double end);

// The chart: a title, a time axis labelled in seconds, an intensity axis (always showing 0 to 1),
// a grid, one polyline per line and a legend. Every axis label sits at its tick's own coordinate
// (x for times, y for intensities), so the lines read against the labels as on paper.
class SvgPlot {
  public:
    // Time axis from timeStart to timeEnd (widened to every line's points).
    SvgPlot(std::string title, double timeStart, double timeEnd);

    void addLine(PlotLine line);

    // A dashed vertical line at time, labelled (the end of the media, say).
    void addMarker(double time, std::string label);

    void write(std::ostream& out) const;

  private:
    struct Marker {
        double time;
        std::string label;
    };

    std::string title_;
    double timeStart_;
    double timeEnd_;
    std::vector<PlotLine> lines_;
    std::vector<Marker> markers_;
};

}  // namespace immersa::tool

#endif
