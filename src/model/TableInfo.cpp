/*
 * Builds a table record from its JSON payload, with a fallback for each key it reads, and names
 * the variants.
 */
#include "model/TableInfo.h"

#include "net/JsonRead.h"

// _varient and _bagAmount are not taken from the payload: _bagAmount starts at 0 here, but at 10
// in a default-built record.
TableInfo::TableInfo(const Json& data)
    : _id(net::checkSTRINGParseAndGetValue(data, "_id", "")),
      _varient(Varient::normal),
      _bagAmount(0),
      _minPoint(net::checkINTParseAndGetValue(data, "minPoint", -100)),
      _maxPoint(net::checkINTParseAndGetValue(data, "maxPoint", 100)),
      maxSeat(net::checkINTParseAndGetValue(data, "ms", 4)),
      boot_amount(net::checkDOUBLEParseAndGetValue(data, "tblBootedAmount", 10)) {}

const char* varientName(Varient varient) {
    switch (varient) {
        case Varient::normal:
            return "normal";
    }
    return "normal";
}
