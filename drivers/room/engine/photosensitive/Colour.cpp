// The colour measures of the photosensitive rule (see Colour.h): the sRGB transfer function by
// table, the sRGB (D65) to CIE XYZ matrix, and u'v' from XYZ.
#include "Colour.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace room {
namespace {

struct LinearTable {
    std::array<double, 256> value{};
    LinearTable() {
        for (int c = 0; c < 256; ++c) {
            const double s = c / 255.0;
            value[c] = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        }
    }
};

const LinearTable& linearTable() {
    static const LinearTable table;
    return table;
}

struct Chromaticity {
    double u;
    double v;
};

// u' = 4X / (X + 15Y + 3Z), v' = 9Y / (X + 15Y + 3Z), with XYZ from linear sRGB by the sRGB
// (ITU-R BT.709 primaries, D65) matrix. Returns false for black, which has no chromaticity.
bool chromaticity(const LinearRgb& c, Chromaticity& out) {
    const double x = 0.4124 * c.r + 0.3576 * c.g + 0.1805 * c.b;
    const double y = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
    const double z = 0.0193 * c.r + 0.1192 * c.g + 0.9505 * c.b;
    const double denominator = x + 15.0 * y + 3.0 * z;
    if (!(denominator > 0.0)) {
        return false;
    }
    out.u = 4.0 * x / denominator;
    out.v = 9.0 * y / denominator;
    return true;
}

// Black is read at the white point: a red light going dark is a change away from red, as it is
// on a screen whose dark pixels are neutral.
Chromaticity whitePoint() {
    static const Chromaticity white = [] {
        Chromaticity c{};
        chromaticity(LinearRgb{1.0, 1.0, 1.0}, c);
        return c;
    }();
    return white;
}

}  // namespace

double linearFromChannel(std::uint8_t channel) {
    return linearTable().value[channel];
}

LinearRgb linearFromSrgb8(const Rgb8& colour) {
    const auto& table = linearTable().value;
    return LinearRgb{table[colour.r], table[colour.g], table[colour.b]};
}

std::uint8_t channelTowards(double linear, std::uint8_t from) {
    const auto& table = linearTable().value;
    if (linear >= table[from]) {
        // The largest code whose value does not exceed `linear`.
        const auto above = std::upper_bound(table.begin() + from, table.end(), linear);
        return static_cast<std::uint8_t>(above - table.begin() - 1);
    }
    // The smallest code whose value is not below `linear`.
    const auto atOrAbove = std::lower_bound(table.begin(), table.begin() + from, linear);
    return static_cast<std::uint8_t>(atOrAbove - table.begin());
}

Rgb8 srgb8Towards(const LinearRgb& linear, const Rgb8& from) {
    return Rgb8{channelTowards(linear.r, from.r), channelTowards(linear.g, from.g),
                channelTowards(linear.b, from.b)};
}

Rgb8 srgb8Nearest(const LinearRgb& linear) {
    const auto& table = linearTable().value;
    const auto nearest = [&table](double value) {
        const auto above = std::lower_bound(table.begin(), table.end(), value);
        if (above == table.end()) {
            return std::uint8_t{255};
        }
        if (above == table.begin()) {
            return std::uint8_t{0};
        }
        const auto below = above - 1;
        const auto pick = (value - *below) <= (*above - value) ? below : above;
        return static_cast<std::uint8_t>(pick - table.begin());
    };
    return Rgb8{nearest(linear.r), nearest(linear.g), nearest(linear.b)};
}

ColourMeasure measure(const LinearRgb& linear) {
    ColourMeasure m;
    m.linear = linear;
    m.luminance = 0.2126 * linear.r + 0.7152 * linear.g + 0.0722 * linear.b;
    const double sum = linear.r + linear.g + linear.b;
    m.redRatio = sum > 0.0 ? linear.r / sum : 0.0;
    Chromaticity c{};
    if (!chromaticity(linear, c)) {
        c = whitePoint();
    }
    m.u = c.u;
    m.v = c.v;
    return m;
}

double chromaticityDistance(const ColourMeasure& a, const ColourMeasure& b) {
    return std::hypot(a.u - b.u, a.v - b.v);
}

LinearRgb mix(const LinearRgb& a, const LinearRgb& b, double t) {
    return LinearRgb{a.r + t * (b.r - a.r), a.g + t * (b.g - a.g), a.b + t * (b.b - a.b)};
}

}  // namespace room
