// Argument parsing for the immersa subcommands.
#include "commands/CommandLine.h"

namespace immersa::tool {

std::string parseArguments(const std::vector<std::string>& args,
                           const std::vector<OptionDefinition>& definitions, Arguments& out) {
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
        const OptionDefinition* definition = nullptr;
        for (const OptionDefinition& candidate : definitions) {
            if (arg == candidate.name) {
                definition = &candidate;
            }
        }
        if (definition == nullptr) {
            return "unknown option " + arg;
        }
        if (out.has(arg)) {
            return arg + " given twice";
        }
        if (!definition->takesValue) {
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
