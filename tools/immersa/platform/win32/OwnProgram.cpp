// The program file from GetModuleFileNameW, the environment through _wputenv_s (the C runtime's
// copy and the system's, which the library reads).
#include "platform/OwnProgram.h"

#include "platform/win32/WideText.h"

#include <cstdlib>

namespace immersa::tool::platform {

bool ownProgramPath(std::string& path) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return false;
        }
        if (length < buffer.size()) {
            const int size = WideCharToMultiByte(
                CP_UTF8, 0, buffer.data(), static_cast<int>(length), nullptr, 0, nullptr, nullptr);
            path.assign(static_cast<std::size_t>(size), '\0');
            WideCharToMultiByte(CP_UTF8, 0, buffer.data(), static_cast<int>(length), path.data(),
                                size, nullptr, nullptr);
            return true;
        }
        if (buffer.size() > 32768) {  // the longest path the system has
            return false;
        }
        buffer.resize(buffer.size() * 2);  // cut short: try a larger buffer
    }
}

void setEnvironmentVariable(const char* name, const std::string& value) {
    _wputenv_s(wideText(name).c_str(), wideText(value).c_str());
}

}  // namespace immersa::tool::platform
