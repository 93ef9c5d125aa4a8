// A web server for the download benchmarks: a thread on 127.0.0.1 that answers every GET from
// memory, so that what is measured is the client side. Also a guard that silences the port lines
// the library prints.
#ifndef IMMERSA_BENCH_TRANSPORT_MEMORYSERVER_H
#define IMMERSA_BENCH_TRANSPORT_MEMORYSERVER_H

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>

namespace immersa::bench {

// Answers by path: "/big.xml" (a 10 MB description with Content-Length), "/big-chunked.xml"
// (the same in 8 KiB chunks, as a web server's output buffers make them), "/big-tiny-chunks.xml"
// (in 16-byte chunks, the worst a hostile server might do), anything else a 2 KB description.
class MemoryServer {
  public:
    MemoryServer();
    ~MemoryServer();
    MemoryServer(const MemoryServer&) = delete;
    MemoryServer& operator=(const MemoryServer&) = delete;

    // "http://127.0.0.1:PORT/"
    std::string base() const;
    // The size of the 10 MB description itself.
    std::size_t documentBytes() const { return document_.size(); }

  private:
    void serve();
    const std::string& answerFor(const std::string& request) const;

    std::string document_, big_, bigChunked_, bigTinyChunks_, small_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// The one server of a benchmark program, started on first use.
MemoryServer& server();

// Standard output goes nowhere while it lives.
class QuietStandardOutput {
  public:
    QuietStandardOutput();
    ~QuietStandardOutput();
    QuietStandardOutput(const QuietStandardOutput&) = delete;
    QuietStandardOutput& operator=(const QuietStandardOutput&) = delete;

  private:
    int saved_;
};

}  // namespace immersa::bench

#endif
