// The film analysis of `immersa author` on pictures and sound made here, frame by frame: the
// photosensitive limit on flashes, a brightening that stays (a cut, not a flash), impacts in the
// bass, and a silent or bass-less film.
#include "authoring/FilmAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using immersa::tool::AuthorOptions;
using immersa::tool::kPictureHeight;
using immersa::tool::kPictureWidth;
using immersa::tool::kSoundRate;
using immersa::tool::PictureAnalysis;
using immersa::tool::SoundAnalysis;
using immersa::tool::Suggestion;
using immersa::tool::SuggestionKind;

std::vector<std::uint8_t> grey(std::uint8_t level) {
    return std::vector<std::uint8_t>(std::size_t{kPictureWidth} * kPictureHeight * 3, level);
}

std::vector<Suggestion> ofKind(const std::vector<Suggestion>& all, SuggestionKind kind) {
    std::vector<Suggestion> found;
    for (const Suggestion& s : all) {
        if (s.kind == kind) {
            found.push_back(s);
        }
    }
    return found;
}

// A picture at 25 frames a second: dark, with one white frame at each of the given frames.
std::vector<Suggestion> flashesOf(const std::vector<int>& whiteFrames, int frames) {
    PictureAnalysis picture(25.0, 0.0);
    const std::vector<std::uint8_t> dark = grey(20);
    const std::vector<std::uint8_t> white = grey(250);
    for (int n = 0; n < frames; ++n) {
        const bool flash =
            std::find(whiteFrames.begin(), whiteFrames.end(), n) != whiteFrames.end();
        picture.addFrame(flash ? white.data() : dark.data());
    }
    return ofKind(picture.suggestions(AuthorOptions()), SuggestionKind::Flash);
}

TEST(FilmAnalysis, NeverMoreThanThreeFlashesInAnySecond) {
    // A strobe of five flashes a second for two seconds from 1 s.
    std::vector<int> strobe;
    for (int n = 25; n < 75; n += 5) {
        strobe.push_back(n);
    }
    const std::vector<Suggestion> flashes = flashesOf(strobe, 100);
    ASSERT_FALSE(flashes.empty());
    for (std::size_t i = 3; i < flashes.size(); ++i) {
        EXPECT_GE(flashes[i].time - flashes[i - 3].time, 1.0 - 1e-9)
            << "four flashes from " << flashes[i - 3].time << " s to " << flashes[i].time << " s";
    }
    EXPECT_EQ(flashes.size(), 6u);  // three in each of the two seconds
    EXPECT_NEAR(flashes[0].time, 1.0, 1e-9);
    EXPECT_EQ(flashes[0].colour, "#FAFAFA");
    EXPECT_GE(flashes[0].duration, 0.1);
}

TEST(FilmAnalysis, ABrighteningThatStaysIsACutNotAFlash) {
    PictureAnalysis picture(25.0, 0.0);
    const std::vector<std::uint8_t> dark = grey(20);
    const std::vector<std::uint8_t> bright = grey(230);
    for (int n = 0; n < 100; ++n) {
        picture.addFrame(n < 50 ? dark.data() : bright.data());
    }
    const std::vector<Suggestion> all = picture.suggestions(AuthorOptions());
    EXPECT_TRUE(ofKind(all, SuggestionKind::Flash).empty());
    EXPECT_TRUE(ofKind(all, SuggestionKind::Wind).empty());
    const std::vector<Suggestion> lights = ofKind(all, SuggestionKind::Light);
    ASSERT_EQ(lights.size(), 16u);  // eight regions at the start and at the cut
    EXPECT_DOUBLE_EQ(lights[8].time, 2.0);
    EXPECT_EQ(lights[8].colour, "#E6E6E6");
}

std::vector<Suggestion> vibrationOf(const std::vector<float>& samples) {
    SoundAnalysis sound(0.0);
    sound.addSamples(samples.data(), samples.size());
    return sound.suggestions(AuthorOptions());
}

std::vector<float> silence(double seconds) {
    return std::vector<float>(static_cast<std::size_t>(seconds * kSoundRate), 0.0f);
}

void addTone(std::vector<float>& samples, double from, double to, double frequency) {
    for (std::size_t i = static_cast<std::size_t>(from * kSoundRate);
         i < static_cast<std::size_t>(to * kSoundRate) && i < samples.size(); ++i) {
        samples[i] = static_cast<float>(0.5 * std::sin(2.0 * 3.14159265358979 * frequency *
                                                       static_cast<double>(i) / kSoundRate));
    }
}

TEST(FilmAnalysis, ImpactsInTheBassBecomeVibrationsOfTheShortestLength) {
    std::vector<float> samples = silence(6.0);
    addTone(samples, 1.0, 1.1, 60.0);
    addTone(samples, 4.0, 4.1, 60.0);
    const std::vector<Suggestion> vibrations = vibrationOf(samples);
    ASSERT_EQ(vibrations.size(), 2u);
    EXPECT_NEAR(vibrations[0].time, 1.0, 0.05);
    EXPECT_NEAR(vibrations[1].time, 4.0, 0.05);
    EXPECT_NEAR(vibrations[0].duration, AuthorOptions().minLength, 1e-9);
    EXPECT_GE(vibrations[0].intensity, 90);
}

TEST(FilmAnalysis, SilenceAndHighSoundsGiveNoVibration) {
    EXPECT_TRUE(vibrationOf(silence(3.0)).empty());
    std::vector<float> whistle = silence(3.0);
    addTone(whistle, 0.5, 2.5, 400.0);  // far above the bass band
    EXPECT_TRUE(vibrationOf(whistle).empty());
}

}  // namespace
