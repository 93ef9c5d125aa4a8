// A host's first lines: the installed headers compile, the installed library links and loads.
#include <immersa/ClassificationSchemes.h>
#include <immersa/EffectEntry.h>
#include <immersa/Immersa.h>

#include <cstdio>

int main() {
    EffectEntry light;
    light.kind = EffectKind::Light;
    light.setAttribute("location", ClassificationSchemes::everyLocation());
    std::printf("ImmersaLib %d.%d.%d %s %s\n", IMMERSA_VERSION_MAJOR, IMMERSA_VERSION_MINOR,
                IMMERSA_VERSION_PATCH, effectKindName(light.kind),
                light.getAttribute("location").c_str());
    return 0;
}
