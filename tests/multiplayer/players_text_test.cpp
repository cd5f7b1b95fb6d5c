// The players text: what the server writes and what every machine reads back.
#include <gtest/gtest.h>

#include "multiplayer/players_manager.h"

namespace norvo::testing {
namespace {

// The text holds columns, not rows: IDs, teams, scores, Dead values, names, then the team list.
// Readers pair the columns by position, so leaving out the entry with ID -1 has to drop its
// element from each column at once.
TEST(PlayersText, TwoPlayersOfOneTeamWriteTheKnownText) {
  const std::vector<PlayerData> players{{3, 2, "A", 1, "x"}, {7, 0, "A", 0, "y"}, {-1, 5, "B", 5, "ghost"}};
  const std::string text = WritePlayersText(players, {"A"});
  EXPECT_EQ(text, "3,7,|A,A,|2,0,|1,0,|x,y,|A,") << "an entry with ID -1 is left out";

  std::vector<PlayerData> read;
  std::vector<std::string> teams;
  ReadPlayersText(text, read, teams);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[1].ID, 7);
  EXPECT_EQ(read[0].Score, 2);
  EXPECT_EQ(read[0].Dead, 1);
  EXPECT_EQ(read[1].Name, "y");
  // Each element is written with a comma after it, so "A," splits into "A" and "". The ID column
  // skips such an empty element, while the team list keeps it.
  EXPECT_EQ(teams, (std::vector<std::string>{"A", ""})) << "the trailing empty element is a team too";
  EXPECT_EQ(WritePlayersText({}, {}), "|||||");
}

TEST(PlayersText, ABrokenTextReadsAsFarAsItGoes) {
  struct Case {
    const char* text;
    size_t players;
    int firstScore;
    const char* firstName;
  };
  // Six fields are the minimum, and further ones are ignored. In the third case the IDs alone give
  // two players: the score "x" reads as 0, and the second player has no name to read.
  for (const Case& c : {Case{"3,7,|A,A,|2,0,|1,0,|x,y,", 0, 0, ""},  // five fields
                        Case{"", 0, 0, ""},
                        Case{"3,7,|A,|x,|1,|x,|", 2, 0, "x"},           // short lists, a bad number
                        Case{"3,,9,|||||", 2, 0, ""},                   // empty ids are skipped
                        Case{"3|||||||", 1, 0, ""}}) {
    SCOPED_TRACE(c.text);
    std::vector<PlayerData> read;
    std::vector<std::string> teams;
    ReadPlayersText(c.text, read, teams);
    ASSERT_EQ(read.size(), c.players);
    if (!read.empty()) {
      EXPECT_EQ(read[0].ID, 3);
      EXPECT_EQ(read[0].Score, c.firstScore);
      EXPECT_EQ(read[0].Name, c.firstName);
    }
  }
}

TEST(PlayersText, ANameLosesTheSeparatorsThatWouldBreakTheText) {
  EXPECT_EQ(WithoutPlayersSeparators("a|b,c"), "abc");
  std::vector<PlayerData> read;
  std::vector<std::string> teams;
  // Left in, the bars would shift the later fields and the commas would split one name into
  // several.
  ReadPlayersText(WritePlayersText({{1, 0, "", 0, WithoutPlayersSeparators("Ann|,|,")}}, {""}), read, teams);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].Name, "Ann");
}

}  // namespace
}  // namespace norvo::testing
