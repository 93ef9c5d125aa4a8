// `immersa play`: the reference host. Loads a description through the Immersa facade and reports
// the media time ten times a second, as a player would while the video runs; given raw video
// frames, it hands each to automatic colour at its own media time.
#ifndef IMMERSA_TOOLS_PLAYCOMMAND_H
#define IMMERSA_TOOLS_PLAYCOMMAND_H

#include <ostream>
#include <string>
#include <vector>

namespace immersa::tool {

extern const char* const kPlayUsage;

// args are the words after "play". Returns the exit status: 0 after a complete play, 1 when the
// load fails, 2 on bad arguments, 130 when interrupted.
int runPlay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace immersa::tool

#endif
