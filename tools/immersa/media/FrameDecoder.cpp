// ffmpeg as a frame source: its command line, restarts at a frame, and whole frames from its pipe.
#include "media/FrameDecoder.h"

#include "text/NumberText.h"

namespace immersa::tool {

FrameDecoder::FrameDecoder(std::string program, unsigned int width, unsigned int height)
    : program_(std::move(program)),
      width_(width),
      height_(height),
      frame_(std::size_t{width} * height * 3) {}

std::vector<std::string> FrameDecoder::commandLine(const std::string& file, double fps,
                                                   long firstFrame) const {
    std::vector<std::string> argv = {program_, "-nostdin", "-v", "error"};
    if (firstFrame > 0) {
        // Half a frame before the frame wanted: ffmpeg's accurate seek then starts exactly with it
        // (frame n has time n / fps), whatever rounding its timestamps carry.
        const std::string start = fixedDecimal((static_cast<double>(firstFrame) - 0.5) / fps, 6);
        argv.insert(argv.end(), {"-ss", start});
    }
    argv.insert(argv.end(),
                {"-i", file, "-an", "-sn", "-vf",
                 "scale=" + std::to_string(width_) + ":" + std::to_string(height_) + ":flags=area",
                 "-vsync", "passthrough", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    return argv;
}

bool FrameDecoder::start(const std::string& file, double fps, long firstFrame, bool& notFound,
                         std::string& problem) {
    stop();
    process_ = platform::ChildProcess::start(commandLine(file, fps, firstFrame),
                                             platform::ChildStream::Pipe,
                                             platform::ChildStream::Inherit, notFound, problem);
    if (process_ == nullptr) {
        return false;
    }
    nextFrame_ = firstFrame;
    firstFrame_ = firstFrame;
    return true;
}

void FrameDecoder::stop() {
    process_.reset();  // killed and collected: a decoder has nothing worth ending gently
    filled_ = 0;
    ended_ = false;
}

bool FrameDecoder::readFrame() {
    while (process_ != nullptr && !ended_) {
        const platform::ReadCount n = process_->readOutput(
            reinterpret_cast<char*>(frame_.data()) + filled_, frame_.size() - filled_);
        if (n == 0) {
            return false;
        }
        if (n == platform::kReadEnded) {
            ended_ = true;
            return false;
        }
        filled_ += static_cast<std::size_t>(n);
        if (filled_ == frame_.size()) {
            filled_ = 0;
            ++nextFrame_;
            return true;
        }
    }
    return false;
}

platform::WaitHandle FrameDecoder::waitHandle() const {
    return process_ != nullptr ? process_->outputWaitHandle() : -1;
}

}  // namespace immersa::tool
