// UTF-8 to UTF-16 and system error texts for the Windows backends of the tool's platform layer.
#ifndef IMMERSA_TOOLS_PLATFORM_WIN32_WIDETEXT_H
#define IMMERSA_TOOLS_PLATFORM_WIN32_WIDETEXT_H

#include <string>

#include <windows.h>

namespace immersa::tool::platform {

inline std::wstring wideText(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
    return wide;
}

// The system's text for an error code, without its line end.
inline std::string systemMessage(DWORD code) {
    char buffer[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, buffer, sizeof buffer, nullptr);
    std::string text(buffer, length);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.')) {
        text.pop_back();
    }
    return text.empty() ? "error " + std::to_string(code) : text;
}

}  // namespace immersa::tool::platform

#endif
