// `immersa analyze --flashes`: reads what is asked for, feeds its light colours frame by frame
// through the flash audit and the limiter, and prints the hazardous windows.
#include "commands/AnalyzeFlashes.h"

#include "commands/CommandLine.h"
#include "flashes/DescriptionLights.h"
#include "flashes/FlashAudit.h"
#include "flashes/VideoFlashes.h"
#include "text/NumberText.h"

#include <immersa/Inspection.h>

namespace immersa::tool {

const char* const kAnalyzeFlashesUsage =
    "usage: immersa analyze --flashes [--preload] FILE\n"
    "       immersa analyze --flashes [--list] URL NAME\n"
    "       immersa analyze --flashes --video FILE\n"
    "  Audits light for flashing that can trigger seizures (WCAG 2.3.1, ITU-R BT.1702): more\n"
    "  than three general or three red flashes within one second, judged for every light and\n"
    "  for all of them seen together. FILE is an SEM document (--preload: a pre-loader file);\n"
    "  URL NAME a description on a web server, fetched as `immersa inspect` does. With --video,\n"
    "  FILE is a film: its picture as a whole and the eight regions automatic colour sends,\n"
    "  decoded by ffmpeg at 160x90. Prints each hazardous window (times, kind, light) and how\n"
    "  the room's limiter would change it.\n"
    "  Exit status: 0 nothing hazardous, 1 something hazardous or nothing could be audited,\n"
    "  2 bad arguments.\n";

namespace {

constexpr int kExitHazardous = 1;
constexpr int kExitNotAudited = kExitNothingRead;

int auditVideo(const std::string& file, std::ostream& out, std::ostream& err) {
    VideoFlashes video{VideoFlashSettings{}};
    std::string problem;
    const bool complete = video.run(file, problem);
    if (!complete) {
        err << "immersa analyze: " << problem << "\n";
        if (video.frames() == 0) {
            return kExitNotAudited;
        }
    }
    out << "Flash audit of " << file << ": " << video.frames() << " frames at "
        << fixedDecimal(video.fps(), 3) << " fps ("
        << fixedDecimal(static_cast<double>(video.frames()) / video.fps(), 1)
        << " s), decoded at 160x90\n";
    out << "The whole picture:\n";
    video.picture().print(out);
    out << "The eight regions of automatic colour:\n";
    video.regions().print(out);
    const bool hazardous = video.picture().hazardous() || video.regions().hazardous();
    return hazardous ? kExitHazardous : (complete ? kExitSuccess : kExitNotAudited);
}

int auditDescription(const std::string& what, const InspectedDescription& description,
                     std::ostream& out, std::ostream& err) {
    if (description.effects.empty()) {
        err << "immersa analyze: no effects could be read from " << what << "\n";
        return kExitNotAudited;
    }
    const DescriptionLights lights = lightsOfDescription(description);
    for (const std::string& problem : lights.problems) {
        err << "immersa analyze: " << problem << "\n";
    }
    out << "Flash audit of " << what << ": " << lights.names.size()
        << (lights.names.size() == 1 ? " light" : " lights");
    if (!lights.times.empty()) {
        out << " from " << fixedDecimal(lights.times.front(), 1) << " s to "
            << fixedDecimal(lights.times.back(), 1) << " s";
    }
    out << "\n";
    if (lights.names.empty()) {
        out << "no light effects: nothing flashes\n";
        return kExitSuccess;
    }
    FlashAudit audit(lights.names, true, "all lights together");
    for (std::size_t f = 0; f < lights.times.size(); ++f) {
        audit.add(lights.times[f], &lights.colours[f * lights.names.size()]);
    }
    audit.print(out);
    return audit.hazardous() ? kExitHazardous : kExitSuccess;
}

}  // namespace

int runAnalyzeFlashes(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Arguments parsed;
    std::string problem = parseArguments(
        args, {{"--flashes", false}, {"--video", false}, {"--preload", false}, {"--list", false}},
        parsed);
    const bool web = !parsed.positional.empty() && isWebAddress(parsed.positional[0]);
    const std::size_t wanted = web ? 2 : 1;
    if (problem.empty() && parsed.positional.size() != wanted) {
        problem = parsed.positional.empty() ? "no FILE given"
                  : web                     ? "URL needs NAME after it, and nothing more"
                                            : "more than one FILE given";
    }
    const int modes = parsed.has("--video") + parsed.has("--preload") + web;
    if (problem.empty() && modes > 1) {
        problem = "--video, --preload and a URL go one at a time";
    }
    if (problem.empty() && parsed.has("--list") && !web) {
        problem = "--list goes with URL NAME";
    }
    if (!problem.empty()) {
        err << "immersa analyze: " << problem << "\n" << kAnalyzeFlashesUsage;
        return kExitUsage;
    }
    const std::string& source = parsed.positional[0];
    if (parsed.has("--video")) {
        return auditVideo(source, out, err);
    }
    if (web) {
        const std::string& name = parsed.positional[1];
        return auditDescription(source + " " + name,
                                inspectSemDownload(source, name, parsed.has("--list")), out, err);
    }
    return auditDescription(
        source, parsed.has("--preload") ? inspectPreloadFile(source) : inspectSemFile(source), out,
        err);
}

}  // namespace immersa::tool
