// Standard-error capture through a temporary file put in place of descriptor 2.
#include "StderrCapture.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include <unistd.h>

namespace immersa::test {

StderrCapture::StderrCapture() {
    char path[] = "/tmp/immersa-stderr-XXXXXX";
    captureDescriptor_ = mkstemp(path);
    if (captureDescriptor_ < 0) {
        throw std::runtime_error("cannot create a file to capture standard error");
    }
    unlink(path);
    std::cerr.flush();
    std::fflush(stderr);
    savedDescriptor_ = dup(STDERR_FILENO);
    dup2(captureDescriptor_, STDERR_FILENO);
}

StderrCapture::~StderrCapture() {
    stop();
}

void StderrCapture::stop() {
    if (savedDescriptor_ < 0) {
        return;
    }
    std::cerr.flush();
    std::fflush(stderr);
    dup2(savedDescriptor_, STDERR_FILENO);
    close(savedDescriptor_);
    savedDescriptor_ = -1;

    lseek(captureDescriptor_, 0, SEEK_SET);
    char buffer[4096];
    ssize_t count;
    while ((count = read(captureDescriptor_, buffer, sizeof buffer)) > 0) {
        captured_.append(buffer, static_cast<std::size_t>(count));
    }
    close(captureDescriptor_);
    captureDescriptor_ = -1;
}

std::string StderrCapture::text() {
    stop();
    return captured_;
}

}  // namespace immersa::test
