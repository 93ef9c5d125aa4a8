// HTTPS through WinHTTP: the system's TLS with its certificate checks, HTTP framing and proxy
// discovery. A file named by IMMERSA_CA_FILE adds trusted CAs: a server whose chain the system
// does not trust is accepted only when the chain ends at one of them and the name matches; that
// check happens before any byte of the response is read.
#include "platform/HttpsSession.h"

#include "platform/Environment.h"
#include "platform/win32/WideText.h"

// windows.h first: the others build on its types.
#include <windows.h>

#include <wincrypt.h>
#include <winhttp.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace immersa::platform {

const char* const kExtraCaFileVariable = "IMMERSA_CA_FILE";

namespace {

// The time left of a GET's bounds: each blocking WinHTTP call gets the bound of its phase, cut to
// what the total bound leaves, so that the whole GET ends within the total.
class Deadline {
  public:
    explicit Deadline(const HttpsLimits& limits) : limits_(limits), start_(GetTickCount64()) {}

    int remainingMs() const {
        const ULONGLONG spent = GetTickCount64() - start_;
        return spent >= static_cast<ULONGLONG>(limits_.totalMs)
                   ? 0
                   : limits_.totalMs - static_cast<int>(spent);
    }

    // Sets the request's time-outs for a phase bounded by phaseMs, and remembers which bound
    // binds: the phase's own (reported as phase) or the total.
    void enter(HINTERNET request, int phaseMs, HttpsTimeout phase) {
        const int left = remainingMs();
        binding_ = left < phaseMs ? HttpsTimeout::Total : phase;
        const int bound = std::max(1, std::min(phaseMs, left));
        // No bound of ours on the name lookup, as elsewhere.
        WinHttpSetTimeouts(request, 0, bound, bound, bound);
    }

    // The bound that ended a call that failed with error.
    HttpsTimeout timeoutOf(DWORD error) const {
        return isTimeout(error) ? binding_ : HttpsTimeout::None;
    }

    // WinHTTP's time-out; Wine's hands on the socket's own (WSAETIMEDOUT) from a read.
    static bool isTimeout(DWORD error) {
        return error == ERROR_WINHTTP_TIMEOUT || error == WSAETIMEDOUT;
    }

  private:
    HttpsLimits limits_;
    ULONGLONG start_;
    HttpsTimeout binding_ = HttpsTimeout::None;
};

// A WinHTTP handle, closed with its owner.
class InternetHandle {
  public:
    explicit InternetHandle(HINTERNET handle = nullptr) : handle_(handle) {}
    ~InternetHandle() {
        if (handle_ != nullptr) {
            WinHttpCloseHandle(handle_);
        }
    }
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    HINTERNET get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

  private:
    HINTERNET handle_;
};

// WinHTTP's texts for the failures a user meets most, where the system has none to give.
std::string failureText(DWORD code) {
    switch (code) {
        case ERROR_WINHTTP_SECURE_INVALID_CA:
            return "the server's certificate is signed by an authority that is not trusted";
        case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
            return "no secure channel could be set up (the server's certificate may not be "
                   "trusted)";
        case ERROR_WINHTTP_SECURE_FAILURE:
            return "the server's certificate failed a check";
        case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
            return "the server's certificate is for another name";
        case ERROR_WINHTTP_CANNOT_CONNECT:
            return "the server cannot be reached";
        case ERROR_WINHTTP_TIMEOUT:
            return "the server did not answer in time";
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
            return "the server name cannot be resolved";
        default:
            return systemErrorText(code);
    }
}

void fail(HttpsResult& result, DWORD code, const std::string& what) {
    result.errorCode = static_cast<long>(code);
    result.reason = what + ": " + failureText(code);
    result.body.clear();
}

// The response's status code and line ("HTTP/1.1 404 Not Found").
void readStatus(HINTERNET request, HttpsResult& result) {
    DWORD code = 0;
    DWORD size = sizeof code;
    if (WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                            WINHTTP_HEADER_NAME_BY_INDEX, &code, &size, WINHTTP_NO_HEADER_INDEX)) {
        result.status = static_cast<long>(code);
    }
    auto header = [request](DWORD which) {
        wchar_t text[256] = {};
        DWORD bytes = sizeof text - sizeof(wchar_t);
        return WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, text, &bytes,
                                   WINHTTP_NO_HEADER_INDEX)
                   ? toUtf8(text)
                   : std::string();
    };
    const std::string version = header(WINHTTP_QUERY_VERSION);
    const std::string text = header(WINHTTP_QUERY_STATUS_TEXT);
    result.statusLine = (version.empty() ? "HTTP/1.1" : version) + " " +
                        std::to_string(result.status) + (text.empty() ? "" : " " + text);
}

// The certificates of a PEM file, in a memory store; null when the file holds none.
HCERTSTORE loadCaFile(const std::string& path, std::string& problem) {
    std::ifstream file(std::filesystem::path(toWide(path)), std::ios::binary);
    if (!file.is_open()) {
        problem = "cannot read the CA file " + path;
        return nullptr;
    }
    const std::string pem((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr);
    if (store == nullptr) {
        problem = "cannot make a certificate store";
        return nullptr;
    }
    const std::string begin = "-----BEGIN CERTIFICATE-----";
    const std::string end = "-----END CERTIFICATE-----";
    int added = 0;
    for (std::size_t at = pem.find(begin); at != std::string::npos; at = pem.find(begin, at)) {
        const std::size_t stop = pem.find(end, at);
        if (stop == std::string::npos) {
            break;
        }
        const std::string block = pem.substr(at, stop + end.size() - at);
        DWORD size = 0;
        if (CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()),
                                 CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr)) {
            std::vector<BYTE> der(size);
            if (CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()),
                                     CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr,
                                     nullptr) &&
                CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), size,
                                                 CERT_STORE_ADD_ALWAYS, nullptr)) {
                ++added;
            }
        }
        at = stop + end.size();
    }
    if (added == 0) {
        CertCloseStore(store, 0);
        problem = "the CA file " + path + " holds no certificate";
        return nullptr;
    }
    return store;
}

bool isOneOf(PCCERT_CONTEXT certificate, HCERTSTORE store) {
    PCCERT_CONTEXT found = CertFindCertificateInStore(store, X509_ASN_ENCODING, 0,
                                                      CERT_FIND_EXISTING, certificate, nullptr);
    if (found == nullptr) {
        return false;
    }
    CertFreeCertificateContext(found);
    return true;
}

// The server's chain, built with the extra CAs at hand, must end at one of them with no other
// fault, and the certificate must name host.
bool chainEndsAtExtraCa(HINTERNET request, HCERTSTORE extraCas, const std::wstring& host,
                        std::string& problem) {
    PCCERT_CONTEXT server = nullptr;
    DWORD size = sizeof server;
    if (!WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &server, &size) ||
        server == nullptr) {
        problem = "the server's certificate is not available";
        return false;
    }
    CERT_CHAIN_PARA parameters{};
    parameters.cbSize = sizeof parameters;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    bool trusted = false;
    if (CertGetCertificateChain(nullptr, server, nullptr, extraCas, &parameters, 0, nullptr,
                                &chain) &&
        chain->cChain > 0 && chain->rgpChain[0]->cElement > 0) {
        const CERT_SIMPLE_CHAIN* simple = chain->rgpChain[0];
        const DWORD errors = chain->TrustStatus.dwErrorStatus & ~CERT_TRUST_IS_UNTRUSTED_ROOT;
        const PCCERT_CONTEXT root = simple->rgpElement[simple->cElement - 1]->pCertContext;
        if (errors != CERT_TRUST_NO_ERROR) {
            problem = "the server's certificate chain is not valid (status " +
                      std::to_string(chain->TrustStatus.dwErrorStatus) + ")";
        } else if (!isOneOf(root, extraCas)) {
            problem = "the server's certificate is not signed by a trusted CA";
        } else {
            // The system's TLS policy (names, use) on the chain, its root now known to be ours.
            HTTPSPolicyCallbackData ssl{};
            ssl.cbStruct = sizeof ssl;
            ssl.dwAuthType = AUTHTYPE_SERVER;
            ssl.fdwChecks = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
            ssl.pwszServerName = const_cast<wchar_t*>(host.c_str());
            CERT_CHAIN_POLICY_PARA policy{};
            policy.cbSize = sizeof policy;
            policy.pvExtraPolicyPara = &ssl;
            CERT_CHAIN_POLICY_STATUS status{};
            status.cbSize = sizeof status;
            if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &status) ||
                status.dwError != 0) {
                problem = "the server's certificate does not pass the TLS checks: " +
                          systemErrorText(status.dwError);
            } else {
                trusted = true;
            }
        }
    } else {
        problem = "the server's certificate chain cannot be built";
    }
    if (chain != nullptr) {
        CertFreeCertificateChain(chain);
    }
    CertFreeCertificateContext(server);
    return trusted;
}

// The proxy that automatic discovery finds for url, set on request. False when one was found but
// could not be set; no proxy found is no failure.
bool useDiscoveredProxy(HINTERNET session, HINTERNET request, const std::wstring& url) {
    WINHTTP_AUTOPROXY_OPTIONS options{};
    options.dwFlags = WINHTTP_AUTOPROXY_AUTO_DETECT;
    options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    options.fAutoLogonIfChallenged = TRUE;
    WINHTTP_PROXY_INFO proxy{};
    if (!WinHttpGetProxyForUrl(session, url.c_str(), &options, &proxy)) {
        return true;
    }
    const bool set = WinHttpSetOption(request, WINHTTP_OPTION_PROXY, &proxy, sizeof proxy);
    if (proxy.lpszProxy != nullptr) {
        GlobalFree(proxy.lpszProxy);
    }
    if (proxy.lpszProxyBypass != nullptr) {
        GlobalFree(proxy.lpszProxyBypass);
    }
    return set;
}

// The errors a send may end with when the server's chain ends at a root the system does not
// trust. Some stacks (Wine's) report it as a channel error; a retry of those only ever succeeds
// through the check of our own below.
bool isCertificateFailure(DWORD code) {
    return code == ERROR_WINHTTP_SECURE_FAILURE || code == ERROR_WINHTTP_SECURE_INVALID_CA ||
           code == ERROR_WINHTTP_SECURE_CHANNEL_ERROR;
}

}  // namespace

HttpsResult httpsGet(const std::string& url, const std::string& agent, const HttpsLimits& limits) {
    HttpsResult result;
    Deadline deadline(limits);
    InternetHandle session(WinHttpOpen(toWide(agent).c_str(), WINHTTP_ACCESS_TYPE_NO_PROXY,
                                       WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) {
        fail(result, GetLastError(), "WinHTTP could not be set up");
        return result;
    }
    result.sessionOpened = true;

    const std::wstring wideUrl = toWide(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(wideUrl.c_str(), 0, 0, &parts) || parts.nScheme != INTERNET_SCHEME_HTTPS ||
        parts.dwHostNameLength == 0) {
        fail(result, GetLastError(), "the URL was not accepted");
        return result;
    }
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring object(parts.lpszUrlPath, parts.dwUrlPathLength);
    object.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    InternetHandle connection(WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
    InternetHandle request(
        connection ? WinHttpOpenRequest(
                         connection.get(), L"GET", object.empty() ? L"/" : object.c_str(), nullptr,
                         WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE)
                   : nullptr);
    if (!request) {
        fail(result, GetLastError(), "the request could not be made");
        return result;
    }
    result.requestOpened = true;
    if (!useDiscoveredProxy(session.get(), request.get(), wideUrl)) {
        fail(result, GetLastError(), "the discovered proxy could not be used");
        return result;
    }

    // The connect and the TLS handshake happen in the send.
    deadline.enter(request.get(), limits.connectMs, HttpsTimeout::Connect);
    bool sent = WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                                   WINHTTP_NO_REQUEST_DATA, 0, 0, 0);
    DWORD error = sent ? ERROR_SUCCESS : GetLastError();
    std::string caFile;
    if (!sent && isCertificateFailure(error) && environmentVariable(kExtraCaFileVariable, caFile) &&
        !caFile.empty()) {
        // Only the unknown root is let through here, and only to check it ourselves below; every
        // other check of the system's stays on.
        std::string problem;
        HCERTSTORE extraCas = loadCaFile(caFile, problem);
        DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
        if (extraCas == nullptr) {
            fail(result, error, "the server's certificate is not trusted (" + problem + ")");
            return result;
        }
        deadline.enter(request.get(), limits.connectMs, HttpsTimeout::Connect);
        sent =
            WinHttpSetOption(request.get(), WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags) &&
            WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                               WINHTTP_NO_REQUEST_DATA, 0, 0, 0);
        error = sent ? ERROR_SUCCESS : GetLastError();
        if (sent && !chainEndsAtExtraCa(request.get(), extraCas, host, problem)) {
            CertCloseStore(extraCas, 0);
            result.errorCode = ERROR_WINHTTP_SECURE_INVALID_CA;
            result.reason = problem;
            return result;
        }
        CertCloseStore(extraCas, 0);
    }
    if (!sent) {
        result.timeout = deadline.timeoutOf(error);
        fail(result, Deadline::isTimeout(error) ? ERROR_WINHTTP_TIMEOUT : error,
             "the request could not be sent");
        return result;
    }
    // From here on every wait is bounded by the idle bound (and what the total leaves).
    const auto failedWaiting = [&](const char* what) {
        const DWORD code = GetLastError();
        result.timeout = deadline.timeoutOf(code);
        fail(result, Deadline::isTimeout(code) ? ERROR_WINHTTP_TIMEOUT : code, what);
        return result;
    };
    deadline.enter(request.get(), limits.idleMs, HttpsTimeout::Idle);
    if (!WinHttpReceiveResponse(request.get(), nullptr)) {
        return failedWaiting("no response came");
    }
    readStatus(request.get(), result);
    for (;;) {
        deadline.enter(request.get(), limits.idleMs, HttpsTimeout::Idle);
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(request.get(), &available)) {
            return failedWaiting("the response broke off");
        }
        if (available == 0) {
            break;
        }
        if (result.body.size() + available > limits.maxBody) {
            result.errorCode = ERROR_NOT_ENOUGH_MEMORY;
            result.reason = "the reply is larger than the limit";
            result.body.clear();
            return result;
        }
        const std::size_t start = result.body.size();
        result.body.resize(start + available);
        DWORD read = 0;
        if (!WinHttpReadData(request.get(), &result.body[start], available, &read)) {
            return failedWaiting("the response broke off");
        }
        result.body.resize(start + read);
    }
    result.exchanged = true;
    return result;
}

}  // namespace immersa::platform
