// Raw frames for `immersa play --frames`: the format names, the frame size, and reading whole
// frames from a file or a pipe.
#include "media/FrameFeeder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace immersa::tool {

namespace {

// The names ffmpeg gives these layouts with -pix_fmt, and the library's codes.
const FrameFormat kFormats[] = {
    {"rgb24", 256, 3}, {"rgba", 512, 4}, {"argb", 768, 4}, {"bgr24", 1024, 3}, {"bgra", 1280, 4},
};

bool parseSide(const std::string& text, unsigned int& side) {
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
    if (value < 1 || value > kMaxFrameSide) {
        return false;
    }
    side = static_cast<unsigned int>(value);
    return true;
}

}  // namespace

const FrameFormat* frameFormatNamed(const std::string& name) {
    for (const FrameFormat& format : kFormats) {
        if (name == format.name) {
            return &format;
        }
    }
    return nullptr;
}

bool parseFrameSize(const std::string& text, unsigned int& width, unsigned int& height) {
    const std::size_t x = text.find('x');
    unsigned int w = 0;
    unsigned int h = 0;
    if (x == std::string::npos || !parseSide(text.substr(0, x), w) ||
        !parseSide(text.substr(x + 1), h)) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

std::unique_ptr<FrameFeeder> FrameFeeder::open(const std::string& path, std::size_t frameBytes,
                                               std::string& problem) {
    if (path == "-") {
        return std::unique_ptr<FrameFeeder>(new FrameFeeder(stdin, false, frameBytes));
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        problem = "cannot open " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<FrameFeeder>(new FrameFeeder(file, true, frameBytes));
}

FrameFeeder::FrameFeeder(std::FILE* file, bool ownsFile, std::size_t frameBytes)
    : file_(file), ownsFile_(ownsFile), frame_(frameBytes) {}

FrameFeeder::~FrameFeeder() {
    if (ownsFile_) {
        std::fclose(file_);
    }
}

bool FrameFeeder::next() {
    if (ended_) {
        return false;
    }
    // fread returns short only at the end of the input or on an error; either ends the frames.
    const std::size_t got = std::fread(frame_.data(), 1, frame_.size(), file_);
    if (got < frame_.size()) {
        ended_ = true;
        leftover_ = got;
        if (std::ferror(file_)) {
            readProblem_ = std::strerror(errno);
        }
        return false;
    }
    ++framesRead_;
    return true;
}

}  // namespace immersa::tool
