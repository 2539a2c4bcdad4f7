/*
 * Fills a table's settings from its JSON, handing the GS readers a fallback for each key, and
 * turns the game variant into text.
 */
#include "table/TableInfo.h"

#include "core/GS.h"

TableInfo::TableInfo(const Json& data)
    : _id(GS::checkSTRINGParseAndGetValue(data, "_id", "")),
      _varient(Varient::normal),
      _bagAmount(0),
      _minPoint(GS::checkINTParseAndGetValue(data, "minPoint", -100)),
      _maxPoint(GS::checkINTParseAndGetValue(data, "maxPoint", 100)),
      maxSeat(GS::checkINTParseAndGetValue(data, "ms", 4)),
      boot_amount(GS::checkDOUBLEParseAndGetValue(data, "tblBootedAmount", 10)) {}

const char* varientName(Varient varient) {
    switch (varient) {
        case Varient::normal:
            return "normal";
    }
    // Also covers a value outside the enum, so callers get a string.
    return "normal";
}
