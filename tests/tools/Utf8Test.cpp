// The UTF-8 check behind the tool's JSON and SVG text, over the forms a checker gets wrong, and
// both writers on a file name that is not UTF-8.
#include "text/Utf8.h"

#include "support/ProcessRun.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

using immersa::tool::utf8SequenceLength;

TEST(Utf8SequenceLength, ValidSequencesHaveTheirLengthAndBrokenOnesNone) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t length;
    };
    const Case cases[] = {
        {"ASCII", "a", 1},
        {"two bytes, lowest", "\xC2\x80", 2},
        {"three bytes, euro sign", "\xE2\x82\xAC", 3},
        {"three bytes, last before surrogates", "\xED\x9F\xBF", 3},
        {"four bytes, highest code point", "\xF4\x8F\xBF\xBF", 4},
        {"stray continuation byte", "\x80", 0},
        {"overlong two bytes", "\xC0\xAF", 0},
        {"overlong three bytes", "\xE0\x80\xAF", 0},
        {"overlong four bytes", "\xF0\x80\x80\xAF", 0},
        {"surrogate", "\xED\xA0\x80", 0},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 0},
        {"lead byte never used", "\xF5\x80\x80\x80", 0},
        {"cut short by the end", "\xE2\x82", 0},
        {"continuation missing", "\xE2\x28\xA1", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8SequenceLength(c.text, 0), c.length) << c.name;
        // the same sequence after other text
        EXPECT_EQ(utf8SequenceLength("ab" + c.text, 2), c.length) << c.name << " after text";
    }
}

TEST(Utf8SequenceLength, AFileNameThatIsNotUtf8BecomesReplacementCharactersInJsonAndSvg) {
    immersa::test::TempDirectory folder;
    std::ifstream source(std::string(IMMERSA_TEST_DATA_DIR) + "/sem/wind-basic.xml",
                         std::ios::binary);
    const std::string description((std::istreambuf_iterator<char>(source)),
                                  std::istreambuf_iterator<char>());
    const std::string path = folder.write("wind\xFF.xml", description);

    const auto json = immersa::test::runProcess({IMMERSA_TOOL_PATH, "inspect", "--json", path});
    EXPECT_EQ(json.exitStatus, 0) << json.err;
    EXPECT_NE(json.out.find("wind\\ufffd.xml\""), std::string::npos) << json.out;

    const std::string plot = folder.path() + "/plot.svg";
    const auto svg =
        immersa::test::runProcess({IMMERSA_TOOL_PATH, "analyze", "--plot", plot, path});
    EXPECT_EQ(svg.exitStatus, 0) << svg.err;
    EXPECT_NE(immersa::test::readFileBytes(plot).find("wind\xEF\xBF\xBD.xml"), std::string::npos);
}

}  // namespace
