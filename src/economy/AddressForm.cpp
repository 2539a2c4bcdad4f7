/*
 * Checks a filled-in address and picks the message for its first fault. faultyField() finds the
 * field's index, and addressFault() turns that into text by looking at whether the field is empty
 * or badly formed. Values are read by position, so the indices here must match the order of
 * kAddressFields: 1 is the country, 5 the postal code, 6 the telephone.
 */
#include "economy/AddressForm.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <vector>

namespace {

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    // A non-blank character exists by now, so the second search succeeds: "  ab " gives 4 - 1 - 2
    // + 1 = 2 characters.
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Write the countries in lower case, as they are compared with a lowered name.
struct PostalShape {
    std::vector<std::string> countries;
    std::regex shape;
};

const std::vector<PostalShape>& postalShapes() {
    static const std::vector<PostalShape> shapes{
        {{"india", "in", "bharat"}, std::regex(R"(^\d{6}$)")},
        {{"united states", "usa", "us", "united states of america"}, std::regex(R"(^\d{5}(-\d{4})?$)")},
        {{"united kingdom", "uk", "gb", "great britain", "england"},
         std::regex(R"(^[A-Z]{1,2}\d[A-Z\d]? ?\d[A-Z]{2}$)", std::regex::icase)},
        {{"canada", "ca"}, std::regex(R"(^[A-Z]\d[A-Z] ?\d[A-Z]\d$)", std::regex::icase)},
        {{"germany", "de", "france", "fr"}, std::regex(R"(^\d{5}$)")},
        {{"australia", "au"}, std::regex(R"(^\d{4}$)")},
    };
    return shapes;
}

}  // namespace

bool telephoneFits(const std::string& telephone) {
    static const std::regex shape(R"(^\+?\d{6,15}$)");
    return std::regex_match(trimmed(telephone), shape);
}

bool postalCodeFits(const std::string& country, const std::string& code) {
    const std::string name = lower(trimmed(country));
    for (const PostalShape& s : postalShapes())
        if (std::find(s.countries.begin(), s.countries.end(), name) != s.countries.end())
            return std::regex_match(trimmed(code), s.shape);
    // A country not listed above accepts any code.
    return true;
}

int faultyField(const AddressValues& values) {
    // Empty fields come first, in form order, so the format checks only see filled ones.
    for (size_t i = 0; i < kAddressFields.size(); ++i)
        if (values[i].empty()) return static_cast<int>(i);
    if (!telephoneFits(values[6])) return 6;
    if (!postalCodeFits(values[1], values[5])) return 5;
    return -1;
}

std::string addressFault(const AddressValues& values) {
    const int field = faultyField(values);
    if (field < 0) return "";
    // A field that is filled yet faulty can only be 5 or 6.
    if (!values[static_cast<size_t>(field)].empty()) return field == 6 ? kBadTelephone : kBadPostalCode;
    return kAddressFields[static_cast<size_t>(field)].toast;
}
