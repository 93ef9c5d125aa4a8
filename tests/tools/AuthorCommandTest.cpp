// `immersa author` on films ffmpeg makes here with known events: a 50 Hz tone from 3 s to 5 s, a
// white flash at 7.0 s, a colour change at 10 s, a pan from 12 s to 15 s, silence and a still
// picture elsewhere. The description must find each where it is and nothing where nothing is.
#include "support/BackgroundProgram.h"
#include "support/InstallationFolder.h"
#include "support/ProcessRun.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using immersa::test::ProcessResult;
using immersa::test::runProcess;
namespace fs = std::filesystem;

ProcessResult immersa(std::vector<std::string> args) {
    args.insert(args.begin(), IMMERSA_TOOL_PATH);
    return runProcess(args);
}

// The picture: a still test pattern, wider than the frame, tinted red until 10 s and blue from
// then, white for two frames from 7.0 s, panned by 96 pixels a second from 12 s to 15 s.
const char* const kPicture =
    "crop=320:180:'min(max((t-12)*96,0),288)':0,"
    "drawbox=c=red@0.5:t=fill:enable='lt(t,10)',drawbox=c=blue@0.5:t=fill:enable='gte(t,10)',"
    "drawbox=c=white:t=fill:enable='between(t,7,7.07)',format=yuv420p";
const char* const kTone = "aevalsrc='if(between(t,3,5),0.8*sin(2*PI*50*t),0)':s=44100:d=20";

struct Effect {
    double time;
    std::string kind;
    nlohmann::json attributes;
    double end() const { return time + std::stod(attributes.value("duration", std::string("0"))); }
};

class AuthorCommand : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder = new immersa::test::TempDirectory();
        still = folder->path() + "/still.png";
        ASSERT_EQ(runProcess({"ffmpeg", "-nostdin", "-y", "-v", "error", "-f", "lavfi", "-i",
                              "testsrc2=s=640x180:d=1", "-frames:v", "1", still})
                      .exitStatus,
                  0);
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }

    // The film of the events, with or without its sound.
    static std::string makeFilm(const std::string& name, bool withSound) {
        const std::string path = folder->path() + "/" + name;
        std::vector<std::string> argv = {"ffmpeg", "-nostdin",   "-y", "-v", "error", "-loop",
                                         "1",      "-framerate", "25", "-i", still};
        if (withSound) {
            argv.insert(argv.end(), {"-f", "lavfi", "-i", kTone, "-c:a", "aac"});
        }
        argv.insert(argv.end(),
                    {"-vf", kPicture, "-t", "20", "-c:v", "libx264", "-preset", "ultrafast", path});
        const ProcessResult made = runProcess(argv);
        EXPECT_EQ(made.exitStatus, 0) << made.err;
        return path;
    }

    static std::vector<Effect> effectsOf(const std::string& description) {
        const ProcessResult run = immersa({"inspect", "--json", description});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        std::vector<Effect> effects;
        const nlohmann::json read = nlohmann::json::parse(run.out);
        for (const auto& e : read["effects"]) {
            effects.push_back(
                {e["time"].get<double>(), e["kindName"].get<std::string>(), e["attributes"]});
        }
        return effects;
    }

    static std::vector<Effect> withId(const std::vector<Effect>& effects,
                                      const std::string& prefix) {
        std::vector<Effect> found;
        for (const Effect& e : effects) {
            if (e.attributes.value("id", std::string()).rfind(prefix, 0) == 0) {
                found.push_back(e);
            }
        }
        return found;
    }

    static inline immersa::test::TempDirectory* folder = nullptr;
    static inline std::string still;
};

TEST_F(AuthorCommand, FindsEveryEventWhereItIsAndNothingElse) {
    const std::string film = makeFilm("events.mkv", true);
    const std::string description = folder->path() + "/events.sem.xml";
    const ProcessResult run = immersa({"author", film});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("Wrote " + description), std::string::npos) << run.out;

    const std::vector<Effect> effects = effectsOf(description);
    for (const Effect& e : effects) {
        EXPECT_EQ(e.attributes.value("id", std::string()).rfind("auto-", 0), 0u);
    }
    const auto vibration = withId(effects, "auto-vibration-");
    ASSERT_FALSE(vibration.empty());
    EXPECT_NEAR(vibration.front().time, 3.0, 0.2);
    EXPECT_NEAR(vibration.back().end(), 5.0, 0.2);
    const auto flash = withId(effects, "auto-flash-");
    ASSERT_EQ(flash.size(), 1u);
    EXPECT_NEAR(flash[0].time, 7.0, 0.05);
    EXPECT_EQ(flash[0].kind, "Light");
    const auto wind = withId(effects, "auto-wind-");
    ASSERT_EQ(wind.size(), 1u);
    EXPECT_NEAR(wind[0].time, 12.0, 0.2);
    EXPECT_NEAR(wind[0].end(), 15.0, 0.2);
    EXPECT_GT(std::stod(wind[0].attributes["fade"].get<std::string>()), 0.0);
    // Colours at the start and at the change only: eight regions each, red first, blue after.
    const auto lights = withId(effects, "auto-light-");
    ASSERT_EQ(lights.size(), 16u);
    for (std::size_t i = 0; i < lights.size(); ++i) {
        EXPECT_NEAR(lights[i].time, i < 8 ? 0.0 : 10.0, 0.05);
        const std::string colour = lights[i].attributes["color"];
        const int red = std::stoi(colour.substr(1, 2), nullptr, 16);
        const int blue = std::stoi(colour.substr(5, 2), nullptr, 16);
        EXPECT_TRUE(i < 8 ? red > blue : blue > red) << colour;
    }
    EXPECT_EQ(effects.size(), vibration.size() + flash.size() + wind.size() + lights.size());
    // One comment per effect saying what it was found from.
    const std::string text = immersa::test::readFileBytes(description);
    std::size_t comments = 0;
    for (std::size_t at = text.find("\n  <!-- "); at != std::string::npos;
         at = text.find("\n  <!-- ", at + 1)) {
        ++comments;
    }
    EXPECT_EQ(comments, effects.size());

    const ProcessResult check = immersa({"check", "--video-length", "20", description});
    EXPECT_EQ(check.exitStatus, 0) << check.out;
    // Its flash and its colour changes stay within the photosensitive rule.
    const ProcessResult audit = immersa({"analyze", "--flashes", description});
    EXPECT_EQ(audit.exitStatus, 0) << audit.out;

    // It plays: through the simulator and the room engine, without a word from either.
    immersa::test::InstallationFolder installation;
    installation.addPlugin(IMMERSA_GLOWPANE_PATH);
    installation.addPlugin(IMMERSA_ROOM_PLUGIN_PATH);
    installation.writePluginList("glowpane.so;1;\n" +
                                 fs::path(IMMERSA_ROOM_PLUGIN_PATH).filename().string() + ";1;\n");
    std::ofstream(installation.path() + "/room.json") << R"({
      "outputs": [{"name": "room", "protocol": "e131", "destination": "127.0.0.1",
                   "port": 9, "universe": 1}],
      "profiles": [{"name": "rgb", "channels": ["dimmer", "red", "green", "blue"]},
                   {"name": "level", "channels": ["level"]}],
      "fixtures": [
        {"name": "left", "kind": "light", "location": "left:*:*", "output": "room",
         "address": 1, "profile": "rgb"},
        {"name": "fan", "kind": "wind", "location": "center:*:front", "output": "room",
         "address": 5, "profile": "level"},
        {"name": "seat", "kind": "vibration", "output": "room", "address": 6,
         "profile": "level"}]})";
    immersa::test::ScopedEnvironment room{"IMMERSA", installation.path()};
    immersa::test::ScopedEnvironment noPatch =
        immersa::test::ScopedEnvironment::unset("IMMERSA_DMX_PATCH");
    immersa::test::ScopedEnvironment noDisplay = immersa::test::ScopedEnvironment::unset("DISPLAY");
    const ProcessResult played = immersa({"play", "--step", description});
    EXPECT_EQ(played.exitStatus, 0) << played.out << played.err;
    EXPECT_NE(played.out.find("Played 15.1 s"), std::string::npos) << played.out;
    for (const char* complaint : {"Aborting", "not given correctly", "is not #RRGGBB", "field"}) {
        EXPECT_EQ(played.out.find(complaint), std::string::npos) << played.out;
        EXPECT_EQ(played.err.find(complaint), std::string::npos) << played.err;
    }
}

TEST_F(AuthorCommand, AFilmWithoutSoundLeavesVibrationOutWithOneLine) {
    const std::string film = makeFilm("silent.mkv", false);
    const std::string description = folder->path() + "/silent-suggestions.xml";
    const ProcessResult run = immersa({"author", "-o", description, film});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "immersa author: " + film + " has no sound: vibration is left out\n");
    const std::vector<Effect> effects = effectsOf(description);
    EXPECT_TRUE(withId(effects, "auto-vibration-").empty());
    EXPECT_EQ(withId(effects, "auto-flash-").size(), 1u);
    EXPECT_EQ(withId(effects, "auto-wind-").size(), 1u);
}

TEST_F(AuthorCommand, BadFilmsGiveOneLineExitOneAndLeaveNothing) {
    const std::string text = folder->write("notes.mkv", "these are notes, not a film\n");
    const std::string empty = folder->write("empty.mkv", "");
    const std::string sound = folder->path() + "/sound-only.wav";
    ASSERT_EQ(runProcess({"ffmpeg", "-nostdin", "-y", "-v", "error", "-f", "lavfi", "-i",
                          "sine=f=50:d=2", sound})
                  .exitStatus,
              0);
    const std::string missing = folder->path() + "/missing.mkv";
    const struct {
        std::string film;
        std::string line;
    } cases[] = {
        {text, text + ": it is not a film ffmpeg can read"},
        {empty, empty + " is empty, not a film"},
        {sound, sound + " has no picture: the suggestions come from the picture and its sound"},
        {missing, "no file at " + missing},
    };
    for (const auto& c : cases) {
        const std::string output = folder->path() + "/out.sem.xml";
        const ProcessResult run = immersa({"author", "-o", output, c.film});
        EXPECT_EQ(run.exitStatus, 1) << c.film;
        EXPECT_EQ(run.err, "immersa author: " + c.line + "\n");
        EXPECT_FALSE(fs::exists(output)) << c.film;
        EXPECT_FALSE(fs::exists(output + ".part")) << c.film;
    }
}

TEST_F(AuthorCommand, AnExistingDescriptionIsReplacedOnlyWithForce) {
    const std::string film = makeFilm("kept.mkv", false);
    const std::string existing = folder->write("kept.sem.xml", "<SEM/>\n");
    const ProcessResult refused = immersa({"author", film});
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_NE(refused.err.find("exists already"), std::string::npos) << refused.err;
    EXPECT_EQ(immersa::test::readFileBytes(existing), "<SEM/>\n");
    const ProcessResult forced = immersa({"author", "--force", film});
    EXPECT_EQ(forced.exitStatus, 0) << forced.err;
    EXPECT_NE(immersa::test::readFileBytes(existing).find("auto-wind-1"), std::string::npos);
}

TEST_F(AuthorCommand, ThresholdOptionsAreCheckedAndChangeTheResult) {
    const std::string film = makeFilm("options.mkv", false);
    EXPECT_EQ(immersa({"author", "--wind-threshold", "fast", film}).exitStatus, 2);
    EXPECT_EQ(immersa({"author", "--min-length", "0", film}).exitStatus, 2);
    EXPECT_EQ(immersa({"author"}).exitStatus, 2);
    // A pan of 0.3 picture widths a second is no wind for a threshold of 0.5.
    const std::string description = folder->path() + "/calm.sem.xml";
    const ProcessResult run =
        immersa({"author", "--wind-threshold", "0.5", "-o", description, film});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(withId(effectsOf(description), "auto-wind-").empty());
}

TEST_F(AuthorCommand, AStopRequestEndsTheAnalysisAndLeavesNothing) {
    const std::string film = folder->path() + "/long.mkv";
    ASSERT_EQ(runProcess({"ffmpeg", "-nostdin", "-y", "-v", "error", "-f", "lavfi", "-i",
                          "testsrc2=s=320x180:r=25:d=180", "-c:v", "libx264", "-preset",
                          "ultrafast", film})
                  .exitStatus,
              0);
    const std::string output = folder->path() + "/long.sem.xml";
    immersa::test::BackgroundProgram author({IMMERSA_TOOL_PATH, "author", film});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    author.requestStop();
    const ProcessResult run = author.finish(10000);
    EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
    // The stop may come before or after the film was found to have no sound (a loaded machine).
    const std::string stopped = "immersa author: " + film + ": stopped\n";
    const std::string noSound =
        "immersa author: " + film + " has no sound: vibration is left out\n";
    EXPECT_TRUE(run.err == stopped || run.err == noSound + stopped) << run.err;
    EXPECT_FALSE(fs::exists(output));
    EXPECT_FALSE(fs::exists(output + ".part"));
}

}  // namespace
