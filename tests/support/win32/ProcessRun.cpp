// Child processes on Windows: Windows programs (".exe") with their standard streams on pipes;
// Linux programs through the Wine bridge, which hands their output back in files.
#include "support/ProcessRun.h"

#include "support/SystemAccess.h"
#include "support/TempDirectory.h"
#include "support/win32/WineBridge.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <thread>

namespace immersa::test {

namespace {

bool isWindowsProgram(const std::string& program) {
    std::string end = program.size() >= 4 ? program.substr(program.size() - 4) : "";
    std::transform(end.begin(), end.end(), end.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return end == ".exe";
}

// A pipe whose child end is inherited and whose parent end is not.
struct Pipe {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    explicit Pipe(bool childReads) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        if (!CreatePipe(&read, &write, &inherit, 0)) {
            throw std::runtime_error("cannot create a pipe");
        }
        SetHandleInformation(childReads ? write : read, HANDLE_FLAG_INHERIT, 0);
    }
    ~Pipe() {
        close(read);
        close(write);
    }
    static void close(HANDLE& handle) {
        if (handle != nullptr) {
            CloseHandle(handle);
            handle = nullptr;
        }
    }
};

// Everything the child writes to from, read as text: its C runtime wrote each "\n" as CR LF.
void drain(HANDLE from, std::string& into) {
    std::string bytes;
    char buffer[4096];
    DWORD count = 0;
    // Until the child's end is closed: a read of no bytes is a write of no bytes, not the end.
    while (ReadFile(from, buffer, sizeof buffer, &count, nullptr)) {
        bytes.append(buffer, count);
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) {
            into += bytes[i];
        }
    }
}

ProcessResult runWindowsProgram(const std::vector<std::string>& argv, const std::string& input) {
    Pipe in(true), out(false), err(false);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.read;
    startup.hStdOutput = out.write;
    startup.hStdError = err.write;
    PROCESS_INFORMATION process{};
    std::wstring line = commandLineOf(argv);
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
        ProcessResult failed;
        failed.exitStatus = 127;  // as a shell reports a program it cannot start
        failed.err = "cannot start " + argv[0] + ": error " + std::to_string(GetLastError());
        return failed;
    }
    CloseHandle(process.hThread);
    Pipe::close(in.read);
    Pipe::close(out.write);
    Pipe::close(err.write);

    ProcessResult result;
    std::thread outReader(drain, out.read, std::ref(result.out));
    std::thread errReader(drain, err.read, std::ref(result.err));
    std::size_t written = 0;
    while (written < input.size()) {
        DWORD count = 0;
        const DWORD piece =
            static_cast<DWORD>(std::min<std::size_t>(input.size() - written, 1 << 16));
        if (!WriteFile(in.write, input.data() + written, piece, &count, nullptr)) {
            break;  // the child stopped reading
        }
        written += count;
    }
    Pipe::close(in.write);
    outReader.join();
    errReader.join();
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    result.exitStatus = static_cast<int>(status);
    return result;
}

ProcessResult runLinuxProgram(const std::vector<std::string>& argv, const std::string& input) {
    TempDirectory results;
    if (!input.empty()) {
        results.write("input", input);
    }
    std::vector<std::string> arguments{"run", helperPath(results.path()), "--"};
    arguments.insert(arguments.end(), argv.begin(), argv.end());
    startBridge(arguments);
    const std::string status = results.path() + "/status";
    if (!waitForFile(status, 120)) {
        throw std::runtime_error(argv[0] + " did not end within 120 s");
    }
    ProcessResult result;
    result.exitStatus = std::stoi(readFileBytes(status));
    result.out = readFileBytes(results.path() + "/out");
    result.err = readFileBytes(results.path() + "/err");
    return result;
}

}  // namespace

ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& input) {
    return isWindowsProgram(argv.at(0)) ? runWindowsProgram(argv, input)
                                        : runLinuxProgram(argv, input);
}

}  // namespace immersa::test
