// Child processes on Windows: CreateProcessW with the program looked up on PATH, the standard
// handles set up explicitly, the output pipe read only as far as it holds data.
#include "../ChildProcess.h"

#include "WideText.h"

#include <windows.h>

namespace immersa::tool::platform {

namespace {

// One argument quoted as the C runtime's command-line parser reads it back.
std::wstring quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring result = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // backslashes before a quote are doubled, and the quote escaped
        result.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        result += c;
    }
    result.append(backslashes * 2, L'\\');
    result += L'"';
    return result;
}

HANDLE inheritableNul(DWORD access) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                       0, nullptr);
}

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::start(const std::vector<std::string>& argv,
                                                  ChildStream output, ChildStream errors,
                                                  bool& notFound, std::string& problem) {
    notFound = false;
    if (argv.empty()) {
        problem = "no program given";
        return nullptr;
    }
    std::wstring commandLine;
    for (const std::string& argument : argv) {
        commandLine += (commandLine.empty() ? L"" : L" ") + quoted(wideText(argument));
    }
    HANDLE readEnd = INVALID_HANDLE_VALUE;
    HANDLE writeEnd = INVALID_HANDLE_VALUE;
    if (output == ChildStream::Pipe) {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        if (!CreatePipe(&readEnd, &writeEnd, &inherit, 1 << 20)) {
            problem = "cannot create a pipe: " + systemMessage(GetLastError());
            return nullptr;
        }
        SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    }
    HANDLE input = inheritableNul(GENERIC_READ);
    HANDLE nul = inheritableNul(GENERIC_WRITE);
    const auto handleFor = [&](ChildStream stream, DWORD own) {
        return stream == ChildStream::Pipe      ? writeEnd
               : stream == ChildStream::Discard ? nul
                                                : GetStdHandle(own);
    };
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = handleFor(output, STD_OUTPUT_HANDLE);
    startup.hStdError =
        handleFor(errors == ChildStream::Pipe ? ChildStream::Inherit : errors, STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process);
    const DWORD error = GetLastError();
    for (HANDLE handle : {input, nul, writeEnd}) {
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
    if (!started) {
        if (readEnd != INVALID_HANDLE_VALUE) {
            CloseHandle(readEnd);
        }
        notFound = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        problem = systemMessage(error);
        return nullptr;
    }
    CloseHandle(process.hThread);
    std::unique_ptr<ChildProcess> child(new ChildProcess());
    child->process_ = reinterpret_cast<std::intptr_t>(process.hProcess);
    if (readEnd != INVALID_HANDLE_VALUE) {
        child->output_ = reinterpret_cast<WaitHandle>(readEnd);
    }
    return child;
}

ChildProcess::~ChildProcess() {
    HANDLE process = reinterpret_cast<HANDLE>(process_);
    if (output_ != -1) {
        CloseHandle(reinterpret_cast<HANDLE>(output_));
    }
    if (!exited_) {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, 5000);  // ending is under way; the wait is only for tidiness
    }
    CloseHandle(process);
}

ReadCount ChildProcess::readOutput(char* buffer, std::size_t capacity) {
    if (output_ == -1) {
        return kReadEnded;
    }
    HANDLE pipe = reinterpret_cast<HANDLE>(output_);
    DWORD available = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) {
        return kReadEnded;
    }
    if (available == 0) {
        return 0;
    }
    DWORD read = 0;
    const DWORD wanted = available < capacity ? available : static_cast<DWORD>(capacity);
    if (!ReadFile(pipe, buffer, wanted, &read, nullptr)) {
        return kReadEnded;
    }
    return static_cast<ReadCount>(read);
}

bool ChildProcess::waitForExit(int timeoutMs, int& exitStatus) {
    HANDLE process = reinterpret_cast<HANDLE>(process_);
    if (!exited_) {
        if (WaitForSingleObject(process, static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0) {
            return false;
        }
        DWORD code = 0;
        exited_ = true;
        exitStatus_ = GetExitCodeProcess(process, &code) ? static_cast<int>(code) : -1;
    }
    exitStatus = exitStatus_;
    return true;
}

void ChildProcess::requestStop() {
    // A console program has no gentle stop that reaches only it; mpv's state is nothing to keep.
    if (!exited_) {
        TerminateProcess(reinterpret_cast<HANDLE>(process_), 1);
    }
}

}  // namespace immersa::tool::platform
