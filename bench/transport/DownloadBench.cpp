// Loading a description over HTTP: a 10 MB document fetched (and fetched and read) through the
// library's client, side by side with the curl tool fetching the same URL, and a small 2 KB load.
// The documents come from a local server on 127.0.0.1 that answers from memory, so the client
// side is what is measured.
//   build/bench/transport/download_bench --benchmark_repetitions=5
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "description/SemReader.h"
#include "transport/DescriptionDownload.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::string generateDocument(std::size_t bytes) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<sedl:SEM xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
        "    xmlns:sedl=\"urn:mpeg:mpeg-v:2010:01-SEDL-NS\"\n"
        "    xmlns:sev=\"urn:mpeg:mpeg-v:2010:01-SEV-NS\"\n"
        "    xmlns:si=\"urn:mpeg:mpeg21:2003:01-DIA-XSI-NS\" si:timeScale=\"90000\">\n";
    for (long i = 0; xml.size() < bytes; ++i) {
        xml += "  <sedl:Effect xsi:type=\"sev:WindType\" si:pts=\"" + std::to_string(4500 * i) +
               "\" activate=\"true\" intensity-value=\"" + std::to_string(i % 100) +
               "\" intensity-range=\"0 100\" duration=\"9000\" fade=\"4500\""
               " location=\"urn:mpeg:mpeg-v:01-SI-LocationCS-NS:center:*:front\"/>\n";
    }
    return xml + "</sedl:SEM>\n";
}

// Answers every GET with the document whose size the path names ("/big.xml" or "/small.xml").
class MemoryServer {
  public:
    MemoryServer()
        : big_(reply(generateDocument(10 * 1000 * 1000))), small_(reply(generateDocument(2000))) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 16);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~MemoryServer() {
        stopping_ = true;
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

  private:
    static std::string reply(const std::string& body) {
        return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    }

    void serve() {
        while (!stopping_) {
            const int connection = accept(listener_, nullptr, nullptr);
            if (connection < 0) {
                continue;
            }
            std::string request;
            char buffer[4096];
            ssize_t count;
            while (request.find("\r\n\r\n") == std::string::npos &&
                   (count = recv(connection, buffer, sizeof buffer, 0)) > 0) {
                request.append(buffer, static_cast<std::size_t>(count));
            }
            const std::string& answer =
                request.find("/big.xml") != std::string::npos ? big_ : small_;
            std::size_t sent = 0;
            while (sent < answer.size()) {
                count = send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (count <= 0) {
                    break;
                }
                sent += static_cast<std::size_t>(count);
            }
            // the client has its whole reply: it need not wait for the close
            close(connection);
        }
    }

    std::string big_, small_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

MemoryServer& server() {
    static MemoryServer instance;
    return instance;
}

// The client prints the port of every URL that names one; those lines would swamp the figures.
class QuietStandardOutput {
  public:
    QuietStandardOutput() : saved_(dup(STDOUT_FILENO)) {
        std::fflush(stdout);
        const int nothing = open("/dev/null", O_WRONLY);
        dup2(nothing, STDOUT_FILENO);
        close(nothing);
    }
    ~QuietStandardOutput() {
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }

  private:
    int saved_;
};

void fetch(const std::string& name, bool read, benchmark::State& state) {
    const std::string base = server().base();
    QuietStandardOutput quiet;
    std::size_t bytes = 0;
    for (auto _ : state) {
        immersa::DescriptionDownload download(base, name);
        std::string text = download.fetch(name);
        bytes = text.size();
        if (read) {
            immersa::SemDocument doc;
            benchmark::DoNotOptimize(immersa::readSemBuffer(doc, std::move(text)).size());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
    if (bytes == 0) {
        state.SkipWithError("nothing was fetched");
    }
}

void BM_FetchBig(benchmark::State& state) {
    fetch("big.xml", false, state);
}
void BM_FetchAndReadBig(benchmark::State& state) {
    fetch("big.xml", true, state);
}
void BM_FetchAndReadSmall(benchmark::State& state) {
    fetch("small.xml", true, state);
}

void BM_CurlToolBig(benchmark::State& state) {
    const std::string command = "curl -s -o /dev/null " + server().base() + "big.xml";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("curl failed");
            break;
        }
    }
}

BENCHMARK(BM_FetchBig)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlToolBig)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FetchAndReadBig)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FetchAndReadSmall)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
