// The SVG writer of `immersa analyze --plot`: layout, axes with ticks, grid, lines and legend.
#include "plots/SvgPlot.h"

#include "text/NumberText.h"
#include "text/Utf8.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

namespace immersa::tool {

namespace {

// The canvas and the plot area inside it, in pixels; the legend goes right of the plot area.
constexpr double kWidth = 1000;
constexpr double kHeight = 480;
constexpr double kLeft = 80;
constexpr double kTop = 60;
constexpr double kPlotWidth = 680;
constexpr double kPlotHeight = 340;
constexpr double kRight = kLeft + kPlotWidth;
constexpr double kBottom = kTop + kPlotHeight;

// Pixel coordinates: a hundredth of a pixel is finer than any screen.
std::string pixel(double value) {
    return fixedDecimal(value, 2);
}

// Axis labels: the stream's default notation (up to six significant digits), as in the report.
std::string label(double value) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}

// Text for element content and attribute values. File names are bytes, not checked UTF-8, and
// XML admits neither broken sequences nor most control characters: both become U+FFFD, so the
// file always stays well-formed.
std::string xmlText(const std::string& text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t length = utf8SequenceLength(text, i);
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '"') {
            out += "&quot;";
        } else if (length == 0 || (c < 0x20 && c != '\t') || c == 0x7F) {
            out += "\xEF\xBF\xBD";
        } else {
            out.append(text, i, length);
            i += length;
            continue;
        }
        ++i;
    }
    return out;
}

// A step of 1, 2 or 5 times a power of ten that cuts range into about count parts; 0 when range
// is not a positive finite number.
double niceStep(double range, int count) {
    const double raw = range / count;
    if (!(raw > 0) || !std::isfinite(raw)) {
        return 0.0;
    }
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double fraction = raw / magnitude;
    const double nice = fraction <= 1 ? 1 : fraction <= 2 ? 2 : fraction <= 5 ? 5 : 10;
    return nice * magnitude;
}

// One axis: its range widened to whole steps, and the values that get a tick and a label.
struct Axis {
    double low;
    double high;
    std::vector<double> ticks;
};

Axis makeAxis(double low, double high, int count) {
    Axis axis{low, high, {}};
    const double step = niceStep(high - low, count);
    // Far from 0 the steps would not count as whole numbers.
    constexpr double kLargestStepCount = 1e15;
    if (step == 0.0 || std::fabs(low / step) > kLargestStepCount ||
        std::fabs(high / step) > kLargestStepCount) {
        axis.ticks = {low, high};
        return axis;
    }
    // Whole multiples of the step, so that 0 is always "0" and never "-0" or 1e-17.
    const long long first = static_cast<long long>(std::floor(low / step));
    const long long last = static_cast<long long>(std::ceil(high / step));
    axis.low = static_cast<double>(first) * step;
    axis.high = static_cast<double>(last) * step;
    for (long long k = first; k <= last; ++k) {
        axis.ticks.push_back(static_cast<double>(k) * step);
    }
    return axis;
}

}  // namespace

std::vector<PlotPoint> traceIntensity(const IntensityFunction& function, double start, double end) {
    std::vector<PlotPoint> points;
    const auto add = [&points](double time, double intensity) {
        if (!std::isfinite(time) || !std::isfinite(intensity)) {
            return;
        }
        if (!points.empty() && points.back().time == time && points.back().intensity == intensity) {
            return;
        }
        points.push_back({time, intensity});
    };
    double time = start;
    add(time, 0.0);
    for (std::size_t i = 0; i < function.size(); ++i) {
        const IntensityPiece& piece = function[i];
        if (piece.to < piece.from) {
            continue;  // covers no time
        }
        double pieceEnd = piece.to;
        if (i + 1 < function.size() && function[i + 1].from < pieceEnd) {
            pieceEnd = std::max(function[i + 1].from, piece.from);
        }
        if (piece.from > time) {
            add(time, 0.0);  // silence between the pieces
            add(piece.from, 0.0);
        }
        add(piece.from, piece.valueAt(piece.from));
        add(pieceEnd, piece.valueAt(pieceEnd));
        time = std::max(time, pieceEnd);
    }
    add(time, 0.0);
    if (end > time) {
        add(end, 0.0);
    }
    return points;
}

SvgPlot::SvgPlot(std::string title, double timeStart, double timeEnd)
    : title_(std::move(title)), timeStart_(timeStart), timeEnd_(timeEnd) {}

void SvgPlot::addLine(PlotLine line) {
    lines_.push_back(std::move(line));
}

void SvgPlot::addMarker(double time, std::string label) {
    markers_.push_back({time, std::move(label)});
}

void SvgPlot::write(std::ostream& out) const {
    double timeLow = timeStart_;
    double timeHigh = timeEnd_;
    double intensityLow = 0.0;
    double intensityHigh = 1.0;  // full intensity is always in view, so heights compare at a glance
    for (const PlotLine& line : lines_) {
        for (const PlotPoint& point : line.points) {
            timeLow = std::min(timeLow, point.time);
            timeHigh = std::max(timeHigh, point.time);
            intensityLow = std::min(intensityLow, point.intensity);
            intensityHigh = std::max(intensityHigh, point.intensity);
        }
    }
    if (!(timeHigh > timeLow)) {
        timeHigh = timeLow + 1.0;
    }
    const Axis timeAxis = makeAxis(timeLow, timeHigh, 10);
    const Axis intensityAxis = makeAxis(intensityLow, intensityHigh, 5);
    const double xScale = kPlotWidth / (timeAxis.high - timeAxis.low);
    const double yScale = kPlotHeight / (intensityAxis.high - intensityAxis.low);
    const auto x = [&](double time) { return kLeft + (time - timeAxis.low) * xScale; };
    const auto y = [&](double intensity) {
        return kBottom - (intensity - intensityAxis.low) * yScale;
    };

    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << pixel(kWidth) << "\" height=\""
        << pixel(kHeight) << "\" viewBox=\"0 0 " << pixel(kWidth) << " " << pixel(kHeight)
        << "\" font-family=\"sans-serif\" font-size=\"13\">\n"
        << "<title>" << xmlText(title_) << "</title>\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
        << "<text x=\"" << pixel(kWidth / 2) << "\" y=\"32\" text-anchor=\"middle\" "
        << "font-size=\"16\" font-weight=\"bold\">" << xmlText(title_) << "</text>\n";

    out << "<g class=\"grid\" stroke=\"#dddddd\" stroke-width=\"1\">\n";
    for (double tick : timeAxis.ticks) {
        out << "<line x1=\"" << pixel(x(tick)) << "\" y1=\"" << pixel(kTop) << "\" x2=\""
            << pixel(x(tick)) << "\" y2=\"" << pixel(kBottom) << "\"/>\n";
    }
    for (double tick : intensityAxis.ticks) {
        out << "<line x1=\"" << pixel(kLeft) << "\" y1=\"" << pixel(y(tick)) << "\" x2=\""
            << pixel(kRight) << "\" y2=\"" << pixel(y(tick)) << "\"/>\n";
    }
    out << "</g>\n";

    out << "<g class=\"axes\" stroke=\"black\" stroke-width=\"1.5\">\n"
        << "<line x1=\"" << pixel(kLeft) << "\" y1=\"" << pixel(kBottom) << "\" x2=\""
        << pixel(kRight) << "\" y2=\"" << pixel(kBottom) << "\"/>\n"
        << "<line x1=\"" << pixel(kLeft) << "\" y1=\"" << pixel(kTop) << "\" x2=\"" << pixel(kLeft)
        << "\" y2=\"" << pixel(kBottom) << "\"/>\n";
    for (double tick : timeAxis.ticks) {
        out << "<line x1=\"" << pixel(x(tick)) << "\" y1=\"" << pixel(kBottom) << "\" x2=\""
            << pixel(x(tick)) << "\" y2=\"" << pixel(kBottom + 6) << "\"/>\n";
    }
    for (double tick : intensityAxis.ticks) {
        out << "<line x1=\"" << pixel(kLeft - 6) << "\" y1=\"" << pixel(y(tick)) << "\" x2=\""
            << pixel(kLeft) << "\" y2=\"" << pixel(y(tick)) << "\"/>\n";
    }
    out << "</g>\n";

    out << "<g class=\"time-labels\" text-anchor=\"middle\">\n";
    for (double tick : timeAxis.ticks) {
        out << "<text x=\"" << pixel(x(tick)) << "\" y=\"" << pixel(kBottom + 22) << "\">"
            << label(tick) << "</text>\n";
    }
    out << "</g>\n"
        << "<text x=\"" << pixel(kLeft + kPlotWidth / 2) << "\" y=\"" << pixel(kBottom + 50)
        << "\" text-anchor=\"middle\">media time (s)</text>\n";
    out << "<g class=\"intensity-labels\" text-anchor=\"end\">\n";
    for (double tick : intensityAxis.ticks) {
        out << "<text x=\"" << pixel(kLeft - 10) << "\" y=\"" << pixel(y(tick))
            << "\" dy=\"0.35em\">" << label(tick) << "</text>\n";
    }
    out << "</g>\n"
        << "<text transform=\"translate(" << pixel(24) << " " << pixel(kTop + kPlotHeight / 2)
        << ") rotate(-90)\" text-anchor=\"middle\">intensity (1 = 100 %)</text>\n";

    for (const Marker& marker : markers_) {
        if (!std::isfinite(marker.time)) {
            continue;
        }
        // The label goes on the side with more room.
        const bool leftHalf = x(marker.time) < kLeft + kPlotWidth / 2;
        out << "<g class=\"marker\">\n"
            << "<line x1=\"" << pixel(x(marker.time)) << "\" y1=\"" << pixel(kTop) << "\" x2=\""
            << pixel(x(marker.time)) << "\" y2=\"" << pixel(kBottom)
            << "\" stroke=\"#888888\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"/>\n"
            << "<text x=\"" << pixel(x(marker.time) + (leftHalf ? 4 : -4)) << "\" y=\""
            << pixel(kTop + 14) << "\" text-anchor=\"" << (leftHalf ? "start" : "end")
            << "\" fill=\"#555555\">" << xmlText(marker.label) << "</text>\n</g>\n";
    }

    out << "<g class=\"lines\" fill=\"none\" stroke-width=\"2.5\" stroke-linejoin=\"round\">\n";
    for (const PlotLine& line : lines_) {
        out << "<polyline data-line=\"" << xmlText(line.name) << "\" stroke=\""
            << xmlText(line.colour) << "\" points=\"";
        std::string previous;
        for (const PlotPoint& point : line.points) {
            // Points that differ by less than the pixel resolution would repeat the same text.
            const std::string text = pixel(x(point.time)) + "," + pixel(y(point.intensity));
            if (text != previous) {
                out << (previous.empty() ? "" : " ") << text;
                previous = text;
            }
        }
        out << "\"/>\n";
    }
    out << "</g>\n";

    out << "<g class=\"legend\">\n";
    double legendY = kTop + 10;
    for (const PlotLine& line : lines_) {
        out << "<line x1=\"" << pixel(kRight + 20) << "\" y1=\"" << pixel(legendY) << "\" x2=\""
            << pixel(kRight + 48) << "\" y2=\"" << pixel(legendY) << "\" stroke=\""
            << xmlText(line.colour) << "\" stroke-width=\"2.5\"/>\n"
            << "<text x=\"" << pixel(kRight + 56) << "\" y=\"" << pixel(legendY + 4) << "\">"
            << xmlText(line.name) << "</text>\n";
        legendY += 24;
    }
    out << "</g>\n</svg>\n";
}

}  // namespace immersa::tool
