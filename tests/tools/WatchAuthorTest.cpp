// `immersa watch --author` beside a real, headless mpv: the sidecar is made from the film before
// mpv starts when there is none, and one that exists is replaced only when the user says yes.
#include "support/InstallationFolder.h"
#include "support/ProcessRun.h"
#include "support/TestVideo.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using immersa::test::ProcessResult;
using immersa::test::runProcess;

class WatchAuthor : public testing::Test {
  protected:
    WatchAuthor() {
        folder.addDriver("alpha.so");
        folder.writePluginList("alpha.so;1;");
        film = immersa::test::makeTestVideo(media.path(), "film.mkv", 2);
        sidecar = media.path() + "/film.sem.xml";
    }

    ProcessResult watch(const std::string& answer) {
        return runProcess({IMMERSA_TOOL_PATH, "watch", "--author", film, "--", "--no-config",
                           "--vo=null", "--ao=null"},
                          answer);
    }

    immersa::test::InstallationFolder folder;
    immersa::test::ProbeJournal journal;
    immersa::test::ScopedEnvironment installation{"IMMERSA", folder.path()};
    immersa::test::TempDirectory media;
    std::string film;
    std::string sidecar;
};

TEST_F(WatchAuthor, WithoutASidecarItIsMadeFirstAndPlayed) {
    const ProcessResult run = watch("");
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.out.find("Wrote " + sidecar), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("with " + sidecar), std::string::npos) << run.out;
    EXPECT_NE(immersa::test::readFileBytes(sidecar).find("id=\"auto-light-1\""), std::string::npos);
    EXPECT_FALSE(journal.linesWith("played 0:Light").empty());
}

TEST_F(WatchAuthor, AnExistingSidecarIsReplacedOnlyOnYes) {
    const std::string own =
        media.write("film.sem.xml",
                    "<SEM><Effect type=\"WindType\" pts=\"0\" activate=\"true\" "
                    "intensity-value=\"10\"/></SEM>\n");
    for (const char* answer : {"", "n\n", "no\n"}) {
        const ProcessResult kept = watch(answer);
        EXPECT_EQ(kept.exitStatus, 0) << kept.err;
        EXPECT_NE(
            kept.out.find("Replace it with suggestions made from the film? [y/N] Kept " + sidecar),
            std::string::npos)
            << kept.out;
        EXPECT_EQ(immersa::test::readFileBytes(sidecar), immersa::test::readFileBytes(own));
    }
    const std::string before = immersa::test::readFileBytes(sidecar);
    const ProcessResult replaced = watch("y\n");
    EXPECT_EQ(replaced.exitStatus, 0) << replaced.err;
    const std::string after = immersa::test::readFileBytes(sidecar);
    EXPECT_NE(after, before);
    EXPECT_NE(after.find("auto-light-1"), std::string::npos);
}

TEST_F(WatchAuthor, ADescriptionGivenWithAuthorIsRefused) {
    const ProcessResult run =
        runProcess({IMMERSA_TOOL_PATH, "watch", "--author", film, media.path() + "/other.xml"});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.err.find("--author makes the description beside a video file"), std::string::npos)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(sidecar));
}

}  // namespace
