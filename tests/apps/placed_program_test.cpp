// What players place outlives the program: a run that places a box and a wall and puts a backpack
// into the box leaves them in its store under their identities, and the next run on that store
// stands them where they were, the backpack in the box.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "../support/prefs_file.h"
#include "../support/program_run.h"
#include "../support/test_data.h"

namespace norvo::testing {
namespace {

struct Placements {
  std::string ids, uids, positions, rotations;
  static Placements In(const std::string& path) {
    PrefsFile store(path);
    EXPECT_TRUE(store.ok());
    return {store.value("wastefieldOBJID"), store.value("wastefieldOBJUID"), store.value("wastefieldOBJPOS"),
            store.value("wastefieldOBJROT")};
  }
};

TEST(PlacedProgram, ABoxAndAWallPlacedInOneRunStandAgainInTheNextOnTheSameStoreAndTheBoxKeepsWhatWentIn) {
  TestData data;
  const std::string common = "--headless --fixed-dt 0.02 --scene wastefield --prefs " + data.path("p.db");
  const ProgramRun first = RunNorvo(common + " --size 1280x720 --seconds 9 --input " NORVO_SOURCE_DIR
                                    "/data/input/place-box-and-wall.txt");
  ASSERT_EQ(first.code, 0) << first.out;
  EXPECT_NE(first.out.find("Move to Stock Wooden box (placed)"), std::string::npos) << first.out;
  const Placements placed = Placements::In(data.path("p.db"));
  EXPECT_EQ(placed.ids, "NV18,NV17,") << "the box, then the wall";
  EXPECT_TRUE(std::regex_match(placed.uids, std::regex("([0-9A-F]+-[0-9A-F]+-[0-9A-F]+,){2}"))) << placed.uids;
  EXPECT_TRUE(std::regex_match(placed.positions, std::regex("([-0-9.e]+,[-0-9.e]+,[-0-9.e]+\\|){2}")))
      << placed.positions;
  const std::string boxUid = placed.uids.substr(0, placed.uids.find(','));
  EXPECT_EQ(PrefsFile(data.path("p.db")).value(boxUid), "NV16,|1,|-1,|-1,") << "the backpack, kept under the box";

  const ProgramRun second = RunNorvo(common + " --seconds 5");
  ASSERT_EQ(second.code, 0) << second.out;
  EXPECT_NE(second.out.find("Restored 2 placed objects of wastefield"), std::string::npos) << second.out;
  const Placements again = Placements::In(data.path("p.db"));
  EXPECT_EQ(again.ids, placed.ids);
  EXPECT_EQ(again.uids, placed.uids) << "each kept its identity";
  EXPECT_EQ(again.positions, placed.positions) << "where it stood";
  EXPECT_EQ(again.rotations, placed.rotations);
  // Loaded again, the box saved what it loaded: an empty one would have saved nothing over it.
  EXPECT_EQ(PrefsFile(data.path("p.db")).value(boxUid), "NV16,|1,|-1,|-1,");
}

}  // namespace
}  // namespace norvo::testing
