// `immersa analyze --flashes --video` on films ffmpeg makes in the test: a strobing section, a
// red flash, a flash in one corner only (found in its region, not in the picture as a whole), a
// steady film, and files that are no film.
#include "support/ProcessRun.h"
#include "support/TempDirectory.h"
#include "tools/ToolRun.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using immersa::test::contains;
using immersa::test::ProcessResult;
using immersa::test::runImmersa;
using immersa::test::runProcess;
using immersa::test::TempDirectory;

// Four seconds at 30 fps, 320x240, whose pixels are `on` where `where` holds during the strobe
// (1 s to 3 s, three frames on and three off: 5 Hz) and `off` elsewhere.
std::string makeFilm(const TempDirectory& dir, const std::string& name, const std::string& where,
                     const int on[3], const int off[3]) {
    const std::string lit = "between(T\\,1\\,3)*lt(mod(N\\,6)\\,3)*" + where;
    const auto channel = [&](int i) {
        return "if(" + lit + "\\," + std::to_string(on[i]) + "\\," + std::to_string(off[i]) + ")";
    };
    const std::string path = dir.path() + "/" + name;
    const ProcessResult made =
        runProcess({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                    "nullsrc=s=320x240:r=30:d=4,format=rgb24,geq=r='" + channel(0) + "':g='" +
                        channel(1) + "':b='" + channel(2) + "'",
                    "-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset", "ultrafast", path});
    if (made.exitStatus != 0) {
        throw std::runtime_error("ffmpeg could not make " + path + ": " + made.err);
    }
    return path;
}

TEST(AnalyzeVideoFlashes, FindsAStrobeInThePictureAndInEveryRegion) {
    TempDirectory dir;
    const int white[3] = {235, 235, 235};
    const int black[3] = {16, 16, 16};
    const std::string film = makeFilm(dir, "strobe.mkv", "1", white, black);
    const ProcessResult result = runImmersa({"analyze", "--flashes", "--video", film});
    EXPECT_EQ(result.exitStatus, 1) << result.out << result.err;
    EXPECT_TRUE(contains(result.out, "Flash audit of " + film +
                                         ": 120 frames at 30.000 fps (4.0 s), decoded at 160x90\n"
                                         "The whole picture:\n"
                                         "  hazardous: general flash from 1.000 s to 3.033 s, "
                                         "the whole picture;"))
        << result.out;
    EXPECT_TRUE(contains(result.out, ", region center:*:back;")) << result.out;
    EXPECT_TRUE(contains(result.out, ", region center:*:front;")) << result.out;
    EXPECT_TRUE(contains(result.out, ", all regions together;")) << result.out;
    EXPECT_FALSE(contains(result.out, "still hazardous")) << result.out;
}

TEST(AnalyzeVideoFlashes, FindsARedFlashThatKeepsItsLuminance) {
    TempDirectory dir;
    const int red[3] = {255, 0, 0};
    const int grey[3] = {118, 118, 118};
    const std::string film = makeFilm(dir, "red.mkv", "1", red, grey);
    const ProcessResult result = runImmersa({"analyze", "--flashes", "--video", film});
    EXPECT_EQ(result.exitStatus, 1) << result.out << result.err;
    EXPECT_TRUE(contains(result.out,
                         "  hazardous: red flash from 1.000 s to 3.033 s, the whole "
                         "picture;"))
        << result.out;
    EXPECT_FALSE(contains(result.out, "general flash")) << result.out;
}

TEST(AnalyzeVideoFlashes, AFlashInOneCornerIsFoundInItsRegionOnly) {
    TempDirectory dir;
    const int white[3] = {255, 255, 255};
    const int dark[3] = {20, 20, 20};
    const std::string film = makeFilm(dir, "corner.mkv", "lt(X\\,50)*lt(Y\\,40)", white, dark);
    const ProcessResult result = runImmersa({"analyze", "--flashes", "--video", film});
    EXPECT_EQ(result.exitStatus, 1) << result.out << result.err;
    EXPECT_TRUE(contains(result.out, "The whole picture:\n  no hazardous flashing\n"))
        << result.out;
    EXPECT_TRUE(contains(result.out,
                         "  hazardous: general flash from 1.000 s to 3.033 s, region "
                         "centerleft:*:back;"))
        << result.out;
}

TEST(AnalyzeVideoFlashes, ASteadyFilmPasses) {
    TempDirectory dir;
    const std::string film = dir.path() + "/testsrc.mkv";
    ASSERT_EQ(runProcess({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                          "testsrc=size=320x240:rate=25:duration=3", "-pix_fmt", "yuv420p", film})
                  .exitStatus,
              0);
    const ProcessResult result = runImmersa({"analyze", "--flashes", "--video", film});
    EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;
    EXPECT_TRUE(contains(result.out, ": 75 frames at 25.000 fps (3.0 s)")) << result.out;
    EXPECT_FALSE(contains(result.out, "hazardous:")) << result.out;
}

TEST(AnalyzeVideoFlashes, AFileThatIsNoFilmIsNotAudited) {
    TempDirectory dir;
    const std::vector<std::string> files = {dir.write("notes.txt", "no film here\n"),
                                            dir.path() + "/missing.mkv"};
    for (const std::string& file : files) {
        const ProcessResult result = runImmersa({"analyze", "--flashes", "--video", file});
        EXPECT_EQ(result.exitStatus, 1) << file << "\n" << result.out;
        EXPECT_TRUE(contains(result.err, "immersa analyze: ")) << result.err;
        EXPECT_FALSE(contains(result.out, "no hazardous flashing")) << result.out;
    }
}

}  // namespace
