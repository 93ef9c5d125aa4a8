// Reading the colour messages the test drivers wrote down: every setColor as a location and three
// numbers, and waiting for the colours of a frame that another thread sends.
#ifndef IMMERSA_TESTS_AUTOCOLOR_COLOURJOURNAL_H
#define IMMERSA_TESTS_AUTOCOLOR_COLOURJOURNAL_H

#include "support/InstallationFolder.h"

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace immersa::test {

struct ColourMessage {
    std::string location;
    int red;
    int green;
    int blue;

    bool operator==(const ColourMessage& other) const {
        return location == other.location && red == other.red && green == other.green &&
               blue == other.blue;
    }
};

inline std::ostream& operator<<(std::ostream& out, const ColourMessage& message) {
    return out << message.location << " " << message.red << " " << message.green << " "
               << message.blue;
}

// The setColor calls the driver (for example "alpha#1") received, in order.
inline std::vector<ColourMessage> colourMessages(const ProbeJournal& journal,
                                                 const std::string& driver = "alpha#1") {
    std::vector<ColourMessage> messages;
    for (const std::string& line : journal.linesWith(driver + " setColor ")) {
        std::istringstream words(line.substr(line.find(" setColor ") + 10));
        ColourMessage message;
        words >> message.location >> message.red >> message.green >> message.blue;
        messages.push_back(message);
    }
    return messages;
}

// The eight location terms, region 1 to 8, in the order every frame sends them.
inline std::vector<std::string> regionLocations() {
    const std::string ns = "urn:mpeg:mpeg-v:01-SI-LocationCS-NS";
    return {ns + ":center:*:back",       ns + ":centerleft:*:back",    ns + ":centerright:*:back",
            ns + ":centerleft:*:midway", ns + ":centerright:*:midway", ns + ":centerleft:*:front",
            ns + ":centerright:*:front", ns + ":center:*:front"};
}

// The eight messages of a frame whose every region has the same colour.
inline std::vector<ColourMessage> sameColourEverywhere(int red, int green, int blue) {
    std::vector<ColourMessage> messages;
    for (const std::string& location : regionLocations()) {
        messages.push_back({location, red, green, blue});
    }
    return messages;
}

// Waits until the journal holds at least frames "colorFrameDone" lines; false after 20 s without.
inline bool waitForFramesDone(const ProbeJournal& journal, std::size_t frames) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (journal.linesWith("colorFrameDone").size() < frames) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace immersa::test

#endif
