// The SEM reader: times, modes, attribute rules, sorting and the messages on standard error.
#include "description/SemReader.h"

#include "support/OutputCapture.h"
#include "support/SemText.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace immersa {
namespace {

using test::semDocument;

struct SemRead {
    SemDocument doc;
    EffectList effects;
    std::string errors;  // everything written to standard error during the read
};

SemRead readText(const std::string& xml) {
    SemRead read;
    test::StderrCapture capture;
    read.effects = readSemBuffer(read.doc, xml);
    read.errors = capture.text();
    return read;
}

SemRead readPath(const std::string& path) {
    SemRead read;
    test::StderrCapture capture;
    read.effects = readSemFile(read.doc, path.c_str());
    read.errors = capture.text();
    return read;
}

// A document with a time scale of 100 around body.
SemRead readBody(const std::string& body) {
    return readText(semDocument("si:timeScale=\"100\"", body));
}

std::vector<double> timesOf(const EffectList& effects) {
    std::vector<double> times;
    for (const auto& effect : effects) {
        times.push_back(effect->time);
    }
    return times;
}

TEST(SemReader, WindEffectBecomesKindTimeAndAttributesInSeconds) {
    const SemRead read = readBody(
        "<sedl:Effect xsi:type=\"sev:WindType\" si:pts=\"250\" duration=\"1000\" "
        "intensity-value=\"0.5\"/>");
    ASSERT_EQ(read.effects.size(), 1u);
    const EffectEntry& wind = *read.effects[0];
    EXPECT_EQ(wind.kind, EffectKind::Wind);
    EXPECT_EQ(wind.time, 2.5);
    EXPECT_EQ(wind.lastPlayed, -1.0);
    const std::map<std::string, std::string> expected = {{"duration", "10.0"},
                                                         {"intensity-value", "0.5"}};
    EXPECT_EQ(wind.attributes, expected);
    EXPECT_EQ(read.doc.timeScale, 100);
    EXPECT_FALSE(read.doc.autoColor);
    EXPECT_FALSE(read.doc.current);
    EXPECT_TRUE(read.doc.effects.empty());
    EXPECT_EQ(read.errors, "");
}

TEST(SemReader, TimesAreTicksOverTheTimeScaleRoundedToATenth) {
    const SemRead read = readBody(
        "<sedl:Effect xsi:type=\"sev:LightType\" si:pts=\"25\" fade=\"25\"/>"
        "<sedl:Effect xsi:type=\"sev:LightType\" si:pts=\"14\" fade=\"x\"/>");
    ASSERT_EQ(read.effects.size(), 2u);
    EXPECT_EQ(read.effects[0]->time, 0.1);
    EXPECT_EQ(read.effects[0]->getAttribute("fade"), "0.0");  // non-numeric counts as 0
    EXPECT_EQ(read.effects[1]->time, 0.3);
    EXPECT_EQ(read.effects[1]->getAttribute("fade"), "0.3");
}

TEST(SemReader, WithoutTimeScaleTimesAreSeconds) {
    const SemRead seconds =
        readText(semDocument("", "<sedl:Effect si:pts=\"12\" duration=\"3\"/>"));
    ASSERT_EQ(seconds.effects.size(), 1u);
    EXPECT_EQ(seconds.doc.timeScale, 1);
    EXPECT_EQ(seconds.effects[0]->time, 12.0);
    EXPECT_EQ(seconds.effects[0]->getAttribute("duration"), "3.0");
}

TEST(SemReader, TimeScaleThatIsNotPositiveOrNotANumberRejectsTheDocument) {
    for (const char* scale : {"0", "abc", "", "-1", "-10", "-99999999999"}) {
        const std::string xml = semDocument(std::string("si:timeScale=\"") + scale + "\"",
                                            "<sedl:Effect si:pts=\"25\" activate=\"true\"/>");
        const SemRead fromMemory = readText(xml);
        EXPECT_TRUE(fromMemory.effects.empty()) << scale;
        EXPECT_EQ(
            fromMemory.errors,
            "memory location : timeScale must be a non-zero whole number of ticks per second\n");

        test::TempDirectory dir;
        const std::string path = dir.write("scene.xml", xml);
        const SemRead fromFile = readPath(path);
        EXPECT_TRUE(fromFile.effects.empty()) << scale;
        EXPECT_EQ(fromFile.errors,
                  path + " : timeScale must be a non-zero whole number of ticks per second\n");
    }
}

TEST(SemReader, TypeNamesGiveKindsByTheirLocalPart) {
    // An effect of kind Unknown keeps its type's local name in "effect-type"; known kinds do
    // not carry it.
    struct Case {
        const char* type;
        std::int32_t kind;
        const char* typeName;
    };
    const Case cases[] = {
        {"sev:WindType", EffectKind::Wind, ""},
        {"sev:VibrationType", EffectKind::Vibration, ""},
        {"sev:LightType", EffectKind::Light, ""},
        {"sev:SprayingType", EffectKind::Spraying, ""},
        {"sev:TemperatureType", EffectKind::Temperature, ""},
        {"sev:FogType", EffectKind::Fog, ""},
        {"sev:ScentType", EffectKind::Scent, ""},
        {"LightType", EffectKind::Light, ""},
        {"other:LightType", EffectKind::Light, ""},
        {"sev:lighttype", EffectKind::Unknown, "lighttype"},
        {"a:b:LightType", EffectKind::Unknown, "b:LightType"},  // only the first colon separates
        {"sev:FlashType", EffectKind::Unknown, "FlashType"},
        {"FlashType", EffectKind::Unknown, "FlashType"},
    };
    for (const Case& c : cases) {
        const SemRead read = readBody(std::string("<sedl:Effect xsi:type=\"") + c.type +
                                      "\" color=\"#ff0000\" effect-type=\"mine\"/>");
        ASSERT_EQ(read.effects.size(), 1u) << c.type;
        const EffectEntry& effect = *read.effects[0];
        EXPECT_EQ(effect.kind, c.kind) << c.type;
        // "type" and "pts" are turned into kind and time, never stored
        EXPECT_EQ(effect.getAttribute("color"), "#ff0000") << c.type;
        // the reader's own "effect-type" wins over the document's attribute of that name
        EXPECT_EQ(effect.getAttribute(kEffectTypeAttribute), *c.typeName ? c.typeName : "mine")
            << c.type;
        EXPECT_EQ(effect.attributes.size(), 2u) << c.type;
    }
    const SemRead untyped = readBody("<sedl:Effect activate=\"true\"/>");
    ASSERT_EQ(untyped.effects.size(), 1u);
    EXPECT_EQ(untyped.effects[0]->kind, EffectKind::Unknown);
}

TEST(SemReader, GroupAnchoringGivesTheGroupTimeOnlyInsideAnAnchoredGroup) {
    struct Case {
        const char* name;
        std::string body;
        std::vector<double> times;
    };
    const std::string untimed = "<sedl:Effect activate=\"true\"/>";
    const Case cases[] = {
        {"anchored group",
         "<sedl:GroupOfEffects si:pts=\"900\" si:anchorElement=\"true\">" + untimed +
             "</sedl:GroupOfEffects>",
         {10.0}},
        {"anchor given before pts",
         "<sedl:GroupOfEffects anchorElement=\"true\" pts=\"900\">" + untimed +
             "</sedl:GroupOfEffects>",
         {10.0}},
        {"not anchored",
         "<sedl:GroupOfEffects si:pts=\"900\">" + untimed + "</sedl:GroupOfEffects>",
         {-1.0}},
        {"anchored only by exactly true",
         "<sedl:GroupOfEffects si:pts=\"900\" anchorElement=\"TRUE\">" + untimed +
             "</sedl:GroupOfEffects>",
         {-1.0}},
        {"own time wins",
         "<sedl:GroupOfEffects si:pts=\"900\" anchorElement=\"true\">"
         "<sedl:Effect si:pts=\"180\"/></sedl:GroupOfEffects>",
         {2.0}},
        {"anchored group without pts",
         "<sedl:GroupOfEffects anchorElement=\"true\">" + untimed + "</sedl:GroupOfEffects>",
         {0.0}},
        {"after the group end",
         "<sedl:GroupOfEffects si:pts=\"900\" anchorElement=\"true\">" + untimed +
             "</sedl:GroupOfEffects>" + untimed,
         {-1.0, 10.0}},
        {"after an empty group",
         "<sedl:GroupOfEffects si:pts=\"900\" anchorElement=\"true\"/>" + untimed,
         {-1.0}},
        {"effect's own anchorElement is ignored",
         "<sedl:Effect anchorElement=\"true\" color=\"red\"/>",
         {-1.0}},
    };
    for (const Case& c : cases) {
        const SemRead read = readText(semDocument("si:timeScale=\"90\"", c.body));
        EXPECT_EQ(timesOf(read.effects), c.times) << c.name;
        EXPECT_EQ(read.errors, "") << c.name;
    }
}

TEST(SemReader, GroupAttributesOtherThanTimeAndAnchorDoNotReachItsEffects) {
    const SemRead read = readBody(
        "<sedl:GroupOfEffects si:pts=\"100\" anchorElement=\"true\" duration=\"500\" "
        "intensity-value=\"9\" location=\"somewhere\"><sedl:Effect activate=\"true\"/>"
        "</sedl:GroupOfEffects>");
    ASSERT_EQ(read.effects.size(), 1u);
    const std::map<std::string, std::string> expected = {{"activate", "true"}};
    EXPECT_EQ(read.effects[0]->attributes, expected);
}

TEST(SemReader, AutoExtractionAsksForAutomaticColourOnlyOnALightEffectTypedFirst) {
    struct Case {
        const char* effect;
        bool asks;
    };
    const Case cases[] = {
        {"<sedl:Effect xsi:type=\"sev:LightType\" autoExtraction=\"both\"/>", true},
        {"<sedl:Effect xsi:type=\"sev:LightType\" sev:autoExtraction=\"visual\"/>", true},
        {"<sedl:Effect xsi:type=\"sev:LightType\" autoExtraction=\"audio\"/>", false},
        {"<sedl:Effect xsi:type=\"sev:LightType\" autoExtraction=\"Visual\"/>", false},
        {"<sedl:Effect xsi:type=\"sev:WindType\" autoExtraction=\"visual\"/>", false},
        {"<sedl:Effect autoExtraction=\"visual\" xsi:type=\"sev:LightType\"/>", false},
    };
    for (const Case& c : cases) {
        const SemRead read = readBody(c.effect);
        ASSERT_EQ(read.effects.size(), 1u) << c.effect;
        EXPECT_EQ(read.doc.autoColor, c.asks) << c.effect;
        EXPECT_NE(read.effects[0]->getAttribute("autoExtraction"), "")
            << c.effect;  // always stored
    }
}

TEST(SemReader, ALaterAttributeWithTheSameLocalNameWins) {
    const SemRead prefixedLast = readBody("<sedl:Effect color=\"red\" sev:color=\"blue\"/>");
    const SemRead plainLast = readBody("<sedl:Effect sev:color=\"blue\" color=\"red\"/>");
    ASSERT_EQ(prefixedLast.effects.size(), 1u);
    ASSERT_EQ(plainLast.effects.size(), 1u);
    EXPECT_EQ(prefixedLast.effects[0]->getAttribute("color"), "blue");
    EXPECT_EQ(plainLast.effects[0]->getAttribute("color"), "red");
}

TEST(SemReader, ValuesAreTheBytesLibxml2DeliversWithEntitiesResolved) {
    const SemRead read = readBody(
        "<sedl:Effect location=\"Gr\xC3\xBC"
        "nwald\" color=\"a&amp;b &#x263A;\"/>");
    ASSERT_EQ(read.effects.size(), 1u);
    EXPECT_EQ(read.effects[0]->getAttribute("location"), "Gr\xC3\xBCnwald");
    EXPECT_EQ(read.effects[0]->getAttribute("color"), "a&b \xE2\x98\xBA");
}

TEST(SemReader, EffectsAnywhereAreReadOnceAndOnlyTheirStartTagCounts) {
    const SemRead read = readBody(
        "<!-- a comment --><?processing instruction?>text between elements"
        "<sedl:Effect/>"                    // no attributes: nothing
        "<sedl:Effect xmlns:x=\"urn:x\"/>"  // a declaration is an attribute
        "<sedl:Unknown><sedl:Effect si:pts=\"100\"/></sedl:Unknown>"  // nested in an unknown
                                                                      // element
        "<sedl:Effect si:pts=\"200\"><sedl:Effect/><![CDATA[ignored]]>text</sedl:Effect>");
    EXPECT_EQ(timesOf(read.effects), (std::vector<double>{-1.0, 1.0, 2.0}));
    EXPECT_EQ(read.effects[0]->getAttribute("x"), "urn:x");
    EXPECT_EQ(read.errors, "");
}

TEST(SemReader, EffectsComeBackSortedByTimeWithUntimedOnesFirst) {
    const SemRead read = readBody(
        "<sedl:Effect si:pts=\"500\" color=\"a\"/><sedl:Effect color=\"untimed\"/>"
        "<sedl:Effect si:pts=\"100\" color=\"b\"/><sedl:Effect si:pts=\"300\" color=\"c\"/>");
    EXPECT_EQ(timesOf(read.effects), (std::vector<double>{-1.0, 1.0, 3.0, 5.0}));
}

TEST(SemReader, AMissingFileOrAFolderPrintsUnableToOpenAndReturnsNothing) {
    test::TempDirectory folder;
    for (const std::string& path : {std::string("/nonexistent/immersa/scene.xml"), folder.path()}) {
        const SemRead read = readPath(path);
        EXPECT_TRUE(read.effects.empty()) << path;
        EXPECT_EQ(read.errors, "Unable to open " + path + "\n");
    }
}

TEST(SemReader, DocumentCutOffReturnsTheEffectsBeforeTheCut) {
    const std::string whole = semDocument(
        "si:timeScale=\"100\"",
        "<sedl:Effect si:pts=\"100\"/><sedl:Effect si:pts=\"200\"/><sedl:Effect si:pts=\"300\"/>");
    const std::string cut = whole.substr(0, whole.find("<sedl:Effect si:pts=\"300\"") + 20);

    const SemRead fromMemory = readText(cut);
    EXPECT_EQ(timesOf(fromMemory.effects), (std::vector<double>{1.0, 2.0}));
    // libxml2's own reason first, then the reader's verdict
    EXPECT_EQ(fromMemory.errors.rfind("memory location:", 0), 0u) << fromMemory.errors;
    EXPECT_TRUE(fromMemory.errors.size() > 33 &&
                fromMemory.errors.compare(fromMemory.errors.size() - 33, 33,
                                          "failed to parse file from memory\n") == 0)
        << fromMemory.errors;

    test::TempDirectory dir;
    const std::string path = dir.write("cut.xml", cut);
    const SemRead fromFile = readPath(path);
    EXPECT_EQ(timesOf(fromFile.effects), (std::vector<double>{1.0, 2.0}));
    const std::string verdict = path + " : failed to parse\n";
    ASSERT_GE(fromFile.errors.size(), verdict.size()) << fromFile.errors;
    EXPECT_EQ(fromFile.errors.substr(fromFile.errors.size() - verdict.size()), verdict);
    EXPECT_EQ(fromFile.errors.rfind(path + ":", 0), 0u) << fromFile.errors;
}

// libxml2's limits hold as they did under its streaming reader: nothing is fetched, and every
// effect read before the place where libxml2 gives up is still delivered.
TEST(SemReader, HostileDocumentsStopAtLibxml2sLimitsWithTheEffectsBefore) {
    const std::string laughs =
        "<!ENTITY a \"" + std::string(80, 'a') +
        "\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
        "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">";
    const std::string before = "<Effect pts=\"1\" color=\"before\"/>";
    std::string deep;
    for (int i = 0; i < 300; ++i) {
        deep += "<a>";
    }
    struct Case {
        const char* name;
        std::string xml;
        const char* reason;  // in libxml2's words, on standard error
    };
    const Case cases[] = {
        {"entities expanding a billion-fold in a value",
         "<!DOCTYPE SEM [" + laughs + "]><SEM>" + before +
             "<Effect pts=\"2\" color=\"&f;\"/></SEM>",
         "Detected an entity reference loop"},
        {"entities expanding a billion-fold in text",
         "<!DOCTYPE SEM [" + laughs + "]><SEM>" + before +
             "<p>&f;&f;&f;&f;</p><Effect pts=\"2\"/></SEM>",
         "Detected an entity reference loop"},
        {"an entity loop",
         "<!DOCTYPE SEM [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]><SEM>" + before +
             "<Effect pts=\"2\" color=\"&a;\"/></SEM>",
         "Detected an entity reference loop"},
        {"nesting deeper than 256", "<SEM>" + before + deep + "<Effect pts=\"2\"/></SEM>",
         "Excessive depth in document: 256"},
        {"a value over 10 MB",
         "<SEM>" + before + "<Effect pts=\"2\" color=\"" + std::string(10000001, 'x') +
             "\"/></SEM>",
         "AttValue length too long"},
    };
    for (const Case& c : cases) {
        const SemRead read = readText(c.xml);
        EXPECT_EQ(timesOf(read.effects), (std::vector<double>{1.0})) << c.name;
        EXPECT_NE(read.errors.find(c.reason), std::string::npos) << c.name << ": " << read.errors;
        EXPECT_NE(read.errors.find("failed to parse file from memory\n"), std::string::npos)
            << c.name;
    }
}

TEST(SemReader, ExternalEntitiesAndDtdsAreNeverLoaded) {
    test::TempDirectory dir;
    // Were they loaded, the DTDs would declare "colour" and the entity would bring an effect.
    // file:///tmp/... here, file:///Z:/tmp/... on Windows
    const auto fileUri = [](std::string path) {
        std::replace(path.begin(), path.end(), '\\', '/');
        return (path.front() == '/' ? "file://" : "file:///") + path;
    };
    const std::string dtd = fileUri(dir.write("colours.dtd", "<!ENTITY colour \"from the DTD\">"));
    const std::string secret =
        fileUri(dir.write("secret.xml", "<Effect pts=\"3\" color=\"secret\"/>"));
    const SemRead read =
        readText("<!DOCTYPE SEM SYSTEM \"" + dtd + "\" [<!ENTITY secret SYSTEM \"" + secret +
                 "\"><!ENTITY % outside SYSTEM \"" + dtd +
                 "\"> %outside;]><SEM><Effect pts=\"1\" color=\"[&colour;]\"/>"
                 "&secret;<p>&secret;</p></SEM>");
    ASSERT_EQ(read.effects.size(), 1u) << read.errors;
    EXPECT_EQ(read.effects[0]->getAttribute("color"), "[]");
    EXPECT_EQ(read.errors, "memory location:1: Entity 'colour' not defined\n");
}

TEST(SemReader, ValuesWithEntitiesAndIdsReadAsLibxml2ResolvesAndChecksThem) {
    const SemRead read = readText(
        "<!DOCTYPE SEM [<!ENTITY e \"a&amp;b\"><!ENTITY f \"x&e;y\">"
        "<!ATTLIST Effect id ID #IMPLIED def CDATA \"from the DTD\">]>"
        "<SEM timeScale=\"10\"><Effect id=\"one\" pts=\"10\" color=\"&f;&#38;&lt;\"/>"
        "<Effect id=\"one\" pts=\"20\" xml:id=\"1st\"/>"
        "<Effect id=\"t&e;\"/><Effect id=\"t&e;\"/></SEM>");
    ASSERT_EQ(read.effects.size(), 4u) << read.errors;
    // a default from the DTD is no attribute of the effect
    const std::map<std::string, std::string> first = {{"color", "xa&by&<"}, {"id", "one"}};
    EXPECT_EQ(read.effects[2]->attributes, first);
    EXPECT_EQ(read.effects[3]->getAttribute("id"), "1st");  // the later "id" wins
    EXPECT_EQ(read.effects[0]->getAttribute("id"), "ta&b");
    EXPECT_EQ(read.errors,
              "memory location:1: ID one already defined\n"
              "memory location:1: xml:id : attribute value 1st is not an NCName\n"
              // IDs are registered as the parser gives them, references unresolved
              "memory location:1: ID t&e; already defined\n");
}

TEST(SemReader, EmptyOrGarbageBufferIsAParseFailure) {
    for (const std::string& text :
         {std::string(), std::string("not xml at all"), std::string("\0\0", 2)}) {
        const SemRead read = readText(text);
        EXPECT_TRUE(read.effects.empty());
        const std::string errors = read.errors;
        EXPECT_TRUE(errors.find("failed to parse file from memory\n") != std::string::npos ||
                    errors == "Unable to open memory location\n")
            << errors;
    }
}

}  // namespace
}  // namespace immersa
