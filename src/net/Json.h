#pragma once
// The JSON value every payload travels in: keys keep insertion order, integers are 64-bit.
#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
