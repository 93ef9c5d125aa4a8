// The outputs a patch asks for, one object per wire format. A new output is one folder beside
// e131/ and artnet/ holding a RoomOutput, and one line here that makes it for the patch.
#ifndef ROOM_ROOMOUTPUTS_H
#define ROOM_ROOMOUTPUTS_H

#include "Patch.h"
#include "RoomOutput.h"

#include <memory>
#include <string>
#include <vector>

namespace room {

// The outputs for patch (which must outlive them); patchName names it in their messages.
std::vector<std::unique_ptr<RoomOutput>> makeRoomOutputs(const Patch& patch,
                                                         const std::string& patchName,
                                                         const ProblemSink& problems);

}  // namespace room

#endif
