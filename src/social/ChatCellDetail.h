#pragma once
// One chat message as the server sends it ("sendMsg", the elements of "chatHistory").
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "net/Json.h"

struct ChatCellDetail {
    std::string _id;
    std::string userId;
    std::string msg = "hello";
    std::string userName = "you";
    std::time_t time = 0;  // the moment, shown in the phone's local time

    ChatCellDetail() = default;
    // Every text field is repaired UTF-8; a missing or unreadable time is the current time.
    explicit ChatCellDetail(const Json& message);

    // The header's time: the phone's local date and time.
    std::string timeText() const;

    // "2024-05-01T10:20:30" (anything after the seconds ignored), read as universal time.
    static std::optional<std::time_t> parseServerTime(std::string_view text);
};

// Row and bubble height for a message: 68 units (a header and a line), and a 30-unit line more for
// every 30 characters.
int chatHeight(const std::string& msg);
// How long a bubble stays: 2 seconds, and one more for every 20 characters.
int bubbleSeconds(const std::string& msg);
