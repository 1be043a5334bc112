// The copy's rules for a path: where a target lies, and that 259 characters fit while 260 do not.
#include <gtest/gtest.h>

#include <string>

#include "core/tree_rules.h"

namespace {

TEST(TreeRules, TargetPathAddsABackslashEvenAfterOne) {
    EXPECT_EQ(TargetPath("C:\\Book", "a.txt"), "C:\\Book\\a.txt");
    EXPECT_EQ(TargetPath("C:\\Book\\", "a.txt"), "C:\\Book\\\\a.txt");
}

TEST(TreeRules, APathOf259CharactersFitsAndOneOf260DoesNot) {
    EXPECT_TRUE(FitsInAPath(std::string(259, 'a')));
    EXPECT_FALSE(FitsInAPath(std::string(260, 'a')));
    EXPECT_TRUE(FitsInAPath(""));
}

}  // namespace
