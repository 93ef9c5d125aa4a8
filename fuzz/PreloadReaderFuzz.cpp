// libFuzzer target: any bytes in a pre-loader file must give a clean result (light effects or
// none, a message on standard error), never a crash, a hang or a leak. The reader takes a path,
// so each input goes through a file of this process's own.
#include "description/PreloadReader.h"

#include <immersa/ClassificationSchemes.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

const std::string& inputPath() {
    static const std::string path = [] {
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
        // The address of a static tells concurrent fuzzing processes apart well enough.
        static const int anchor = 0;
        return (folder / ("immersa-preload-fuzz-" +
                          std::to_string(reinterpret_cast<std::uintptr_t>(&anchor)) + ".txt"))
            .string();
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = inputPath();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    immersa::PreloadDocument doc;
    const immersa::EffectList effects = immersa::readPreloadFile(doc, path.c_str());
    for (const auto& effect : effects) {
        // the invariants every pre-loader effect keeps
        if (effect == nullptr || effect->kind != EffectKind::Light || effect->lastPlayed != -1.0 ||
            effect->attributes.size() != 3 || effect->getAttribute("activate") != "true" ||
            effect->getAttribute("location") != ClassificationSchemes::everyLocation()) {
            __builtin_trap();
        }
    }
    if (doc.current != nullptr || doc.timeScale <= 0 || !doc.effects.empty()) {
        __builtin_trap();
    }
    return 0;
}
