// Arbitrary bytes through everything a server can make the client parse: Engine.IO and Socket.IO
// frames, the "res" argument in clear and enciphered, the router and handlers reading payloads.
//
// First byte: bit 0 enciphered mode, bit 1 a rejoin is waiting, bit 2 the bytes are enciphered
// by us first (so the fuzzer reaches the JSON behind the cipher).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/GS.h"
#include "net/JsonText.h"
#include "net/NetLog.h"
#include "net/SocketHandler.h"
#include "net/socketio/FakeSocket.h"
#include "net/socketio/Packets.h"

namespace {

// Keeps the readers' results alive so nothing is optimised away.
volatile int64_t observed = 0;

struct Link {
    Link() {
        net::setLogSink([](std::string_view) {});
        gs.EncKeyString = "0123456789abcdef0123456789abcdef";
        gs.EncIvString = "fedcba9876543210";
        gs.hideLoadingIndicator = [] {};
        gs.showServerAlert = [](const std::string&) {};
        BuildSettings settings;
        settings.isDebugLog = true;  // the debug lines print every payload: fuzz them too
        auto socket = std::make_unique<net::FakeSocket>();
        fake = socket.get();
        handler = std::make_unique<SocketHandler>(nullptr, std::move(socket), settings, gs);
        fake->on("res", [this](const Json& arg) { handler->TestResponse(arg); });
        fake->serverAccepts();
        fake->update();
        // Handlers that read their payload the way screens do.
        for (const char* name : {"GT", "UC", "GAME_LOGIN", "throwCard"}) {
            gs.registerHandler(name, [](const Json& envelope) {
                const Json& data = envelope["data"];
                int64_t sink = 0;
                for (const char* key : {"chips", "si", "name", "pp", "flag", "cards"}) {
                    sink += GS::checkINTParseAndGetValue(data, key, 0);
                    sink += GS::checkLONGParseAndGetValue(data, key, 0);
                    sink += static_cast<int64_t>(GS::checkDOUBLEParseAndGetValue(data, key, 0) != 0);
                    sink += GS::checkBOOLParseAndGetValue(data, key, false);
                    sink += static_cast<int64_t>(GS::checkSTRINGParseAndGetValue(data, key, "").size());
                }
                observed = sink;
            });
        }
    }
    GS gs;
    net::FakeSocket* fake = nullptr;
    std::unique_ptr<SocketHandler> handler;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Link link;
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    // The transport's parsers see the raw frame.
    if (auto eio = net::sio::parseEio(bytes)) {
        if (eio->type == net::sio::EioType::Open) (void)net::sio::parseOpen(eio->payload);
        if (auto sio = net::sio::parseSio(eio->payload)) (void)net::sio::eventOf(*sio);
    }

    link.handler->isEncrypt = (mode & 1) != 0;
    link.gs.isRejoin = (mode & 2) != 0;
    Json argument;
    if (link.handler->isEncrypt) {
        std::string cipher = bytes;
        if (mode & 4) {
            try {
                cipher = link.gs.AESEncrypt(bytes);
            } catch (const std::exception&) {
                return 0;  // empty plain text
            }
        }
        argument = Json{{"data", cipher}};
    } else {
        auto parsed = net::parseJson(bytes);
        if (!parsed) return 0;
        argument = std::move(*parsed);
    }
    link.fake->pushRes(std::move(argument));
    link.fake->update();
    return 0;
}
