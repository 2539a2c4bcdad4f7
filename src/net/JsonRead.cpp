#include "net/JsonRead.h"

#include "net/JsonText.h"

namespace net {

namespace {

const Json* findKey(const Json& obj, std::string_view key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

}  // namespace

std::string checkSTRINGParseAndGetValue(const Json& obj, std::string_view key, const std::string& def) {
    const Json* value = findKey(obj, key);
    return value ? unquotedText(*value) : def;
}

int32_t checkINTParseAndGetValue(const Json& obj, std::string_view key, int32_t def) {
    const Json* value = findKey(obj, key);
    return value ? parseInt32(unquotedText(*value)).value_or(0) : def;
}

int64_t checkLONGParseAndGetValue(const Json& obj, std::string_view key, int64_t def) {
    const Json* value = findKey(obj, key);
    return value ? parseInt64(unquotedText(*value)).value_or(0) : def;
}

double checkDOUBLEParseAndGetValue(const Json& obj, std::string_view key, double def) {
    const Json* value = findKey(obj, key);
    return value ? parseDouble(unquotedText(*value)).value_or(0) : def;
}

bool checkBOOLParseAndGetValue(const Json& obj, std::string_view key, bool def) {
    const Json* value = findKey(obj, key);
    return value ? parseBool(compactText(*value)).value_or(false) : def;
}

}  // namespace net
