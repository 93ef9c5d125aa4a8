// A real olad for one test, in a private network namespace (olad_namespace.sh makes it), and the
// test thread moved into that namespace meanwhile, so that the driver's sockets (made on this
// thread, used by threads it starts) reach olad and nothing reaches the machine's own network.
#ifndef IMMERSA_TESTS_ROOM_OLADNAMESPACE_H
#define IMMERSA_TESTS_ROOM_OLADNAMESPACE_H

#include "support/TempDirectory.h"

#include <string>
#include <vector>

namespace immersa::test {

class OladNamespace {
  public:
    OladNamespace() = default;
    // Ends olad, returns the thread to its own namespace and removes the private one.
    ~OladNamespace();
    OladNamespace(const OladNamespace&) = delete;
    OladNamespace& operator=(const OladNamespace&) = delete;

    // Starts olad with only the protocol's plug-in ("e131" or "artnet") and its input ports 0
    // and 1 patched to universes 1 and 2, and enters the namespace. False with the reason when
    // anything of that cannot be done (no root, no olad, no namespaces).
    bool start(const std::string& protocol, std::string& reason);

    // Channels 1 to count of the universe as olad's web page reports them; empty when olad has
    // no data for it.
    std::vector<int> channels(std::size_t count, int universe = 1) const;
    // Polls until the universe's channels equal expected or about timeoutMs have gone; the last
    // reading.
    std::vector<int> waitFor(const std::vector<int>& expected, int timeoutMs = 4000,
                             int universe = 1) const;

  private:
    TempDirectory folder_;
    std::string name_;
    bool started_ = false;
    int ownNamespace_ = -1;
};

}  // namespace immersa::test

#endif
