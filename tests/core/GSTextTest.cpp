// The short number form and the name capitalisation, as tables of cases.
#include <gtest/gtest.h>

#include "core/GS.h"

namespace {

struct FormatCase {
    double value;
    const char* text;
};

TEST(GSFormatNumber, ShortFormTable) {
    const FormatCase cases[] = {
        {999, "999"},
        {1000, "1K"},
        {1234, "1.23K"},
        {1500, "1.5K"},
        {1005, "1.01K"},  // half away from zero on the decimal digits, not on the binary value
        {999999, "1000K"},
        {1000000, "1M"},
        {12345678, "12.35M"},
        {99999999, "100M"},
        {123456789, "123.5M"},
        {999999999, "1000M"},
        {1000000000, "1B"},
        {2500000000, "2.5B"},
        {9999999999, "10B"},
        {10000000000, "10B"},
        {15250000000, "15.3B"},
        {-5000, "-5000"},
        {-15000000000, "-15000000000"},
        {12.5, "12.5"},
        {0, "0"},
        {0.1, "0.1"},
    };
    for (const auto& c : cases) EXPECT_EQ(GS::FormatNumber(c.value), c.text) << "value " << c.value;
}

TEST(GSFirstLetterToUpper, CapitalisationTable) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"a", "A"},
        {"Z", "Z"},
        {"john smith", "John smith"},
        {"jOHN", "JOHN"},
        {"1abc", "1abc"},
        {"é", "É"},  // one character, two bytes: still wholly upper-cased
        {"élodie", "Élodie"},
        {"ਸਤਿ", "ਸਤਿ"},  // a script without case is left alone
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(GS::FirstLetterToUpper(in), out) << "text '" << in << "'";
}

}  // namespace
