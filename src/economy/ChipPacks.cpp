/*
 * Checks the entries of data.chips one by one and keeps the usable ones, so that an unreadable
 * list (nullopt) stays distinct from a list without usable packs (an empty vector).
 */
#include "economy/ChipPacks.h"

#include <cmath>

#include "core/GS.h"
#include "engine/io/Log.h"

std::optional<std::vector<StoreDetail>> parseChipPacks(const Json& data) {
    const auto list = data.is_object() ? data.find("chips") : data.end();
    if (list == data.end() || !list->is_array()) {
        engine::log().warn("[Store] \"buyChips\" without a list of packs");
        return std::nullopt;
    }
    std::vector<StoreDetail> packs;
    for (const Json& p : *list) {
        StoreDetail d;
        d._id = GS::checkSTRINGParseAndGetValue(p, "_id", "");
        d.amount = GS::checkDOUBLEParseAndGetValue(p, "chips", 0);
        d.price = GS::checkDOUBLEParseAndGetValue(p, "price", 0);
        const bool hasAmount = p.is_object() && p.contains("chips") && p["chips"].is_number();
        // The amount test is written as a negation because NaN fails every comparison and is so
        // refused too. A price of 0 passes.
        if (!hasAmount || !(d.amount > 0) || !std::isfinite(d.amount) || !std::isfinite(d.price) || d.price < 0) {
            engine::log().warn("[Store] pack \"" + d._id + "\" left out: no chip amount or a bad price");
            continue;
        }
        packs.push_back(std::move(d));
    }
    return packs;
}
