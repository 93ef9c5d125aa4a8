// What a tool shows of a description beyond what a host needs: the effects the readers produce,
// read from a file or a web server, and the wind and vibration intensity analysis; and where the
// library finds its drivers. Plain standard types in and out, so the readers behind them can
// change; `immersa inspect`, `check`, `analyze`, `author` and `--version` are built on it; and
// the colours automatic colour takes from a picture, for audits of a film. Include
// <immersa/Immersa.h> for playing; link ImmersaLib for both. Nothing throws: out of memory, a
// function gives an empty result.
#ifndef IMMERSA_INSPECTION_H
#define IMMERSA_INSPECTION_H

#include <immersa/Immersa.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace immersa {

// One effect as the readers produced it.
struct InspectedEffect {
    // Presentation time in seconds, a multiple of 0.1; -1.0 when the description gave none.
    double time = -1.0;
    // The EffectEntry kind code (0 Unknown ... 7 Fog) and its English name ("Wind").
    std::int32_t kind = 0;
    std::string kindName;
    // Attribute local names to values, ordered byte-wise by name, as the drivers receive them.
    std::map<std::string, std::string> attributes;
};

// What one read gave: the effects sorted by time (untimed first; a pre-loader file keeps line
// order), with the document's ticks per second and automatic-colour request. No effects means
// nothing usable was read; the reader has said why on standard error, a download on standard
// output.
struct InspectedDescription {
    std::int32_t timeScale = 1;
    bool autoColor = false;
    std::vector<InspectedEffect> effects;
};

// A Sensory Effect Metadata file, read as loadSEMFromDisk reads it.
IMMERSA_API InspectedDescription inspectSemFile(const std::string& path);
// A pre-loader file (TICKS=COLOUR lines), read as loadWithPreLoader reads it.
IMMERSA_API InspectedDescription inspectPreloadFile(const std::string& path);
// The description loadSEMHTTP(url, name, listMode) would load, fetched the same way.
IMMERSA_API InspectedDescription inspectSemDownload(const std::string& url, const std::string& name,
                                                    bool listMode);

// The leading number of an attribute value after white space and an optional sign, as the
// analysis reads "intensity-value", "duration" and "fade", whatever the process locale. 0.0 when
// there is none.
IMMERSA_API double readEffectNumber(const std::string& text);

// One piece of an intensity function: a level held over [from, to], or a fade along a line.
// Intensities are fractions (an "intensity-value" of 50 is 0.5), times media seconds.
struct IntensityPiece {
    double from = 0.0;
    double to = 0.0;
    bool constant = false;
    // A constant piece's level, or a fade's change per second.
    double slope = 0.0;
    // A fade's value at time 0.
    double intercept = 0.0;

    // The value at time x, or -1.0 when x lies outside [from, to].
    double valueAt(double x) const {
        if (x < from || x > to) {
            return -1.0;
        }
        return constant ? slope : slope * x + intercept;
    }
};

// The wind and vibration intensity functions of some effects over a media duration, and the
// report that DebugImmersa::runEffectAnalysis prints for them.
struct IntensityAnalysis {
    std::uint32_t duration = 0;
    // Pieces in the order they were built: their starts never decrease, but fades may overlap.
    std::vector<IntensityPiece> wind;
    std::vector<IntensityPiece> vibration;
    // The pieces, average intensity, changes and peak of each function, wind first, as lines.
    std::string report;
};

// Analyses the effects of description over duration seconds (greater than 0; 0 gives an empty
// analysis).
IMMERSA_API IntensityAnalysis analyzeIntensity(const InspectedDescription& description,
                                               std::uint32_t duration);

// One region colour of a picture, as automatic colour sends it: the region's MPEG-V location
// term and its average colour.
struct PictureRegionColour {
    std::string location;
    int red = 0;
    int green = 0;
    int blue = 0;
};

// The colours automatic colour would send for frames of one size: the eight regions of the
// picture, sampled as a facade samples them until setCACalculationRate changes the rate. For
// audits of a film's picture; a host plays through lightFromPicture.
class IMMERSA_API PictureColours {
  public:
    // Frames of width x height pixels. everyPixel: from every pixel, for small pictures (an
    // analysis at a reduced size), instead of the facade's sampling. valid() is false for a size
    // of 0 or when out of memory.
    PictureColours(unsigned int width, unsigned int height, bool everyPixel = false);
    ~PictureColours();
    PictureColours(const PictureColours&) = delete;
    PictureColours& operator=(const PictureColours&) = delete;

    bool valid() const { return state_ != nullptr; }
    // The colours of regions 1 to 8 of frame (width x height pixels in pixelFormat, a code of
    // lightFromPicture). False, out untouched, for any other format, a null frame or !valid().
    bool regions(const unsigned char* frame, int pixelFormat,
                 std::vector<PictureRegionColour>& out);

  private:
    struct State;
    State* state_ = nullptr;
};

// One problem of a description, for its author: the line it stands on (0 when it belongs to no
// line, such as a file that cannot be opened) and a plain sentence ("intensity_value: did you
// mean intensity-value?").
struct DescriptionProblem {
    std::int32_t line = 0;
    std::string message;
};

// What a check found, problems in line order. parsed is false when the document could not be
// read to its end (it does not parse, its time scale is no number of ticks, it cannot be opened);
// its problems then say why.
struct DescriptionCheck {
    bool parsed = false;
    std::size_t effects = 0;
    std::vector<DescriptionProblem> problems;
};

// Checks a Sensory Effect Metadata file (or with preload a pre-loader file) as a load reads it,
// against the vocabulary the readers and drivers use. videoLength is the video's length in
// seconds, for effects after its end; below 0 when unknown.
IMMERSA_API DescriptionCheck checkDescriptionFile(const std::string& path, bool preload,
                                                  double videoLength);
// The same for the description loadSEMHTTP(url, name, listMode) would load.
IMMERSA_API DescriptionCheck checkDescriptionDownload(const std::string& url,
                                                      const std::string& name, bool listMode,
                                                      double videoLength);

// Where a facade created now would find its drivers: the first folder of the search that holds
// "plugins.csv" (the working directory, the folder named by "IMMERSA", the user's room folder,
// the machine's room folder, the installation folder compiled into the library).
struct InstallationSearch {
    // The list it would read; empty when no folder holds one.
    std::string listPath;
    // Which folder of the search that is, as "the user's room folder"; empty when none.
    std::string source;
    // Where the list's plug-ins are taken from, in order.
    std::vector<std::string> pluginFolders;
    // The folders looked in, in order.
    std::vector<std::string> searched;
    // All of it as one line, as DebugImmersa prints the search its registry made.
    std::string summary;
};

IMMERSA_API InstallationSearch findInstallation();

}  // namespace immersa

#endif
