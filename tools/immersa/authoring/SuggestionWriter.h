// Writes the suggestions of `immersa author` as an SEM description an author can edit: one
// effect per suggestion, ids "auto-...", each after a comment line saying what it was found from.
#ifndef IMMERSA_TOOLS_AUTHORING_SUGGESTIONWRITER_H
#define IMMERSA_TOOLS_AUTHORING_SUGGESTIONWRITER_H

#include "FilmAnalysis.h"

#include <ostream>
#include <string>
#include <vector>

namespace immersa::tool {

// suggestions in any order; they are written by time. film names the film in the first comment.
void writeSuggestions(const std::string& film, double seconds, std::vector<Suggestion> suggestions,
                      std::ostream& out);

}  // namespace immersa::tool

#endif
