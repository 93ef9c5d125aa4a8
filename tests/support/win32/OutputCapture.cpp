// Stream capture on Windows through a temporary file put in place of the C runtime's descriptor.
#include "support/OutputCapture.h"

#include <cstdio>
#include <iostream>
#include <stdexcept>

#include <windows.h>

#include <fcntl.h>
#include <io.h>

namespace immersa::test {

namespace {

void flushAll() {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(stdout);
    std::fflush(stderr);
}

}  // namespace

OutputCapture::OutputCapture(int descriptor) : descriptor_(descriptor) {
    wchar_t folder[MAX_PATH + 1];
    wchar_t path[MAX_PATH + 1];
    if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"imc", 0, path) == 0) {
        throw std::runtime_error("cannot name a file to capture output");
    }
    // gone with its last handle, like an unlinked file
    HANDLE file =
        CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    captureDescriptor_ =
        file == INVALID_HANDLE_VALUE ? -1 : _open_osfhandle(reinterpret_cast<intptr_t>(file), 0);
    if (captureDescriptor_ < 0) {
        throw std::runtime_error("cannot create a file to capture output");
    }
    flushAll();
    savedDescriptor_ = _dup(descriptor_);
    _dup2(captureDescriptor_, descriptor_);
}

OutputCapture::~OutputCapture() {
    stop();
}

void OutputCapture::stop() {
    if (savedDescriptor_ < 0) {
        return;
    }
    flushAll();
    _dup2(savedDescriptor_, descriptor_);
    _close(savedDescriptor_);
    savedDescriptor_ = -1;

    _lseek(captureDescriptor_, 0, SEEK_SET);
    // read as text: the C runtime wrote "\n" as CR LF, and the tests compare lines
    _setmode(captureDescriptor_, _O_TEXT);
    char buffer[4096];
    int count;
    while ((count = _read(captureDescriptor_, buffer, sizeof buffer)) > 0) {
        captured_.append(buffer, static_cast<std::size_t>(count));
    }
    _close(captureDescriptor_);
    captureDescriptor_ = -1;
}

std::string OutputCapture::text() {
    stop();
    return captured_;
}

}  // namespace immersa::test
