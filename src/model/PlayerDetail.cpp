/*
 * Reads a player from a seat entry with a fallback for each key; email and fb_id are not read and
 * stay empty.
 */
#include "model/PlayerDetail.h"

#include "net/JsonRead.h"

PlayerDetail::PlayerDetail(const Json& entry)
    : _id(net::checkSTRINGParseAndGetValue(entry, "_id", "")),
      si(net::checkINTParseAndGetValue(entry, "si", 0)),
      username(net::checkSTRINGParseAndGetValue(entry, "name", "voduzud")),
      chips(net::checkDOUBLEParseAndGetValue(entry, "chips", 0)),
      profilePicUrl(net::checkSTRINGParseAndGetValue(entry, "pp", "")),
      isRobo(net::checkINTParseAndGetValue(entry, "isRobot", 0) == 1) {}
