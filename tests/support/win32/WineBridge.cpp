// Starting the bridge: python3 found through Wine's view of the Unix root, the script given by
// its Unix path.
#include "support/win32/WineBridge.h"

#include "support/win32/WineUnixPaths.h"

#include <windows.h>

#include <stdexcept>
#include <thread>

namespace immersa::test {

namespace {

std::wstring quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // backslashes are literal unless a quote follows them
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

}  // namespace

std::wstring commandLineOf(const std::vector<std::string>& argv) {
    std::wstring line;
    for (const std::string& argument : argv) {
        line += (line.empty() ? L"" : L" ") + quoted(wideText(argument));
    }
    return line;
}

void startBridge(const std::vector<std::string>& arguments) {
    const std::string python = windowsPathOf("/usr/bin/python3");
    if (python.empty()) {
        throw std::runtime_error("Linux helper programs need Wine");
    }
    std::vector<std::string> argv{python, IMMERSA_TEST_SERVERS_DIR "/wine_bridge.py"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::wstring line = commandLineOf(argv);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        throw std::runtime_error("cannot start " + python);
    }
    // Wine hands out no handles for a Linux process; close whatever came.
    if (process.hProcess != nullptr) {
        CloseHandle(process.hProcess);
    }
    if (process.hThread != nullptr) {
        CloseHandle(process.hThread);
    }
}

bool waitForFile(const std::string& path, int seconds) {
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
    while (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (GetTickCount64() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace immersa::test
