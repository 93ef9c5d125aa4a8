// `immersa analyze`: the effect analysis of one description from the command line, the report of
// DebugImmersa::runEffectAnalysis, optionally drawn as an SVG chart.
#ifndef IMMERSA_TOOLS_ANALYZECOMMAND_H
#define IMMERSA_TOOLS_ANALYZECOMMAND_H

#include <ostream>
#include <string>
#include <vector>

namespace immersa::tool {

extern const char* const kAnalyzeUsage;

// args are the words after "analyze". Returns the exit status: 0 after the report (and the plot),
// 1 when no effects were read or the plot could not be written, 2 on bad arguments (with the usage
// on err).
int runAnalyze(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace immersa::tool

#endif
