#pragma once
// Engine.IO (protocol 4) and Socket.IO (protocol 5) packet text, as carried in WebSocket text frames.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/Json.h"

namespace net::sio {

enum class EioType : char {
    Open = '0',
    Close = '1',
    Ping = '2',
    Pong = '3',
    Message = '4',
    Upgrade = '5',
    Noop = '6'
};

struct EioPacket {
    EioType type;
    std::string_view payload;  // the text after the type digit
};

// Nothing when the frame is not an Engine.IO packet.
std::optional<EioPacket> parseEio(std::string_view frame);

struct EioOpen {
    std::string sid;
    int64_t pingIntervalMs = 25000;
    int64_t pingTimeoutMs = 20000;
    int64_t maxPayload = 1000000;
};

// The open packet's JSON; nothing when it has no string "sid" or a field of the wrong kind.
std::optional<EioOpen> parseOpen(std::string_view payload);

enum class SioType : char {
    Connect = '0',
    Disconnect = '1',
    Event = '2',
    Ack = '3',
    ConnectError = '4',
    BinaryEvent = '5',
    BinaryAck = '6'
};

struct SioPacket {
    SioType type;
    std::string nsp = "/";
    std::optional<int64_t> ackId;
    std::optional<Json> data;
};

// The payload of an Engine.IO message; nothing when it does not parse. `error` gets the reason.
std::optional<SioPacket> parseSio(std::string_view payload, std::string* error = nullptr);

struct SioEvent {
    std::string name;
    Json argument;  // the first argument; null when the event carries none
};

// An Event packet's name and first argument; nothing when the data is not ["name", ...].
std::optional<SioEvent> eventOf(const SioPacket& packet);
// The same, moving the argument out of the packet.
std::optional<SioEvent> eventOf(SioPacket&& packet);

// Full frame texts the client sends.
std::string encodeEvent(const std::string& name, const Json& argument);  // 42["name",arg]
inline constexpr std::string_view kPongFrame = "3";
inline constexpr std::string_view kConnectFrame = "40";
inline constexpr std::string_view kDisconnectFrame = "41";

}  // namespace net::sio
