// The colour measures the photosensitive rule is written in: 8-bit sRGB as a light receives it,
// its linear value, relative luminance, the share of red and the CIE 1976 u'v' chromaticity.
// Standard library only, so that the room engine and the audit command share one definition.
#ifndef ROOM_PHOTOSENSITIVE_COLOUR_H
#define ROOM_PHOTOSENSITIVE_COLOUR_H

#include <cstdint>

namespace room {

// One light's colour as sent: 8-bit sRGB with the light's level already applied.
struct Rgb8 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

inline bool operator==(const Rgb8& a, const Rgb8& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}
inline bool operator!=(const Rgb8& a, const Rgb8& b) {
    return !(a == b);
}

// Linear-light RGB, each channel 0..1. Light adds linearly, so the mean of several lights (the
// room seen together, a region of a picture) is the mean of these values.
struct LinearRgb {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
};

// What the rule reads from one colour.
struct ColourMeasure {
    LinearRgb linear;
    double luminance = 0.0;  // 0.2126 R + 0.7152 G + 0.0722 B
    double redRatio = 0.0;   // R / (R + G + B) on linear values; 0 for black
    double u = 0.0;          // CIE 1976 u'; black takes the D65 white point's
    double v = 0.0;          // CIE 1976 v'
};

// The linear value of an 8-bit sRGB channel: c/255 <= 0.04045 -> c/12.92, otherwise
// ((c/255 + 0.055) / 1.055)^2.4 (the sRGB transfer function, IEC 61966-2-1).
double linearFromChannel(std::uint8_t channel);
LinearRgb linearFromSrgb8(const Rgb8& colour);

// The 8-bit code of a linear value, rounded towards the code `from`: the result lies between
// `from` and the exact value, so a change encoded this way is never larger than asked.
std::uint8_t channelTowards(double linear, std::uint8_t from);
Rgb8 srgb8Towards(const LinearRgb& linear, const Rgb8& from);
// The nearest 8-bit code of a linear value.
Rgb8 srgb8Nearest(const LinearRgb& linear);

ColourMeasure measure(const LinearRgb& linear);
inline ColourMeasure measure(const Rgb8& colour) {
    return measure(linearFromSrgb8(colour));
}

// The straight-line distance of two chromaticities in the CIE 1976 u'v' diagram.
double chromaticityDistance(const ColourMeasure& a, const ColourMeasure& b);

// a + t (b - a), channel by channel, in linear light.
LinearRgb mix(const LinearRgb& a, const LinearRgb& b, double t);

}  // namespace room

#endif
