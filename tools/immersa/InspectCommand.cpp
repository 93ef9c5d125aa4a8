// `immersa inspect FILE`: the description readers' view of a file.
#include "InspectCommand.h"

#include "CommandLine.h"
#include "DescriptionSummary.h"
#include "EffectJson.h"
#include "EffectTable.h"

#include "description/PreloadReader.h"
#include "description/SemReader.h"

namespace immersa::tool {

const char* const kInspectUsage =
    "usage: immersa inspect [--preload] [--json] FILE\n"
    "  Reads FILE, an SEM document (or with --preload a pre-loader file), and lists its time\n"
    "  scale, whether it asks for automatic colour, and every effect with its time, kind and\n"
    "  attributes.\n"
    "  --preload  FILE is a pre-loader file (TICKS=COLOUR lines)\n"
    "  --json     write one JSON object instead of the table\n"
    "  Exit status: 0 effects were read, 1 none, 2 bad arguments.\n";

namespace {

DescriptionSummary readDescription(const std::string& path, bool preload) {
    DescriptionSummary summary;
    summary.source = path;
    if (preload) {
        PreloadDocument doc;
        summary.effects = readPreloadFile(doc, path.c_str());
        summary.format = "preload";
        summary.timeScale = doc.timeScale;
    } else {
        SemDocument doc;
        summary.effects = readSemFile(doc, path.c_str());
        summary.format = "sem";
        summary.timeScale = doc.timeScale;
        summary.autoColor = doc.autoColor;
    }
    return summary;
}

}  // namespace

int runInspect(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Arguments parsed;
    const std::string problem =
        parseArguments(args, {{"--preload", false}, {"--json", false}}, parsed);
    if (!problem.empty() || parsed.positional.size() != 1) {
        err << "immersa inspect: "
            << (!problem.empty()            ? problem
                : parsed.positional.empty() ? "no FILE given"
                                            : "more than one FILE given")
            << "\n"
            << kInspectUsage;
        return kExitUsage;
    }
    const DescriptionSummary summary =
        readDescription(parsed.positional[0], parsed.has("--preload"));
    if (parsed.has("--json")) {
        printEffectJson(summary, out);
    } else {
        printEffectTable(summary, out);
    }
    return summary.effects.empty() ? kExitNothingRead : kExitSuccess;
}

}  // namespace immersa::tool
