// Which fixture an effect reaches: location terms read in both forms and matched part by part.
#include "Location.h"

#include <gtest/gtest.h>

#include <vector>

namespace room {
namespace {

const std::string ns = "urn:mpeg:mpeg-v:01-SI-LocationCS-NS";

Location parsed(const std::string& text) {
    Location location;
    EXPECT_TRUE(parseLocation(text, location)) << text;
    return location;
}

TEST(LocationTest, MatchesPartByPartWithStarsOnEitherSide) {
    struct Case {
        std::string effect;
        std::string fixture;
        bool matches;
    };
    const Case cases[] = {
        {ns + ":left:top:front", "left:*:front", true},
        {ns + ":left:top:front", "left:middle:front", false},
        {ns + ":right:top:front", "left:*:*", false},
        {ns + ":center:*:front", "center:bottom:front", true},
        {ns + ":center:*:front", "center:bottom:back", false},
        {ns + ":*", "right:top:back", true},
        {"", "right:top:back", true},
        {"*", "centerleft:middle:midway", true},
        {"left:top:front", "*", true},
        {ns + ":centerleft:*:front", "left:*:front", false},  // no part is a prefix of another
    };
    for (const Case& c : cases) {
        EXPECT_EQ(locationsMatch(parsed(c.effect), parsed(c.fixture)), c.matches)
            << c.effect << " on " << c.fixture;
    }
}

TEST(LocationTest, RefusesTermsWithoutThreePartsAndLeavesTheLocationAsItWas) {
    for (const std::string& text :
         std::vector<std::string>{"left:top", "left:top:front:more", "left::front",
                                  ns + "left:top:front", ns + ":left:top", ":left:top:front"}) {
        Location location = parsed("right:top:back");
        EXPECT_FALSE(parseLocation(text, location)) << text;
        EXPECT_EQ(location.parts[0], "right") << text;
    }
}

}  // namespace
}  // namespace room
