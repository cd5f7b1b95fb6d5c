// The inventory screens in a real window under Xvfb, driven by the same script as headless: the
// drawn screens take the same pointer and make the same moves.
#include <gtest/gtest.h>

#include <string>

#include "../support/program_run.h"
#include "../support/test_data.h"
#include "inventory_run.h"

namespace norvo::testing {
namespace {

TEST(InventoryWindow, TheScriptDragsFromTheGroundAndTradesWithTheBox) {
  TestData data;
  // The GL driver's own allocations outlive the leak check; addresses are still checked.
  const ProgramRun r = RunProgram("xvfb-run", "-a -s '-screen 0 1280x720x24' " + NorvoProgram() + " " + kInventoryArgs +
                                                  " --prefs " + data.path("p.db") + " --input " + kInventoryScript,
                                  "ASAN_OPTIONS=detect_leaks=0");
  ASSERT_EQ(r.code, 0) << r.out;
  ExpectTheInventoryScriptsMoves(r.out);
}

}  // namespace
}  // namespace norvo::testing
