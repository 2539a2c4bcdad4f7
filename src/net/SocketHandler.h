#pragma once
// The server link: configuration, connection, heartbeat, reconnection, sending and receiving.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "net/BuildSettings.h"
#include "net/Config.h"
#include "net/Json.h"
#include "net/socketio/SocketClient.h"

class SocketHandler {
public:
    static SocketHandler* Inst;

    SocketHandler(std::unique_ptr<net::SocketClient> client, const BuildSettings& settings);
    ~SocketHandler();
    SocketHandler(const SocketHandler&) = delete;
    SocketHandler& operator=(const SocketHandler&) = delete;

    std::unique_ptr<net::SocketClient> socket;
    bool isPongReceived = false;
    int32_t pingMissCounter = 0;
    bool isDebugLog = false;
    bool isEncrypt = true;
    bool isDirect = false;
    ChooseSERVER _server = ChooseSERVER::Local;
    std::array<std::string, 2> _serverUrls;
    std::array<std::string, 2> _versionUrls;
    std::array<std::string, 2> _uploadImgpaths;

    bool isSocketConnected() const { return socket && socket->isConnected(); }

    // Applies a configuration object: GS._config, log viewer, dev mode, socket address.
    void DataSplit(const Json& config);

    // Sending and receiving.
    void SendData(const Json& envelope);
    void TestResponse(const Json& argument);

    // Socket events.
    void TestOpen(const Json& payload);
    void TestError(const Json& payload);
    void TestClose(const Json& payload);
    void TestPong(const Json& payload);

    void Connect();
    void ReLogin();
    void Close();

private:
    size_t serverIndex() const { return static_cast<size_t>(_server); }
};
