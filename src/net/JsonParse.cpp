// Parsing JSON text into the link's value type.
//
// Decisions:
// - simdjson reads every document first: it validates the text, enforces the nesting limit and
//   hands over numbers as numbers; the tree is then built from its document in one pass, each
//   object and array reserved to its size. This is the event path's hot spot.
// - What simdjson refuses goes through nlohmann's parser as it always did (behind a nesting
//   check of our own, since that parser has no limit): a byte-order mark, integers too long for
//   64 bits (read as doubles), bad UTF-8 and unpaired surrogate escapes (read as U+FFFD). So
//   every document reads as it did before, and refused text is refused with the same reason.
// - Text with "-0" in it goes that way too: simdjson reads the number -0 as the integer 0, which
//   nlohmann holds as signed where "0" is unsigned, and its document keeps no text to tell them
//   apart. Such text is rare in events (a date or a name may hold it), and then reads exactly.
// - One simdjson parser per thread (events are parsed on the transport thread, deciphered text
//   and the configuration on the main thread); it keeps its buffers between documents.
#include <simdjson.h>

#include <algorithm>
#include <string>
#include <unordered_map>

#include "net/JsonText.h"

namespace net {
namespace {

// Documents up to this size reuse the thread's parser; a bigger one gets a parser of its own so
// that its buffers do not stay for the rest of the run.
constexpr size_t kKeptParserCapacity = 16 * 1024;
// Objects up to this many keys look for a repeated key by scanning; bigger ones keep an index.
constexpr size_t kScannedKeys = 16;

std::string depthError() {
    return "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
}

// Null when the parser could not be set up with the nesting limit; later growth of its buffers
// keeps the limit.
simdjson::dom::parser* limitedParser(simdjson::dom::parser& parser, size_t capacity) {
    return parser.allocate(capacity, kMaxJsonDepth) == simdjson::SUCCESS ? &parser : nullptr;
}

simdjson::dom::parser* threadParser() {
    thread_local simdjson::dom::parser parser;
    thread_local simdjson::dom::parser* ready = limitedParser(parser, 4096);
    return ready;
}

Json toJson(simdjson::dom::element element);

Json objectOf(simdjson::dom::object object) {
    Json out(Json::value_t::object);
    auto& members = out.get_ref<Json::object_t&>();
    // NOTE: the index below points into the members' keys, so the reserve must hold them all;
    // simdjson's count stops at 0xFFFFFF, past which the keys are counted.
    size_t count = object.size();
    if (count == 0xFFFFFF) {
        count = 0;
        for ([[maybe_unused]] auto field : object) ++count;
    }
    members.reserve(count);
    // A repeated key keeps its first place and takes the last value, as nlohmann's parser does.
    std::unordered_map<std::string_view, size_t> index;
    for (auto field : object) {
        auto same = members.end();
        if (members.size() < kScannedKeys) {
            same = std::find_if(members.begin(), members.end(),
                                [&](const auto& member) { return member.first == field.key; });
        } else {
            if (index.empty())
                for (auto it = members.begin(); it != members.end(); ++it)
                    index.emplace(it->first, static_cast<size_t>(it - members.begin()));
            auto [it, added] = index.emplace(field.key, members.size());
            if (!added) same = members.begin() + static_cast<std::ptrdiff_t>(it->second);
        }
        if (same != members.end()) {
            same->second = toJson(field.value);
        } else {
            members.emplace_back(std::string(field.key), toJson(field.value));
        }
    }
    return out;
}

Json arrayOf(simdjson::dom::array array) {
    Json out(Json::value_t::array);
    auto& elements = out.get_ref<Json::array_t&>();
    elements.reserve(array.size());
    for (auto element : array) elements.push_back(toJson(element));
    return out;
}

Json toJson(simdjson::dom::element element) {
    using Type = simdjson::dom::element_type;
    switch (element.type()) {
        case Type::OBJECT:
            return objectOf(element.get_object().value_unsafe());
        case Type::ARRAY:
            return arrayOf(element.get_array().value_unsafe());
        case Type::STRING:
            return Json(element.get_string().value_unsafe());
        case Type::INT64: {
            // nlohmann holds every integer without a sign as unsigned; keep that.
            int64_t value = element.get_int64().value_unsafe();
            return value >= 0 ? Json(static_cast<uint64_t>(value)) : Json(value);
        }
        case Type::UINT64:
            return Json(element.get_uint64().value_unsafe());
        case Type::DOUBLE:
            return Json(element.get_double().value_unsafe());
        case Type::BOOL:
            return Json(element.get_bool().value_unsafe());
        case Type::NULL_VALUE:
            break;
    }
    return Json(nullptr);
}

// Rejects deep nesting before the parser sees it, so hostile input never builds a deep tree.
bool depthWithin(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit) return false;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

void appendReplacement(std::string& out) {
    out += "\xEF\xBF\xBD";
}

// Length of the well-formed UTF-8 sequence at `i`, or 0 when the bytes there are not one.
size_t utf8Length(std::string_view t, size_t i) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(t[k]); };
    auto cont = [&](size_t k) { return k < t.size() && (b(k) & 0xC0) == 0x80; };
    unsigned char c = b(i);
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return cont(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(i + 1) || !cont(i + 2)) return 0;
        if (c == 0xE0 && b(i + 1) < 0xA0) return 0;   // overlong
        if (c == 0xED && b(i + 1) >= 0xA0) return 0;  // an encoded surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(i + 1) || !cont(i + 2) || !cont(i + 3)) return 0;
        if (c == 0xF0 && b(i + 1) < 0x90) return 0;
        if (c == 0xF4 && b(i + 1) >= 0x90) return 0;
        return 4;
    }
    return 0;
}

// The UTF-16 unit of a "\uXXXX" escape starting at `i`, when there is one.
std::optional<unsigned> unicodeEscape(std::string_view t, size_t i) {
    if (i + 6 > t.size() || t[i] != '\\' || t[i + 1] != 'u') return std::nullopt;
    unsigned v = 0;
    for (size_t k = i + 2; k < i + 6; ++k) {
        char c = t[k];
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return std::nullopt;
        v = v * 16 + unsigned(d);
    }
    return v;
}

// Invalid UTF-8 bytes and unpaired surrogate escapes become U+FFFD, so one bad character in a
// string costs that character and not the whole document. Everything else is copied as it is.
std::string repairText(std::string_view t) {
    std::string out;
    out.reserve(t.size() + 16);
    bool inString = false;
    size_t i = 0;
    while (i < t.size()) {
        char c = t[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            size_t n = utf8Length(t, i);
            if (n == 0) {
                appendReplacement(out);
                ++i;
            } else {
                out.append(t.substr(i, n));
                i += n;
            }
            continue;
        }
        if (!inString) {
            if (c == '"') inString = true;
            out += c;
            ++i;
            continue;
        }
        if (c == '"') {
            inString = false;
            out += c;
            ++i;
            continue;
        }
        if (c != '\\' || i + 1 >= t.size()) {
            out += c;
            ++i;
            continue;
        }
        auto unit = unicodeEscape(t, i);
        if (!unit) {
            out.append(t.substr(i, 2));
            i += 2;
            continue;
        }
        if (*unit >= 0xD800 && *unit <= 0xDBFF) {
            auto low = unicodeEscape(t, i + 6);
            if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                out.append(t.substr(i, 12));
                i += 12;
            } else {
                out += "\\uFFFD";
                i += 6;
            }
        } else if (*unit >= 0xDC00 && *unit <= 0xDFFF) {
            out += "\\uFFFD";
            i += 6;
        } else {
            out.append(t.substr(i, 6));
            i += 6;
        }
    }
    return out;
}

// The way every document went before simdjson: nesting check, nlohmann, and the repair pass.
std::optional<Json> parseRefused(std::string_view text, std::string* error) {
    if (!depthWithin(text, kMaxJsonDepth)) {
        if (error) *error = depthError();
        return std::nullopt;
    }
    Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
        // Only a failed parse pays for the repair pass.
        std::string repaired = repairText(text);
        if (repaired != text) value = Json::parse(repaired, nullptr, /*allow_exceptions=*/false);
    }
    if (value.is_discarded()) {
        if (error) *error = "not JSON";
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<Json> parseJson(std::string_view text, std::string* error) {
    if (text.find("-0") != std::string_view::npos) return parseRefused(text, error);
    std::optional<simdjson::dom::parser> ownParser;
    simdjson::dom::parser* parser = nullptr;
    if (text.size() > kKeptParserCapacity) {
        parser = limitedParser(ownParser.emplace(), text.size());
    } else {
        parser = threadParser();
    }
    if (!parser) return parseRefused(text, error);
    simdjson::dom::element root;
    auto status = parser->parse(text.data(), text.size()).get(root);
    if (status == simdjson::SUCCESS) return toJson(root);
    if (status == simdjson::DEPTH_ERROR) {
        if (error) *error = depthError();
        return std::nullopt;
    }
    return parseRefused(text, error);
}

}  // namespace net
