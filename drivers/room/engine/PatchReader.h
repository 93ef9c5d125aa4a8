// Reads the patch file (JSON) into the room model, refusing a patch with any mistake: the first
// one found is reported as one message naming the file, the output, profile or fixture, the
// field and what is wrong.
#ifndef ROOM_PATCHREADER_H
#define ROOM_PATCHREADER_H

#include "Patch.h"

#include <cstddef>
#include <string>

namespace room {

// The largest patch file read. A large venue's patch (64 universes of 50 fixtures, some 200 bytes
// each) is under 1 MiB; 4 MiB leaves room for 20,000 fixtures while bounding what the reader
// holds (the parsed JSON takes some 20 times the text).
constexpr std::size_t kMaxPatchBytes = 4u << 20;

// text is the file's content and fileName how messages name it. False with the message in error;
// patch is then left as it was.
bool parsePatch(const std::string& text, const std::string& fileName, Patch& patch,
                std::string& error);

// Reads the file (a regular file of at most kMaxPatchBytes; a FIFO is refused, never waited on)
// and parses it.
bool readPatchFile(const std::string& path, Patch& patch, std::string& error);

// An MQTT broker's address as a patch gives it (mqtt://HOST[:PORT], mqtts://HOST[:PORT]), for
// hosts that take one on their command line. False with what is wrong.
bool readBrokerAddress(const std::string& url, MqttBroker& broker, std::string& error);

}  // namespace room

#endif
