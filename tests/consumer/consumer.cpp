// A host's first lines against the installed SDK: the headers compile, the library links and
// loads, the facade plays a description through the drivers of the installation folder, and the
// debug facade says where that folder was found.
#include <immersa/ClassificationSchemes.h>
#include <immersa/EffectEntry.h>
#include <immersa/Immersa.h>

#include <cmath>
#include <cstdio>

int main(int argc, char** argv) {
    EffectEntry light;
    light.kind = EffectKind::Light;
    light.setAttribute("location", ClassificationSchemes::everyLocation());
    std::printf("ImmersaLib %d.%d.%d %s %s\n", IMMERSA_VERSION_MAJOR, IMMERSA_VERSION_MINOR,
                IMMERSA_VERSION_PATCH, effectKindName(light.kind),
                light.getAttribute("location").c_str());
    if (argc != 2) {
        std::fprintf(stderr, "usage: consumer DESCRIPTION.xml\n");
        return 2;
    }
    Immersa facade(false, false, false, 0, 0);
    if (facade.getDeviceContextErrorMessage() != 0 || facade.loadSEMFromDisk(argv[1]) != 0) {
        std::fprintf(stderr, "drivers %d, load of %s failed\n",
                     facade.getDeviceContextErrorMessage(), argv[1]);
        return 1;
    }
    int ticks = 0;
    int played = 0;
    const long lastTenth = std::lround(facade.getEffectsEndTime() * 10.0);
    for (long tenth = 0; tenth <= lastTenth; ++tenth) {
        ++ticks;
        played += facade.playEffectAtTimeAbs(tenth / 10.0) ? 1 : 0;
    }
    std::printf("played %d ticks, effects at %d of them\n", ticks, played);
    std::fflush(stdout);
    // The debug facade says which plug-in list the registry read.
    const DebugImmersa debug(false, false, false, 0, 0);
    return 0;
}
