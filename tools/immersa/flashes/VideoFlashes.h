// The flash audit of a film's own picture for `immersa analyze --flashes --video`: ffmpeg decodes
// it at a reduced size, and every frame is judged as a whole (the mean of its light) and as the
// eight region colours automatic colour would send, with the library's own colour algorithm.
#ifndef IMMERSA_TOOLS_FLASHES_VIDEOFLASHES_H
#define IMMERSA_TOOLS_FLASHES_VIDEOFLASHES_H

#include "flashes/FlashAudit.h"

#include <memory>
#include <string>

namespace immersa::tool {

struct VideoFlashSettings {
    std::string ffmpeg = "ffmpeg";
    std::string ffprobe = "ffprobe";
    // The size the picture is decoded at, that of `immersa watch`'s colour decoder.
    unsigned int width = 160;
    unsigned int height = 90;
};

class VideoFlashes {
  public:
    explicit VideoFlashes(VideoFlashSettings settings);
    ~VideoFlashes();

    // Decodes and audits file to its end. False, with problem set, when its frame rate cannot be
    // read or ffmpeg cannot decode it; what was audited until then stays.
    bool run(const std::string& file, std::string& problem);

    long frames() const { return frames_; }
    double fps() const { return fps_; }
    const FlashAudit& picture() const { return *picture_; }
    const FlashAudit& regions() const { return *regions_; }

  private:
    VideoFlashSettings settings_;
    std::unique_ptr<FlashAudit> picture_;
    std::unique_ptr<FlashAudit> regions_;
    long frames_ = 0;
    double fps_ = 0.0;
};

// "25/1", "30000/1001" or "29.97" as frames a second; 0 when it is none of them or not positive.
double parseFrameRate(const std::string& text);

}  // namespace immersa::tool

#endif
