#pragma once
// The global state: one object for the whole run, reached through GS::Inst.
//
// Decision: screens and the server link meet here through hooks (std::function members) so the
// link never includes a screen. A hook left empty logs its name and does nothing.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/Config.h"
#include "net/Json.h"

enum class UIState { None = 0, Login = 1, Register = 2, ForgotPass = 3, Dashboard = 4, Play = 5, PracticePlay = 6 };

class GS {
public:
    // Receives the event envelope: {"en", "status", "message", "token"?, "data"}.
    using EventHandler = std::function<void(const Json& envelope)>;
    using HandlerId = int;

    static GS* Inst;

    GS();
    ~GS();
    GS(const GS&) = delete;
    GS& operator=(const GS&) = delete;

    // Payload cipher key (16, 24 or 32 ASCII characters) and IV (16), settings shared with the server.
    std::string EncKeyString;
    std::string EncIvString;

    // Connection flags.
    bool isSocketDisconnect = false;
    bool onceTry = false;
    bool isReloginCalled = false;

    // The server configuration; empty until the configuration object was applied (never in direct mode).
    std::optional<Config> _config;
    // Stake ladder of private tables; the configuration's "PRIVATE_WAGER" replaces it.
    std::vector<int32_t> _BetValues{5, 10, 25, 50, 150, 300, 500, 1000};

    UIState currentState = UIState::None;
    // Token of the last login answer; never logged.
    std::string _tmpToken;
    // A table rejoin waits for its "RJT" answer.
    bool isRejoin = false;
    // The last reachability probe succeeded.
    bool isReachable = false;

    // The phone reports some network.
    bool internetAvail() const { return networkReported ? networkReported() : true; }
    // The last reachability probe succeeded.
    bool INTERNETAvail() const { return isReachable; }
    // The phone's unique device identifier, sent as "did" with every request.
    std::string deviceUniqueIdentifier() const { return deviceId ? deviceId() : std::string(); }

    // Hooks the shell fills in.
    std::function<bool()> networkReported;
    std::function<std::string()> deviceId;
    std::function<void()> hideLoadingIndicator;                    // PreLoader.DisablePreloader
    std::function<void(const std::string& message)> showServerAlert;  // close any alert, open the message alert
    std::function<void(const std::string& screen)> openScreen;      // the screen switch (OpenScreenUI)
    std::function<void()> loginUser;                                // LoginUI.LoginUser
    std::function<void()> rememberLogin;                            // LoginUI.RememberLogin
    std::function<void(bool visible)> showReporter;                 // the on-screen log viewer
    std::function<void(const std::string& text)> showLoadingText;  // PreLoader: the text while the configuration is retried

    // Server events reach the router through this list (it is its only subscriber).
    std::vector<std::function<void(const Json&)>> OnSocketResponse;

    // Calls every subscriber of OnSocketResponse with the event argument.
    void OnReceiveData(const Json& obj);
    // The router: rejoin gate, error alert, then the handlers registered for the event's name.
    void SocketHandler_OnSocketResponse(const Json& obj);
    // Wraps a request payload in the envelope and hands it to SocketHandler::SendData.
    void SocketHandler_OnSocketEmit(const std::string& EN, const Json& obj);

    // Registers a handler for one event name ("GT", "UC", ...); several handlers per name run in
    // registration order. Names nobody registered are ignored.
    HandlerId registerHandler(const std::string& eventName, EventHandler handler);
    void unregisterHandler(HandlerId id);
    bool hasHandler(const std::string& eventName) const;

    // AES-CBC, PKCS#7, Base64; throw std::invalid_argument naming the bad argument and
    // std::runtime_error when the cipher text does not decode or decrypt.
    std::string AESEncrypt(const std::string& plainText) const;
    std::string AESDecrypt(const std::string& cipherText) const;

    // The defaulting readers: a missing key gives the default, a value that does not parse 0/false.
    static std::string checkSTRINGParseAndGetValue(const Json& obj, std::string_view key, const std::string& def);
    static int32_t checkINTParseAndGetValue(const Json& obj, std::string_view key, int32_t def);
    static double checkDOUBLEParseAndGetValue(const Json& obj, std::string_view key, double def);
    static bool checkBOOLParseAndGetValue(const Json& obj, std::string_view key, bool def);
    // 64-bit form of the integer reader, for chip amounts.
    static int64_t checkLONGParseAndGetValue(const Json& obj, std::string_view key, int64_t def);

private:
    struct Registration {
        HandlerId id;
        std::string eventName;
        EventHandler handler;
    };
    std::vector<Registration> handlers_;
    HandlerId nextHandlerId_ = 1;
};
