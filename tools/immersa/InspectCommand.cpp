// `immersa inspect FILE`: the description readers' view of a file.
#include "InspectCommand.h"

#include "CommandLine.h"
#include "DescriptionSummary.h"
#include "EffectJson.h"
#include "EffectTable.h"

#include "description/PreloadReader.h"
#include "description/SemReader.h"
#include "transport/DescriptionDownload.h"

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

// The description a web server holds, fetched the way the library's HTTP load fetches it.
DescriptionSummary downloadDescription(const std::string& url, const std::string& name,
                                       bool listMode) {
    DescriptionSummary summary;
    summary.source = url + (listMode ? " (listed: " + name + ")" : name);
    summary.format = "sem";
    DescriptionDownload download(url, name);
    std::string text = fetchDescription(download, listMode, name);
    if (!text.empty()) {
        SemDocument doc;
        summary.effects = readSemBuffer(doc, std::move(text));
        summary.timeScale = doc.timeScale;
        summary.autoColor = doc.autoColor;
    }
    return summary;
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
