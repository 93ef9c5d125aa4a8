// A separate process for the file tests, since access rights belong to a process: reads the file
// named by its argument as the plug-in loader reads "plugins.csv", and prints what it read.
// Exit status: 0 read, 1 not opened, 2 bad arguments.
#include "platform/Files.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: read_whole_file PATH\n");
        return 2;
    }
    std::string bytes = "(unchanged)";
    const bool read = immersa::platform::readFileOpenedForUpdate(argv[1], bytes);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return read ? 0 : 1;
}
