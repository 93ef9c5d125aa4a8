// Wine's path mapping through wine_get_unix_file_name and wine_get_dos_file_name, looked up at run
// time so that the test programs still start on Windows itself.
#include "support/win32/WineUnixPaths.h"

#include <windows.h>

#include <string>

namespace immersa::test {

namespace {

using ToUnix = char* (*)(const wchar_t*);
using ToDos = wchar_t* (*)(const char*);

void* wineFunction(const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name));
}

}  // namespace

std::wstring wideText(const std::string& text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, result.data(), length);
    result.resize(static_cast<std::size_t>(length > 0 ? length - 1 : 0));
    return result;
}

namespace {

std::string narrow(const wchar_t* text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), length, nullptr, nullptr);
    result.resize(static_cast<std::size_t>(length > 0 ? length - 1 : 0));
    return result;
}

}  // namespace

bool runsUnderWine() {
    return wineFunction("wine_get_unix_file_name") != nullptr;
}

std::string unixPathOf(const std::string& windowsPath) {
    const auto toUnix = reinterpret_cast<ToUnix>(wineFunction("wine_get_unix_file_name"));
    if (toUnix == nullptr) {
        return windowsPath;
    }
    char* unix = toUnix(wideText(windowsPath).c_str());
    if (unix == nullptr) {
        return windowsPath;
    }
    std::string result = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

std::string windowsPathOf(const std::string& unixPath) {
    const auto toDos = reinterpret_cast<ToDos>(wineFunction("wine_get_dos_file_name"));
    if (toDos == nullptr) {
        return "";
    }
    wchar_t* dos = toDos(unixPath.c_str());
    if (dos == nullptr) {
        return "";
    }
    std::string result = narrow(dos);
    HeapFree(GetProcessHeap(), 0, dos);
    return result;
}

}  // namespace immersa::test
