// Platform service: reading whole files with the access mode the caller asks for.
#ifndef IMMERSA_PLATFORM_FILES_H
#define IMMERSA_PLATFORM_FILES_H

#include <string>

namespace immersa::platform {

// Reads the whole file at path, opened for reading and writing, in binary mode, shared with other
// readers and writers, and never created: a missing file, or one this process may not write, is
// not opened (false, bytes unchanged). The file is only read.
bool readFileOpenedForUpdate(const std::string& path, std::string& bytes);

}  // namespace immersa::platform

#endif
