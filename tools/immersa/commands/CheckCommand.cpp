// `immersa check DESCRIPTION`: the library's description check, printed as "FILE:LINE: sentence"
// lines (as compilers print them, so editors jump to them) or as one JSON object.
#include "CheckCommand.h"

#include "CommandLine.h"
#include "text/NumberText.h"
#include "text/TerminalText.h"

#include <immersa/Inspection.h>

#include <nlohmann/json.hpp>

namespace immersa::tool {

const char* const kCheckUsage =
    "usage: immersa check [--preload] [--json] [--video-length SECONDS] FILE\n"
    "       immersa check [--list] [--json] [--video-length SECONDS] URL NAME\n"
    "  Reads the description as a load reads it (FILE, or NAME at the base URL as inspect\n"
    "  takes them) and prints every problem with its line: unknown effect types and\n"
    "  attributes (with the nearest known name), numbers that are not numbers, intensities\n"
    "  outside their range, fades longer than their duration, unknown locations, negative\n"
    "  times, and a document that does not parse.\n"
    "  --preload               FILE is a pre-loader file (TICKS=COLOUR lines)\n"
    "  --list                  pick NAME from the folder listing at URL\n"
    "  --video-length SECONDS  also report effects after the end of the video\n"
    "  --json                  write one JSON object: {\"source\", \"parsed\", \"effects\",\n"
    "                          \"problems\": [{\"line\", \"message\"}]}\n"
    "  Exit status: 0 no problem, 1 problems found, 2 bad arguments.\n";

namespace {

void printJson(const std::string& source, const DescriptionCheck& check, std::ostream& out) {
    nlohmann::ordered_json problems = nlohmann::ordered_json::array();
    for (const DescriptionProblem& problem : check.problems) {
        problems.push_back({{"line", problem.line}, {"message", problem.message}});
    }
    const nlohmann::ordered_json report = {{"source", source},
                                           {"parsed", check.parsed},
                                           {"effects", check.effects},
                                           {"problems", std::move(problems)}};
    // A description's bytes are not checked for UTF-8: one that is not becomes U+FFFD.
    out << report.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
}

void printLines(const std::string& source, const DescriptionCheck& check, std::ostream& out) {
    const std::string shown = terminalText(source);
    for (const DescriptionProblem& problem : check.problems) {
        out << shown;
        if (problem.line > 0) {
            out << ":" << problem.line;
        }
        out << ": " << terminalText(problem.message) << "\n";
    }
    if (check.problems.empty()) {
        out << shown << ": " << check.effects << (check.effects == 1 ? " effect" : " effects")
            << ", no problem\n";
    }
}

}  // namespace

int runCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Arguments parsed;
    std::string problem = parseArguments(
        args,
        {{"--preload", false}, {"--json", false}, {"--list", false}, {"--video-length", true}},
        parsed);
    bool fromServer = false;
    double videoLength = -1.0;
    if (problem.empty()) {
        problem = checkDescriptionWords(parsed, fromServer);
    }
    if (problem.empty() && parsed.has("--video-length") &&
        (!readDecimal(parsed.options["--video-length"], videoLength) || !(videoLength > 0.0))) {
        problem = "--video-length needs a number of seconds greater than 0, not " +
                  parsed.options["--video-length"];
    }
    if (!problem.empty()) {
        err << "immersa check: " << problem << "\n" << kCheckUsage;
        return kExitUsage;
    }
    const std::string source =
        fromServer ? parsed.positional[0] + parsed.positional[1] : parsed.positional[0];
    const DescriptionCheck check =
        fromServer
            ? checkDescriptionDownload(parsed.positional[0], parsed.positional[1],
                                       parsed.has("--list"), videoLength)
            : checkDescriptionFile(parsed.positional[0], parsed.has("--preload"), videoLength);
    if (parsed.has("--json")) {
        printJson(source, check, out);
    } else {
        printLines(source, check, out);
    }
    return check.problems.empty() && check.parsed ? kExitSuccess : kExitNothingRead;
}

}  // namespace immersa::tool
