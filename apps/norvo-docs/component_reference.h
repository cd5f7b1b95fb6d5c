#pragma once
// The reference of every registered component type, record and enumeration, written as
// Markdown from the type registry of the program it is linked into (docs/components.md). What
// it lists is what data may write: fields with their data types and the values of a new
// instance, the methods data can bind by name, and the network tables of networked types.
#include <string>

namespace norvo {

// The whole page. Deterministic: types in name order, defaults written by the data writer.
std::string ComponentReference();

// The state layout of every networked component (docs/state-layout.md): the order, dirty bit and
// encoding of each synchronised variable, as the registry serialises them.
std::string StateLayoutReference();

// The one command that rewrites docs/components.md and docs/state-layout.md, for messages that ask for it.
inline constexpr const char* kComponentReferenceCommand = "cmake --build --preset debug --target components-doc";

}  // namespace norvo
