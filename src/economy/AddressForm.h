#pragma once
// The delivery address of a prize-shop order and what a courier needs of it: every field filled,
// within its limit, a telephone of digits with an optional leading +, and a postal code of the
// country's usual shape where we know it. The server checks the same again.
#include <array>
#include <string>

struct AddressField {
    const char* key;    // the request key
    const char* toast;  // the notice when it is empty
    int limit;          // characters
};

inline constexpr std::array<AddressField, 7> kAddressFields{{
    {"full_name", "Please enter fullname!", 80},
    {"country", "Please enter country!", 56},
    {"address", "Please enter address!", 200},
    {"city", "Please enter city!", 80},
    {"state", "Please enter state!", 80},
    {"postal_code", "Please enter postal code!", 12},
    {"telephone", "Please enter telephone!", 16},
}};

inline constexpr const char* kBadTelephone = "Please enter a telephone number of digits!";
inline constexpr const char* kBadPostalCode = "Please enter the postal code of your country!";

using AddressValues = std::array<std::string, kAddressFields.size()>;

// The notice for the first field a courier could not use, in field order; empty when all are fine.
// A field of only spaces counts as filled (the shape checks then refuse a bad telephone or code).
std::string addressFault(const AddressValues& values);
// The index of that field in kAddressFields, or -1.
int faultyField(const AddressValues& values);
bool telephoneFits(const std::string& telephone);
// True for a country whose postal code shape we do not know.
bool postalCodeFits(const std::string& country, const std::string& code);
