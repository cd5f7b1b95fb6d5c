#pragma once
// What the shipped inventory script must leave in a norvo run's output, headless or in a window:
// each move of the drag, the quantity and OK, in the inventory trace and the log, in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvo::testing {

inline const char* kInventoryScript = NORVO_SOURCE_DIR "/data/input/inventory-drag.txt";
inline const char* kInventoryArgs = "--fixed-dt 0.02 --size 1280x720 --scene wastefield --seconds 8 --trace inventory";

inline void ExpectTheInventoryScriptsMoves(const std::string& out) {
  const std::vector<std::string> lines = {
      "inventory |||",
      "inventory NV0,|1,|30,|-1,",  // the rifle off the ground
      "Stock Storage box: NV24,NV22,|2,1,|-1,-1,|0,1,",
      "Trade Cloth to 1",  // one of the box's two cloth, typed
      "stock Storage box NV24,NV22,|1,1,|-1,-1,|0,1,",
      "inventory NV0,NV24,|1,1,|29,-1,|-1,-1,",
      "Trade Cloth to 1",  // and back, the count as it stood
      "Move to Stock Storage box",
      "stock Storage box NV24,NV22,|2,1,|-1,-1,|0,1,",
      "inventory NV0,|1,|29,|-1,",
  };
  size_t at = 0;
  for (const std::string& line : lines) {
    const size_t found = out.find(line, at);
    ASSERT_NE(found, std::string::npos) << "no \"" << line << "\" after the lines before it:\n" << out;
    at = found + line.size();
  }
  EXPECT_EQ(out.find("Refused"), std::string::npos) << out;
}

}  // namespace norvo::testing
