// The film analysis. Every picture leaves a few numbers (brightness, a colour histogram, the
// region colours of automatic colour, the global motion since the picture before); the sound
// leaves the level of its bass every 50 ms. The suggestions are worked out from those at the end,
// when the whole film is known, so that levels can be scaled to the film's own loudness.
#include "FilmAnalysis.h"

#include "text/NumberText.h"

#include <immersa/ClassificationSchemes.h>
#include <immersa/Inspection.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace immersa::tool {

namespace {

// lightFromPicture's code for RGB24 pictures, the format ffmpeg is asked for.
constexpr int kRgb24Format = 256;

constexpr double kPi = 3.14159265358979323846;
// Sound blocks of 50 ms.
constexpr std::size_t kBlock = kSoundRate / 20;
constexpr double kBlockSeconds = static_cast<double>(kBlock) / kSoundRate;
// The bass band of vibration.
constexpr double kBassLow = 20.0;
constexpr double kBassHigh = 120.0;
// Below this RMS level (about -60 dBFS) a block counts as silence.
constexpr double kSilence = 0.001;
// The widest search for motion, in analysis pixels per frame.
constexpr int kMaxShiftX = 12;
constexpr int kMaxShiftY = 8;
// A wind of this many picture widths a second blows at full intensity.
constexpr double kFullWindSpeed = 0.5;
// The photosensitive rule: at most three flashes in any second.
constexpr std::size_t kFlashesPerSecond = 3;

std::string hexColour(int red, int green, int blue) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", red, green, blue);
    return text;
}

std::string everyLocation() {
    return ClassificationSchemes::everyLocation();
}

// "12.5" with one decimal, for the comments, whatever the process locale.
std::string tenths(double seconds) {
    return fixedDecimal(seconds, 1);
}

int percent(double fraction) {
    return static_cast<int>(std::lround(std::clamp(fraction, 0.1, 1.0) * 100.0));
}

// The shift (in samples, sub-sample by a parabola through the best three) that best lays current
// over previous; 0 for a profile without texture, whose shift cannot be told.
float bestShift(const std::vector<float>& previous, const std::vector<float>& current,
                int maxShift) {
    const int size = static_cast<int>(current.size());
    float spread = 0.0f;
    for (float value : current) {
        spread += std::fabs(value);
    }
    if (spread / static_cast<float>(size) < 0.004f) {
        return 0.0f;
    }
    std::vector<float> cost(static_cast<std::size_t>(2 * maxShift + 1));
    for (int shift = -maxShift; shift <= maxShift; ++shift) {
        float sum = 0.0f;
        const int begin = std::max(0, shift);
        const int end = std::min(size, size + shift);
        for (int i = begin; i < end; ++i) {
            sum += std::fabs(current[static_cast<std::size_t>(i)] -
                             previous[static_cast<std::size_t>(i - shift)]);
        }
        cost[static_cast<std::size_t>(shift + maxShift)] = sum / static_cast<float>(end - begin);
    }
    const auto best = std::min_element(cost.begin(), cost.end());
    const int index = static_cast<int>(best - cost.begin());
    float offset = 0.0f;
    if (index > 0 && index + 1 < static_cast<int>(cost.size())) {
        const float left = cost[static_cast<std::size_t>(index - 1)];
        const float right = cost[static_cast<std::size_t>(index + 1)];
        const float curve = left - 2.0f * *best + right;
        if (curve > 0.0f) {
            offset = 0.5f * (left - right) / curve;
        }
    }
    return static_cast<float>(index - maxShift) + offset;
}

// Mean of each column and each row of the luma, less the mean of all.
void profilesOf(const std::vector<float>& luma, std::vector<float>& columns,
                std::vector<float>& rows) {
    columns.assign(kPictureWidth, 0.0f);
    rows.assign(kPictureHeight, 0.0f);
    float total = 0.0f;
    for (unsigned int y = 0; y < kPictureHeight; ++y) {
        for (unsigned int x = 0; x < kPictureWidth; ++x) {
            const float value = luma[y * kPictureWidth + x];
            columns[x] += value;
            rows[y] += value;
            total += value;
        }
    }
    const float mean = total / static_cast<float>(kPictureWidth * kPictureHeight);
    for (float& value : columns) {
        value = value / kPictureHeight - mean;
    }
    for (float& value : rows) {
        value = value / kPictureWidth - mean;
    }
}

// Runs of true in active, as [begin, end) pairs, with gaps up to maxGap merged.
std::vector<std::pair<std::size_t, std::size_t>> runsOf(const std::vector<bool>& active,
                                                        std::size_t maxGap) {
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t i = 0; i < active.size();) {
        if (!active[i]) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < active.size() && active[end]) {
            ++end;
        }
        if (!runs.empty() && i - runs.back().second <= maxGap) {
            runs.back().second = end;
        } else {
            runs.emplace_back(i, end);
        }
        i = end;
    }
    return runs;
}

}  // namespace

void PictureAnalysis::addFrame(const std::uint8_t* rgb24) {
    Frame frame{};
    std::vector<float> luma(kPictureWidth * kPictureHeight);
    double brightness = 0.0;
    std::array<std::uint32_t, 3> sums{};
    for (std::size_t i = 0; i < luma.size(); ++i) {
        const std::uint8_t* pixel = rgb24 + 3 * i;
        luma[i] = (0.299f * pixel[0] + 0.587f * pixel[1] + 0.114f * pixel[2]) / 255.0f;
        brightness += luma[i];
        ++frame.bins[(pixel[0] >> 6) * 16 + (pixel[1] >> 6) * 4 + (pixel[2] >> 6)];
        for (int c = 0; c < 3; ++c) {
            sums[static_cast<std::size_t>(c)] += pixel[c];
        }
    }
    frame.brightness = static_cast<float>(brightness / static_cast<double>(luma.size()));
    for (std::size_t c = 0; c < 3; ++c) {
        frame.mean[c] = static_cast<std::uint8_t>(sums[c] / luma.size());
    }
    // The region colours from a picture of half the size: averages of large regions change
    // nothing by it, and the algorithm's region map is four times smaller.
    constexpr unsigned int kHalfWidth = kPictureWidth / 2;
    constexpr unsigned int kHalfHeight = kPictureHeight / 2;
    std::vector<std::uint8_t> half(kHalfWidth * kHalfHeight * 3);
    for (unsigned int y = 0; y < kHalfHeight; ++y) {
        for (unsigned int x = 0; x < kHalfWidth; ++x) {
            for (unsigned int c = 0; c < 3; ++c) {
                const std::uint8_t* top = rgb24 + ((2 * y) * kPictureWidth + 2 * x) * 3 + c;
                const std::uint8_t* bottom = top + kPictureWidth * 3;
                half[(y * kHalfWidth + x) * 3 + c] =
                    static_cast<std::uint8_t>((top[0] + top[3] + bottom[0] + bottom[3] + 2) / 4);
            }
        }
    }
    if (regionColours_ == nullptr) {
        regionColours_ = std::make_unique<PictureColours>(kHalfWidth, kHalfHeight, true);
    }
    std::vector<PictureRegionColour> regions;
    regionColours_->regions(half.data(), kRgb24Format, regions);
    if (regionLocations_.empty()) {
        for (const PictureRegionColour& region : regions) {
            regionLocations_.push_back(region.location);
        }
    }
    for (std::size_t r = 0; r < regions.size() && r < 8; ++r) {
        frame.regions[3 * r] = static_cast<std::uint8_t>(regions[r].red);
        frame.regions[3 * r + 1] = static_cast<std::uint8_t>(regions[r].green);
        frame.regions[3 * r + 2] = static_cast<std::uint8_t>(regions[r].blue);
    }
    std::vector<float> columns;
    std::vector<float> rows;
    profilesOf(luma, columns, rows);
    if (!previousColumns_.empty()) {
        frame.motionX = bestShift(previousColumns_, columns, kMaxShiftX) / kPictureWidth;
        frame.motionY = bestShift(previousRows_, rows, kMaxShiftY) / kPictureHeight;
    }
    previousColumns_ = std::move(columns);
    previousRows_ = std::move(rows);
    frames_.push_back(frame);
}

std::vector<Suggestion> PictureAnalysis::suggestions(const AuthorOptions& options) const {
    std::vector<Suggestion> result;
    const std::size_t count = frames_.size();
    if (count == 0) {
        return result;
    }
    const auto timeOf = [this](std::size_t frame) {
        return start_ + static_cast<double>(frame) / fps_;
    };
    const std::size_t second = std::max<std::size_t>(1, static_cast<std::size_t>(fps_ + 0.5));

    // Flashes: a rise of the whole picture's brightness that falls back within a second. A rise
    // that stays is a cut to a brighter scene.
    std::vector<bool> inFlash(count, false);
    std::vector<double> keptFlashes;
    for (std::size_t n = 1; n < count; ++n) {
        const float before = n >= 2 ? std::min(frames_[n - 1].brightness, frames_[n - 2].brightness)
                                    : frames_[n - 1].brightness;
        const float rise = frames_[n].brightness - before;
        if (inFlash[n - 1] || rise < options.flashThreshold) {
            continue;
        }
        std::size_t end = n + 1;
        while (end < count && end <= n + second &&
               frames_[end].brightness >= before + rise / 2.0f) {
            ++end;
        }
        if (end >= count || end > n + second) {
            continue;
        }
        std::size_t peak = n;
        for (std::size_t m = n; m < end; ++m) {
            inFlash[m] = true;
            if (frames_[m].brightness > frames_[peak].brightness) {
                peak = m;
            }
        }
        const double time = timeOf(n);
        const std::size_t recent = static_cast<std::size_t>(
            std::count_if(keptFlashes.begin(), keptFlashes.end(),
                          [&](double kept) { return kept > time - 1.0 + 1e-9; }));
        if (recent >= kFlashesPerSecond) {
            continue;  // a fourth flash within one second: left out
        }
        keptFlashes.push_back(time);
        Suggestion flash;
        flash.kind = SuggestionKind::Flash;
        flash.time = time;
        flash.duration = std::max(0.1, timeOf(end) - time);
        flash.intensity = percent((frames_[peak].brightness - before) / (1.0f - before + 1e-6f));
        const auto& mean = frames_[peak].mean;
        flash.colour = hexColour(mean[0], mean[1], mean[2]);
        flash.location = everyLocation();
        flash.reason = "flash: the whole picture brightened by " + std::to_string(percent(rise)) +
                       "% at " + tenths(time) + " s";
        result.push_back(std::move(flash));
    }

    // Cuts: a large share of the colours changes from one picture to the next one outside flashes.
    const double pixels = static_cast<double>(kPictureWidth) * kPictureHeight;
    std::vector<std::size_t> sceneStarts = {0};
    std::vector<bool> afterCut(count, false);
    std::size_t previous = 0;
    bool havePrevious = false;
    for (std::size_t n = 0; n < count; ++n) {
        if (inFlash[n]) {
            continue;
        }
        if (havePrevious) {
            double moved = 0.0;
            for (std::size_t b = 0; b < 64; ++b) {
                moved += std::abs(static_cast<int>(frames_[n].bins[b]) -
                                  static_cast<int>(frames_[previous].bins[b]));
            }
            if (moved / (2.0 * pixels) >= options.sceneThreshold) {
                sceneStarts.push_back(n);
                afterCut[n] = true;
            }
        }
        previous = n;
        havePrevious = true;
    }

    // Light colours: each region's average over a scene, from its first picture on.
    std::array<int, 24> shown{};
    bool anyShown = false;
    for (std::size_t s = 0; s < sceneStarts.size(); ++s) {
        const std::size_t begin = sceneStarts[s];
        const std::size_t end = s + 1 < sceneStarts.size() ? sceneStarts[s + 1] : count;
        if (anyShown && timeOf(end) - timeOf(begin) < options.minScene) {
            continue;  // too short a shot for the room to follow
        }
        std::array<double, 24> sums{};
        std::size_t used = 0;
        for (std::size_t n = begin; n < end; ++n) {
            if (inFlash[n]) {
                continue;
            }
            for (std::size_t k = 0; k < 24; ++k) {
                sums[k] += frames_[n].regions[k];
            }
            ++used;
        }
        if (used == 0) {
            continue;
        }
        static const char* const kRegionNames[] = {"back centre", "back left",    "back right",
                                                   "middle left", "middle right", "front left",
                                                   "front right", "front centre"};
        for (std::size_t r = 0; r < 8; ++r) {
            int colour[3];
            bool changed = !anyShown;
            for (std::size_t c = 0; c < 3; ++c) {
                colour[c] = static_cast<int>(std::lround(sums[3 * r + c] / used));
                changed = changed || std::abs(colour[c] - shown[3 * r + c]) > 12;
            }
            if (!changed) {
                continue;
            }
            for (std::size_t c = 0; c < 3; ++c) {
                shown[3 * r + c] = colour[c];
            }
            Suggestion light;
            light.kind = SuggestionKind::Light;
            light.time = anyShown ? timeOf(begin) : 0.0;  // the first colours from the start
            light.colour = hexColour(colour[0], colour[1], colour[2]);
            light.location = r < regionLocations_.size() ? regionLocations_[r] : everyLocation();
            light.reason = "light: average colour of the picture's " +
                           std::string(kRegionNames[r]) + " in the scene from " +
                           tenths(timeOf(begin)) + " s to " + tenths(timeOf(end)) + " s";
            result.push_back(std::move(light));
        }
        anyShown = true;
    }

    // Wind: global motion of the picture, in picture widths a second, smoothed over 0.3 s.
    std::vector<double> speed(count, 0.0);
    for (std::size_t n = 1; n < count; ++n) {
        if (inFlash[n] || inFlash[n - 1] || afterCut[n]) {
            continue;
        }
        const double x = frames_[n].motionX;
        const double y = frames_[n].motionY * kPictureHeight / kPictureWidth;
        speed[n] = std::hypot(x, y) * fps_;
    }
    const std::size_t half = std::max<std::size_t>(1, static_cast<std::size_t>(fps_ * 0.15));
    std::vector<bool> windy(count, false);
    std::vector<double> smooth(count, 0.0);
    std::vector<double> window;
    for (std::size_t n = 0; n < count; ++n) {
        window.assign(speed.begin() + static_cast<std::ptrdiff_t>(n >= half ? n - half : 0),
                      speed.begin() + static_cast<std::ptrdiff_t>(std::min(count, n + half + 1)));
        std::nth_element(window.begin(), window.begin() + window.size() / 2, window.end());
        smooth[n] = window[window.size() / 2];
        windy[n] = smooth[n] >= options.windThreshold;
    }
    for (const auto& [begin, end] : runsOf(windy, static_cast<std::size_t>(fps_ * 0.3))) {
        const double start = timeOf(begin);
        const double length = timeOf(end) - start;
        if (length < options.minLength) {
            continue;
        }
        double sum = 0.0;
        for (std::size_t n = begin; n < end; ++n) {
            sum += smooth[n];
        }
        const double mean = sum / static_cast<double>(end - begin);
        Suggestion wind;
        wind.kind = SuggestionKind::Wind;
        wind.time = start;
        wind.duration = length;
        wind.fade = std::min(1.0, std::round(length / 4.0 * 10.0) / 10.0);
        wind.intensity = percent(mean / kFullWindSpeed);
        wind.location = everyLocation();
        wind.reason = "wind: the picture moves by " + tenths(mean) + " widths a second from " +
                      tenths(start) + " s to " + tenths(start + length) + " s";
        result.push_back(std::move(wind));
    }
    return result;
}

double SoundAnalysis::Biquad::run(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

namespace {

// Second-order Butterworth sections (the audio cookbook's formulas), normalised by a0.
void designSection(double frequency, bool highPass, double& b0, double& b1, double& b2, double& a1,
                   double& a2) {
    const double w0 = 2.0 * kPi * frequency / kSoundRate;
    const double alpha = std::sin(w0) / (2.0 * std::sqrt(0.5));
    const double cosine = std::cos(w0);
    const double a0 = 1.0 + alpha;
    const double edge = highPass ? (1.0 + cosine) / 2.0 : (1.0 - cosine) / 2.0;
    b0 = edge / a0;
    b1 = (highPass ? -2.0 * edge : 2.0 * edge) / a0;
    b2 = edge / a0;
    a1 = -2.0 * cosine / a0;
    a2 = (1.0 - alpha) / a0;
}

}  // namespace

SoundAnalysis::SoundAnalysis(double start) : start_(start) {
    designSection(kBassLow, true, highPass_.b0, highPass_.b1, highPass_.b2, highPass_.a1,
                  highPass_.a2);
    designSection(kBassHigh, false, lowPass_.b0, lowPass_.b1, lowPass_.b2, lowPass_.a1,
                  lowPass_.a2);
}

void SoundAnalysis::addSamples(const float* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const double bass = lowPass_.run(highPass_.run(samples[i]));
        blockSum_ += bass * bass;
        wholeSum_ += static_cast<double>(samples[i]) * samples[i];
        if (++blockFill_ == kBlock) {
            levels_.push_back(static_cast<float>(std::sqrt(blockSum_ / kBlock)));
            wholeLevels_.push_back(static_cast<float>(std::sqrt(wholeSum_ / kBlock)));
            blockSum_ = 0.0;
            wholeSum_ = 0.0;
            blockFill_ = 0;
        }
    }
}

double SoundAnalysis::seconds() const {
    return static_cast<double>(levels_.size()) * kBlockSeconds;
}

std::vector<Suggestion> SoundAnalysis::suggestions(const AuthorOptions& options) const {
    std::vector<Suggestion> result;
    // The film's loud sound, all frequencies: the level that 5% of its sounding blocks exceed.
    // Bass well below it (a whistle's remains after the band filter) shakes nothing.
    std::vector<float> sounding;
    for (float level : wholeLevels_) {
        if (level > kSilence) {
            sounding.push_back(level);
        }
    }
    if (sounding.empty()) {
        return result;
    }
    const std::size_t rank = sounding.size() * 95 / 100;
    std::nth_element(sounding.begin(), sounding.begin() + static_cast<std::ptrdiff_t>(rank),
                     sounding.end());
    const double loud = sounding[rank];
    const double threshold =
        std::max(3.0 * kSilence, loud * std::pow(10.0, -options.vibrationThresholdDb / 20.0));
    std::vector<bool> active(levels_.size());
    std::vector<bool> onset(levels_.size(), false);
    for (std::size_t b = 0; b < levels_.size(); ++b) {
        active[b] = levels_[b] >= threshold;
        double before = 0.0;
        const std::size_t from = b >= 4 ? b - 4 : 0;
        for (std::size_t k = from; k < b; ++k) {
            before += levels_[k];
        }
        before = b > from ? before / static_cast<double>(b - from) : 0.0;
        onset[b] = active[b] && levels_[b] > 2.0 * before;
    }
    const std::size_t minBlocks =
        static_cast<std::size_t>(std::ceil(options.minLength / kBlockSeconds - 1e-9));
    for (const auto& [begin, end] : runsOf(active, 3)) {
        // One effect from each onset to the next, or to the end of the run.
        std::vector<std::size_t> cuts = {begin};
        for (std::size_t b = begin + 1; b < end; ++b) {
            if (onset[b] && b - cuts.back() >= minBlocks) {
                cuts.push_back(b);
            }
        }
        cuts.push_back(end);
        for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
            const std::size_t from = cuts[k];
            const std::size_t heard = cuts[k + 1];
            const bool impact = onset[from];
            if (heard - from < minBlocks && !impact) {
                continue;
            }
            // An impact shorter than the shortest effect lasts that long, at its own level.
            const std::size_t to = std::max(heard, std::min(from + minBlocks, levels_.size()));
            double sum = 0.0;
            for (std::size_t b = from; b < heard; ++b) {
                sum += levels_[b];
            }
            const double mean = sum / static_cast<double>(heard - from);
            Suggestion vibration;
            vibration.kind = SuggestionKind::Vibration;
            vibration.time = start_ + static_cast<double>(from) * kBlockSeconds;
            vibration.duration = static_cast<double>(to - from) * kBlockSeconds;
            vibration.intensity = percent(mean / loud);
            vibration.location = everyLocation();
            vibration.reason =
                std::string(impact ? "vibration: an impact in the bass" : "vibration: bass") +
                " (20-120 Hz) from " + tenths(vibration.time) + " s to " +
                tenths(vibration.time + vibration.duration) + " s";
            result.push_back(std::move(vibration));
        }
    }
    return result;
}

}  // namespace immersa::tool
