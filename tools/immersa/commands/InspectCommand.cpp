// `immersa inspect FILE`: the description readers' view of a file.
#include "commands/InspectCommand.h"

#include "commands/CommandLine.h"
#include "summary/DescriptionSummary.h"
#include "summary/EffectJson.h"
#include "summary/EffectTable.h"

#include <immersa/Inspection.h>

namespace immersa::tool {

const char* const kInspectUsage =
    "usage: immersa inspect [--preload] [--json] FILE\n"
    "       immersa inspect [--list] [--json] URL NAME\n"
    "  Reads FILE, an SEM document (or with --preload a pre-loader file), or the SEM document "
    "NAME\n"
    "  at the http:// or https:// base URL (with --list: the file of the server's folder listing\n"
    "  whose name contains NAME), and lists its time scale, whether it asks for automatic colour,\n"
    "  and every effect with its time, kind and attributes.\n"
    "  --preload  FILE is a pre-loader file (TICKS=COLOUR lines)\n"
    "  --list     pick NAME from the folder listing at URL\n"
    "  --json     write one JSON object instead of the table\n"
    "  Exit status: 0 effects were read, 1 none, 2 bad arguments.\n";

namespace {

DescriptionSummary summarize(std::string source, std::string format,
                             InspectedDescription description) {
    DescriptionSummary summary;
    summary.source = std::move(source);
    summary.format = std::move(format);
    summary.timeScale = description.timeScale;
    summary.autoColor = description.autoColor;
    summary.effects = std::move(description.effects);
    return summary;
}

DescriptionSummary readDescription(const std::string& path, bool preload) {
    return preload ? summarize(path, "preload", inspectPreloadFile(path))
                   : summarize(path, "sem", inspectSemFile(path));
}

// The description a web server holds, fetched the way the library's HTTP load fetches it.
DescriptionSummary downloadDescription(const std::string& url, const std::string& name,
                                       bool listMode) {
    return summarize(url + (listMode ? " (listed: " + name + ")" : name), "sem",
                     inspectSemDownload(url, name, listMode));
}

}  // namespace

int runInspect(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Arguments parsed;
    std::string problem =
        parseArguments(args, {{"--preload", false}, {"--json", false}, {"--list", false}}, parsed);
    const bool fromServer = !parsed.positional.empty() && isWebAddress(parsed.positional[0]);
    if (problem.empty()) {
        if (parsed.positional.empty()) {
            problem = "no FILE given";
        } else if (fromServer && parsed.positional.size() != 2) {
            problem = "a URL needs the NAME of the description after it";
        } else if (!fromServer && parsed.positional.size() != 1) {
            problem = "more than one FILE given";
        } else if (fromServer && parsed.has("--preload")) {
            problem = "--preload reads files only";
        } else if (!fromServer && parsed.has("--list")) {
            problem = "--list goes with a URL";
        }
    }
    if (!problem.empty()) {
        err << "immersa inspect: " << problem << "\n" << kInspectUsage;
        return kExitUsage;
    }
    const DescriptionSummary summary =
        fromServer
            ? downloadDescription(parsed.positional[0], parsed.positional[1], parsed.has("--list"))
            : readDescription(parsed.positional[0], parsed.has("--preload"));
    if (parsed.has("--json")) {
        printEffectJson(summary, out);
    } else {
        printEffectTable(summary, out);
    }
    return summary.effects.empty() ? kExitNothingRead : kExitSuccess;
}

}  // namespace immersa::tool
