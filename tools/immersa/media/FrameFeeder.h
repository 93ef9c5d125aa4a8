// `immersa play --frames`: raw video frames from a file or from standard input, one whole frame
// at a time, as `ffmpeg -f rawvideo` writes them, for the play loop to hand to lightFromPicture
// in step with the media time.
#ifndef IMMERSA_TOOLS_FRAMEFEEDER_H
#define IMMERSA_TOOLS_FRAMEFEEDER_H

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace immersa::tool {

// A --pixel-format name, its code for lightFromPicture and its bytes per pixel.
struct FrameFormat {
    const char* name;
    int code;
    unsigned int bytesPerPixel;
};

// The five formats by name (rgb24, rgba, argb, bgr24, bgra); null for any other name.
const FrameFormat* frameFormatNamed(const std::string& name);

// The largest width and height --frame-size accepts.
constexpr unsigned int kMaxFrameSide = 16384;

// "WxH", each a whole number from 1 to kMaxFrameSide. False, and nothing set, otherwise.
bool parseFrameSize(const std::string& text, unsigned int& width, unsigned int& height);

class FrameFeeder {
  public:
    // Reads frames of frameBytes bytes from path, or from standard input for "-". Null, with
    // problem set ("cannot open frames.raw: No such file or directory"), when it cannot be opened.
    static std::unique_ptr<FrameFeeder> open(const std::string& path, std::size_t frameBytes,
                                             std::string& problem);
    ~FrameFeeder();
    FrameFeeder(const FrameFeeder&) = delete;
    FrameFeeder& operator=(const FrameFeeder&) = delete;

    // Reads the next frame. False at the end of the input or when reading fails; a last frame cut
    // short is not used, and leftoverBytes tells how much of it there was.
    bool next();
    unsigned char* frame() { return frame_.data(); }
    long framesRead() const { return framesRead_; }
    std::size_t leftoverBytes() const { return leftover_; }
    // Why reading failed ("Is a directory"); empty when the input simply ended.
    const std::string& readProblem() const { return readProblem_; }

  private:
    FrameFeeder(std::FILE* file, bool ownsFile, std::size_t frameBytes);

    std::FILE* file_;
    bool ownsFile_;
    std::vector<unsigned char> frame_;
    long framesRead_ = 0;
    std::size_t leftover_ = 0;
    bool ended_ = false;
    std::string readProblem_;
};

}  // namespace immersa::tool

#endif
