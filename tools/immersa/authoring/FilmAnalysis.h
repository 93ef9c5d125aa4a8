// What `immersa author` finds in a film: small pictures and low-rate sound go in as ffmpeg decodes
// them, suggested effects come out (light colours per scene, flashes, wind from motion, vibration
// from the bass). Plain computation, no processes: the decoding lives in FilmDecoding.
// Decoders -> here -> SuggestionWriter -> the SEM description.
#ifndef IMMERSA_TOOLS_AUTHORING_FILMANALYSIS_H
#define IMMERSA_TOOLS_AUTHORING_FILMANALYSIS_H

#include <immersa/Inspection.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace immersa::tool {

// The thresholds, with the defaults the guide documents.
struct AuthorOptions {
    // A cut: at least this share of the picture's colours changes from one frame to the next.
    double sceneThreshold = 0.4;
    // A flash: the mean brightness (0 to 1) rises by at least this much within two frames and
    // falls back within a second.
    double flashThreshold = 0.25;
    // Wind: the picture moves by at least this many picture widths per second.
    double windThreshold = 0.1;
    // Vibration: the bass is at most this many decibels below the film's loud sound.
    double vibrationThresholdDb = 12.0;
    // The shortest wind or vibration effect (an impact is made this long), and the shortest scene
    // that gets colours of its own, in seconds.
    double minLength = 0.5;
    double minScene = 1.0;
};

enum class SuggestionKind { Light, Flash, Wind, Vibration };

struct Suggestion {
    SuggestionKind kind = SuggestionKind::Light;
    double time = 0.0;      // seconds
    double duration = 0.0;  // seconds; 0 for a light colour that stays until the next
    double fade = 0.0;      // seconds
    int intensity = 0;      // percent; 0 where none is written (light colours)
    std::string colour;     // "#RRGGBB" for lights and flashes
    std::string location;   // a location term
    std::string reason;     // what it was found from, for the comment line
};

// The analysis size of every picture: ffmpeg scales the film down to it.
constexpr unsigned int kPictureWidth = 128;
constexpr unsigned int kPictureHeight = 72;
// The sound's rate: enough for the bass band below 120 Hz.
constexpr unsigned int kSoundRate = 1000;

class PictureAnalysis {
  public:
    // Picture n lies at start + n / framesPerSecond of media time.
    PictureAnalysis(double framesPerSecond, double start) : fps_(framesPerSecond), start_(start) {}
    // One picture of kPictureWidth × kPictureHeight RGB24 pixels, the next in time order.
    void addFrame(const std::uint8_t* rgb24);
    std::size_t frames() const { return frames_.size(); }
    // Light colours per scene, flashes and wind.
    std::vector<Suggestion> suggestions(const AuthorOptions& options) const;

  private:
    struct Frame {
        float brightness;                      // mean luma, 0 to 1
        float motionX;                         // picture widths per frame
        float motionY;                         // picture heights per frame
        std::array<std::uint16_t, 64> bins;    // colour histogram, 4 levels a channel
        std::array<std::uint8_t, 24> regions;  // the eight region colours, RGB
        std::array<std::uint8_t, 3> mean;
    };
    double fps_;
    double start_;
    std::vector<Frame> frames_;
    std::vector<float> previousColumns_;
    std::vector<float> previousRows_;
    // The location term of each region, in the order of the colours.
    std::vector<std::string> regionLocations_;
    std::unique_ptr<PictureColours> regionColours_;  // made at the first picture
};

class SoundAnalysis {
  public:
    // The first sample lies at start seconds of media time.
    explicit SoundAnalysis(double start);
    // Mono samples at kSoundRate, -1 to 1, the next in time order.
    void addSamples(const float* samples, std::size_t count);
    double seconds() const;
    // Vibration from the bass: empty for a silent film.
    std::vector<Suggestion> suggestions(const AuthorOptions& options) const;

  private:
    struct Biquad {
        double b0, b1, b2, a1, a2;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        double run(double x);
    };
    double start_;
    Biquad highPass_;
    Biquad lowPass_;
    double blockSum_ = 0.0;
    double wholeSum_ = 0.0;
    std::size_t blockFill_ = 0;
    // RMS of the band, and of the whole sound, per block of kBlock samples.
    std::vector<float> levels_;
    std::vector<float> wholeLevels_;
};

}  // namespace immersa::tool

#endif
