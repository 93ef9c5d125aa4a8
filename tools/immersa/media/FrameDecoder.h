// The second decoder of automatic colour: ffmpeg, run as a child process on the file mpv plays,
// writing small raw RGB frames to a pipe from a given frame on. The follower reads them in step
// with mpv's position and hands the one mpv shows to lightFromPicture. (mpv cannot hand frames
// out itself: its raw screenshot over the socket is not valid JSON, and an image output replaces
// the display.)
#ifndef IMMERSA_TOOLS_FRAMEDECODER_H
#define IMMERSA_TOOLS_FRAMEDECODER_H

#include "platform/ChildProcess.h"

#include <memory>
#include <string>
#include <vector>

namespace immersa::tool {

class FrameDecoder {
  public:
    // Frames are scaled down to width × height first: the colours are averages of large regions.
    FrameDecoder(std::string program, unsigned int width, unsigned int height);

    // (Re)starts decoding file at frame firstFrame of a video of fps frames a second. False, with
    // problem set, when the decoder cannot be started; notFound tells that it is not installed.
    bool start(const std::string& file, double fps, long firstFrame, bool& notFound,
               std::string& problem);
    void stop();
    bool running() const { return process_ != nullptr; }

    // The index of the frame that the next completed read gives.
    long nextFrame() const { return nextFrame_; }
    // Reads what the decoder has written, without waiting. True when a whole frame has arrived
    // (frame() holds it, frameIndex() is its number); false when nothing complete has come yet.
    // ended() turns true when the decoder has nothing more (the end of the file, or a failure).
    bool readFrame();
    bool ended() const { return ended_; }
    // The decoder ended without a single frame since its start: it cannot read the file there.
    bool endedWithoutFrames() const { return running() && ended_ && nextFrame_ == firstFrame_; }
    unsigned char* frame() { return frame_.data(); }
    long frameIndex() const { return nextFrame_ - 1; }
    platform::WaitHandle waitHandle() const;

    // The command line for a start, for messages and tests.
    std::vector<std::string> commandLine(const std::string& file, double fps,
                                         long firstFrame) const;

  private:
    std::string program_;
    unsigned int width_;
    unsigned int height_;
    std::unique_ptr<platform::ChildProcess> process_;
    std::vector<unsigned char> frame_;
    std::size_t filled_ = 0;
    long nextFrame_ = 0;
    long firstFrame_ = 0;
    bool ended_ = false;
};

}  // namespace immersa::tool

#endif
