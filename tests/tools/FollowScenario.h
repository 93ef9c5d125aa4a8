// One viewing, the same for every real player the follower knows: paused at the start, a seek
// while paused, play, a seek forward and one back while playing, double speed, and a seek close to
// the end that plays out. The test gives the player's controls; the checks are the same for all:
// within 0.15 s of the player during play (wider only where the player's reports are coarser),
// pause holds, one jump per seek both ways, never back otherwise, the room off at the end, the
// sidecar found.
#ifndef IMMERSA_TESTS_TOOLS_FOLLOWSCENARIO_H
#define IMMERSA_TESTS_TOOLS_FOLLOWSCENARIO_H

#include "InProcessFollower.h"
#include "RealPlayers.h"

#include "support/InstallationFolder.h"

#include <string>

namespace immersa::test {

// The length of the scenario's video, and the times of the description beside it.
constexpr double kScenarioVideoSeconds = 30.0;

// A 30 s video of 25 frames a second with a keyframe every second (so that every seek lands
// exactly), name in folder, with a wind description beside it as NAME-without-extension.sem.xml.
// Returns the video's path; the sidecar's path in sidecar.
std::string makeScenarioVideo(const std::string& folder, const std::string& name,
                              std::string& sidecar);

// How far a hand-off may be from the player's position during play, for a player whose reports
// are finer than its update period (mpv, VLC's web interface, Kodi).
constexpr double kScenarioTolerance = 0.15;

// Runs the viewing on the follower and checks it; journal is the probe driver's. playerName is
// the follower's name for the player ("VLC"); tolerance is how far a hand-off may be from the
// player's position during play.
void runFollowScenario(InProcessFollower& follower, PlayerControls& controls,
                       const ProbeJournal& journal, const std::string& playerName,
                       const std::string& film, const std::string& sidecar, double tolerance);

}  // namespace immersa::test

#endif
