// Reads the patch file (JSON) into the room model, refusing a patch with any mistake: the first
// one found is reported as one message naming the file, the output, profile or fixture, the
// field and what is wrong.
#ifndef DMX_PATCHREADER_H
#define DMX_PATCHREADER_H

#include "Patch.h"

#include <string>

namespace dmx {

// text is the file's content and fileName how messages name it. False with the message in error;
// patch is then left as it was.
bool parsePatch(const std::string& text, const std::string& fileName, Patch& patch,
                std::string& error);

// Reads the file and parses it.
bool readPatchFile(const std::string& path, Patch& patch, std::string& error);

}  // namespace dmx

#endif
