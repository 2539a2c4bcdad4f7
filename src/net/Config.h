#pragma once
// The server configuration, one record per run, built from the configuration object.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/Json.h"

enum class ChooseSERVER { Local = 0, Live = 1 };

struct Config {
    std::string host;
    std::string port;
    std::string proto = "http";
    bool FRONTEND_LOG = false;
    double AV = 0;
    double IV = 0;
    int32_t NRT = 0;
    int32_t TimerBonusTime = 0;
    std::string MORE_GAME_URL;
    std::vector<int64_t> prize;
    std::vector<int64_t> TIMER_BONUS;
    int32_t referralBonus = 1;
    bool IS_DEV_MODE = false;
    // Where the table's voice and video server (Janus, HTTP API) is; empty when there is none.
    std::string JANUS_URL;

    Config() = default;
    explicit Config(const Json& obj);

    // The Socket.IO address: ws:// (exactly "http") or wss://, host, ":", port, the Engine.IO path.
    std::string socketUrl() const;
};

// Why the object names no server the client could connect to, or empty when it does: a present
// "host" must be a host name or an IP address, a present "port" a number from 1 to 65535 (as a
// number or text). A missing key is left to the address as it stands.
std::string unusableServer(const Json& obj);

// The "PRIVATE_WAGER" stake ladder when the object has one. Elements that are not 32-bit
// integers are skipped with a log line; the rest keep their order.
std::optional<std::vector<int32_t>> parsePrivateWager(const Json& obj);
