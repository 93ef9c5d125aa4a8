// Child processes on Windows: CreateProcessW with the program looked up on PATH by the tool itself
// (CreateProcessW's own search tries the current folder first, where an ffmpeg.exe beside a video
// would run), only the three standard handles inherited (a handle list, not every inheritable
// handle of the process), the output pipe read only as far as it holds data.
#include "../ChildProcess.h"

#include "WideText.h"

#include <windows.h>

#include <algorithm>
#include <vector>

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

bool isFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The program file for name: name itself when it holds a folder part; otherwise the first
// absolute folder of PATH that holds name or name.exe. Empty when there is none. Relative and
// empty PATH entries are skipped: they would name the current folder.
std::wstring programOnPath(const std::wstring& name) {
    if (name.find_first_of(L"\\/:") != std::wstring::npos) {
        return name;
    }
    const DWORD length = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    std::wstring path(length, L'\0');
    path.resize(GetEnvironmentVariableW(L"PATH", path.data(), length));
    const bool hasExtension = name.find(L'.') != std::wstring::npos;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find(L';', start), path.size());
        std::wstring folder = path.substr(start, end - start);
        start = end + 1;
        if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"') {
            folder = folder.substr(1, folder.size() - 2);
        }
        const bool absolute = (folder.size() >= 3 && folder[1] == L':' &&
                               (folder[2] == L'\\' || folder[2] == L'/')) ||
                              folder.rfind(L"\\\\", 0) == 0;
        if (!absolute) {
            continue;
        }
        if (folder.back() != L'\\' && folder.back() != L'/') {
            folder += L'\\';
        }
        for (const std::wstring& candidate :
             {hasExtension ? folder + name : std::wstring(), folder + name + L".exe"}) {
            if (!candidate.empty() && isFile(candidate)) {
                return candidate;
            }
        }
    }
    return {};
}

// A handle of this process's for the child, inheritable and its own (closed after the start):
// the one handle list entry per standard stream, whatever the source handle was.
HANDLE inheritableCopy(HANDLE source) {
    HANDLE copy = INVALID_HANDLE_VALUE;
    if (source == nullptr || source == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), source, GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS)) {
        return INVALID_HANDLE_VALUE;
    }
    return copy;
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
    const std::wstring program = programOnPath(wideText(argv[0]));
    if (program.empty()) {
        notFound = true;
        problem = systemMessage(ERROR_FILE_NOT_FOUND) + " (" + argv[0] + " on PATH)";
        return nullptr;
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
        return inheritableCopy(stream == ChildStream::Pipe      ? writeEnd
                               : stream == ChildStream::Discard ? nul
                                                                : GetStdHandle(own));
    };
    HANDLE childOutput = handleFor(output, STD_OUTPUT_HANDLE);
    HANDLE childErrors =
        handleFor(errors == ChildStream::Pipe ? ChildStream::Inherit : errors, STD_ERROR_HANDLE);
    HANDLE inherited[3];
    DWORD inheritedCount = 0;
    for (HANDLE handle : {input, childOutput, childErrors}) {
        if (handle != INVALID_HANDLE_VALUE) {
            inherited[inheritedCount++] = handle;
        }
    }
    SIZE_T listSize = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
    std::vector<unsigned char> listMemory(listSize);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listMemory.data());
    const bool listed =
        InitializeProcThreadAttributeList(attributes, 1, 0, &listSize) &&
        UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                  inheritedCount * sizeof(HANDLE), nullptr, nullptr);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = input;
    startup.StartupInfo.hStdOutput = childOutput;
    startup.StartupInfo.hStdError = childErrors;
    startup.lpAttributeList = attributes;
    PROCESS_INFORMATION process{};
    // Without a handle list no handle is inherited at all rather than every inheritable one.
    const BOOL started =
        listed && CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr,
                                 inheritedCount > 0, EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                                 &startup.StartupInfo, &process);
    const DWORD error = GetLastError();
    if (listed) {
        DeleteProcThreadAttributeList(attributes);
    }
    for (HANDLE handle : {input, nul, writeEnd, childOutput, childErrors}) {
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
