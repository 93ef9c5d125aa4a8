// `immersa analyze --flashes`: the photosensitive audit of a description (a file, a pre-loader
// file or one on a web server) or of a film's own picture.
#ifndef IMMERSA_TOOLS_ANALYZEFLASHES_H
#define IMMERSA_TOOLS_ANALYZEFLASHES_H

#include <ostream>
#include <string>
#include <vector>

namespace immersa::tool {

extern const char* const kAnalyzeFlashesUsage;

// args are the words after "analyze", "--flashes" among them. Returns the exit status: 0 when
// nothing is hazardous, 1 when something is (or nothing could be audited: the reason on err),
// 2 on bad arguments (with the usage on err).
int runAnalyzeFlashes(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace immersa::tool

#endif
