#pragma once
// The "buyChips" list: one StoreDetail per usable pack, in server order.
#include <optional>
#include <vector>

#include "core/Catalogues.h"
#include "net/Json.h"

// Packs without a chip amount or with a negative or non-finite price are left out with a log
// line; nothing when `data.chips` is not an array (the list in hand stays).
std::optional<std::vector<StoreDetail>> parseChipPacks(const Json& data);
