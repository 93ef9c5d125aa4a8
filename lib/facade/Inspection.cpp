// The inspection interface: a thin translation between the readers, the download and the effect
// analysis inside the library and the plain records a tool receives.
#include <immersa/Inspection.h>

#include "analysis/AttributeNumber.h"
#include "analysis/EffectAnalysis.h"
#include "autocolor/AutoColorController.h"
#include "autocolor/ColorAlgorithm.h"
#include "autocolor/PixelFormat.h"
#include "description/DescriptionCheck.h"
#include "description/PreloadReader.h"
#include "description/SemReader.h"
#include "devices/PluginLoader.h"
#include "platform/Processor.h"
#include "transport/DescriptionDownload.h"

#include <sstream>

namespace immersa {

namespace {

std::vector<InspectedEffect> inspected(const EffectList& effects) {
    std::vector<InspectedEffect> result;
    result.reserve(effects.size());
    for (const auto& entry : effects) {
        InspectedEffect effect;
        effect.time = entry->time;
        effect.kind = static_cast<std::int32_t>(entry->kind);
        effect.kindName = effectKindName(entry->kind);
        effect.attributes = entry->attributes;
        result.push_back(std::move(effect));
    }
    return result;
}

InspectedDescription fromSem(const SemDocument& doc, const EffectList& effects) {
    InspectedDescription description;
    description.timeScale = doc.timeScale;
    description.autoColor = doc.autoColor;
    description.effects = inspected(effects);
    return description;
}

std::vector<IntensityPiece> pieces(const IntensityFunction& function) {
    std::vector<IntensityPiece> result;
    result.reserve(function.size());
    for (const FunctionPiece& piece : function) {
        IntensityPiece copy;
        copy.from = piece.from;
        copy.to = piece.to;
        copy.constant = piece.constant;
        copy.slope = piece.slope;
        copy.intercept = piece.intercept;
        result.push_back(copy);
    }
    return result;
}

// Nothing may escape to the caller: out of memory, the result is an empty one (nothing read).
template <typename Result, typename Work>
Result withoutExceptions(Work work) {
    try {
        return work();
    } catch (const std::exception&) {
        return Result();
    }
}

}  // namespace

InspectedDescription inspectSemFile(const std::string& path) {
    return withoutExceptions<InspectedDescription>([&] {
        SemDocument doc;
        const EffectList effects = readSemFile(doc, path.c_str());
        return fromSem(doc, effects);
    });
}

InspectedDescription inspectPreloadFile(const std::string& path) {
    return withoutExceptions<InspectedDescription>([&] {
        PreloadDocument doc;
        const EffectList effects = readPreloadFile(doc, path.c_str());
        InspectedDescription description;
        description.timeScale = doc.timeScale;
        description.effects = inspected(effects);
        return description;
    });
}

InspectedDescription inspectSemDownload(const std::string& url, const std::string& name,
                                        bool listMode) {
    return withoutExceptions<InspectedDescription>([&] {
        DescriptionDownload download(url, name);
        std::string text = fetchDescription(download, listMode, name);
        SemDocument doc;
        EffectList effects;
        if (!text.empty()) {
            effects = readSemBuffer(doc, std::move(text));
        }
        return fromSem(doc, effects);
    });
}

double readEffectNumber(const std::string& text) {
    return readAttributeNumber(text);
}

IntensityAnalysis analyzeIntensity(const InspectedDescription& description,
                                   std::uint32_t duration) {
    if (duration == 0) {
        return IntensityAnalysis();
    }
    return withoutExceptions<IntensityAnalysis>([&] {
        IntensityAnalysis result;
        result.duration = duration;
        EffectList effects;
        effects.reserve(description.effects.size());
        for (const InspectedEffect& effect : description.effects) {
            auto entry = std::make_unique<EffectEntry>();
            entry->time = effect.time;
            entry->kind = static_cast<decltype(entry->kind)>(effect.kind);
            entry->attributes = effect.attributes;
            effects.push_back(std::move(entry));
        }
        EffectAnalysis analysis(std::move(effects), duration);
        analysis.buildFunctions();
        std::ostringstream report;
        analysis.printReport(report);
        result.wind = pieces(analysis.windFunction);
        result.vibration = pieces(analysis.vibrationFunction);
        result.report = report.str();
        return result;
    });
}

struct PictureColours::State {
    ColorAlgorithm algorithm;
    bool fourPixelGroups;
    int stepX;
    int stepY;
};

PictureColours::PictureColours(unsigned int width, unsigned int height, bool everyPixel) {
    if (width == 0 || height == 0) {
        return;
    }
    try {
        // The controller's choice: groups of four pixels where the processor has the extension.
        state_ = everyPixel ? new State{ColorAlgorithm(height, width), false, 0, 0}
                            : new State{ColorAlgorithm(height, width), platform::hasMMX(),
                                        AutoColorController::kDefaultStepX,
                                        AutoColorController::kDefaultStepY};
    } catch (const std::exception&) {
        state_ = nullptr;
    }
}

PictureColours::~PictureColours() {
    delete state_;
}

bool PictureColours::regions(const unsigned char* frame, int pixelFormat,
                             std::vector<PictureRegionColour>& out) {
    if (state_ == nullptr || frame == nullptr || pixelLayoutOf(pixelFormat).bytesPerPixel == 0) {
        return false;
    }
    return withoutExceptions<bool>([&] {
        ColorAlgorithm& algorithm = state_->algorithm;
        algorithm.sampleFrame(frame, pixelFormat, state_->stepX, state_->stepY,
                              state_->fourPixelGroups);
        out.resize(8);
        for (int region = 1; region <= 8; ++region) {
            const RegionColor colour = algorithm.regionColor(region);
            out[region - 1] = {algorithm.locationOf(region), colour.red, colour.green, colour.blue};
        }
        return true;
    });
}

namespace {

DescriptionCheck published(CheckResult result) {
    DescriptionCheck check;
    check.parsed = result.parsed;
    check.effects = result.effects;
    for (CheckProblem& problem : result.problems) {
        check.problems.push_back({problem.line, std::move(problem.message)});
    }
    return check;
}

DescriptionCheck outOfMemoryCheck() {
    DescriptionCheck check;
    check.problems.push_back({0, "out of memory"});
    return check;
}

}  // namespace

DescriptionCheck checkDescriptionFile(const std::string& path, bool preload, double videoLength) {
    try {
        return published(preload ? checkPreloadFile(path.c_str(), videoLength)
                                 : checkSemFile(path.c_str(), videoLength));
    } catch (const std::exception&) {
        return outOfMemoryCheck();
    }
}

DescriptionCheck checkDescriptionDownload(const std::string& url, const std::string& name,
                                          bool listMode, double videoLength) {
    try {
        DescriptionDownload download(url, name);
        std::string text = fetchDescription(download, listMode, name);
        if (text.empty()) {
            DescriptionCheck check;
            check.problems.push_back({0, "nothing was downloaded (the reason is above)"});
            return check;
        }
        return published(checkSemBuffer(std::move(text), videoLength));
    } catch (const std::exception&) {
        return outOfMemoryCheck();
    }
}

InstallationSearch findInstallation() {
    return withoutExceptions<InstallationSearch>([] {
        std::string bytes;
        const PluginListLocation location = findPluginList(PluginSearch::ofThisProcess(), bytes);
        InstallationSearch search;
        search.listPath = location.listPath;
        if (location.source != PluginListSource::None) {
            search.source = pluginListSourceName(location.source);
        }
        search.pluginFolders = location.pluginFolders;
        search.searched = location.searched;
        search.summary = describePluginList(location);
        return search;
    });
}

}  // namespace immersa
