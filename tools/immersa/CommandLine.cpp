// Argument parsing for the immersa subcommands.
#include "CommandLine.h"

namespace immersa::tool {

std::string parseArguments(const std::vector<std::string>& args,
                           const std::vector<OptionSpec>& specs, Arguments& out) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            out.positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const OptionSpec* spec = nullptr;
        for (const OptionSpec& candidate : specs) {
            if (arg == candidate.name) {
                spec = &candidate;
            }
        }
        if (spec == nullptr) {
            return "unknown option " + arg;
        }
        if (out.has(arg)) {
            return arg + " given twice";
        }
        if (!spec->takesValue) {
            out.options[arg] = "";
        } else if (i + 1 < args.size()) {
            out.options[arg] = args[++i];
        } else {
            return arg + " needs a value";
        }
    }
    return "";
}

}  // namespace immersa::tool
