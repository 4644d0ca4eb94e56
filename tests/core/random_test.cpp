// Seeded random numbers: range rules and identifiers.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "engine/core/random.h"

using namespace engine;

// Draws many numbers from the static generator and checks their limits: the integer range leaves
// out its upper end, the float range may return both.
TEST(Random, IntegerRangeExcludesMaxFloatRangeIncludesBoth) {
  Random::InitState(7);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) seen.insert(Random::Range(0, 3));
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
  EXPECT_EQ(Random::Range(5, 5), 5);
  // An empty or reversed integer range gives back its first argument.
  EXPECT_EQ(Random::Range(5, 2), 5);
  for (int i = 0; i < 2000; ++i) {
    float f = Random::Range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
  }
  EXPECT_LE(Random::insideUnitSphere().sqrMagnitude(), 1.0f);
}

TEST(Random, SameSeedSameSequenceAndVersion4Guids) {
  Random::InitState(42);
  int a = Random::Range(0, 1000000);
  std::string g1 = Random::NewGuid();
  // Seeding again must also rewind the identifiers, since they draw from the same sequence.
  Random::InitState(42);
  EXPECT_EQ(Random::Range(0, 1000000), a);
  EXPECT_EQ(Random::NewGuid(), g1);
  // The fixed 4 marks the version, and one of 8, 9, a or b marks the variant.
  std::regex v4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  std::set<std::string> ids;
  for (int i = 0; i < 100; ++i) {
    std::string g = Random::NewGuid();
    EXPECT_TRUE(std::regex_match(g, v4)) << g;
    ids.insert(g);
  }
  EXPECT_EQ(ids.size(), 100u);
}
