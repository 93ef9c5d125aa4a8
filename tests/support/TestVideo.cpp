// Test videos from ffmpeg's lavfi sources, encoded quickly as MPEG-4 part 2 in Matroska.
#include "TestVideo.h"

#include "ProcessRun.h"

#include <stdexcept>

namespace immersa::test {

namespace {

std::string encode(const std::string& path, std::vector<std::string> sourceArgs) {
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
    argv.insert(argv.end(), sourceArgs.begin(), sourceArgs.end());
    argv.insert(argv.end(), {"-c:v", "mpeg4", "-q:v", "3", "-pix_fmt", "yuv420p", path});
    const ProcessResult run = runProcess(argv);
    if (run.exitStatus != 0) {
        throw std::runtime_error("ffmpeg could not make " + path + ": " + run.err);
    }
    return path;
}

}  // namespace

std::string makeTestVideo(const std::string& folder, const std::string& name, double seconds) {
    const std::string rate = std::to_string(kTestVideoFps);
    return encode(folder + "/" + name,
                  {"-f", "lavfi", "-i",
                   "testsrc=size=320x240:rate=" + rate + ":duration=" + std::to_string(seconds)});
}

std::string makeFrameNumberVideo(const std::string& folder, const std::string& name,
                                 double seconds) {
    return encode(folder + "/" + name,
                  {"-f", "lavfi", "-i",
                   "color=c=black:size=320x240:rate=" + std::to_string(kTestVideoFps) +
                       ":duration=" + std::to_string(seconds) + ",format=gray,geq=lum='N*5'"});
}

std::string makeColourVideo(const std::string& folder, const std::string& name,
                            const std::vector<std::string>& colourPerSecond) {
    std::string graph;
    std::string inputs;
    for (std::size_t i = 0; i < colourPerSecond.size(); ++i) {
        const std::string label = "[c" + std::to_string(i) + "]";
        graph += "color=c=" + colourPerSecond[i] +
                 ":size=320x240:rate=" + std::to_string(kTestVideoFps) + ":duration=1" + label +
                 ";";
        inputs += label;
    }
    graph += inputs + "concat=n=" + std::to_string(colourPerSecond.size()) + ":v=1:a=0";
    return encode(folder + "/" + name, {"-filter_complex", graph});
}

}  // namespace immersa::test
