// Facades on several threads at once, each used from its own thread: created and destroyed,
// loading (a 20,000-effect description beside small ones loaded again and again), playing and
// taking frames for direct and threaded automatic colour, all through the one device registry.
// Meant for the ThreadSanitizer build, which stops at the first race; the other builds catch
// the crashes such races lead to.
#include "FacadeFixture.h"

#include "support/SemText.h"
#include "support/TempDirectory.h"

#include <atomic>
#include <functional>
#include <ostream>
#include <set>
#include <thread>
#include <vector>

namespace immersa::test {
namespace {

struct PluginSetup {
    const char* name;
    std::vector<std::string> drivers;
    std::string pluginList;
};

void PrintTo(const PluginSetup& setup, std::ostream* out) {
    *out << setup.name;
}

class ConcurrentFacades : public FacadeFixture, public testing::WithParamInterface<PluginSetup> {
  protected:
    void SetUp() override { install(GetParam().drivers, GetParam().pluginList); }

    // Wind effects, one every tenth of a second, each with the attributes a real one carries.
    std::string largeDescription(int count) {
        std::string body;
        body.reserve(static_cast<std::size_t>(count) * 200);
        for (int i = 0; i < count; ++i) {
            body += "<sedl:Effect xsi:type=\"sev:WindType\" si:pts=\"" + std::to_string(i) +
                    "\" activate=\"true\" intensity-value=\"" + std::to_string(i % 100) +
                    "\" intensity-range=\"0 100\" duration=\"5\" "
                    "location=\"urn:mpeg:mpeg-v:01-SI-LocationCS-NS:center:*:front\"/>\n";
        }
        return files.write("large.xml", semDocument("si:timeScale=\"10\"", body));
    }

    TempDirectory files;
};

// Runs every job on a thread of its own, started together, and waits for all of them.
void runTogether(const std::vector<std::function<void()>>& jobs) {
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (const auto& job : jobs) {
        threads.emplace_back([&go, &job] {
            while (!go.load()) {
                std::this_thread::yield();
            }
            job();
        });
    }
    go = true;
    for (std::thread& thread : threads) {
        thread.join();
    }
}

TEST_P(ConcurrentFacades, LoadPlayAndTakeFramesOnSeveralThreadsAtOnce) {
    const std::string large = largeDescription(20000);
    const std::string storm = kExamples + "/storm-scene.xml";
    const std::string sunset = kExamples + "/sunset-autocolor.xml";
    // Where each description ends; a facade on its own sees one of these at any time.
    std::set<double> ends;
    {
        auto alone = makeFacade();
        for (const std::string& path : {large, storm, sunset}) {
            ASSERT_EQ(alone->loadSEMFromDisk(path.c_str()), 0);
            ends.insert(alone->getEffectsEndTime());
        }
    }
    ASSERT_EQ(ends.size(), 3u);
    std::atomic<int> unknownEnds{0};
    // Thousands of lines would only slow the drivers down; they still read every entry.
    ScopedEnvironment quietJournal = ScopedEnvironment::unset("IMMERSA_PROBE_JOURNAL");
    std::atomic<int> failedLoads{0};
    std::atomic<int> unsampledFrames{0};
    std::atomic<int> playedTicks{0};
    const auto load = [&](Immersa& facade, const std::string& path) {
        failedLoads += facade.loadSEMFromDisk(path.c_str()) == 0 ? 0 : 1;
    };
    const auto play = [&](Immersa& facade, int ticks) {
        for (int tick = 0; tick < ticks; ++tick) {
            playedTicks += facade.playEffectAtTimeAbs(tick / 10.0) ? 1 : 0;
        }
    };
    const auto colourJob = [&](bool threaded) {
        return [&, threaded] {
            Immersa facade(threaded, false, true, 64, 36);
            std::vector<unsigned char> frame(64 * 36 * 3, 120);
            for (int round = 0; round < 10; ++round) {
                load(facade, sunset);
                for (int tick = 0; tick < 10; ++tick) {
                    frame[static_cast<std::size_t>(round * 10 + tick) % frame.size()] += 41;
                    const int result = facade.lightFromPicture(frame.data(), 256);
                    // direct: sampled at once; threaded: queued, or dropped while one is busy
                    unsampledFrames +=
                        (threaded ? result == 5 || result == 4 : result == 1) ? 0 : 1;
                    facade.playEffectAtTimeAbs(tick / 10.0);
                }
            }
        };
    };
    StdoutCapture quiet;
    runTogether({
        [&] {
            Immersa facade(false, false, false, 640, 360);
            for (int round = 0; round < 3; ++round) {
                load(facade, large);
                play(facade, 30);
                // the drivers hold whichever list a facade handed them last
                unknownEnds += ends.count(facade.getEffectsEndTime()) == 1 ? 0 : 1;
            }
        },
        [&] {
            Immersa facade(false, false, false, 640, 360);
            for (int round = 0; round < 40; ++round) {
                load(facade, storm);
                play(facade, 5);
            }
        },
        [&] {
            // created and destroyed again and again while the others hold the registry
            for (int round = 0; round < 20; ++round) {
                Immersa facade(false, false, false, 640, 360);
                load(facade, round % 2 == 0 ? storm : sunset);
                play(facade, 3);
                facade.setVideoLength(30.0);
                facade.activateDevice(100, round % 2 == 0);
                _pair errors{};
                facade.getDeviceErrorMessages(errors);
            }
        },
        colourJob(false),
        colourJob(true),
    });
    quiet.text();
    EXPECT_EQ(failedLoads.load(), 0);
    EXPECT_EQ(unsampledFrames.load(), 0);
    EXPECT_EQ(unknownEnds.load(), 0);
    if (!GetParam().drivers.empty()) {
        EXPECT_GT(playedTicks.load(), 0);  // some tick found an effect due
    }
    // Every facade is gone: the next one loads the plug-ins afresh and finds nothing loaded.
    auto last = makeFacade();
    EXPECT_EQ(last->getEffectsEndTime(), 0.0);
}

// Two facades with direct automatic colour, one showing a red picture and one a blue one: the
// light driver gets each frame's eight colours together, never a frame half of one and half of
// the other.
class ColourFramesOfTwoFacades : public FacadeFixture {
  protected:
    void SetUp() override { install({"alpha.so"}, "alpha.so;1;"); }
};

TEST_F(ColourFramesOfTwoFacades, ReachADriverWhole) {
    const std::string sunset = kExamples + "/sunset-autocolor.xml";
    const auto frames = [&](unsigned char red, unsigned char blue) {
        return [&, red, blue] {
            Immersa facade(false, false, true, 64, 36);
            facade.loadSEMFromDisk(sunset.c_str());
            std::vector<unsigned char> frame(64 * 36 * 3);
            for (std::size_t i = 0; i < frame.size(); i += 3) {
                frame[i] = red;
                frame[i + 2] = blue;
            }
            for (int i = 0; i < 500; ++i) {
                facade.lightFromPicture(frame.data(), 256);
            }
        };
    };
    {
        StdoutCapture quiet;
        auto holder = makeFacade();  // keeps the plug-ins loaded between the two threads
        runTogether({frames(255, 0), frames(0, 255)});
        quiet.text();
    }
    int completeFrames = 0;
    std::set<std::string> colours;  // of the frame being received
    int regions = 0;
    for (const std::string& line : journal.linesWith("alpha#1 ")) {
        if (line.find(" setColor ") != std::string::npos) {
            colours.insert(line.substr(line.rfind(' ', line.rfind(' ', line.rfind(' ') - 1) - 1)));
            ++regions;
        } else if (line.find(" colorFrameDone") != std::string::npos) {
            EXPECT_EQ(regions, 8);
            EXPECT_EQ(colours.size(), 1u) << "a frame mixed from two pictures";
            completeFrames += regions == 8 && colours.size() == 1 ? 1 : 0;
            colours.clear();
            regions = 0;
        }
    }
    EXPECT_EQ(completeFrames, 1000);
}

INSTANTIATE_TEST_SUITE_P(
    Plugins, ConcurrentFacades,
    testing::Values(PluginSetup{"TestDrivers", {"alpha.so", "beta.so"}, "alpha.so;1;beta.so;1;"},
                    PluginSetup{"EmptyList", {}, ""}),
    [](const testing::TestParamInfo<PluginSetup>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace immersa::test
