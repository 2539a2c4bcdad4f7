/*
 * Passes table debug lines to the engine's log as warnings, tagged "[table]".
 */
#include "table/TableLog.h"

#include <string>

#include "engine/io/Log.h"

void tableLog(std::string_view line) {
    engine::log().warn("[table] " + std::string(line));
}
