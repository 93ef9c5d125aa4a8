// `immersa author VIDEO`: a first description made from the film itself, as suggestions an author
// edits. `immersa watch --author` makes the sidecar with it.
#ifndef IMMERSA_TOOLS_AUTHORCOMMAND_H
#define IMMERSA_TOOLS_AUTHORCOMMAND_H

#include "authoring/FilmAnalysis.h"

#include <atomic>
#include <ostream>
#include <string>
#include <vector>

namespace immersa::tool {

extern const char* const kAuthorUsage;

// Analyses video and writes the description to output, which must not exist unless replace.
// Nothing is left at output when it fails. Returns the exit status: 0 written, 1 not (the reason
// on err). Progress goes to out when it is a terminal.
int authorFilm(const std::string& video, const std::string& output, bool replace,
               const AuthorOptions& options, const std::atomic<bool>& stop, std::ostream& out,
               std::ostream& err);

// args are the words after "author". Returns the exit status: 0 written, 1 not, 2 bad arguments.
int runAuthor(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace immersa::tool

#endif
