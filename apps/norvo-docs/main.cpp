// norvo-docs: writes the component reference (docs/components.md) of every type the game
// registers; `cmake --build --preset debug --target components-doc` runs it on the repository's copy.
#include <fstream>
#include <iostream>

#include "component_reference.h"

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h"))) {
    std::cerr << "usage: norvo-docs [FILE]   writes the component reference to FILE (default: stdout)\n";
    return argc == 2 ? 0 : 2;
  }
  const std::string page = norvo::ComponentReference();
  if (argc == 1) {
    std::cout << page;
    return 0;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << page;
  if (!out.flush()) {
    std::cerr << "norvo-docs: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
