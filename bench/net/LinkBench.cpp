// Events per second through the receive path of the server link, side by side with Node.
//
// C++: frame text -> Engine.IO/Socket.IO packet -> SocketHandler::TestResponse (Base64, AES,
// JSON) -> GS router -> a handler that reads its fields with the defaulting readers.
// Node: the same frames through socket.io-client's parsers, Node's crypto and JSON.parse, and an
// equivalent router (bench/net/node-decode.js). Direct read: the same handlers' fields read from
// simdjson's document where it lies (no tree), for comparison. Both in clear and enciphered;
// median of 5 runs.
//
// Usage: link_bench [--record | --profile [clear]]   (--record rewrites bench/net/table-events.jsonl)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <simdjson.h>

#include "core/GS.h"
#include "net/BuildSettings.h"
#include "net/JsonText.h"
#include "net/NetLog.h"
#include "net/SocketHandler.h"
#include "net/socketio/FakeSocket.h"
#include "net/socketio/Packets.h"

namespace {

// Turns a recorded stream of envelopes into clear and enciphered frames and times three readers
// over them. main builds the frames once and also writes them to temporary files, because Node
// runs as a separate process, while Bench and DirectRead take them from memory. In the comparison
// both C++ readers count the events whose fields they read, and a count other than frames times
// rounds ends the run, so a rate can't look good because frames were dropped. The stream file has
// to exist first, which is what --record is for. Encryption and all three readers use the key and
// IV from BuildSettings.
const std::string kSource = CARDGAME_SOURCE_DIR;
// Built from kSource, so it must stay below it: constants in one source file are initialised in
// the order they are written.
const std::string kStreamFile = kSource + "/bench/net/table-events.jsonl";

// Step ids "q0", "q1", ... (built without operator+, which trips a GCC 12 -Wrestrict false alarm).
std::string stepId(int n) {
    std::string id = "q";
    id += std::to_string(n);
    return id;
}

// Draws a suit letter, then a rank from 2 to 14, giving names such as "k-14". Each draw is its own
// statement, which fixes their order, and plain % on mt19937 gives the same cards with every
// standard library, unlike uniform_int_distribution. Cards are drawn independently, so one hand
// can hold duplicates.
std::string card(std::mt19937& rng) {
    const char suits[] = {'k', 'l', 'c', 'f'};
    std::string name;
    name += suits[rng() % 4];
    name += '-';
    name += std::to_string(2 + rng() % 13);
    return name;
}

// The shape both C++ readers expect. The status matters: DirectRead::route drops an envelope whose
// status is missing or "error".
Json envelope(const std::string& name, Json data) {
    return Json{{"en", name}, {"status", "success"}, {"data", std::move(data)}};
}

// Three games of a four-seat table, as the server announces them.
std::vector<Json> makeStream() {
    // A fixed seed makes --record write the same stream each time, as long as the order of the
    // card() calls below stays the same.
    std::mt19937 rng(20240501);
    std::vector<Json> out;
    // Each game yields 126 events: 7 before the first trick, 13 tricks of 4 * 2 + 1 = 9, and 2 at
    // the end. Three games make 378.
    for (int game = 0; game < 3; ++game) {
        Json seats = Json::array();
        for (int si = 0; si < 4; ++si)
            seats.push_back({{"si", si},
                             {"uid", "5f1c" + std::to_string(1000 + si)},
                             {"un", "Player " + std::to_string(si)},
                             {"pp", "https://127.0.0.1:7456/pictures/" + std::to_string(si) + ".png"},
                             {"chips", 1250000000LL + si * 77777},
                             {"level", 12 + si},
                             {"isBot", si > 1}});
        out.push_back(envelope("GT", {{"tid", "t-88"},
                                      {"boot", 500},
                                      {"seat", 4},
                                      {"DEALER_SI", game % 4},
                                      {"players", seats},
                                      {"isPrivate", false},
                                      {"round", game}}));
        // Starts at 1 because seat 0 is the client's own seat here, the one that SDC deals to; its
        // data appears only in the GT players list.
        for (int si = 1; si < 4; ++si) out.push_back(envelope("JT", seats[si]));
        out.push_back(envelope("RTS", {{"t", 5}, {"qId", stepId(game)}}));
        // In the JSON library's brace lists, a list made only of pairs that start with a string
        // becomes an object, and any other list an array. So the outer braces give an object and
        // {0, 1, 2, 3} an array.
        out.push_back(envelope("CBV", {{"boot", 500}, {"pot", 2000}, {"seats", {0, 1, 2, 3}}}));
        Json hand = Json::array();
        for (int i = 0; i < 13; ++i) hand.push_back(card(rng));
        out.push_back(envelope("SDC", {{"cards", hand}, {"si", 0}}));
        for (int trick = 0; trick < 13; ++trick) {
            for (int turn = 0; turn < 4; ++turn) {
                // The lead moves on one seat per trick: in trick 5 the turns go to seats 1, 2, 3,
                // 0.
                int si = (trick + turn) % 4;
                out.push_back(envelope("UTS", {{"si", si}, {"t", 15}, {"qId", stepId(trick)}}));
                out.push_back(
                    envelope("throwCard", {{"si", si}, {"card", card(rng)}, {"chips", 500 + trick}}));
            }
            // Only tricks 4 and 9 meet this, so a game has 2 setCards events and 11 handWon
            // events.
            if (trick % 5 == 4) {
                out.push_back(
                    envelope("setCards", {{"si", trick % 4}, {"cards", {card(rng), card(rng), card(rng)}}}));
            } else {
                out.push_back(envelope(
                    "handWon", {{"si", trick % 4}, {"cards", {card(rng), card(rng), card(rng), card(rng)}}}));
            }
        }
        Json result = Json::array();
        for (int si = 0; si < 4; ++si)
            result.push_back({{"si", si}, {"win", si == game}, {"chips", 1999 * si}});
        out.push_back(envelope("userWinner", {{"result", result}, {"NRT", 8}}));
        out.push_back(envelope("UC", {{"chips", 1250001999LL + game}}));
    }
    return out;
}

// A missing file gives an empty stream, which main reports. Lines that don't parse are left out,
// and the expected counts follow from what was loaded.
std::vector<Json> loadStream() {
    std::ifstream in(kStreamFile);
    std::vector<Json> out;
    std::string line;
    while (std::getline(in, line))
        if (auto v = net::parseJson(line)) out.push_back(std::move(*v));
    return out;
}

// Takes a copy, so the caller's order is kept. The list must not be empty. With five values it
// returns the one at index 2, the true middle; with an even number it would return the upper of
// the two middle ones.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The link as the game wires it, with a FakeSocket in place of the network: receive hands frames
// straight to TestResponse. The handlers capture this, so a Bench must stay where it was
// constructed.
struct Bench {
    Bench(const BuildSettings& settings) {
        // Discards log lines, so that printing them doesn't count in the timing.
        net::setLogSink([](std::string_view) {});
        gs.EncKeyString = settings.EncKeyString;
        gs.EncIvString = settings.EncIvString;
        BuildSettings s = settings;
        s.isDebugLog = false;
        link = std::make_unique<SocketHandler>(nullptr, std::make_unique<net::FakeSocket>(), s, gs);
        // This list, the one in DirectRead and the names in makeStream belong together. An event
        // name missing from either list is not counted, and the comparison then stops on the count
        // check.
        for (const char* name : {"GT", "JT", "RTS", "CBV", "SDC", "UTS", "throwCard", "handWon", "setCards",
                                 "userWinner", "UC"}) {
            gs.registerHandler(name, [this](const Json& env) {
                // Fields an event lacks fall back to a default, so one handler serves every name.
                // Summing the results gives each read a use.
                const Json& d = env["data"];
                sink += GS::checkINTParseAndGetValue(d, "si", 0) +
                        static_cast<int64_t>(GS::checkSTRINGParseAndGetValue(d, "card", "").size()) +
                        static_cast<int64_t>(GS::checkDOUBLEParseAndGetValue(d, "chips", 0)) +
                        (d.contains("cards") ? static_cast<int64_t>(d["cards"].size()) : 0);
                ++handled;
            });
        }
    }
    // Goes through the layers one by one and returns quietly at the first that doesn't yield a
    // message, packet or "res" event. Such a frame shows only as a shortfall in handled.
    void receive(const std::string& frame) {
        auto eio = net::sio::parseEio(frame);
        if (!eio || eio->type != net::sio::EioType::Message) return;
        auto packet = net::sio::parseSio(eio->payload);
        if (!packet) return;
        auto event = net::sio::eventOf(std::move(*packet));
        if (event && event->name == "res") link->TestResponse(event->argument);
    }
    // Events per second over `rounds` passes of the stream.
    double run(const std::vector<std::string>& frames, bool encrypt, int rounds) {
        // Must match how the frames were built, and is set before the warm-up so that both passes
        // take the same path.
        link->isEncrypt = encrypt;
        for (const auto& f : frames) receive(f);  // warm-up
        // The warm-up pass also went through the handlers; without this reset, handled would be
        // one pass too high for the rate and for main's check.
        handled = 0;
        auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < rounds; ++r)
            for (const auto& f : frames) receive(f);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return static_cast<double>(handled) / seconds;
    }
    // Declared before link, so it is constructed first and destroyed last, and the SocketHandler
    // that was given it never outlives it.
    GS gs;
    std::unique_ptr<SocketHandler> link;
    int64_t handled = 0;
    int64_t sink = 0;
};

// How far reading the parsed document where it lies would go: the same frames, the same envelope
// checks and handler fields, read straight from simdjson's document with no tree built. Bench
// only (the handlers of the game read the link's value type).
struct DirectRead {
    explicit DirectRead(const BuildSettings& settings) {
        cipher.EncKeyString = settings.EncKeyString;
        cipher.EncIvString = settings.EncIvString;
        for (const char* name : {"GT", "JT", "RTS", "CBV", "SDC", "UTS", "throwCard", "handWon", "setCards",
                                 "userWinner", "UC"})
            names.emplace_back(name);
    }
    // simdjson's get returns an error code, so !get means success. Accepts a number or a number
    // inside a string: 12 and "12" both give 12, while anything else, such as 1.5 or true, gives
    // 0.
    static int64_t integer(simdjson::dom::element v) {
        int64_t n = 0;
        if (!v.get_int64().get(n)) return n;
        std::string_view s;
        if (!v.get_string().get(s)) return net::parseInt64(net::unquoted(s)).value_or(0);
        return 0;
    }
    // get_double also converts JSON integers, so chips of 1250000000 takes the first branch; the
    // string branch handles quoted numbers.
    static double number(simdjson::dom::element v) {
        double n = 0;
        if (!v.get_double().get(n)) return n;
        std::string_view s;
        if (!v.get_string().get(s)) return net::parseDouble(net::unquoted(s)).value_or(0);
        return 0;
    }
    void route(simdjson::dom::element object) {
        simdjson::dom::object envelope;
        if (object["data"].get_object().get(envelope)) return;
        std::string_view name, status;
        // Here a true result means failure. A missing name becomes empty, which is not in names,
        // so the event is dropped by the search below.
        if (envelope["en"].get_string().get(name)) name = {};
        if (envelope["status"].get_string().get(status) || status == "error") return;
        if (std::find(names.begin(), names.end(), name) == names.end()) return;
        simdjson::dom::object d;
        if (envelope["data"].get_object().get(d)) return;
        simdjson::dom::element v;
        std::string_view card;
        simdjson::dom::array cards;
        sink += (d["si"].get(v) ? 0 : integer(v)) +
                static_cast<int64_t>(d["card"].get_string().get(card) ? 0 : net::unquoted(card).size()) +
                static_cast<int64_t>(d["chips"].get(v) ? 0 : number(v)) +
                (d["cards"].get_array().get(cards) ? 0 : static_cast<int64_t>(cards.size()));
        ++handled;
    }
    // Expects a payload such as 2["res",{...}], where 2 marks a Socket.IO event. Only that one
    // character is cut off, so a payload with a namespace or an acknowledgement id before the
    // array fails to parse and is not counted.
    void receive(const std::string& frame, bool encrypt) {
        auto eio = net::sio::parseEio(frame);
        if (!eio || eio->type != net::sio::EioType::Message || eio->payload.empty() || eio->payload[0] != '2')
            return;
        std::string_view data = eio->payload.substr(1);
        simdjson::dom::array packet;
        if (outer.parse(data.data(), data.size()).get_array().get(packet)) return;
        std::string_view eventName;
        if (packet.at(0).get_string().get(eventName) || eventName != "res") return;
        simdjson::dom::element argument;
        if (packet.at(1).get(argument)) return;
        // A clear argument is already {"data": envelope}. An enciphered one holds text in data
        // that decrypts to that same shape, so both end in the same route call.
        if (!encrypt) return route(argument);
        std::string_view cipherText;
        if (argument["data"].get_string().get(cipherText)) return;
        std::string plain = cipher.AESDecrypt(net::unquoted(cipherText));
        simdjson::dom::element object;
        if (inner.parse(plain).get(object)) return;
        route(object);
    }
    double run(const std::vector<std::string>& frames, bool encrypt, int rounds) {
        for (const auto& f : frames) receive(f, encrypt);  // warm-up
        handled = 0;
        auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < rounds; ++r)
            for (const auto& f : frames) receive(f, encrypt);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return static_cast<double>(handled) / seconds;
    }
    GS cipher;
    std::vector<std::string_view> names;
    // A simdjson parser owns the document it parsed last, and its next parse invalidates it. With
    // two, elements of the packet stay valid while the decrypted text is parsed.
    simdjson::dom::parser outer, inner;
    int64_t handled = 0;
    int64_t sink = 0;
};

// Returns 0 when the command can't start, exits with an error, prints something other than JSON or
// miscounts the events. The rate uses the seconds the script reports, so the time popen takes here
// is not part of it.
double nodeRun(const std::string& framesFile, const BuildSettings& s, int rounds, int64_t expectEvents) {
    std::string cmd = "node '" + kSource + "/bench/net/node-decode.js' '" + framesFile + "' '" +
                      s.EncKeyString + "' '" + s.EncIvString + "' " + std::to_string(rounds);
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return 0;
    std::string out;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    if (pclose(pipe) != 0) return 0;
    auto result = net::parseJson(out);
    if (!result) return 0;
    int64_t events = (*result)["events"].get<int64_t>();
    if (events != expectEvents) {
        std::cerr << "node handled " << events << " events, expected " << expectEvents << "\n";
        return 0;
    }
    return static_cast<double>(events) / (*result)["seconds"].get<double>();
}

}  // namespace

int main(int argc, char** argv) {
    // Handled before the settings are loaded, so recording needs neither settings nor an existing
    // stream.
    if (argc > 1 && std::string(argv[1]) == "--record") {
        std::ofstream out(kStreamFile);
        for (const auto& e : makeStream()) out << net::compactText(e) << "\n";
        std::cout << "wrote " << kStreamFile << "\n";
        return 0;
    }
    BuildSettings settings = BuildSettings::load(BuildSettings::defaultPath());
    std::vector<Json> stream = loadStream();
    if (stream.empty()) {
        std::cerr << "no events in " << kStreamFile << "\n";
        return 1;
    }
    GS cipherGs;
    cipherGs.EncKeyString = settings.EncKeyString;
    cipherGs.EncIvString = settings.EncIvString;
    std::vector<std::string> clear, enciphered;
    size_t bytesClear = 0, bytesEnc = 0;
    for (const auto& env : stream) {
        Json inner = {{"data", env}};
        clear.push_back(net::sio::encodeEvent("res", inner));
        enciphered.push_back(
            net::sio::encodeEvent("res", {{"data", cipherGs.AESEncrypt(net::compactText(inner))}}));
        // The extra 1 per frame also equals the newline written after it below, so the sums match
        // the sizes of the temporary files.
        bytesClear += clear.back().size() + 1;  // "4" of Engine.IO already counted in "42"
        bytesEnc += enciphered.back().size() + 1;
    }
    // The process id keeps the files of simultaneous runs apart.
    std::string dir = "/tmp/link_bench_" + std::to_string(::getpid());
    std::string clearFile = dir + "-clear.txt", encFile = dir + "-enc.txt";
    {
        // The enclosing block closes both streams, which flushes the frames to disk before Node
        // opens the files.
        std::ofstream a(clearFile), b(encFile);
        for (auto& f : clear) a << f << "\n";
        for (auto& f : enciphered) b << f << "\n";
    }

    // --profile: C++ only, long enough for a profiler.
    const bool profile = argc > 1 && std::string(argv[1]) == "--profile";
    const int rounds = profile ? 1000 : 200;
    if (profile) {
        Bench b(settings);
        std::printf("clear %.0f/s\n", b.run(clear, false, rounds));
        if (argc < 3 || std::string(argv[2]) != "clear")
            std::printf("enciphered %.0f/s\n", b.run(enciphered, true, rounds));
        return 0;
    }
    std::printf(
        "stream: %zu events, %.1f KB in clear, %.1f KB enciphered; %d passes per run, median of 5 runs\n",
        stream.size(), bytesClear / 1024.0, bytesEnc / 1024.0, rounds);
    std::printf("%-11s %16s %16s %8s %18s %8s\n", "mode", "C++ events/s", "Node events/s", "C++/Node",
                "direct read ev/s", "/Node");
    for (bool encrypt : {false, true}) {
        const auto& frames = encrypt ? enciphered : clear;
        // For example, 378 events and 200 rounds give 75600.
        const int64_t expected = static_cast<int64_t>(frames.size()) * rounds;
        std::vector<double> ours, node, direct;
        // The three readers take turns within each pass, so a slow spell of the machine is spread
        // over them rather than hitting one reader's five runs.
        for (int i = 0; i < 5; ++i) {
            Bench b(settings);
            ours.push_back(b.run(frames, encrypt, rounds));
            DirectRead d(settings);
            direct.push_back(d.run(frames, encrypt, rounds));
            if (b.handled != expected || d.handled != expected) {
                std::cerr << "C++ handled " << b.handled << " events, the direct read " << d.handled << "\n";
                return 1;
            }
            // A failed Node run adds 0 instead of ending the benchmark. With three or more zeros
            // among the five, the median is 0 and the ratios below print as 0.00 instead of
            // dividing by zero.
            node.push_back(nodeRun(encrypt ? encFile : clearFile, settings, rounds, expected));
        }
        double o = median(ours), n = median(node), r = median(direct);
        std::printf("%-11s %16.0f %16.0f %8.2f %18.0f %8.2f\n", encrypt ? "enciphered" : "clear", o, n,
                    n > 0 ? o / n : 0.0, r, n > 0 ? r / n : 0.0);
    }
    std::remove(clearFile.c_str());
    std::remove(encFile.c_str());
    return 0;
}
