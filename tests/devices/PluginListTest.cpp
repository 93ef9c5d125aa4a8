// Reading "plugins.csv": fields, pairs and enable flags, with the quirks real lists have.
#include "devices/PluginLoader.h"

#include <gtest/gtest.h>

namespace immersa {
namespace {

using Entries = std::vector<std::pair<std::string, bool>>;

Entries entriesOf(const std::string& bytes) {
    Entries result;
    for (const PluginListEntry& entry : parsePluginList(bytes)) {
        result.emplace_back(entry.fileName, entry.enabled);
    }
    return result;
}

TEST(PluginList, FieldsPairUpAcrossLinesJoinedWithNothingBetweenThem) {
    struct Case {
        const char* name;
        std::string bytes;
        Entries expected;
    };
    const Case cases[] = {
        {"one line", "glowpane.so;1;", {{"glowpane.so", true}}},
        {"LF between pairs", "a.so;1;\nb.so;0;", {{"a.so", true}, {"b.so", false}}},
        // lists written on Windows: a CR right before an LF goes with it
        {"CR LF between pairs", "a.so;1;\r\nb.so;0;\r\n", {{"a.so", true}, {"b.so", false}}},
        {"CR LF pairs without trailing semicolon", "a.so;1\r\nb.so;1\r\n", {{"a.so", true}}},
        {"CR CR LF keeps the first CR", "a.so;1;\r\r\nb.so;1;", {{"a.so", true}, {"\rb.so", true}}},
        {"a CR elsewhere stays", "a.so;1;\rb.so;1;\r", {{"a.so", true}, {"\rb.so", true}}},
        // without the trailing ";" the lines run together: the flag field is 1b.so
        {"pairs without trailing semicolon", "a.so;1\nb.so;1", {{"a.so", true}}},
        {"empty fields are skipped", ";;a.so;;1;;;b.so;;;0", {{"a.so", true}, {"b.so", false}}},
        {"lone last field", "a.so;1;b.so", {{"a.so", true}}},
        {"nothing", "", {}},
        {"only separators", ";;;\n;", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(entriesOf(c.bytes), c.expected) << c.name;
    }
}

TEST(PluginList, AnEntryIsEnabledOnlyWhenItsFlagReadsAsExactlyOne) {
    const std::pair<const char*, bool> flags[] = {
        {"1", true},   {"01", true},     {" 1", true},   {"1.5", true},   {"+1", true},
        {"\r1", true}, {"1 # on", true}, {"2", false},   {"0", false},    {"-1", false},
        {"11", false}, {"yes", false},   {"one", false}, {"\x01", false},
    };
    for (const auto& [flag, enabled] : flags) {
        const Entries entries = entriesOf(std::string("x.so;") + flag + ";");
        ASSERT_EQ(entries.size(), 1u) << flag;
        EXPECT_EQ(entries[0].second, enabled) << '"' << flag << '"';
    }
}

TEST(PluginList, OnlyPlainFileNamesNameAPlugin) {
    const std::pair<const char*, bool> names[] = {
        {"glowpane.so", true}, {"..so", true},       {"a..b.so", true}, {"-x.so", true},
        {"", false},           {".", false},         {"..", false},     {"../evil.so", false},
        {"sub/a.so", false},   {"/abs/a.so", false}, {"a.so/", false},  {"..\\evil.dll", false},
        {"C:\\x.dll", false},  {"a/../a.so", false},
    };
    for (const auto& [name, plain] : names) {
        EXPECT_EQ(isPlainFileName(name), plain) << '"' << name << '"';
    }
    EXPECT_FALSE(isPlainFileName(std::string("a.so\0/../../evil.so", 19)));
}

}  // namespace
}  // namespace immersa
