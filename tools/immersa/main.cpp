// immersa: the reference host of ImmersaLib. One subcommand per job: `immersa inspect FILE` lists
// what a description holds.
#include "CommandLine.h"
#include "InspectCommand.h"

#include <immersa/Immersa.h>

#include <iostream>
#include <string>
#include <vector>

namespace {

const char* const kUsage =
    "usage: immersa COMMAND [ARGUMENTS]\n"
    "Commands:\n"
    "  inspect [--preload] [--json] FILE   list the effects of a description\n"
    "Options:\n"
    "  --help       this text; `immersa COMMAND --help` describes one command\n"
    "  --version    the ImmersaLib version\n";

}  // namespace

int main(int argc, char** argv) {
    using namespace immersa::tool;
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (args.empty()) {
        std::cerr << "immersa: no command given\n" << kUsage;
        return kExitUsage;
    }
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kUsage;
        return kExitSuccess;
    }
    if (command == "--version") {
        std::cout << "immersa " << IMMERSA_VERSION_MAJOR << "." << IMMERSA_VERSION_MINOR << "."
                  << IMMERSA_VERSION_PATCH << "\n";
        return kExitSuccess;
    }
    if (command == "inspect") {
        if (rest.size() == 1 && (rest[0] == "--help" || rest[0] == "-h")) {
            std::cout << kInspectUsage;
            return kExitSuccess;
        }
        return runInspect(rest, std::cout, std::cerr);
    }
    std::cerr << "immersa: unknown command " << command << "\n" << kUsage;
    return kExitUsage;
}
