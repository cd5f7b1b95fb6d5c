// norvo-docs: writes the component reference (docs/components.md) or, with --state-layout, the
// state layout of networked components (docs/state-layout.md) of every type the game registers;
// `cmake --build --preset debug --target components-doc` runs it on the repository's copies.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "component_reference.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool layout = !args.empty() && args.front() == "--state-layout";
  if (layout) args.erase(args.begin());
  if (args.size() > 1 || (args.size() == 1 && (args[0] == "--help" || args[0] == "-h"))) {
    std::cerr << "usage: norvo-docs [--state-layout] [FILE]   writes the component reference (or the state\n"
                 "       layout of networked components) to FILE (default: stdout)\n";
    return args.size() == 1 ? 0 : 2;
  }
  const std::string page = layout ? norvo::StateLayoutReference() : norvo::ComponentReference();
  if (args.empty()) {
    std::cout << page;
    return 0;
  }
  std::ofstream out(args[0], std::ios::binary);
  out << page;
  if (!out.flush()) {
    std::cerr << "norvo-docs: cannot write " << args[0] << "\n";
    return 1;
  }
  return 0;
}
