// The patch file: the example room reads into the model it describes, and each kind of mistake is
// refused with one message naming the file, where the mistake is and what is wrong.
#include "PatchReader.h"

#include "support/TempDirectory.h"

#include <immersa/EffectEntry.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace room {
namespace {

const char* const kOutput =
    R"({"name": "room", "protocol": "e131", "destination": "127.0.0.1", "universe": 1})";
const char* const kProfile = R"({"name": "par", "channels": ["dimmer", "red", "green", "blue"]})";

// A patch with the given lists spliced in (the defaults are valid).
std::string patchWith(const std::string& outputs, const std::string& profiles,
                      const std::string& fixtures) {
    return "{\"outputs\": [" + outputs + "], \"profiles\": [" + profiles + "], \"fixtures\": [" +
           fixtures + "]}";
}

std::string fixtureText(const std::string& extra = "", int address = 1) {
    return R"({"name": "par-left", "kind": "light", "location": "left:*:*", "output": "room", )"
           R"("profile": "par", "address": )" +
           std::to_string(address) + extra + "}";
}

TEST(PatchReaderTest, ReadsTheExampleRoom) {
    Patch patch;
    std::string error;
    ASSERT_TRUE(readPatchFile(IMMERSA_EXAMPLES_DIR "/room.json", patch, error)) << error;
    ASSERT_EQ(patch.outputs.size(), 1u);
    const Output& room = patch.outputs[0];
    EXPECT_EQ(room.protocol, Protocol::E131);
    EXPECT_EQ(room.host, "127.0.0.1");
    EXPECT_EQ(room.port, 5568);
    EXPECT_EQ(room.universe, 1);
    EXPECT_EQ(room.refreshHz, 44.0);
    EXPECT_EQ(room.cid[0], 0x5d);
    EXPECT_EQ(room.cid[15], 0x13);
    ASSERT_EQ(patch.fixtures.size(), 5u);
    const Fixture& fan = patch.fixtures[2];
    EXPECT_EQ(fan.name, "front-fan");
    EXPECT_EQ(fan.kind, static_cast<std::int32_t>(EffectKind::Wind));
    EXPECT_EQ(fan.address, 13);
    EXPECT_DOUBLE_EQ(patch.profiles[fan.profile].startLevel, 0.2);
    EXPECT_DOUBLE_EQ(fan.leadSeconds, 1.0);  // its profile's
    EXPECT_DOUBLE_EQ(patch.fixtures[3].leadSeconds, 0.0);
    const Channel& strobe = patch.profiles[patch.fixtures[0].profile].channels.at(5);
    EXPECT_EQ(strobe.role, ChannelRole::Strobe);
    EXPECT_EQ(std::vector<double>({double(strobe.slowValue), double(strobe.fastValue),
                                   strobe.slowHz, strobe.fastHz}),
              std::vector<double>({11, 255, 1, 20}));
    EXPECT_EQ(patch.fixtures[0].colourLocation.parts[0], "centerleft");
    EXPECT_EQ(patch.fixtures[4].location.parts[0], "*");  // no location: everywhere
    const Profile& fog = patch.profiles[patch.fixtures[4].profile];
    EXPECT_EQ(fog.coolDown(), fog.maxOnSeconds);  // the cool-down when none is given
}

TEST(PatchReaderTest, DefaultsAndAFixedCidWhenNoneIsGiven) {
    Patch first;
    Patch second;
    std::string error;
    const std::string text = patchWith(kOutput, kProfile, fixtureText());
    ASSERT_TRUE(parsePatch(text, "p.json", first, error)) << error;
    ASSERT_TRUE(parsePatch(text, "p.json", second, error)) << error;
    EXPECT_EQ(first.outputs[0].priority, 100);
    EXPECT_EQ(first.outputs[0].sourceName, "ImmersaLib room");
    EXPECT_EQ(first.outputs[0].cid, second.outputs[0].cid);
    EXPECT_NE(first.outputs[0].cid, (std::array<std::uint8_t, 16>{}));
}

TEST(PatchReaderTest, EachMistakeGetsAMessageNamingWhereAndWhat) {
    struct Case {
        std::string text;
        std::string message;
    };
    const std::string fixture = fixtureText();
    const Case cases[] = {
        {"{\"outputs\": [", "room.json: not valid JSON: parse error at line 1, column 14"},
        {"[]", "room.json: the patch is not a JSON object"},
        {R"({"outputs": [], "profiles": []})", "room.json: the list \"fixtures\" is missing"},
        {R"({"outputs": [], "profiles": [], "fixtures": [], "fixture": []})",
         "room.json: the patch: unknown field \"fixture\""},
        {patchWith(
             R"({"name": "room", "protocol": "dmx512", "destination": "127.0.0.1", "universe": 1})",
             kProfile, ""),
         "room.json: output \"room\": field \"protocol\": \"dmx512\" is neither \"e131\" nor "
         "\"artnet\""},
        {patchWith(R"({"protocol": "e131", "destination": "127.0.0.1", "universe": 1})", kProfile,
                   ""),
         "room.json: outputs[0]: the field \"name\" is missing"},
        {patchWith(
             R"({"name": "room", "protocol": "e131", "destination": "127.0.0.1", "universe": 0})",
             kProfile, ""),
         "room.json: output \"room\": field \"universe\": 0 is outside 1..63999"},
        {patchWith(
             R"({"name": "room", "protocol": "e131", "destination": "127.0.0.1", "universe": 1.5})",
             kProfile, ""),
         "room.json: output \"room\": field \"universe\": needs a whole number"},
        {patchWith(
             R"({"name": "room", "protocol": "artnet", "destination": "multicast", "universe": 1})",
             kProfile, ""),
         "room.json: output \"room\": field \"destination\": multicast is for e131"},
        {patchWith(
             R"({"name": "room", "protocol": "e131", "destination": "127.0.0.1", "universe": 1, "refresh-hz": 100})",
             kProfile, ""),
         "room.json: output \"room\": field \"refresh-hz\": 100 is outside 1..44"},
        {patchWith(
             R"({"name": "room", "protocol": "e131", "destination": "127.0.0.1", "universe": 1, "cid": "not-a-uuid"})",
             kProfile, ""),
         "room.json: output \"room\": field \"cid\": needs a UUID"},
        {patchWith(kOutput, R"({"name": "par", "channels": ["dimmer", "colour"]})", ""),
         "room.json: profile \"par\": field \"channels\": unknown role \"colour\""},
        {patchWith(kOutput, R"({"name": "par", "channels": []})", ""),
         "room.json: profile \"par\": field \"channels\": needs a list of 1 to 512 channels"},
        {patchWith(kOutput, R"({"name": "fog", "channels": ["switch"], "max-on-seconds": -1})", ""),
         "room.json: profile \"fog\": field \"max-on-seconds\": -1 is outside 0..86400"},
        {patchWith(kOutput, R"({"name": "fog", "channels": ["switch"], "cool-down-seconds": 5})",
                   ""),
         "room.json: profile \"fog\": field \"cool-down-seconds\": needs \"max-on-seconds\""},
        {patchWith(kOutput, R"({"name": "fan", "channels": ["level"], "lead-seconds": 31})", ""),
         "room.json: profile \"fan\": field \"lead-seconds\": 31 is outside -5..30"},
        {patchWith(kOutput, kProfile, fixtureText(", \"lead-seconds\": -5.5")),
         "room.json: fixture \"par-left\": field \"lead-seconds\": -5.5 is outside -5..30"},
        {patchWith(kOutput, kProfile, fixtureText(", \"lead-seconds\": \"1.5\"")),
         "room.json: fixture \"par-left\": field \"lead-seconds\": needs a number"},
        {patchWith(
             kOutput,
             R"({"name": "par", "channels": [{"role": "strobe", "values": [10, 250], "hz": [0, 20]}]})",
             ""),
         "room.json: profile \"par\": field \"channels\": channel: field \"hz\": needs a slowest "
         "frequency above 0 and a fastest above it"},
        {patchWith(
             kOutput,
             R"({"name": "par", "channels": [{"role": "strobe", "values": [10, 250], "hz": [1, 61]}]})",
             ""),
         "room.json: profile \"par\": field \"channels\": channel: field \"hz\": [1,61] is outside "
         "0..60"},
        {patchWith(kOutput,
                   R"({"name": "par", "channels": [{"role": "strobe", "values": [10, 250]}]})", ""),
         "room.json: profile \"par\": field \"channels\": channel: the field \"hz\" is missing"},
        {patchWith(kOutput, R"({"name": "par", "channels": [{"role": "dimmer", "hz": [1, 20]}]})",
                   ""),
         "room.json: profile \"par\": field \"channels\": channel: only a strobe channel has "
         "\"values\" and \"hz\""},
        {patchWith(
             R"({"name": "room", "protocol": "e131", "destination": "127.0.0.1", "universe": 1, "sync-universe": 9})",
             kProfile, ""),
         "room.json: output \"room\": field \"sync-universe\": universe 9 is no e131 output's "
         "universe"},
        {patchWith(
             std::string(kOutput) +
                 R"(, {"name": "node", "protocol": "artnet", "destination": "127.0.0.1", "universe": 2, "sync-universe": 1})",
             kProfile, ""),
         "room.json: output \"node\": field \"sync-universe\": universe 1 is no artnet output's "
         "universe"},
        {patchWith(
             R"({"name": "room", "protocol": "e131", "destination": "127.0.0.1", "universe": 1, "sync-universe": 0})",
             kProfile, ""),
         "room.json: output \"room\": field \"sync-universe\": 0 is outside 1..63999"},
        {patchWith(kOutput, kProfile, fixtureText(", \"adress\": 3")),
         "room.json: fixture \"par-left\": unknown field \"adress\""},
        {patchWith(kOutput, kProfile, fixtureText("", 510)),
         "room.json: fixture \"par-left\": field \"address\": its 4 channels from 510 run past "
         "channel 512"},
        {patchWith(kOutput, kProfile, fixtureText("", 0)),
         "room.json: fixture \"par-left\": field \"address\": 0 is outside 1..512"},
        {patchWith(
             kOutput, kProfile,
             R"({"name": "x", "kind": "smoke", "output": "room", "profile": "par", "address": 1})"),
         "room.json: fixture \"x\": field \"kind\": unknown kind \"smoke\""},
        {patchWith(
             kOutput, kProfile,
             R"({"name": "x", "kind": "fog", "output": "hall", "profile": "par", "address": 1})"),
         "room.json: fixture \"x\": field \"output\": no output is called \"hall\""},
        {patchWith(
             kOutput, kProfile,
             R"({"name": "x", "kind": "fog", "output": "room", "profile": "fan", "address": 1})"),
         "room.json: fixture \"x\": field \"profile\": no profile is called \"fan\""},
        {patchWith(
             kOutput, kProfile,
             R"({"name": "x", "kind": "fog", "location": "left:top", "output": "room", "profile": "par", "address": 1})"),
         "room.json: fixture \"x\": field \"location\": needs three parts"},
        {patchWith(kOutput, kProfile, fixture + "," + fixtureText("", 9)),
         "room.json: two fixtures are called \"par-left\""},
        {patchWith(
             kOutput, kProfile,
             fixture +
                 R"(, {"name": "par-right", "kind": "light", "output": "room", "profile": "par", "address": 4})"),
         "room.json: fixture \"par-right\": channel 4 of output \"room\" is already fixture "
         "\"par-left\"'s"},
    };
    for (const Case& c : cases) {
        Patch patch;
        patch.outputs.resize(7);  // left as it was on failure
        std::string error;
        EXPECT_FALSE(parsePatch(c.text, "room.json", patch, error)) << c.text;
        EXPECT_EQ(error.substr(0, c.message.size()), c.message) << c.text;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
        EXPECT_EQ(patch.outputs.size(), 7u);
    }
}

// Names the patch gives (and the file's own name) are shown with their control characters
// escaped: a name can neither break the message's line nor drive the terminal.
TEST(PatchReaderTest, ControlCharactersInNamesAreShownEscaped) {
    const std::string output =
        "{\"name\": \"room\\u001b]0;owned\\u0007\\n\\u009b2J\", \"protocol\": \"dmx\", "
        "\"destination\": \"127.0.0.1\", \"universe\": 1}";
    Patch patch;
    std::string error;
    EXPECT_FALSE(parsePatch(patchWith(output, kProfile, ""), "a\x1b[2Jb.json", patch, error));
    EXPECT_EQ(error,
              "a\\x1b[2Jb.json: output \"room\\x1b]0;owned\\x07\\n\\u009b2J\": field "
              "\"protocol\": \"dmx\" is neither \"e131\" nor \"artnet\"");
}

std::string outputsText(std::size_t count) {
    std::string outputs;
    for (std::size_t i = 0; i < count; ++i) {
        outputs += std::string(i == 0 ? "" : ",") + R"({"name": "u)" + std::to_string(i) +
                   R"(", "protocol": "e131", "destination": "127.0.0.1", "universe": )" +
                   std::to_string(i + 1) + "}";
    }
    return outputs;
}

TEST(PatchReaderTest, AtMost256OutputsAreTaken) {
    Patch patch;
    std::string error;
    EXPECT_TRUE(parsePatch(patchWith(outputsText(256), kProfile, ""), "room.json", patch, error))
        << error;
    EXPECT_EQ(patch.outputs.size(), 256u);
    EXPECT_FALSE(parsePatch(patchWith(outputsText(257), kProfile, ""), "room.json", patch, error));
    EXPECT_EQ(error,
              "room.json: \"outputs\" holds 257 outputs, more than the 256 the driver sends");
}

// A duplicate is found wherever it is in a long list (the names are checked through one index;
// bench/room measures that reading stays linear in the length of the lists).
TEST(PatchReaderTest, ADuplicateAtTheEndOfALongListIsFound) {
    std::string profiles;
    for (int i = 0; i < 20000; ++i) {
        profiles += R"({"name": "p)" + std::to_string(i) + R"(", "channels": ["dimmer"]},)";
    }
    profiles += R"({"name": "p0", "channels": ["dimmer"]})";
    Patch patch;
    std::string error;
    EXPECT_FALSE(parsePatch(patchWith(kOutput, profiles, ""), "room.json", patch, error));
    EXPECT_EQ(error, "room.json: two profiles are called \"p0\"");
}

// What is not a small regular file is refused with its reason, and never waited on (a FIFO is
// in tests/room/posix).
TEST(PatchReaderTest, OnlyARegularFileOfAtMost4MiBIsRead) {
    immersa::test::TempDirectory dir;
    const std::string valid = patchWith(kOutput, kProfile, fixtureText());
    const std::string large = dir.write("large.json", valid);
    std::filesystem::resize_file(large, kMaxPatchBytes + 1);  // sparse: no 4 MiB written
    const std::string limit =
        dir.write("limit.json", valid + std::string(kMaxPatchBytes - valid.size(), ' '));
    std::filesystem::create_directory(dir.path() + "/folder.json");
    struct Case {
        std::string path;
        std::string message;  // empty: read
    };
    const Case cases[] = {
        {dir.path() + "/missing.json", "cannot open the patch file: "},
        {dir.path() + "/folder.json", "the patch is not a regular file"},
        {large, "the patch file holds 4194305 bytes, more than the 4194304 a patch may have"},
        {limit, ""},
    };
    for (const Case& c : cases) {
        Patch patch;
        std::string error;
        EXPECT_EQ(readPatchFile(c.path, patch, error), c.message.empty()) << c.path << error;
        if (!c.message.empty()) {
            EXPECT_EQ(error.substr(0, c.path.size() + 2 + c.message.size()),
                      c.path + ": " + c.message);
        }
    }
}

}  // namespace
}  // namespace room
