// The inventory screens in the norvo program, driven headless by the shipped script: a pick-up
// dragged off the ground, a quantity of the storage box's cloth taken and put back.
#include <gtest/gtest.h>

#include <string>

#include "../support/program_run.h"
#include "../support/test_data.h"
#include "inventory_run.h"

namespace norvo::testing {
namespace {

TEST(InventoryProgram, TheScriptDragsFromTheGroundAndTradesWithTheBox) {
  TestData data;
  const ProgramRun r = RunNorvo(std::string("--headless ") + kInventoryArgs + " --prefs " + data.path("p.db") +
                                " --input " + kInventoryScript);
  ASSERT_EQ(r.code, 0) << r.out;
  ExpectTheInventoryScriptsMoves(r.out);
}

}  // namespace
}  // namespace norvo::testing
