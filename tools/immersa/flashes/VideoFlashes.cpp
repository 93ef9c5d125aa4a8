// A film's picture through the flash audit (see VideoFlashes.h): ffprobe for the frame rate,
// the colour decoder of `immersa watch` for the frames, PictureColours for the regions.
#include "flashes/VideoFlashes.h"

#include "flashes/DescriptionLights.h"
#include "media/FrameDecoder.h"
#include "media/FrameFeeder.h"
#include "platform/ChildProcess.h"

#include <immersa/Immersa.h>
#include <immersa/Inspection.h>

#include <cstdlib>
#include <vector>

namespace immersa::tool {
namespace {

constexpr int kWaitMs = 1000;

// Runs argv to its end and gives all it wrote on standard output.
bool outputOf(const std::vector<std::string>& argv, std::string& output, std::string& problem) {
    bool notFound = false;
    auto process = platform::ChildProcess::start(argv, platform::ChildStream::Pipe,
                                                 platform::ChildStream::Inherit, notFound, problem);
    if (process == nullptr) {
        problem = "cannot start " + argv[0] + ": " + problem;
        return false;
    }
    char buffer[4096];
    std::vector<bool> ready;
    while (true) {
        const platform::ReadCount n = process->readOutput(buffer, sizeof buffer);
        if (n == platform::kReadEnded) {
            break;
        }
        if (n > 0) {
            output.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        platform::waitForInput({process->outputWaitHandle()}, kWaitMs, ready);
    }
    int status = -1;
    if (!process->waitForExit(kWaitMs * 5, status) || status != 0) {
        problem = argv[0] + " failed";
        return false;
    }
    return true;
}

// The mean of a frame's light, in linear light, as one colour.
room::Rgb8 pictureMean(const unsigned char* frame, std::size_t pixels) {
    room::LinearRgb sum;
    for (std::size_t i = 0; i < pixels; ++i) {
        sum.r += room::linearFromChannel(frame[3 * i]);
        sum.g += room::linearFromChannel(frame[3 * i + 1]);
        sum.b += room::linearFromChannel(frame[3 * i + 2]);
    }
    const double n = static_cast<double>(pixels);
    return room::srgb8Nearest(room::LinearRgb{sum.r / n, sum.g / n, sum.b / n});
}

}  // namespace

double parseFrameRate(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    const double numerator = std::strtod(begin, &end);
    if (end == begin) {
        return 0.0;
    }
    double rate = numerator;
    if (*end == '/') {
        const char* denominatorText = end + 1;
        const double denominator = std::strtod(denominatorText, &end);
        if (end == denominatorText || !(denominator > 0.0)) {
            return 0.0;
        }
        rate = numerator / denominator;
    }
    while (*end == '\n' || *end == '\r' || *end == ' ') {
        ++end;
    }
    return *end == '\0' && rate > 0.0 && rate < 1e4 ? rate : 0.0;
}

VideoFlashes::VideoFlashes(VideoFlashSettings settings)
    : settings_(std::move(settings)),
      picture_(
          std::make_unique<FlashAudit>(std::vector<std::string>{"the whole picture"}, false, "")) {}

VideoFlashes::~VideoFlashes() = default;

bool VideoFlashes::run(const std::string& file, std::string& problem) {
    std::string rate;
    if (!outputOf({settings_.ffprobe, "-v", "error", "-select_streams", "v:0", "-show_entries",
                   "stream=avg_frame_rate", "-of", "default=noprint_wrappers=1:nokey=1", file},
                  rate, problem)) {
        problem = "cannot read the frame rate of " + file + ": " + problem;
        return false;
    }
    fps_ = parseFrameRate(rate);
    if (fps_ <= 0.0) {
        problem = file + " has no video stream with a frame rate";
        return false;
    }

    PictureColours colours(settings_.width, settings_.height);
    if (!colours.valid()) {
        problem = "cannot sample frames of " + std::to_string(settings_.width) + "x" +
                  std::to_string(settings_.height);
        return false;
    }
    FrameDecoder decoder(settings_.ffmpeg, settings_.width, settings_.height);
    bool notFound = false;
    if (!decoder.start(file, fps_, 0, notFound, problem)) {
        problem = "cannot start " + settings_.ffmpeg + ": " + problem;
        return false;
    }
    const std::size_t pixels = std::size_t{settings_.width} * settings_.height;
    // What the decoder writes, by its code for lightFromPicture.
    const int rgb24 = frameFormatNamed("rgb24")->code;
    std::vector<PictureRegionColour> regionColours;
    std::vector<room::Rgb8> regionFrame;
    std::vector<bool> ready;
    while (!decoder.ended()) {
        if (!decoder.readFrame()) {
            if (!decoder.ended()) {
                platform::waitForInput({decoder.waitHandle()}, kWaitMs, ready);
            }
            continue;
        }
        const double time = static_cast<double>(decoder.frameIndex()) / fps_;
        const room::Rgb8 mean = pictureMean(decoder.frame(), pixels);
        picture_->add(time, &mean);
        if (!colours.regions(decoder.frame(), rgb24, regionColours)) {
            continue;
        }
        if (regions_ == nullptr) {
            std::vector<std::string> names;
            for (const PictureRegionColour& region : regionColours) {
                names.push_back("region " + locationName(region.location));
            }
            regions_ = std::make_unique<FlashAudit>(std::move(names), true, "all regions together");
            regionFrame.resize(regionColours.size());
        }
        for (std::size_t i = 0; i < regionColours.size(); ++i) {
            const auto byte = [](int v) {
                return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
            };
            regionFrame[i] = room::Rgb8{byte(regionColours[i].red), byte(regionColours[i].green),
                                        byte(regionColours[i].blue)};
        }
        regions_->add(time, regionFrame.data());
        ++frames_;
    }
    if (regions_ == nullptr) {
        regions_ =
            std::make_unique<FlashAudit>(std::vector<std::string>{}, true, "all regions together");
    }
    if (frames_ == 0) {
        problem = "ffmpeg decoded no frame of " + file;
        return false;
    }
    return true;
}

}  // namespace immersa::tool
