// A real mosquitto broker for the tests, on 127.0.0.1 at a free port with its own configuration
// file (never the packaged service on 1883), optionally with a password file or a TLS listener;
// stopped at the end, and restartable on the same port to play a broker going away.
#ifndef IMMERSA_TESTS_ROOM_MQTT_MOSQUITTOBROKER_H
#define IMMERSA_TESTS_ROOM_MQTT_MOSQUITTOBROKER_H

#include "support/LocalServers.h"
#include "support/TempDirectory.h"

#include <memory>
#include <string>

namespace immersa::test {

struct BrokerOptions {
    std::string user;  // with password: anonymous clients are refused
    std::string password;
    // A second listener, over TLS with these (the first stays plain for the tests' watchers).
    const TestCertificates* certificates = nullptr;
    int port = 0;  // 0: a free one
};

class MosquittoBroker {
  public:
    explicit MosquittoBroker(BrokerOptions options = {});
    int port() const { return port_; }
    int tlsPort() const { return tlsPort_; }
    // "mqtt://127.0.0.1:PORT"; "mqtts://localhost:TLSPORT" (the certificate's name)
    std::string url() const;
    std::string tlsUrl() const;

    // The broker process ends (SIGTERM) / a new one starts on the same port and configuration.
    void stop();
    void start();

  private:
    BrokerOptions options_;
    TempDirectory dir_;  // the configuration, readable by the user mosquitto becomes
    std::string config_;
    int port_ = 0;
    int tlsPort_ = 0;
    std::unique_ptr<ServerProcess> process_;
};

}  // namespace immersa::test

#endif
