/*
 * Turns one good payload into a list of variants, each holding a complete payload and a text that
 * tells what was changed. The list starts with the payload itself, goes on with replacements of
 * the whole payload, and then walks down through objects and arrays by JSON pointer. A variant is
 * built from a fresh copy of the original, so changes never add up and a failure points to a
 * single cause.
 */
#pragma once
// Mutated copies of a recorded event payload, for replaying bad input: each key removed, each
// value given the wrong type, seat indexes made unknown, card arrays emptied, overfilled and
// marked with "U", nested the same way one level down (array elements included).
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace mutations {

using Json = nlohmann::ordered_json;

struct Mutation {
    std::string description;
    Json payload;
};

// Seven sample values, plus the number written as text when the value is numeric (7 becomes
// "7.000000"). A sample equal to the value is dropped, since it would change nothing. Some of the
// rest can share the value's type: 3 is also tried as 7 and 2.5.
inline std::vector<Json> wrongTypesFor(const Json& value) {
    std::vector<Json> out{Json(), Json("x"), Json(7), Json(2.5), Json(true), Json::object(), Json::array()};
    if (value.is_number()) out.push_back(Json(std::to_string(value.get<double>())));
    out.erase(std::remove_if(out.begin(), out.end(), [&](const Json& v) { return v == value; }), out.end());
    return out;
}

inline bool looksLikeSeatKey(const std::string& key) {
    return key == "si" || key == "nt" || key == "tos" || key == "cd";
}

// The pointer must exist in the whole payload, or the lookup throws. Depth counts the levels below
// the root and stops the descent at 3, so a container at depth 3 is still altered itself but the
// containers inside it are not entered.
inline void mutateInto(const Json& whole, const Json::json_pointer& at, std::vector<Mutation>& out,
                       int depth) {
    const Json& here = whole.at(at);
    auto push = [&](std::string what, const Json& replaced) {
        Json copy = whole;
        if (at.empty()) {
            copy = replaced;
        } else {
            copy[at] = replaced;
        }
        out.push_back({at.to_string() + ": " + what, std::move(copy)});
    };
    if (here.is_object()) {
        for (auto it = here.begin(); it != here.end(); ++it) {
            Json without = here;
            without.erase(it.key());
            push("without \"" + it.key() + "\"", without);
            Json::json_pointer child = at / it.key();
            for (const Json& wrong : wrongTypesFor(it.value())) {
                Json copy = here;
                copy[it.key()] = wrong;
                push("\"" + it.key() + "\" = " + wrong.dump(), copy);
            }
            if (looksLikeSeatKey(it.key())) {
                // With at most five seats the indexes end at 4, so 5 is the first one past the
                // end; 2147483647 is the largest 32-bit int, where adding one would overflow. They
                // replace whatever the key held, number or not.
                for (int bad : {-1, 5, 99, 2147483647}) {
                    Json copy = here;
                    copy[it.key()] = bad;
                    push("\"" + it.key() + "\" = " + std::to_string(bad), copy);
                }
            }
            if (depth < 3 && (it.value().is_object() || it.value().is_array()))
                mutateInto(whole, child, out, depth + 1);
        }
    } else if (here.is_array()) {
        push("emptied", Json::array());
        // Only the first element decides: a string with a hyphen, such as "k-9", marks a card
        // list. An empty array doesn't qualify and gets just the general array changes.
        bool cardArray =
            !here.empty() && here[0].is_string() && here[0].get<std::string>().find('-') != std::string::npos;
        if (cardArray) {
            Json withMarker = here;
            withMarker.push_back("U");
            push("with \"U\"", withMarker);
            Json many = Json::array();
            // Four suits with the values 2 to 6 give the 20 cards.
            for (const char* suit : {"l", "c", "f", "k"})
                for (int v = 2; v <= 6; ++v) many.push_back(std::string(suit) + "-" + std::to_string(v));
            push("20 cards", many);
            Json unknown = here;
            unknown[0] = "z-99";
            push("unknown card", unknown);
            Json twice = here;
            twice.push_back(here[0]);
            push("a card twice", twice);
        }
        Json withNull = here;
        withNull.push_back(nullptr);
        push("with null element", withNull);
        Json withString = here;
        withString.push_back("1");
        push("with \"1\" element", withString);
        // Only the first two elements are entered, which keeps the list short for long arrays of
        // similar entries.
        for (size_t i = 0; i < here.size() && i < 2; ++i) {
            if (depth < 3 && (here[i].is_object() || here[i].is_array()))
                mutateInto(whole, at / i, out, depth + 1);
        }
    }
}

// Every mutation of the payload, the unchanged payload first.
inline std::vector<Mutation> of(const Json& payload) {
    std::vector<Mutation> out{{"as recorded", payload}};
    for (const Json& wrong : wrongTypesFor(payload)) out.push_back({"payload = " + wrong.dump(), wrong});
    mutateInto(payload, Json::json_pointer(), out, 0);
    return out;
}

}  // namespace mutations
