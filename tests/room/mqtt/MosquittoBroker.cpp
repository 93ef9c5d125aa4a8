// The configuration and password files are written once; started as root, mosquitto becomes the
// user mosquitto before it reads the password file and the certificates, so the folder and its
// files are opened to every user.
#include "MosquittoBroker.h"

#include "support/ProcessRun.h"

#include <filesystem>
#include <stdexcept>

namespace immersa::test {

namespace {

void openToEveryone(const std::string& path) {
    namespace fs = std::filesystem;
    fs::permissions(path,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read |
                        (fs::is_directory(path)
                             ? fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec
                             : fs::perms::owner_write),
                    fs::perm_options::add);
}

// mosquitto prints nothing: it is ready once its port takes connections.
class BrokerProcess : public ServerProcess {
  public:
    BrokerProcess(const std::string& config, int port) {
        start({"mosquitto", "-c", config}, false, port);
    }
};

}  // namespace

MosquittoBroker::MosquittoBroker(BrokerOptions options) : options_(std::move(options)) {
    port_ = options_.port != 0 ? options_.port : unusedPort();
    std::string config = "listener " + std::to_string(port_) + " 127.0.0.1\n" +
                         "persistence false\n"
                         "log_dest none\n";
    openToEveryone(dir_.path());
    if (!options_.user.empty()) {
        const std::string passwords = dir_.write("passwords", "");
        const ProcessResult made =
            runProcess({"mosquitto_passwd", "-b", passwords, options_.user, options_.password});
        if (made.exitStatus != 0) {
            throw std::runtime_error("mosquitto_passwd failed: " + made.err);
        }
        openToEveryone(passwords);
        config += "allow_anonymous false\npassword_file " + passwords + "\n";
    } else {
        config += "allow_anonymous true\n";
    }
    if (options_.certificates != nullptr) {
        const TestCertificates& made = *options_.certificates;
        openToEveryone(made.dir.path());
        for (const std::string& file :
             {made.caCertificate, made.serverCertificate, made.serverKey}) {
            openToEveryone(file);
        }
        tlsPort_ = unusedPort();
        config += "listener " + std::to_string(tlsPort_) + " 127.0.0.1\n";
        config += "cafile " + made.caCertificate + "\ncertfile " + made.serverCertificate +
                  "\nkeyfile " + made.serverKey + "\n";
    }
    config_ = dir_.write("mosquitto.conf", config);
    openToEveryone(config_);
    start();
}

std::string MosquittoBroker::url() const {
    return "mqtt://127.0.0.1:" + std::to_string(port_);
}

std::string MosquittoBroker::tlsUrl() const {
    return "mqtts://localhost:" + std::to_string(tlsPort_);
}

void MosquittoBroker::stop() {
    process_.reset();
}

void MosquittoBroker::start() {
    process_.reset();
    process_ = std::make_unique<BrokerProcess>(config_, port_);
}

}  // namespace immersa::test
