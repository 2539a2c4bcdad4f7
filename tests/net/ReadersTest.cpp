// The four defaulting readers and the JSON text rules under them.
#include <gtest/gtest.h>

#include "core/GS.h"
#include "net/JsonText.h"

namespace {

Json doc(const char* text) {
    return Json::parse(text);
}

// A string gives its content and any other value its compact JSON text. So null reads as the word
// "null" and not as the default, which is left for a missing key or a document that is no object.
TEST(Readers, StringReaderUnquotesEveryKindOfValue) {
    Json o = doc(R"({"s":"abc","n":12,"f":12.5,"big":9007199254740993,"o":{"a":1},"a":[1,"x"],
                     "q":"\"quoted\"","e":"","t":true,"nul":null,"u":"caf\u00e9"})");
    struct Case {
        const char* key;
        std::string want;
    } cases[] = {
        {"s", "abc"},        {"n", "12"},         {"f", "12.5"},        {"big", "9007199254740993"},
        {"o", R"({"a":1})"}, {"a", R"([1,"x"])"}, {"q", "quoted"},      {"e", ""},
        {"t", "true"},       {"nul", "null"},     {"u", "caf\xC3\xA9"},
    };
    for (const auto& c : cases) EXPECT_EQ(GS::checkSTRINGParseAndGetValue(o, c.key, "dflt"), c.want) << c.key;
    EXPECT_EQ(GS::checkSTRINGParseAndGetValue(o, "missing", "dflt"), "dflt");
    EXPECT_EQ(GS::checkSTRINGParseAndGetValue(Json::array(), "s", "dflt"), "dflt");
}

// The default of 99 appears only when the key is missing. A present value that is no 32-bit
// integer gives 0: 12.5 is not cut to 12, and 2147483648, one above the maximum, does not wrap.
// Spaces around a quoted number and a leading plus are accepted.
TEST(Readers, IntegerReaderGivesZeroNotTheDefaultForUnparsableValues) {
    Json o = doc(R"({"n":12,"s":"12","f":12.5,"sp":" 7 ","neg":"-3","plus":"+4","x":"abc","e":"",
                     "max":2147483647,"over":2147483648,"min":-2147483648,"t":true,"o":{}})");
    struct Case {
        const char* key;
        int32_t want;
    } cases[] = {{"n", 12},          {"s", 12}, {"f", 0}, {"sp", 7},           {"neg", -3},
                 {"plus", 4},        {"x", 0},  {"e", 0}, {"max", 2147483647}, {"over", 0},
                 {"min", INT32_MIN}, {"t", 0},  {"o", 0}};
    for (const auto& c : cases) EXPECT_EQ(GS::checkINTParseAndGetValue(o, c.key, 99), c.want) << c.key;
    EXPECT_EQ(GS::checkINTParseAndGetValue(o, "missing", 99), 99);
}

// 16777217 is 2^24 + 1, the first whole number a float cannot hold, and 9007199254740993 is 2^53 +
// 1, the same for a double. Both come back exact only if the reader never goes through those
// types.
TEST(Readers, LongReaderKeepsChipBalancesAboveFloatPrecision) {
    Json o = doc(R"({"chips":16777217,"huge":9007199254740993,"s":"123456789012"})");
    EXPECT_EQ(GS::checkLONGParseAndGetValue(o, "chips", 0), 16777217);
    EXPECT_EQ(GS::checkLONGParseAndGetValue(o, "huge", 0), 9007199254740993LL);
    EXPECT_EQ(GS::checkLONGParseAndGetValue(o, "s", 0), 123456789012LL);
    EXPECT_DOUBLE_EQ(GS::checkDOUBLEParseAndGetValue(o, "chips", 0), 16777217.0);
}

// Commas count as grouping only before the decimal point: "1,234.5" gives 1234.5, but "1.5,0"
// gives 0. As with integers, text that cannot be read gives 0 and only a missing key gives the
// default.
TEST(Readers, DoubleReaderAcceptsGroupingAndExponent) {
    Json o =
        doc(R"({"d":12.5,"s":"3.25","g":"1,234.5","e":"1e3","neg":"-0.5","x":"1.2.3","w":"x","c":"1.5,0"})");
    struct Case {
        const char* key;
        double want;
    } cases[] = {{"d", 12.5},   {"s", 3.25}, {"g", 1234.5}, {"e", 1000},
                 {"neg", -0.5}, {"x", 0},    {"w", 0},      {"c", 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(GS::checkDOUBLEParseAndGetValue(o, c.key, 9), c.want) << c.key;
    EXPECT_DOUBLE_EQ(GS::checkDOUBLEParseAndGetValue(o, "missing", 9), 9);
}

TEST(Readers, BooleanReaderTakesOnlyJsonBooleans) {
    Json o = doc(R"({"t":true,"f":false,"st":"true","one":1,"n":null})");
    EXPECT_TRUE(GS::checkBOOLParseAndGetValue(o, "t", false));
    EXPECT_FALSE(GS::checkBOOLParseAndGetValue(o, "f", true));
    // The default passed here is true, so a false result shows that a value of the wrong kind does
    // not fall back to it.
    EXPECT_FALSE(GS::checkBOOLParseAndGetValue(o, "st", true));
    EXPECT_FALSE(GS::checkBOOLParseAndGetValue(o, "one", true));
    EXPECT_FALSE(GS::checkBOOLParseAndGetValue(o, "n", true));
    EXPECT_TRUE(GS::checkBOOLParseAndGetValue(o, "missing", true));
    // The text parser under the readers ignores surrounding spaces and letter case.
    EXPECT_EQ(net::parseBool("  TRUE "), true);
    EXPECT_EQ(net::parseBool("False"), false);
}

TEST(JsonText, RejectsNestingDeeperThanTheLimit) {
    // A depth of 2 gives "[[]]".
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(net::parseJson(nested(net::kMaxJsonDepth)));
    std::string error;
    EXPECT_FALSE(net::parseJson(nested(net::kMaxJsonDepth + 1), &error));
    EXPECT_NE(error.find("deeper"), std::string::npos);
    // Brackets inside strings do not count.
    EXPECT_TRUE(net::parseJson("[\"" + std::string(200, '[') + "\"]"));
    EXPECT_FALSE(net::parseJson("{\"a\":"));
    // A big document is held to the same limit, and so is one that is not JSON after its nesting.
    std::string padding(70 * 1024, ' ');
    // The leading spaces make the text larger than 70 KiB without adding any depth.
    EXPECT_FALSE(net::parseJson(padding + nested(net::kMaxJsonDepth + 1)));
    EXPECT_TRUE(net::parseJson(padding + nested(net::kMaxJsonDepth)));
    // This text is both too deep and malformed; the error has to name the depth.
    EXPECT_FALSE(net::parseJson(nested(net::kMaxJsonDepth + 1) + "x", &error));
    EXPECT_NE(error.find("deeper"), std::string::npos);
}

TEST(JsonText, BadCharactersBecomeReplacementCharacters) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        std::string text, name;
    };
    // Bad input costs only the characters concerned, never the whole document. Replacement goes
    // byte by byte for an encoded surrogate, so its three bytes give three marks. The literal with
    // \xFF is split in two because C++ would otherwise read the following b as another hex digit.
    const Case cases[] = {
        {R"({"name":"a\ud800b"})", "a" + fffd + "b"},                      // lone high surrogate escape
        {R"({"name":"a\udc00"})", "a" + fffd},                             // lone low surrogate escape
        {R"({"name":"\ud800\u0041"})", fffd + "A"},                       // high one not followed by a low one
        {R"({"name":"\ud83d\ude00"})", "\xF0\x9F\x98\x80"},             // a whole pair stays
        {"{\"name\":\"a\xFF" "b\"}", "a" + fffd + "b"},                   // a byte that starts nothing
        {"{\"name\":\"\xC3\"}", fffd},                                     // a cut sequence
        {"{\"name\":\"\xED\xA0\x80\"}", fffd + fffd + fffd},               // an encoded surrogate
        {R"({"name":"\\ud800"})", "\\ud800"},                             // an escaped backslash is no escape
    };
    for (const Case& c : cases) {
        auto value = net::parseJson(c.text);
        ASSERT_TRUE(value) << c.text;
        EXPECT_EQ((*value)["name"], c.name) << c.text;
    }
    // Text that is not JSON at all is still refused.
    EXPECT_FALSE(net::parseJson("{\"name\":\"\xFF"));
    // Repair does not make a document out of bytes that hold no JSON.
    EXPECT_FALSE(net::parseJson("\xFF\xFE"));
}

TEST(Readers, NumbersReadAsHeldWhateverTheirRange) {
    Json o = net::parseJson(R"({"i64max":9223372036854775807,"u64":18446744073709551615,
                                "i64min":-9223372036854775808,"neg":-12,"exp":1e2,"zero":0.0})")
                 .value();
    // One row gives what the three number readers return for the same value. The unsigned maximum
    // fits neither integer type, so both give 0 while the double reader still returns it.
    // INT64_MAX fits only the 64-bit one.
    struct Case {
        const char* key;
        int32_t int32;
        int64_t int64;
        double real;
    } cases[] = {
        {"i64max", 0, INT64_MAX, 9223372036854775807.0},
        {"u64", 0, 0, 18446744073709551615.0},
        {"i64min", 0, INT64_MIN, -9223372036854775808.0},
        {"neg", -12, -12, -12},
        {"exp", 0, 0, 100},  // a number written with an exponent is no integer
        {"zero", 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GS::checkINTParseAndGetValue(o, c.key, 99), c.int32) << c.key;
        EXPECT_EQ(GS::checkLONGParseAndGetValue(o, c.key, 99), c.int64) << c.key;
        EXPECT_DOUBLE_EQ(GS::checkDOUBLEParseAndGetValue(o, c.key, 99), c.real) << c.key;
    }
}

TEST(JsonText, ParsedTreeMatchesNlohmannsOwn) {
    // Repeated keys (the last value in the first place, in small and in big objects), the kind
    // of every number (negative zeros too), text simdjson leaves to the fallback (a byte-order
    // mark, an integer longer than 64 bits) and a document too big for the kept parser.
    std::string bigObject = "{";
    // Forty entries over thirty names repeat k0 to k9. For example, k0 is written as 0 and later
    // as 30, so it must end as 30 while staying the first key.
    for (int i = 0; i < 40; ++i) bigObject += "\"k" + std::to_string(i % 30) + "\":" + std::to_string(i) + ",";
    bigObject += "\"last\":[1,-1,1.5,\"s\",true,null,{}]}";
    std::string bigArray = "[";
    // About half a megabyte of text in all. The closing 0 is there because every element before it
    // ends in a comma.
    for (int i = 0; i < 20000; ++i) bigArray += "{\"si\":" + std::to_string(i) + ",\"n\":\"player\"},";
    bigArray += "0]";
    const std::string texts[] = {
        R"({"a":1,"b":2,"a":3})",
        bigObject,
        R"([0,-0,18446744073709551615,-9223372036854775808,1e2,0.5,"\u0000x",""])",
        "\xEF\xBB\xBF{\"a\":1}",
        R"({"huge":123456789012345678901234567890})",
        bigArray,
        "-0",
        "[-0.0,-0e1,-0.5]",
    };
    for (const auto& text : texts) {
        auto ours = net::parseJson(text);
        ASSERT_TRUE(ours) << text.substr(0, 60);
        Json theirs = Json::parse(text);
        // The text is compared as well because nlohmann's == treats numbers of different kinds as
        // equal, such as 100 and 100.0 or 0.0 and -0.0. Neither check alone would settle both
        // value and form.
        EXPECT_EQ(net::compactText(*ours), net::compactText(theirs)) << text.substr(0, 60);
        EXPECT_EQ(*ours, theirs) << text.substr(0, 60);
    }
    // Signed and unsigned integers print alike and compare equal, so their kind has to be asked
    // for directly.
    auto unsignedKinds = net::parseJson(R"([5,-5,0,-0])").value();
    EXPECT_TRUE(unsignedKinds[0].is_number_unsigned());
    EXPECT_FALSE(unsignedKinds[1].is_number_unsigned());
    EXPECT_TRUE(unsignedKinds[2].is_number_unsigned());
    EXPECT_FALSE(unsignedKinds[3].is_number_unsigned()) << "-0 is a signed zero, as nlohmann holds it";
}

// The amount is far above the 32-bit range and must come back digit for digit, without a decimal
// point or exponent.
TEST(JsonText, NumbersRoundTripAs64BitIntegers) {
    auto value = net::parseJson(R"({"chips":123456789012345})");
    ASSERT_TRUE(value);
    EXPECT_TRUE((*value)["chips"].is_number_integer());
    EXPECT_EQ(net::compactText(*value), R"({"chips":123456789012345})");
}

}  // namespace
