// A host that reports the media times a real player does, given on the command line: a pause
// repeats one time, a seek jumps forward or back. Built against the installed SDK, it shows how
// drivers take such a timeline.
#include <immersa/Immersa.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: timeline DESCRIPTION.xml SECONDS...\n");
        return 2;
    }
    Immersa facade(false, false, false, 0, 0);
    if (facade.loadSEMFromDisk(argv[1]) != 0) {
        std::fprintf(stderr, "no effects could be read from %s\n", argv[1]);
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const std::string text = argv[i];
        double time = 0.0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), time);
        if (error != std::errc() || end != text.data() + text.size()) {
            std::fprintf(stderr, "not a time: %s\n", argv[i]);
            return 2;
        }
        std::printf("at %s\n", argv[i]);
        std::fflush(stdout);
        facade.playEffectAtTimeAbs(time);
    }
    return 0;
}
