// Loading a description over HTTP as a host waits for it: loadSEMHTTP of a 10 MB document
// (fetched, read, and handed on in place of the list loaded before), side by side with its floor,
// a libcurl fetch of the same URL followed by a bare xmlTextReader pass over it from memory. Both
// with a Content-Length reply and with chunked ones (8 KiB chunks, and 16-byte ones). The documents
// come from a local server thread that answers from memory, so the client side is what is measured:
//   build/bench/transport/download_bench --benchmark_repetitions=10
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
// (one command line). The ratio of the medians of BM_LoadSemHttp and BM_CurlFetchAndBarePass for
// the same framing is the figure to quote.
#include <immersa/Immersa.h>

#include <curl/curl.h>
#include <libxml/parser.h>
#include <libxml/xmlreader.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A chunk as a web server's output buffer gives it, and the smallest a hostile one might send.
constexpr std::size_t kChunkBytes = 8192;
constexpr std::size_t kTinyChunkBytes = 16;

std::string generateDocument(std::size_t bytes) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<sedl:SEM xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
        "    xmlns:sedl=\"urn:mpeg:mpeg-v:2010:01-SEDL-NS\"\n"
        "    xmlns:sev=\"urn:mpeg:mpeg-v:2010:01-SEV-NS\"\n"
        "    xmlns:si=\"urn:mpeg:mpeg21:2003:01-DIA-XSI-NS\" si:timeScale=\"90000\">\n";
    for (long i = 0; xml.size() < bytes; ++i) {
        const bool grouped = i % 8 < 4;
        if (grouped && i % 4 == 0) {
            xml += "  <sedl:GroupOfEffects si:pts=\"" + std::to_string(4500 * i) + "\">\n";
        }
        xml += "  <sedl:Effect xsi:type=\"sev:WindType\" si:pts=\"" + std::to_string(4500 * i) +
               "\" activate=\"true\" intensity-value=\"" + std::to_string(i % 100) +
               "\" intensity-range=\"0 100\" duration=\"9000\""
               " location=\"urn:mpeg:mpeg-v:01-SI-LocationCS-NS:center:*:front\"/>\n";
        if (grouped && i % 4 == 3) {
            xml += "  </sedl:GroupOfEffects>\n";
        }
    }
    return xml + "</sedl:SEM>\n";
}

std::string lengthReply(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string chunkedReply(const std::string& body, std::size_t chunkBytes) {
    std::string reply =
        "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nTransfer-Encoding: chunked\r\n\r\n";
    char size[32];
    for (std::size_t at = 0; at < body.size(); at += chunkBytes) {
        const std::size_t length = std::min(chunkBytes, body.size() - at);
        std::snprintf(size, sizeof size, "%zx\r\n", length);
        reply += size;
        reply.append(body, at, length);
        reply += "\r\n";
    }
    return reply + "0\r\n\r\n";
}

// Answers every GET by its path: "/big.xml", "/big-chunked.xml" and "/big-tiny-chunks.xml" (10
// MB), "/small.xml" (2 KB).
class MemoryServer {
  public:
    MemoryServer()
        : document_(generateDocument(10 * 1000 * 1000)),
          big_(lengthReply(document_)),
          bigChunked_(chunkedReply(document_, kChunkBytes)),
          bigTinyChunks_(chunkedReply(document_, kTinyChunkBytes)),
          small_(lengthReply(generateDocument(2000))) {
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
    std::size_t documentBytes() const { return document_.size(); }

  private:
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
                request.find("/big.xml") != std::string::npos               ? big_
                : request.find("/big-chunked.xml") != std::string::npos     ? bigChunked_
                : request.find("/big-tiny-chunks.xml") != std::string::npos ? bigTinyChunks_
                                                                            : small_;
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

    std::string document_, big_, bigChunked_, bigTinyChunks_, small_;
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

// An installation folder without drivers, so that a facade can be made: the load's own cost is
// measured, not a driver's.
void useEmptyInstallationFolder() {
    static const bool done = [] {
        char folder[] = "/tmp/immersa-download-bench-XXXXXX";
        if (mkdtemp(folder) == nullptr) {
            return false;
        }
        std::ofstream(std::string(folder) + "/plugins.csv") << "";
        mkdir((std::string(folder) + "/plugins").c_str(), 0755);
        setenv("IMMERSA", folder, 1);
        return true;
    }();
    benchmark::DoNotOptimize(done);
}

// What a host waits for: the load of name replacing the list the facade had loaded before.
void loadSemHttp(const char* name, benchmark::State& state) {
    useEmptyInstallationFolder();
    const std::string base = server().base();
    QuietStandardOutput quiet;
    Immersa facade(false, false, false, 0, 0);
    if (facade.loadSEMHTTP(base.c_str(), name, false) != 0) {
        state.SkipWithError("the description did not load");
        return;
    }
    for (auto _ : state) {
        if (facade.loadSEMHTTP(base.c_str(), name, false) != 0) {
            state.SkipWithError("the description did not load");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(server().documentBytes()) *
                            state.iterations());
}

std::size_t appendTo(char* data, std::size_t size, std::size_t count, void* text) {
    static_cast<std::string*>(text)->append(data, size * count);
    return size * count;
}

// A plain libcurl fetch on a fresh connection, as a host would write it.
std::string curlFetch(const std::string& url) {
    std::string text;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendTo);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &text);
    if (curl_easy_perform(curl) != CURLE_OK) {
        text.clear();
    }
    curl_easy_cleanup(curl);
    return text;
}

// Visits what a reader has to look at (every node and attribute, by local name), nothing more.
void bareReaderPass(const std::string& xml) {
    xmlTextReaderPtr reader =
        xmlReaderForMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, 0);
    while (xmlTextReaderRead(reader) == 1) {
        benchmark::DoNotOptimize(xmlTextReaderConstLocalName(reader));
        benchmark::DoNotOptimize(xmlTextReaderNodeType(reader));
        while (xmlTextReaderMoveToNextAttribute(reader) == 1) {
            benchmark::DoNotOptimize(xmlTextReaderConstLocalName(reader));
            benchmark::DoNotOptimize(xmlTextReaderConstValue(reader));
        }
    }
    xmlFreeTextReader(reader);
}

void curlFetchAndBarePass(const char* name, benchmark::State& state) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    xmlInitParser();
    const std::string url = server().base() + name;
    for (auto _ : state) {
        const std::string text = curlFetch(url);
        if (text.size() != server().documentBytes()) {
            state.SkipWithError("libcurl did not fetch the document");
            break;
        }
        bareReaderPass(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(server().documentBytes()) *
                            state.iterations());
}

void BM_LoadSemHttp_Length(benchmark::State& state) {
    loadSemHttp("big.xml", state);
}
void BM_LoadSemHttp_Chunked(benchmark::State& state) {
    loadSemHttp("big-chunked.xml", state);
}
void BM_LoadSemHttp_TinyChunks(benchmark::State& state) {
    loadSemHttp("big-tiny-chunks.xml", state);
}
void BM_CurlFetchAndBarePass_Length(benchmark::State& state) {
    curlFetchAndBarePass("big.xml", state);
}
void BM_CurlFetchAndBarePass_Chunked(benchmark::State& state) {
    curlFetchAndBarePass("big-chunked.xml", state);
}
void BM_CurlFetchAndBarePass_TinyChunks(benchmark::State& state) {
    curlFetchAndBarePass("big-tiny-chunks.xml", state);
}
void BM_LoadSemHttp_Small(benchmark::State& state) {
    useEmptyInstallationFolder();
    const std::string base = server().base();
    QuietStandardOutput quiet;
    Immersa facade(false, false, false, 0, 0);
    for (auto _ : state) {
        if (facade.loadSEMHTTP(base.c_str(), "small.xml", false) != 0) {
            state.SkipWithError("the description did not load");
            break;
        }
    }
}

BENCHMARK(BM_LoadSemHttp_Length)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlFetchAndBarePass_Length)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadSemHttp_Chunked)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlFetchAndBarePass_Chunked)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadSemHttp_TinyChunks)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlFetchAndBarePass_TinyChunks)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadSemHttp_Small)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
