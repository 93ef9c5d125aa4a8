// The two entry points of the SEM reader agree, reads on several threads do not disturb each
// other, and the reader leaves libxml2 usable for a host that uses it too.
#include "description/SemReader.h"

#include "support/OutputCapture.h"
#include "support/SemText.h"
#include "support/TempDirectory.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace immersa {
namespace {

struct Effect {
    std::int32_t kind;
    double time;
    std::map<std::string, std::string> attributes;
    bool operator==(const Effect& other) const {
        return kind == other.kind && time == other.time && attributes == other.attributes;
    }
};

std::vector<Effect> valuesOf(const EffectList& effects) {
    std::vector<Effect> values;
    for (const auto& effect : effects) {
        values.push_back({effect->kind, effect->time, effect->attributes});
    }
    return values;
}

std::vector<std::string> documentsIn(const std::string& folder) {
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".xml") {
            paths.push_back(entry.path().string());
        }
    }
    return paths;
}

TEST(SemSources, FileAndTheSameBytesInMemoryGiveTheSameEffects) {
    std::vector<std::string> paths = documentsIn(IMMERSA_TEST_DATA_DIR "/sem");
    for (const std::string& example : documentsIn(IMMERSA_EXAMPLES_DIR)) {
        paths.push_back(example);
    }
    ASSERT_GE(paths.size(), 4u);
    for (const std::string& path : paths) {
        test::StderrCapture quiet;  // some fixtures are broken on purpose
        SemDocument fromFile;
        SemDocument fromMemory;
        const EffectList fileEffects = readSemFile(fromFile, path.c_str());
        const EffectList memoryEffects = readSemBuffer(fromMemory, test::readFileBytes(path));
        quiet.text();
        EXPECT_EQ(valuesOf(fileEffects), valuesOf(memoryEffects)) << path;
        EXPECT_EQ(fromFile.timeScale, fromMemory.timeScale) << path;
        EXPECT_EQ(fromFile.autoColor, fromMemory.autoColor) << path;
    }
}

std::string manyEffects(int count) {
    std::string body;
    for (int i = count; i > 0; --i) {
        body += "<sedl:Effect xsi:type=\"sev:WindType\" si:pts=\"" + std::to_string(i * 10) +
                "\" intensity-value=\"" + std::to_string(i % 100) + "\"/>\n";
    }
    return test::semDocument("si:timeScale=\"100\"", body);
}

TEST(SemSources, TwoReadsOnTwoThreadsAtOnceGiveWhatEachGivesAlone) {
    const std::string first = manyEffects(2000);
    const std::string second = manyEffects(1500);
    SemDocument aloneDoc;
    const std::vector<Effect> firstAlone = valuesOf(readSemBuffer(aloneDoc, first));
    SemDocument secondDoc;
    const std::vector<Effect> secondAlone = valuesOf(readSemBuffer(secondDoc, second));

    test::TempDirectory dir;
    const std::string secondPath = dir.write("second.xml", second);
    std::vector<Effect> firstTogether;
    std::vector<Effect> secondTogether;
    std::thread memoryReader([&] {
        for (int round = 0; round < 5; ++round) {
            SemDocument doc;
            firstTogether = valuesOf(readSemBuffer(doc, first));
        }
    });
    std::thread fileReader([&] {
        for (int round = 0; round < 5; ++round) {
            SemDocument doc;
            secondTogether = valuesOf(readSemFile(doc, secondPath.c_str()));
        }
    });
    memoryReader.join();
    fileReader.join();
    EXPECT_EQ(firstTogether.size(), 2000u);
    EXPECT_EQ(firstTogether, firstAlone);
    EXPECT_EQ(secondTogether, secondAlone);
}

// Effects whose attributes differ in number, names and length from one to the next, some of them
// long enough to live outside the string.
std::string unevenEffects() {
    const char* const attributes[] = {
        "",
        " intensity-value=\"3\"",
        " activate=\"true\" duration=\"250\" location=\"urn:mpeg:mpeg-v:01-SI-LocationCS-NS:"
        "center:*:front\"",
        " a=\"1\" b=\"2\" c=\"3\" d=\"4\" e=\"5\" f=\"6\" g=\"a value of more than fifteen"
        " characters\"",
        " location=\"left\" fade=\"50\"",
    };
    std::string body;
    for (int i = 0; i < 40; ++i) {
        body +=
            "<sedl:Effect xsi:type=\"sev:" + std::string(i % 3 == 0 ? "LightType" : "WindType") +
            "\" si:pts=\"" + std::to_string(i * 7 % 50) + "\"" + attributes[i * i % 5] + "/>\n";
    }
    return test::semDocument("si:timeScale=\"100\"", body);
}

// What a driver may have done to the entries it was handed: played them all, and changed every
// other one.
EffectList playedAndChanged(EffectList effects) {
    for (std::size_t i = 0; i < effects.size(); ++i) {
        EffectEntry& effect = *effects[i];
        effect.lastPlayed = 4.5;
        if (i % 2 == 1) {
            effect.kind = EffectKind::Fog;
            effect.time = 99.0;
            effect.setAttribute("left-by-a-driver", "a value of more than fifteen characters");
        }
    }
    return effects;
}

TEST(SemSources, AReadBuiltFromTheEntriesOfAnotherListGivesWhatAFreshReadGives) {
    std::vector<std::string> documents{unevenEffects()};
    for (const std::string& path : documentsIn(IMMERSA_TEST_DATA_DIR "/sem")) {
        documents.push_back(test::readFileBytes(path));
    }
    for (const std::string& path : documentsIn(IMMERSA_EXAMPLES_DIR)) {
        documents.push_back(test::readFileBytes(path));
    }
    test::StderrCapture quiet;  // some fixtures are broken on purpose
    const auto freshRead = [](const std::string& text) {
        SemDocument doc;
        return readSemBuffer(doc, text);
    };
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const std::vector<Effect> fresh = valuesOf(freshRead(documents[i]));
        // the entries of every other document in turn, and of this one
        for (std::size_t other = 0; other < documents.size(); ++other) {
            SemDocument doc;
            doc.spares = SpareEntries(playedAndChanged(freshRead(documents[other])));
            const std::size_t spareCount = doc.spares.size();
            const EffectList built = readSemBuffer(doc, documents[i]);
            EXPECT_EQ(valuesOf(built), fresh) << "document " << i << " on spares of " << other;
            for (const auto& effect : built) {
                EXPECT_EQ(effect->lastPlayed, -1.0);
            }
            // one spare per effect, as far as they go
            EXPECT_EQ(doc.spares.size(), spareCount - std::min(spareCount, fresh.size()));
        }
    }
    quiet.text();
}

TEST(SemSources, HostsOwnLibxml2DocumentOutlivesAndFollowsAReadOfOurs) {
    const std::string playlist = "<playlist><item src=\"film.mp4\"/></playlist>";
    xmlDocPtr hostDoc =
        xmlReadMemory(playlist.data(), static_cast<int>(playlist.size()), nullptr, nullptr, 0);
    ASSERT_NE(hostDoc, nullptr);

    SemDocument doc;
    const EffectList effects =
        readSemBuffer(doc, test::semDocument("", "<sedl:Effect si:pts=\"1\"/>"));
    EXPECT_EQ(effects.size(), 1u);

    // The host's document, and libxml2 itself, are still in working order.
    const xmlNode* root = xmlDocGetRootElement(hostDoc);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "playlist");
    EXPECT_STREQ(reinterpret_cast<const char*>(root->children->name), "item");
    xmlFreeDoc(hostDoc);
    xmlDocPtr nextDoc =
        xmlReadMemory(playlist.data(), static_cast<int>(playlist.size()), nullptr, nullptr, 0);
    EXPECT_NE(nextDoc, nullptr);
    xmlFreeDoc(nextDoc);
}

}  // namespace
}  // namespace immersa
