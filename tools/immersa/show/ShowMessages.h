// The show as one machine publishes it to the rooms of others through an MQTT broker, under a
// base topic: BASE/description (where the description is, or its text) and BASE/clock (the
// effects' time, how it advances, and the sender's wall-clock time when it held), both retained
// so that a room joining late starts from the last of each. follow --publish -> these messages ->
// room play --subscribe.
#ifndef IMMERSA_TOOLS_SHOWMESSAGES_H
#define IMMERSA_TOOLS_SHOWMESSAGES_H

#include <cstddef>
#include <string>

namespace immersa::tool {

// Descriptions up to this size travel in the message itself; larger ones by location only.
constexpr std::size_t kInlineDescriptionBytes = 256 * 1024;

std::string clockTopic(const std::string& base);
std::string descriptionTopic(const std::string& base);

struct ShowClockMessage {
    double sent = 0.0;  // the sender's wall clock (seconds since 1970) when time held
    double time = 0.0;  // the effects' media time then
    bool playing = false;
    double speed = 1.0;
    bool jump = false;  // a seek: take the time as it is, backwards too
    bool on = true;     // false: the show is over (or switched off); rooms go dark
};

// Where the rooms find the description: its text (small ones), a web server's folder and name
// (as loadSEMHTTP takes them), or a path every room can read.
struct ShowDescription {
    std::string content;
    std::string url;
    std::string name;
    bool listMode = false;
    std::string path;
};

std::string clockPayload(const ShowClockMessage& message);
std::string descriptionPayload(const ShowDescription& description);
// False with what is wrong; message or description untouched then.
bool readClockPayload(const std::string& text, ShowClockMessage& message, std::string& problem);
bool readDescriptionPayload(const std::string& text, ShowDescription& description,
                            std::string& problem);

// Seconds since 1970 by the system's wall clock: the one clock machines share (NTP, PTP).
double wallSeconds();

}  // namespace immersa::tool

#endif
