#pragma once
// The engine's side of data files: the JSON library. Engine sources include this; game code
// reads data through DataValue and writes it through DataWriter (data.h), and never sees JSON.
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/data.h"

namespace norvo {

using Json = nlohmann::json;

// Parses a data file; throws DataError "<file>:<line>:<column>: <what>" on a syntax error or
// "<file>: cannot be read" or "<file>: not a regular file" as ReadWholeFile.
Json ReadDataFile(const std::string& path);

inline DataValue ValueOf(const Json& node) { return DataValue(&node); }
inline const Json& JsonOf(const DataValue& value) { return *static_cast<const Json*>(value.node()); }

}  // namespace norvo
