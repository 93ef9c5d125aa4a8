// Short videos made by ffmpeg for the tests that follow a real mpv: small, a few seconds long,
// 25 frames a second, written into the test's own folder.
#ifndef IMMERSA_TESTS_SUPPORT_TESTVIDEO_H
#define IMMERSA_TESTS_SUPPORT_TESTVIDEO_H

#include <string>
#include <vector>

namespace immersa::test {

constexpr int kTestVideoFps = 25;

// ffmpeg's test picture (testsrc), 320x240, for seconds seconds, as folder/name (an .mkv name).
// Throws when ffmpeg fails.
std::string makeTestVideo(const std::string& folder, const std::string& name, double seconds);

// One second of each colour in turn (ffmpeg colour names or 0xRRGGBB), 320x240.
std::string makeColourVideo(const std::string& folder, const std::string& name,
                            const std::vector<std::string>& colourPerSecond);

// Frames that carry their own number: frame n is grey all over, of luma 5 n (about 5 n - 2 in
// RGB once decoded), 320x240, for seconds seconds (at most 2, so that the grey does not saturate).
std::string makeFrameNumberVideo(const std::string& folder, const std::string& name,
                                 double seconds);

}  // namespace immersa::test

#endif
