// The facade's load of a description from a web server.
#include <immersa/Immersa.h>

int Immersa::loadSEMHTTP(const char* url, const char* data, bool listMode) {
    // Downloading is not built yet: every attempt fails like a load that read nothing.
    (void)url;
    (void)data;
    (void)listMode;
    timeScale = 0;
    return 1;
}
