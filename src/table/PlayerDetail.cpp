/*
 * Builds a player record from one JSON entry, reading each field by its key; only an "isRobot"
 * value of exactly 1 marks a robot.
 */
#include "table/PlayerDetail.h"

#include "core/GS.h"

PlayerDetail::PlayerDetail(const Json& entry)
    : _id(GS::checkSTRINGParseAndGetValue(entry, "_id", "")),
      si(GS::checkINTParseAndGetValue(entry, "si", 0)),
      username(GS::checkSTRINGParseAndGetValue(entry, "name", "voduzud")),
      chips(GS::checkDOUBLEParseAndGetValue(entry, "chips", 0)),
      profilePicUrl(GS::checkSTRINGParseAndGetValue(entry, "pp", "")),
      isRobo(GS::checkINTParseAndGetValue(entry, "isRobot", 0) == 1) {}
