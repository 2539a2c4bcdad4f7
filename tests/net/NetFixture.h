/*
 * Gives each test a fresh game state and a socket handler wired to a fake socket, so that server
 * traffic can be played in without a network. build() makes the state first, then hands the socket
 * to the handler and keeps a plain pointer to it for the test. The hooks write into counters and
 * lists of the fixture, which tests read afterwards. Messages pushed into the fake socket take
 * effect when the world runs a frame.
 */
#pragma once
// The server link on the test world: GS, SocketHandler and a FakeSocket, with the shell's hooks recorded.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/GS.h"
#include "net/NetLog.h"
#include "net/SocketHandler.h"
#include "net/socketio/FakeSocket.h"
#include "support/TestWorld.h"

class NetFixture : public ::testing::Test {
  protected:
    static BuildSettings testSettings(bool encrypt) {
        BuildSettings s;
        s.isEncrypt = encrypt;
        s.isDebugLog = true;
        s.EncKeyString = "0123456789abcdef0123456789abcdef";
        s.EncIvString = "fedcba9876543210";
        s._serverUrls = {"ws://127.0.0.1:1/socket.io/?EIO=4&transport=websocket", "wss://127.0.0.1:2/"};
        s._versionUrls = {"http://127.0.0.1:1/config", "https://127.0.0.1:2/config"};
        return s;
    }

    // `init`: connect at once, as after the configuration; otherwise the test drives start-up.
    void build(bool encrypt, bool init = true, BuildSettings settings = testSettings(false)) {
        // The handler was given a reference to *gs, so it has to go before gs is replaced.
        handler.reset();
        gs = std::make_unique<GS>();
        // The encrypt argument wins over whatever the passed settings say.
        settings.isEncrypt = encrypt;
        gs->EncKeyString = settings.EncKeyString;
        gs->EncIvString = settings.EncIvString;
        gs->deviceId = [] { return std::string("device-1"); };
        gs->hideLoadingIndicator = [this] { ++loaderHides; };
        gs->showServerAlert = [this](const std::string& m) { alerts.push_back(m); };
        gs->loginUser = [this] { ++loginCalls; };
        gs->isReachable = true;
        // Read through the fixture on each call, so a test can drop the network midway by changing
        // phoneHasNetwork.
        gs->networkReported = [this] { return phoneHasNetwork; };
        auto socket = std::make_unique<net::FakeSocket>();
        // Taken before the move. The handler owns the socket, so this pointer is valid only until
        // the next build() or TearDown().
        fake = socket.get();
        handler = std::make_unique<SocketHandler>(&world.engine(), std::move(socket), settings, *gs);
        if (!init) return;
        // Accepting has to be on before Init(), so that the connection can complete in the frame
        // that follows.
        fake->setAutoAccept(true);
        handler->Init();
        world.frame();
    }

    void SetUp() override {
        // Set before build() so that lines logged during construction are caught as well.
        net::setLogSink([this](std::string_view line) { logLines.emplace_back(line); });
        build(false);
    }
    void TearDown() override {
        handler.reset();
        gs.reset();
        // The sink captures this fixture, so it must not outlive it; it is removed last to catch
        // lines logged by the teardown above.
        net::setLogSink({});
    }

    // One "res" as the server sends it, delivered by the next frame's socket update.
    void deliver(const Json& argument) {
        fake->pushRes(argument);
        world.frame();
    }
    void deliverEnvelope(const Json& envelope) { deliver(Json{{"data", envelope}}); }

    // Declared before the handler, which holds a pointer to its engine, so it is destroyed after
    // it.
    TestWorld world;
    std::unique_ptr<GS> gs;
    std::unique_ptr<SocketHandler> handler;
    net::FakeSocket* fake = nullptr;
    bool phoneHasNetwork = true;
    int loaderHides = 0;
    int loginCalls = 0;
    std::vector<std::string> alerts;
    std::vector<std::string> logLines;
};
