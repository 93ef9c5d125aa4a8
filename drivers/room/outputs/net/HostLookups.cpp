// One resolver thread for all of an output's host names, in order.
#include "HostLookups.h"

#include "MessageText.h"

#include <algorithm>

namespace room {

std::string hostNotFound(const std::string& patchName, const std::string& output,
                         const std::string& host, const std::string& reason,
                         const std::string& consequence) {
    return escaped(patchName) + ": output " + quoted(output) +
           ": field \"destination\": cannot find the host " + quoted(host) + ": " +
           escaped(reason) + "; " + consequence;
}

HostLookups::HostLookups(std::vector<std::string> hosts) : hosts_(std::move(hosts)) {
    for (const std::string& host : hosts_) {
        Ipv4Address address;
        const bool numeric = numericIpv4(host, address);
        lookups_.push_back(numeric ? Lookup::Known : Lookup::Pending);
        addresses_.push_back(address);
    }
}

HostLookups::~HostLookups() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    if (resolver_.joinable()) {
        resolver_.join();
    }
}

void HostLookups::start(FailureSink failed) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!resolver_.joinable() &&
        std::find(lookups_.begin(), lookups_.end(), Lookup::Pending) != lookups_.end()) {
        failed_ = std::move(failed);
        resolver_ = std::thread(&HostLookups::resolve, this);
    }
}

void HostLookups::resolve() {
    for (std::size_t i = 0; i < hosts_.size(); ++i) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (ending_) {
                return;
            }
            if (lookups_[i] != Lookup::Pending) {
                continue;
            }
        }
        Ipv4Address address;
        std::string reason;
        const bool found = lookUpIpv4(hosts_[i], address, reason);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            lookups_[i] = found ? Lookup::Known : Lookup::Failed;
            addresses_[i] = address;
        }
        if (!found && failed_) {
            failed_(i, reason);
        }
    }
}

bool HostLookups::known(std::size_t index, Ipv4Address& address) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (lookups_[index] != Lookup::Known) {
        return false;
    }
    address = addresses_[index];
    return true;
}

}  // namespace room
