#pragma once
// The current table, replaced whole on every "GT".
#include <cstdint>
#include <string>

#include "net/Json.h"

enum class Varient { normal = 0 };

struct TableInfo {
    std::string _id;
    Varient _varient = Varient::normal;
    int32_t _bagAmount = 10;
    int32_t _minPoint = -100;
    int32_t _maxPoint = 100;
    int32_t maxSeat = 0;
    double boot_amount = 10;

    // The record before any table.
    TableInfo() = default;
    // From a "GT" payload.
    explicit TableInfo(const Json& data);
};

// The name of a variant as the analytics event carries it ("normal").
const char* varientName(Varient varient);
