// Argument parsing shared by the immersa subcommands: options ("--json", "--fps 25") and positional
// arguments, in any order; "--" ends the options.
#ifndef IMMERSA_TOOLS_COMMANDLINE_H
#define IMMERSA_TOOLS_COMMANDLINE_H

#include <map>
#include <string>
#include <vector>

namespace immersa::tool {

// Exit statuses of every subcommand.
constexpr int kExitSuccess = 0;
constexpr int kExitNothingRead = 1;
constexpr int kExitUsage = 2;

struct OptionDefinition {
    const char* name;  // with its dashes: "--json"
    bool takesValue;
};

struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;  // a flag maps to ""

    bool has(const std::string& name) const { return options.count(name) != 0; }
};

// True for an http:// or https:// address (a description on a web server, not a file).
inline bool isWebAddress(const std::string& text) {
    return text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0;
}

// Fills out from args. Returns an empty text on success, otherwise what is wrong ("unknown option
// --jsno", "--fps needs a value").
std::string parseArguments(const std::vector<std::string>& args,
                           const std::vector<OptionDefinition>& definitions, Arguments& out);

}  // namespace immersa::tool

#endif
