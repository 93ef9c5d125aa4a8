// Platform service: reading whole files with the access mode the caller asks for.
#ifndef IMMERSA_PLATFORM_FILES_H
#define IMMERSA_PLATFORM_FILES_H

#include <string>

namespace immersa::platform {

// Reads the whole file at path in binary mode, shared with other readers and writers, and never
// created. It is opened for reading and writing, as the system always opened it; when that is
// refused for lack of permission or because the file system is read-only (a list installed by
// root, read by another user), it is opened for reading alone. A missing or unreadable file, and
// anything that is not a regular file (a FIFO, a device, a folder), is not read (false, bytes
// unchanged) and never waited on. The file is only read.
bool readFileOpenedForUpdate(const std::string& path, std::string& bytes);

}  // namespace immersa::platform

#endif
