/*
 * Turns a server message into the fields the chat shows, and derives row height and bubble time
 * from the text's length. The constructor passes the texts through textOf and the time through
 * parseServerTime, whose empty result makes it fall back to the current time.
 */
#include "social/ChatCellDetail.h"

#include <cctype>

#include "core/GS.h"
#include "engine/core/Utf8.h"

namespace {

// Needs exactly count digits: "2024" builds up as 2, 20, 202, 2024. The length is tested before
// the character, so a short text gives nullopt, not a read past its end.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

std::string textOf(const Json& message, const char* key, const char* fallback) {
    return engine::utf8::sanitize(GS::checkSTRINGParseAndGetValue(message, key, fallback));
}

}  // namespace

std::optional<std::time_t> ChatCellDetail::parseServerTime(std::string_view text) {
    const auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 60)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = *year - 1900;
    tm.tm_mon = *month - 1;
    tm.tm_mday = *day;
    tm.tm_hour = *hour;
    tm.tm_min = *minute;
    tm.tm_sec = *second;
    // timegm takes the fields as universal time; mktime would shift the moment by the phone's
    // zone.
    return timegm(&tm);
}

ChatCellDetail::ChatCellDetail(const Json& message) {
    if (!message.is_object()) {
        time = std::time(nullptr);
        return;
    }
    _id = textOf(message, "_id", "");
    userId = textOf(message, "userId", "");
    msg = textOf(message, "msg", "hello");
    userName = textOf(message, "userName", "you");
    time = parseServerTime(GS::checkSTRINGParseAndGetValue(message, "time", "")).value_or(std::time(nullptr));
}

std::string ChatCellDetail::timeText() const {
    std::tm local{};
    localtime_r(&time, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%d/%m/%Y %H:%M", &local);
    return buffer;
}

int chatHeight(const std::string& msg) {
    // The whole division comes first: 45 characters give 1 * 30 + 68 = 98, and 29 give 68.
    return static_cast<int>(engine::utf8::codePoints(msg) / 30) * 30 + 68;
}

int bubbleSeconds(const std::string& msg) {
    return static_cast<int>(engine::utf8::codePoints(msg) / 20) + 2;
}
