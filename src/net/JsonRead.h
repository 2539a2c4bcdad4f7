#pragma once
// The defaulting readers, the only way payload fields are read: a missing key (or a value that is
// not an object) gives the default; a value that does not parse gives 0/false.
#include <cstdint>
#include <string>
#include <string_view>

#include "net/Json.h"

namespace net {

// A string's content, or the compact text of any other value.
std::string checkSTRINGParseAndGetValue(const Json& obj, std::string_view key, const std::string& def);
int32_t checkINTParseAndGetValue(const Json& obj, std::string_view key, int32_t def);
// 64-bit form of the integer reader, for chip amounts.
int64_t checkLONGParseAndGetValue(const Json& obj, std::string_view key, int64_t def);
double checkDOUBLEParseAndGetValue(const Json& obj, std::string_view key, double def);
bool checkBOOLParseAndGetValue(const Json& obj, std::string_view key, bool def);

}  // namespace net
