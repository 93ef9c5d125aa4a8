// One-time set-up of libxml2 for the whole process, shared with any host that uses libxml2 too.
#ifndef IMMERSA_DESCRIPTION_LIBXMLINIT_H
#define IMMERSA_DESCRIPTION_LIBXMLINIT_H

namespace immersa {

// Initialises libxml2 and checks its version, once per process, from any thread. The library
// never cleans libxml2 up again: that frees global state a host may still be using.
void ensureLibxmlInitialised();

}  // namespace immersa

#endif
