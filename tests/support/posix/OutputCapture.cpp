// Stream capture through a temporary file put in place of the stream's descriptor.
#include "support/OutputCapture.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include <unistd.h>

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
    char path[] = "/tmp/immersa-capture-XXXXXX";
    captureDescriptor_ = mkstemp(path);
    if (captureDescriptor_ < 0) {
        throw std::runtime_error("cannot create a file to capture output");
    }
    unlink(path);
    flushAll();
    savedDescriptor_ = dup(descriptor_);
    dup2(captureDescriptor_, descriptor_);
}

OutputCapture::~OutputCapture() {
    stop();
}

void OutputCapture::stop() {
    if (savedDescriptor_ < 0) {
        return;
    }
    flushAll();
    dup2(savedDescriptor_, descriptor_);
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

std::string OutputCapture::text() {
    stop();
    return captured_;
}

}  // namespace immersa::test
