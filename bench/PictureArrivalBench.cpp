// Five seat pictures arriving at once: the time from asking to every picture shown, with a cold
// and a warm disk cache (the warm run revalidates and gets 304s), and the main thread's frame
// cost while they decode, with decoding on the worker thread and, for comparison, in the frame.
// The pictures come from a small HTTP server in this program over loopback.
// Run: build/default/bench/picture_arrival_bench [runs]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fstream>
#include <map>

#include "app/Client.h"
#include "engine/Engine.h"
#include "lobby/DashboardUI.h"
#include "net/socketio/FakeSocket.h"
#include "table/PlayUI.h"
#include "table/SPlayer.h"
#include "engine/io/PngEncode.h"
#include "engine/scene/Widgets.h"
#include "profile/IMGLoader.h"

using namespace engine;
using WallClock = std::chrono::steady_clock;

namespace {

// Serves generated PNGs over loopback HTTP and measures how long a client takes to show them and
// how long its frames run meanwhile. main makes the pictures, starts one PictureServer for the
// whole program, then runs arrive on a bare engine and fromGT on the whole client. Each of the two
// is called twice on the same temporary folder, so the second call finds what the first left on
// disk. The step loops run on the calling thread at no more than about 60 steps a second, while
// the server answers on its own threads.
constexpr int kSeats = 5;
// Side of the generated pictures in pixels; fromGT also recognises an arrived picture by this
// width.
constexpr int kSide = 512;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;

// Serves /p<i>.png with an ETag; answers 304 to If-None-Match with that tag.
class PictureServer {
  public:
    // Port 0 in the zeroed address lets the system choose a free port, and getsockname reads it
    // back. The socket already listens when the constructor returns, so a client may connect at
    // once.
    explicit PictureServer(std::vector<std::string> bodies) : bodies_(std::move(bodies)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 16);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    // On Linux the shutdown makes a blocked accept return with an error, which ends run; without
    // it the join could wait forever.
    ~PictureServer() {
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    int port() const { return port_; }

  private:
    void run() {
        while (!stop_) {
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            // A thread per connection lets the pictures be sent side by side, so one slow transfer
            // does not hold up the next accept.
            std::thread([this, c] { serve(c); }).detach();
        }
    }
    void serve(int c) {
        std::string req;
        char buf[4096];
        // The request may come in several pieces, so reading goes on to the blank line that ends
        // the headers, or to end of stream or an error.
        while (req.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = ::read(c, buf, sizeof buf);
            if (n <= 0) break;
            req.append(buf, static_cast<std::size_t>(n));
        }
        // For "GET /p3.png HTTP/1.1" the spaces are at 3 and 11, so the path is "/p3.png" and its
        // third character gives picture 3. An empty request yields an empty path, hence -1 and the
        // 404. Only one digit is read, so the scheme covers at most ten pictures.
        const auto sp = req.find(' '), sp2 = req.find(' ', sp + 1);
        const std::string path = req.substr(sp + 1, sp2 - sp - 1);
        const int i = path.size() > 2 ? path[2] - '0' : -1;
        std::string head;
        std::string body;
        if (i < 0 || i >= static_cast<int>(bodies_.size())) {
            head = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        } else {
            // The tag depends on the index alone, which is enough because bodies_ does not change
            // after construction.
            const std::string etag = "\"v" + std::to_string(i) + "\"";
            if (req.find("If-None-Match: " + etag) != std::string::npos) {
                head = "HTTP/1.1 304 Not Modified\r\nETag: " + etag + "\r\nConnection: close\r\n\r\n";
            } else {
                body = bodies_[static_cast<std::size_t>(i)];
                head = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nETag: " + etag +
                       "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
            }
        }
        std::string out = head + body;
        // write may take fewer bytes than offered, so the loop resumes at the first unsent byte.
        for (std::size_t sent = 0; sent < out.size();) {
            ssize_t n = ::write(c, out.data() + sent, out.size() - sent);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        ::close(c);
    }
    std::vector<std::string> bodies_;
    int fd_ = -1;
    int port_ = 0;
    // Written by the destroying thread and read by the accept thread, hence atomic.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A photo-like picture: smooth gradients with noise, so it neither compresses to nothing nor is
// pure noise.
std::string photo(int seed) {
    // A fixed seed per picture gives the same pixels in every run, so figures from different runs
    // compare.
    std::mt19937 rng(static_cast<unsigned>(seed));
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kSide + x) * 4];
            // The remainder is taken before the exclusive or, so the noise touches only the low
            // four bits and the value stays within 0 to 255. With x = 300 and seed 1 the gradient
            // is 340 % 256 = 84, and noise 15 turns it into 91.
            p[0] = static_cast<std::uint8_t>((x + seed * 40) % 256 ^ (rng() & 15));
            p[1] = static_cast<std::uint8_t>((y * 2 + seed * 17) % 256 ^ (rng() & 15));
            p[2] = static_cast<std::uint8_t>(((x + y) / 2) % 256 ^ (rng() & 15));
            p[3] = 255;
        }
    return encodePng(kSide, kSide, rgba).value_or("");
}

// Result of one arrive call, in milliseconds; shownMs is -1 if the pictures were not all shown
// within the 20 second limit.
struct Run {
    double shownMs = 0;
    double maxFrameMs = 0;
    double medianFrameMs = 0;
    int frames = 0;
    std::uint64_t bytesOnWire = 0;
};

Run arrive(const Folders& folders, int port, bool worker) {
    EngineServices s;
    s.folders = Folders(folders.persistentDataPath(), folders.temporaryCachePath());
    s.preferences = std::make_unique<MemoryPreferences>();
    s.phone = std::make_unique<RecordingPhoneBridge>();
    // The one setting that differs between the two comparisons main prints for arrive.
    s.pictures.decodeOnWorker = worker;
    Engine engine(std::move(s));
    std::vector<IMGLoader*> seats;
    for (int i = 0; i < kSeats; ++i) {
        Node* n = engine.root()->createChild("seat" + std::to_string(i));
        n->setSize({112, 112});
        n->addComponent<Image>();
        seats.push_back(n->addComponent<IMGLoader>());
    }
    // One step before the clock starts keeps the first frame's setup out of the figures.
    engine.step(1.0 / 60);
    const auto start = WallClock::now();
    // All requests are made before the next step, so the pictures compete for the same frames.
    for (int i = 0; i < kSeats; ++i)
        seats[static_cast<std::size_t>(i)]->LoadDirectImage("http://127.0.0.1:" + std::to_string(port) + "/p" +
                                                            std::to_string(i) + ".png");
    std::vector<double> frames;
    Run r;
    auto allShown = [&] {
        return std::all_of(seats.begin(), seats.end(), [](IMGLoader* v) { return v->isLoaded; });
    };
    // The time limit ends the run even if a picture never loads.
    while (!allShown() && WallClock::now() - start < std::chrono::seconds(20)) {
        const auto f0 = WallClock::now();
        engine.step(1.0 / 60);
        frames.push_back(std::chrono::duration<double, std::milli>(WallClock::now() - f0).count());
        // Frames come at 60 a second; the rest of the frame is idle (the renderer's share).
        std::this_thread::sleep_until(f0 + std::chrono::microseconds(16667));
    }
    // The clock is read after the last frame's sleep, so the result moves in whole frames:
    // pictures complete in the fourth step give about 66.7 ms, however early in that step they
    // were ready.
    r.shownMs = std::chrono::duration<double, std::milli>(WallClock::now() - start).count();
    r.frames = static_cast<int>(frames.size());
    if (!frames.empty()) {
        r.maxFrameMs = *std::max_element(frames.begin(), frames.end());
        std::sort(frames.begin(), frames.end());
        r.medianFrameMs = frames[frames.size() / 2];
    }
    if (!allShown()) r.shownMs = -1;
    return r;
}

// The whole client at a table: the recorded sign-in, then one "GT" whose five seats all carry
// pictures of the server; the time from pushing the "GT" to every seat's picture shown.
struct TableRun {
    double shownMs = -1;
    double maxFrameMs = 0;
};

// Rewrites a recorded game so that its first "GT" seats everyone at once, then plays it into a
// client through a fake socket. The return keeps shownMs at -1 if the pictures do not all appear
// in time.
TableRun fromGT(const Folders& folders, int port) {
    std::ifstream in(std::string(CARDGAME_ASSET_DIR) + "/../tests/render/scenes/game5.json");
    Json doc = Json::parse(in);
    std::vector<Json> events(doc.at("events").begin(), doc.at("events").end());
    Json login, gt;
    Json pi = Json::array();
    // Keeps the first login and the first "GT", and gathers seats in recorded order until there
    // are five. A "GT" carries a list of seats and a "JT" a single one, which is wrapped in an
    // array so that one loop serves both.
    for (auto& e : events) {
        const std::string en = e.value("en", "");
        if (en == "GAME_LOGIN" && login.is_null()) login = e;
        if (en == "GT" && gt.is_null()) gt = e;
        if (en == "GT" || en == "JT") {
            const Json& seats = en == "GT" ? e["data"]["pi"] : Json::array({e["data"]});
            for (const auto& seat : seats)
                if (pi.size() < kSeats) pi.push_back(seat);
        }
    }
    login["data"]["new"] = false;
    for (std::size_t i = 0; i < pi.size(); ++i) {
        pi[i]["pp"] = "http://127.0.0.1:" + std::to_string(port) + "/p" + std::to_string(i) + ".png";
        pi[i]["isRobot"] = false;
    }
    gt["data"]["pi"] = pi;

    ClientOptions o;
    o.services.folders = Folders(folders.persistentDataPath(), folders.temporaryCachePath());
    o.services.preferences = std::make_unique<MemoryPreferences>(std::map<std::string, Preferences::Value>{{"session", 1LL}});
    auto phone = std::make_unique<RecordingPhoneBridge>();
    phone->granted = {DashboardUI::kMicrophone, DashboardUI::kCamera};
    o.services.phone = std::move(phone);
    o.build = BuildSettings::load(BuildSettings::defaultPath());
    o.build.isDirect = true;
    o.build.isEncrypt = false;
    o.build.isDebugLog = false;
    auto socket = std::make_unique<net::FakeSocket>();
    // Ownership passes to the client through the options, so this pointer may be used only while
    // the client lives.
    net::FakeSocket* fake = socket.get();
    fake->setAutoAccept(true);
    o.socket = std::move(socket);
    o.hooks.networkReported = [] { return true; };
    o.hooks.reachabilityRequest = [](std::function<void(bool)> done) { done(true); };
    Client client(std::move(o));
    // Advances simulated time without sleeping, so 1.5 seconds is about 90 steps run as fast as
    // they go.
    auto frames = [&](double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60) client.step(1.0 / 60);
    };
    // The order matters: the client starts up, then gets the login, then has a second to act on it
    // before the clock starts and the "GT" is pushed.
    frames(1.5);
    fake->pushRes(Json{{"data", login}});
    frames(1.0);
    TableRun r;
    const auto start = WallClock::now();
    fake->pushRes(Json{{"data", gt}});
    // The table may not exist yet, or may lack seats, so both are checked first. The loaded flag
    // alone is not enough: the sprite must also be 512 wide, so a picture of another size does not
    // count.
    auto shown = [] {
        if (!PlayUI::Inst || PlayUI::Inst->playersData.size() < static_cast<std::size_t>(kSeats)) return false;
        for (SPlayer* s : PlayUI::Inst->playersData)
            if (!s->profilePic->isLoaded || s->profilePic->icon->sprite()->size().x != kSide) return false;
        return true;
    };
    while (!shown() && WallClock::now() - start < std::chrono::seconds(20)) {
        const auto f0 = WallClock::now();
        client.step(1.0 / 60);
        r.maxFrameMs = std::max(r.maxFrameMs, std::chrono::duration<double, std::milli>(WallClock::now() - f0).count());
        std::this_thread::sleep_until(f0 + std::chrono::microseconds(16667));
    }
    // Asked again because the loop also ends on the time limit.
    if (shown()) r.shownMs = std::chrono::duration<double, std::milli>(WallClock::now() - start).count();
    return r;
}

// Takes a copy because it sorts. An even count gives the upper of the middle two, so {8, 2, 4, 6}
// gives 6, and an empty list gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    log().setLevel(LogLevel::Error);
    std::vector<std::string> bodies;
    std::size_t total = 0;
    for (int i = 0; i < kSeats; ++i) {
        bodies.push_back(photo(i));
        total += bodies.back().size();
    }
    PictureServer server(bodies);
    std::printf("%d pictures of %dx%d, %.0f KB in all; frame budget %.2f ms; %d runs each (median)\n", kSeats, kSide,
                kSide, static_cast<double>(total) / 1024, kFrameBudgetMs, runs);
    for (bool worker : {true, false}) {
        std::vector<double> cold, warm, coldMax, warmMax, coldMed;
        for (int r = 0; r < runs; ++r) {
            // A new folder for each run makes the first call cold; reusing it makes the second
            // warm.
            Folders folders = Folders::temporary("picbench");
            Run c = arrive(folders, server.port(), worker);
            Run w = arrive(folders, server.port(), worker);  // same data folder: the cache revalidates
            cold.push_back(c.shownMs);
            warm.push_back(w.shownMs);
            coldMax.push_back(c.maxFrameMs);
            warmMax.push_back(w.maxFrameMs);
            coldMed.push_back(c.medianFrameMs);
            folders.removeAll();
        }
        std::printf("decode %-9s cold: all shown in %6.1f ms, longest frame %5.2f ms (median frame %4.2f)\n",
                    worker ? "on worker" : "in frame", median(cold), median(coldMax), median(coldMed));
        std::printf("decode %-9s warm: all shown in %6.1f ms, longest frame %5.2f ms\n", worker ? "on worker" : "in frame",
                    median(warm), median(warmMax));
    }
    // The same cold and warm pairing for the whole client, with decodeOnWorker left at its
    // default.
    std::vector<double> cold, warm, coldMax, warmMax;
    for (int r = 0; r < runs; ++r) {
        Folders folders = Folders::temporary("picbench");
        TableRun c = fromGT(folders, server.port());
        TableRun w = fromGT(folders, server.port());
        cold.push_back(c.shownMs);
        warm.push_back(w.shownMs);
        coldMax.push_back(c.maxFrameMs);
        warmMax.push_back(w.maxFrameMs);
        folders.removeAll();
    }
    std::printf("whole client, \"GT\" to every seat picture shown: cold %6.1f ms, warm %6.1f ms; longest frame %5.2f / %5.2f ms\n",
                median(cold), median(warm), median(coldMax), median(warmMax));
    return 0;
}
