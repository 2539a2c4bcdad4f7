/*
 * Draws named screens of the game off screen: a real client runs on a hand-stepped clock, gets
 * recorded or made-up server events through a fake socket, has its buttons tapped, and is then
 * drawn and measured. A scene name leads through scenes() to a recipe; startScene() builds the
 * SceneRun and runs the recipe, and shootScene() or comparePainting() draws what stands there. The
 * two sample functions drive a SceneRun of their own and time the frames. The run owns the client,
 * so it must live until the drawing is done. Recipes reach the game through global instances, so
 * runs follow one another.
 */
#include "app/SceneShots.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>

#include "app/Client.h"
#include "core/AlertUI.h"
#include "core/GS.h"
#include "core/LoginUI.h"
#include "core/NetworkPreLoader.h"
#include "core/PreLoader.h"
#include "economy/AdmobManagar.h"
#include "economy/DailyBonusUI.h"
#include "economy/ShopCell.h"
#include "economy/ShopUI.h"
#include "economy/SpinWheel.h"
#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/io/WebClient.h"
#include "engine/media/JanusProcess.h"
#include "engine/media/RtcCall.h"
#include "engine/render/Canvas.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Button.h"
#include "engine/scene/Image.h"
#include "engine/scene/Label.h"
#include "engine/scene/ScrollView.h"
#include "lobby/DashboardUI.h"
#include "lobby/WagerUI.h"
#include "media/AgoraController.h"
#include "media/VideoSurface.h"
#include "net/SocketHandler.h"
#include "profile/IMGLoader.h"
#include "profile/ProfileUI.h"
#include "table/PlayUI.h"
#include "table/SPlayer.h"
#include "table/TableRandom.h"
#include "net/socketio/FakeSocket.h"
#include "profile/SettingUI.h"
#include "social/InviteUI.h"
#include "table/CardCell.h"

namespace {

namespace fs = std::filesystem;
// One step of the manual clock. advance() and the two samplers move the client in these steps, so
// a recipe without waits in real time passes through the same number of frames on any machine.
constexpr double kFrame = 1.0 / 60.0;

// A recording file split in two: the events in the server's order, which pushThrough() plays, and
// the optional "refused" envelope, which the alert scene alone pushes. refused stays null when the
// file has none.
struct Recording {
    std::vector<Json> events;
    Json refused;
};

// newPlayer: the login answer's "new" flag (a new player's first table greets him); lang: the
// player's language as the server keeps it, which the login answer switches the client to.
Recording loadRecording(const fs::path& file, bool newPlayer = false, const std::string& lang = "en") {
    std::ifstream in(file);
    // A missing file throws, and so do malformed JSON and a missing "events" key below.
    // shootScene() and comparePainting() catch this and report its text; the two samplers let it
    // through to their caller.
    if (!in) throw std::runtime_error("cannot read " + file.string());
    Json doc = Json::parse(in);
    Recording r;
    for (auto& e : doc.at("events")) {
        r.events.push_back(e);
        // The fields go into the copy, and only when its data is an object, because indexing a
        // text or a list by key would throw. Both are set at each load, so a value left in the
        // recording never decides the greeting or the language.
        if (e.value("en", "") == "GAME_LOGIN" && r.events.back()["data"].is_object())
            r.events.back()["data"]["new"] = newPlayer, r.events.back()["data"]["lang"] = lang;
    }
    if (doc.contains("refused")) r.refused = doc["refused"];
    return r;
}

// The number stored as the language preference: "pa" gives 1, "hi" gives 2, and "en" or an unknown
// code gives 0. It has to agree with the "lang" that loadRecording() writes into the login answer,
// or the client would start in one language and change to another at sign-in.
int languageIndex(const std::string& lang) {
    return lang == "pa" ? 1 : lang == "hi" ? 2 : 0;
}

// Where the recorded games' server would serve its table video.
constexpr const char* kTableVideoPath = "/videos/table.mp4";

// The scenes' own Janus, started by the first scene with live video and kept for the process.
const std::string& sceneJanusUrl() {
    // The static is built on the first call, so scenes without live video never launch the
    // process. startScene() asks for the address before it builds a client and takes an empty one
    // as a failed start.
    static engine::JanusProcess janus((fs::path(CARDGAME_ASSET_DIR) / ".." / "scripts" / "janus.sh").string());
    return janus.url();
}

// The local server's advert endpoints, answered from its creatives; anything else is refused.
std::optional<engine::WebResponse> sceneWeb(const engine::WebRequestInfo& r) {
    engine::WebResponse res;
    const fs::path ads = fs::path(CARDGAME_ASSET_DIR) / ".." / "devserver" / "ads";
    auto file = [&](const char* name) {
        std::ifstream in(ads / name, std::ios::binary);
        res.body.assign(std::istreambuf_iterator<char>(in), {});
        // Reading through buffer iterators leaves the stream's state as opening set it. A file
        // that opened therefore answers 200 even when it is empty, and one that did not open
        // answers 404.
        res.status = in || !res.body.empty() ? 200 : 404;
    };
    // Only the end of the address is compared, so it does not matter which host the client was
    // configured with. The two advert answers name their creatives by path, and the later branches
    // serve exactly those paths.
    if (r.url.ends_with("/ads/interstitial")) {
        res.status = 200;
        res.body = R"({"id":"scene","image":"/ads/creative/interstitial.png"})";
    } else if (r.url.ends_with("/ads/rewarded")) {
        res.status = 200;
        res.body = R"({"id":"5ce0e5ce0e5ce0e5ce0e5ce0e5ce0e5c","video":"/ads/creative/rewarded.webm","seconds":3,"reward":500})";
    } else if (r.url.ends_with("/ads/creative/interstitial.png")) {
        file("interstitial.png");
    } else if (r.url.ends_with("/ads/creative/rewarded.webm") || r.url.ends_with(kTableVideoPath)) {
        file("rewarded.webm");  // the table video too: any clip the player decodes will do
    } else {
        res.error = "no network in scenes";
    }
    return res;
}

// One client on a manual clock with a fake socket; the recipes drive it like a server would.
class SceneRun {
  public:
    // liveVideo: voice and video on, with test sources, through the scenes' Janus.
    SceneRun(const SceneShotRequest& req, const fs::path& events, bool signedIn, bool serverUp, bool liveVideo = false)
        : folders_(engine::Folders::temporary("scene")), lang_(req.lang) {
        // The table's chance draws land on their last value: no advert over the result, the same
        // coin burst and clip at every run.
        TableRandom::shared = [](int, int hi) { return hi; };
        // What the client would take from a device is replaced before it is built: temporary
        // folders, preferences in memory, a recording phone bridge and a fake socket. The options
        // are moved into the client at the end, so whatever a recipe needs later must be kept
        // aside first.
        ClientOptions o;
        o.services.folders = folders_;
        std::map<std::string, engine::Preferences::Value> prefs{{"gameLanguage", languageIndex(req.lang)}};
        if (signedIn) prefs["session"] = 1LL;  // a guest signed in before: the login replays at start
        o.services.preferences = std::make_unique<engine::MemoryPreferences>(std::move(prefs));
        auto phone = std::make_unique<engine::RecordingPhoneBridge>();
        // A phone that granted the microphone and camera before: no permission alert over the lobby.
        phone->granted = {DashboardUI::kMicrophone, DashboardUI::kCamera};
        o.services.phone = std::move(phone);
        o.build = BuildSettings::load(BuildSettings::defaultPath());
        o.build.isDirect = true;  // no configuration request
        o.build.isEncrypt = false;
        o.build.isDebugLog = false;
        o.build.isAgoraTesting = liveVideo;
        o.build.rtcTestSources = true;
        auto socket = std::make_unique<net::FakeSocket>();
        // The options take the socket over just below, so this plain pointer owns nothing and must
        // not be used once client_ is gone.
        socket_ = socket.get();
        // Off at the start for the cover scene alone, which shows the time before a connection is
        // up.
        socket_->setAutoAccept(serverUp);
        o.socket = std::move(socket);
        // The phone reports a network and each reachability question is answered with yes at once,
        // so no network notice covers a scene. The network scene later replaces the report on GS
        // with one that says no.
        o.hooks.networkReported = [] { return true; };
        o.hooks.reachabilityRequest = [](std::function<void(bool)> done) { done(true); };
        client_ = std::make_unique<Client>(std::move(o));
        // The window gets the requested size before the first step. The off-screen target is later
        // made from the same request, so layout and picture agree on their pixels.
        client_->engine().view().windowSize = {float(req.width), float(req.height)};
        // Scenes never reach the network; the advert service answers from the local server's files.
        client_->engine().web().setInterceptor(sceneWeb);
        // The recorded configuration object, applied as the link applies its answer (no HTTP here).
        std::ifstream config(events / "config.json");
        // The file is optional, and without it the run goes on. It has to be applied before the
        // Janus address is set, because the next line writes into the configuration object and
        // passes over a null one.
        if (config) client_->socketHandler().DataSplit(Json::parse(config));
        if (liveVideo && GS::Inst->_config) GS::Inst->_config->JANUS_URL = sceneJanusUrl();
        // Direct mode connects by itself once the link's start-up runs; where this build's link does
        // not start on its own yet, connect and replay the sign-in as its start-up would.
        advance(1.2);
        // No connect call within those 1.2 seconds, 72 steps, means that the link did not start by
        // itself. rememberLogin is a hook that may be empty, so it is tested before it is called.
        if (socket_->connectCalls() == 0) {
            client_->socketHandler().Connect();
            if (GS::Inst && GS::Inst->rememberLogin) GS::Inst->rememberLogin();
            advance(0.3);
        }
    }
    ~SceneRun() {
        // The order matters. The client goes first, while the folders and the draw function it was
        // given still exist. The seats' calls go next, ahead of the audio object whose address
        // they hold. Clearing TableRandom::shared at the end keeps the fixed draws from reaching a
        // client that is started without a SceneRun.
        client_.reset();
        seatCalls.clear();
        folders_.removeAll();
        TableRandom::shared = nullptr;
    }

    Client& client() { return *client_; }
    const std::string& lang() const { return lang_; }
    net::FakeSocket& socket() { return *socket_; }
    void advance(double seconds) {
        // The small margin keeps rounding from adding a step: 0.1 s gives six steps. Zero seconds
        // give none, which lets pushThrough() hand over events while the clock stands still.
        for (double t = 0; t < seconds - 1e-9; t += kFrame) {
            client_->step(kFrame);
            answerHeartbeats();
        }
    }
    // Real time for the media's own threads, the client's clock kept with it, until `done` or
    // the seconds have passed; whether `done` came true.
    bool advanceRealtime(double seconds, const std::function<bool()>& done) {
        // Each turn steps the client by one frame, polls the seats' calls and then sleeps for 16
        // ms, so the client's clock keeps roughly to real time while the media threads work.
        // `done` is asked after the step, which means that it sees the newest state. With zero
        // seconds nothing is stepped and the answer is false.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            advance(kFrame);
            for (auto& call : seatCalls) call->poll();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        return false;
    }
    // The other players of a live-video table (their own calls), kept until the shot is drawn.
    engine::RecordingAudio seatAudio;
    // Declared after seatAudio, so by the order of destruction, too, the calls go before the audio
    // object they point to.
    std::vector<std::unique_ptr<engine::RtcCall>> seatCalls;
    void push(const Json& envelope, double gap = 0.1) {
        // The envelope travels inside an outer "data" field. With a gap of 0 the clock stands
        // still and the caller has to step the client itself, as sampleTableDeal() does.
        socket_->pushRes(Json{{"data", envelope}});
        advance(gap);
    }
    // Taps the node through the input path, as a finger would; false when it is missing or covered.
    bool click(const std::string& name) {
        engine::Engine& e = client_->engine();
        engine::Node* n = e.root()->findDescendant(name);
        if (!n) return false;
        if (!e.input().tap(n)) {
            // The recipes report a covered button and a missing one with the same words. This log
            // line tells that the node was found but could not be reached.
            e.log().info("scene: " + name + " cannot be touched");
            return false;
        }
        advance(kFrame);
        return true;
    }
    // Puts a finger on the node and keeps it there; false when it is missing or covered.
    bool press(const std::string& name) {
        engine::Engine& e = client_->engine();
        engine::Node* n = e.root()->findDescendant(name);
        std::optional<engine::Vec2> at = n ? e.input().reachablePoint(n) : std::nullopt;
        if (!at) return false;
        // No pointerUp follows, so the finger is still down when the picture is drawn. The
        // last-hand scene depends on this; click() would not keep the finger there.
        e.input().pointerDown(*at);
        advance(kFrame);
        return true;
    }
    // Pushes the events from `next` on up to and including the n-th one named `name`.
    void pushThrough(const Recording& r, const std::string& name, int n = 1, double gap = 0.1) {
        // next_ belongs to the run, so a second call goes on behind the event where the first one
        // stopped: first up to the login, then up to the wanted table event. n counts from that
        // place and not from the start of the file. When the name does not come n times, the whole
        // rest is pushed and no error is raised.
        while (next_ < r.events.size()) {
            const Json& e = r.events[next_++];
            push(e, gap);
            // n drops only on a matching name. For "UTS" with n = 2 the first match leaves 1 and
            // the second leaves 0, which ends the call with the following event still unread.
            if (e.value("en", "") == name && --n == 0) return;
        }
    }

  private:
    // The recorded server answers every heartbeat, so the table's connection mark shows the link up.
    void answerHeartbeats() {
        // The counter remembers how many beats were answered, so each gets one reply: with 5 beats
        // sent and 3 answered, two replies go out. This runs after each step, so a beat waits for
        // one frame at most.
        const size_t beats = socket_->emittedNamed("hb").size();
        for (; heartbeats_ < beats; ++heartbeats_) socket_->push("hb", Json::object());
    }
    size_t heartbeats_ = 0;
    engine::Folders folders_;
    net::FakeSocket* socket_ = nullptr;
    std::unique_ptr<Client> client_;
    size_t next_ = 0;
    std::string lang_;
};

using Recipe = std::function<std::string(SceneRun&, const fs::path& events)>;  // "" or why unavailable

bool inState(UIState s) {
    return GS::Inst && GS::Inst->currentState == s;
}

// An empty text means success for a recipe, and any other text becomes the error of an Unavailable
// scene. Recipes throw instead when a screen is there but does not work, which shootScene()
// reports as Failed.
std::string needState(UIState s, const char* what) {
    return inState(s) ? "" : std::string("the ") + what + " screen is not part of this build";
}

// video: the game names a table video (its round start and its result carry "playVideo").
// noPictures: every player without a picture of their own (the generated avatars show).
std::string tableScene(SceneRun& run, const fs::path& events, const char* file, const std::string& last,
                       int n, double settle, bool newPlayer = false, bool video = false, bool noPictures = false) {
    // Plays a recording in two parts: the login with a second to settle, then everything up to the
    // n-th `last`. `settle` decides how far the animations started by that event have run when the
    // picture is drawn. For example, 0.6 s after "SDC" catches cards in flight, while 2.5 s after
    // "userWinner" gives the result time to open.
    Recording r = loadRecording(events / file, newPlayer, run.lang());
    if (noPictures) {
        // It is a std::function so that it can call itself. It empties "pp" at one level and then
        // goes through all values of that level, so pictures inside nested seat lists are reached
        // at any depth.
        std::function<void(Json&)> blank = [&](Json& j) {
            if (j.is_object()) {
                if (j.contains("pp")) j["pp"] = "";
                for (auto& [key, value] : j.items()) blank(value);
            } else if (j.is_array()) {
                for (Json& value : j) blank(value);
            }
        };
        for (Json& e : r.events) blank(e);
    }
    // The host in this address has no meaning: sceneWeb() recognises the request by its ending, so
    // both places must use kTableVideoPath. Only events whose data is an object are changed, since
    // a key cannot be written into anything else.
    if (video)
        for (Json& e : r.events)
            if ((e.value("en", "") == "RTS" || e.value("en", "") == "userWinner") && e["data"].is_object())
                e["data"]["playVideo"] = std::string("http://127.0.0.1:34297") + kTableVideoPath;
    run.advance(1.0);
    run.pushThrough(r, "GAME_LOGIN");
    run.advance(1.0);
    run.pushThrough(r, last, n);
    run.advance(settle);
    return needState(UIState::Play, "table");
}

// The recorded login answer, then time for the dashboard to open.
void signIn(SceneRun& run, const fs::path& events, bool newPlayer = false) {
    // Only the login is played from this file, and next_ then stands just behind it. A recipe that
    // signs in this way should not go on with tableScene(), which would push the rest of the
    // recording while it looks for another login.
    Recording r = loadRecording(events / "game4.json", newPlayer, run.lang());
    run.advance(1.0);
    run.pushThrough(r, "GAME_LOGIN");
    run.advance(2.0);
}

// The signed-in player's own profile over the dashboard, as its "userProfile" answer opens it.
void ownProfile(SceneRun& run, const fs::path& events) {
    signIn(run, events);
    // Read after signIn(), because the login answer fills these fields. Sending the signed-in
    // player's own id is what makes this his profile; the "profileOther" scene pushes the same
    // event with the id of another seat.
    const PlayerDetail& me = GS::Inst->_myDetail;
    run.push(Json{{"en", "userProfile"},
                  {"status", "success"},
                  {"data",
                   {{"_id", me._id},
                    {"userName", me.username},
                    {"chips", me.chips},
                    {"pp", me.profilePicUrl},
                    {"playStatus", {{"gamePlayed", 128}, {"gameWon", 47}}}}}});
    run.advance(0.8);
}

// The settings over the dashboard, table look `look` chosen (-1: as stored).
std::string settingsScene(SceneRun& run, const fs::path& events, int look) {
    signIn(run, events);
    if (!run.click("settingBtn")) return std::string("no settings button on the dashboard");
    run.advance(0.8);
    // A look of -1 skips the tap, and a look of 1 taps "tableLook1". Here the choice goes through
    // the input path, so a covered or missing button makes the scene unavailable.
    if (look >= 0 && !run.click("tableLook" + std::to_string(look)))
        return std::string("no table look ") + std::to_string(look) + " on the settings screen";
    run.advance(0.2);
    return SettingUI::Inst && SettingUI::Inst->isOpen() ? "" : std::string("the settings did not open");
}

std::string tableLookScene(SceneRun& run, const fs::path& events, int look) {
    if (!SettingUI::Inst) return "the settings screen is not part of this build";
    // The handler is called directly, without opening the settings, and before any event is
    // pushed. The table therefore opens with the look already chosen.
    SettingUI::Inst->OnTableSelection(look);
    return tableScene(run, events, "game4.json", "UTS", 2, 2.5);
}

// "" when a node of that name is on screen (active, not scaled to zero up the tree).
std::string shownNode(const std::string& name) {
    engine::Engine* e = engine::Engine::current();
    engine::Node* n = e ? e->root()->findDescendant(name) : nullptr;
    if (!n) return name + " is not part of this build";
    // The walk goes up to the root, because one hidden parent hides the node. The scale is tested
    // as well as the active flag, since a screen closed by scaling it to zero still counts as
    // active.
    for (const engine::Node* p = n; p; p = p->parent()) {
        engine::Vec3 s = p->localScale();
        if (!p->activeSelf() || s.x == 0 || s.y == 0) return name + " did not open";
    }
    return "";
}

// Node names from the screen's root, "/"-separated.
std::string nodePath(const engine::Node* node) {
    std::string path;
    // The loop ends at the node without a parent, so the root's name is left out: a node B under A
    // under the root gives "A/B". The root itself and a null node give an empty path.
    for (const engine::Node* n = node; n && n->parent(); n = n->parent())
        path = n->name() + (path.empty() ? "" : "/" + path);
    return path;
}

// The ids of the table's seats other than the local player's, in seat order.
std::vector<std::string> otherSeatIds() {
    std::vector<std::string> ids;
    // The list leaves out only the local seat. A seat without a player is listed as well, with
    // whatever id it holds, so an index into the result counts seats and not players.
    for (SPlayer* seat : PlayUI::Inst->playersData)
        if (!seat->isLocalUser()) ids.push_back(seat->_player._id);
    return ids;
}

// A table message as the server sends it.
Json chatMessage(const std::string& id, const std::string& userId, const std::string& name, const std::string& msg) {
    return Json{{"_id", id}, {"userId", userId}, {"msg", msg}, {"userName", name}, {"time", "2024-05-01T10:20:30"}};
}

// The four-seat table before its first game, then the table's chat with its history.
std::string chatScene(SceneRun& run, const fs::path& events, bool withMessages) {
    std::string missing = tableScene(run, events, "game4.json", "RTS", 1, 1.5);
    if (!missing.empty()) return missing;
    Json history = Json::array();
    if (withMessages) {
        // The senders are taken from the seats, so the chat can match each message to a player at
        // the table. at(2) throws when there are fewer than three other seats, which makes the
        // scene fail instead of drawing a wrong chat.
        const auto others = otherSeatIds();
        // The server keeps the newest first.
        history.push_back(chatMessage("m4", GS::Inst->_myDetail._id, "Me", "Good game everyone!"));
        history.push_back(chatMessage("m3", others.at(2), "Isha", "नमस्ते, आज कौन जीतेगा?"));
        history.push_back(chatMessage("m2", others.at(1), "Dev", "ਸਤ ਸ੍ਰੀ ਅਕਾਲ ਜੀ, ਖੇਡੀਏ!"));
        history.push_back(chatMessage("m1", others.at(0), "Simran", "Hello all, good luck"));
    }
    if (!run.click("chatBtn")) return std::string("no chat button on the table");
    // The history follows the tap, as an answer would follow a request. Without messages it is an
    // empty list and not a missing event, so the chat still gets its answer.
    run.push(Json{{"en", "chatHistory"}, {"status", "success"}, {"data", history}});
    run.advance(0.8);
    return shownNode("ChatUI");
}
// The view of user `uid` on a seat's video area, or nullptr.
const VideoSurface* seatView(const SPlayer* seat, int uid) {
    // Views are found by name: the child of the video area is called after the user's number, "0"
    // for the own picture and the seat index plus one for another player. The result is null until
    // that child exists, so a caller has to ask again on later frames.
    const engine::Node* n = seat->videoSurface ? seat->videoSurface->findChild(std::to_string(uid)) : nullptr;
    return n ? n->getComponent<VideoSurface>() : nullptr;
}

// The four-seat table before its first game with every player on camera: the other seats are
// calls of their own publishing test patterns into the table's room; with `muteOne` the first of
// them then turns its picture off, and its seat shows the picture icon instead.
std::string liveVideoScene(SceneRun& run, const fs::path& events, bool muteOne) {
    std::string missing = tableScene(run, events, "game4.json", "RTS", 1, 1.5);
    if (!missing.empty()) return missing;
    if (!AgoraController::Inst || !AgoraController::Inst->mRtcEngine) return "no voice and video at the table";
    if (!PlayUI::Inst->localSeat()) return "the local player has no seat";
    std::vector<SPlayer*> others;
    for (SPlayer* seat : PlayUI::Inst->playersData)
        if (!seat->isLocalUser() && !seat->_player._id.empty()) others.push_back(seat);
    // Each seat joins the room named after the table's id, as the user with its seat index plus
    // one: the seat with si 2 joins as user 3. The client finds the seat for a remote picture by
    // the same rule, so the offset must stay equal on both sides.
    for (SPlayer* seat : others) {
        engine::RtcSettings s;
        s.serverUrl = sceneJanusUrl();
        s.testSources = true;
        run.seatCalls.push_back(std::make_unique<engine::RtcCall>(&run.seatAudio, s));
        run.seatCalls.back()->join(GS::Inst->_tableInfo._id, seat->_player.si + 1);
    }
    auto showing = [](const SPlayer* seat, int uid) {
        // A view counts as showing from its third drawn frame on, so one that exists but is still
        // blank does not pass.
        const VideoSurface* v = seatView(seat, uid);
        return v && v->framesDrawn() >= 3;
    };
    // The pictures come through Janus on the media's own threads, and the manual clock cannot
    // hurry them, hence up to 20 s of real time. The wait ends as soon as the local seat and each
    // other seat show their pictures.
    const bool allShown = run.advanceRealtime(20, [&] {
        if (!showing(PlayUI::Inst->localSeat(), 0)) return false;
        for (const SPlayer* seat : others)
            if (!showing(seat, seat->_player.si + 1)) return false;
        return true;
    });
    // This throws instead of returning a text. A returned text would call the scene unavailable,
    // while here Janus has started and the pictures still did not come, which has to count as a
    // failure.
    if (!allShown) throw std::runtime_error("the seats' video areas got no pictures through Janus");
    if (muteOne) {
        // seatCalls was filled from `others` in the same order, so both front() elements are the
        // same player. The mute is made in that player's own call, and the wait ends when the
        // client's seat has taken note of it.
        run.seatCalls.front()->muteLocalVideo(true);
        if (!run.advanceRealtime(10, [seat = others.front()] { return seat->_isVideoMute; }))
            throw std::runtime_error("the muted seat's picture stayed on");
    }
    return "";
}

// The social recording's sign-in, then its events by name; what a recipe does on the dashboard.
struct Social {
    // Refers to the caller's run, which must outlive this object.
    SceneRun& run;
    Recording r;
    Social(SceneRun& sceneRun, const fs::path& events)
        : run(sceneRun), r(loadRecording(events / "social.json", false, sceneRun.lang())) {
        // The constructor signs in by itself, so a recipe stands on the dashboard as soon as it
        // has built a Social and must not sign in again.
        run.advance(1.0);
        run.pushThrough(r, "GAME_LOGIN");
        run.advance(2.0);
    }
    // Gives a copy of the first event with that name, wherever next_ stands. A name that is not in
    // the recording gives a successful answer with an empty list, so the recipe still runs and the
    // screen shows its empty state.
    Json event(const std::string& en) const {
        for (const Json& e : r.events)
            if (e.value("en", "") == en) return e;
        return Json{{"en", en}, {"status", "success"}, {"data", Json::array()}};
    }
    // The event as recorded, or with its data emptied.
    void push(const std::string& en, bool empty = false) {
        Json e = event(en);
        if (empty) e["data"] = Json::array();
        run.push(e, 0.8);
    }
    // The buddies screen on a tab, its list full or empty.
    std::string buddies(const char* tab, const char* en, bool empty) {
        if (!run.click("buddiesBtn")) return "no buddies button on the dashboard";
        // The screen opens on the online tab, so the first list is emptied only when that tab
        // itself is to be shown empty. For "allfriendBtn" with `empty` set, the recorded list goes
        // in first, then the tab is tapped, and the emptied event follows.
        push("buddyList", empty && std::string(tab) == "onlineBtn");
        if (std::string(tab) != "onlineBtn") {
            if (!run.click(tab)) return std::string("no tab ") + tab;
            push(en, empty);
        }
        return shownNode("BuddiesUI");
    }
    std::string leaderboard(bool ratio) {
        if (!run.click("leaderboardBtn")) return "no leaderboard button on the dashboard";
        push("leaderBoard");
        // The ratio tab has a list of its own, which comes as a second event after the tap. The
        // first list is pushed in either case, as the screen opens on it.
        if (ratio) {
            if (!run.click("winRatioBtn")) return "no ratio tab";
            push("leaderBoardWinRatio");
        }
        return shownNode("LeaderboardUI");
    }
    // For cards that the game shows by itself when an event arrives: nothing is tapped, and the
    // node's name tells whether the card came.
    std::string card(const Json& envelope, const std::string& node) {
        run.push(envelope, 0.5);
        return shownNode(node);
    }
};

// How a scene starts and what it does then. signedIn stores a session before the client starts,
// serverUp lets the fake socket accept connections, and liveVideo turns voice and video on and
// makes the scene depend on Janus. liveVideo stands last with a default, so the entries without
// video can leave it out.
struct SceneDef {
    bool signedIn;
    bool serverUp;
    Recipe recipe;
    bool liveVideo = false;
};

// The sign-in, lobby, social and table scenes by name, built on the first call and kept. A recipe
// brings the run to the moment to be drawn and returns an empty text, or the reason why the screen
// is not there. It does not draw: the state it leaves behind is what shootScene() pictures, so its
// last advance() decides what is seen.
const std::map<std::string, SceneDef>& shellScenes() {
    static const std::map<std::string, SceneDef> defs = {
        {"cover",
         {false, false,
          [](SceneRun& run, const fs::path&) {
              // The scenes' direct mode opens the login screen at once; a phone that fetches its
              // configuration first keeps the cover up, the loader below its wordmark, until the
              // connection is up: the cover brought back shows that start.
              if (!LoginUI::Inst) return std::string("the login screen is not part of this build");
              LoginUI::Inst->splashUI->setLocalScale(engine::Vec3::one());
              run.advance(1.0);  // the loader's next once-a-second look at what lies below it
              return std::string();
          }}},
        {"login",
         {false, true,
          [](SceneRun& run, const fs::path&) {
              // No session is stored for this scene, so nothing signs in and the client stays on
              // the login screen while the time passes.
              run.advance(3.0);
              return needState(UIState::Login, "login");
          }}},
        {"loader",
         {false, true,
          [](SceneRun& run, const fs::path&) {
              run.advance(2.0);
              if (!run.click("GuestBtn")) return std::string("no guest button on the login screen");
              run.advance(0.5);  // the sign-in was sent; no answer yet
              return PreLoader::Inst && PreLoader::Inst->isShown() ? "" : std::string("no loading indicator");
          }}},
        {"alert",
         {false, true,
          [](SceneRun& run, const fs::path& events) {
              // Only the "refused" envelope of this file is used; its events are not played.
              Recording r = loadRecording(events / "private.json");
              run.advance(2.0);
              run.push(r.refused);
              run.advance(1.0);
              return AlertUI::Inst && AlertUI::Inst->bgAlert && AlertUI::Inst->bgAlert->activeInHierarchy()
                         ? ""
                         : std::string("no alert shown");
          }}},
        {"network",
         {false, true,
          [](SceneRun& run, const fs::path&) {
              run.advance(2.0);
              // The phone lost its network, so the indicator brings its full-screen notice too.
              GS::Inst->networkReported = [] { return false; };
              // Accepting is turned off before the drop. In the other order a quick new connection
              // could succeed, and the indicator would be gone before the picture is drawn.
              run.socket().setAutoAccept(false);
              run.socket().serverDrops();
              run.advance(2.0);
              return NetworkPreLoader::Inst && NetworkPreLoader::Inst->isShown()
                         ? ""
                         : std::string("no network indicator");
          }}},
        // The stake list over the dashboard, with the stake ladder as the chooser offers it.
        {"lobby",
         {true, true,
          [](SceneRun& run, const fs::path& events) {
              signIn(run, events);
              engine::Node* dashboard = run.client().engine().root()->findDescendant("Dashboard");
              if (!dashboard) return std::string("no dashboard");
              // The chooser is passed by and the list is created straight on the dashboard node.
              // GS keeps the stakes as 32-bit numbers and Init() takes 64-bit ones, so they are
              // copied one by one into a new vector.
              const std::vector<int32_t>& ladder = GS::Inst->_BetValues;
              WagerUI::Create(dashboard)->Init(std::vector<int64_t>(ladder.begin(), ladder.end()));
              run.advance(0.8);
              return shownNode("WagerUI");
          }}},
        // Five players without pictures of their own: five initials on five colours.
        {"tableInitials",
         {true, true,
          [](SceneRun& run, const fs::path& ev) {
              // The last three arguments are newPlayer, video and noPictures, so this differs from
              // the "table5" scene only in the pictures.
              return tableScene(run, ev, "game5.json", "RTS", 1, 1.5, false, false, true);
          }}},
        {"dashboard",
         {true, true,
          [](SceneRun& run, const fs::path& events) {
              signIn(run, events);
              return needState(UIState::Dashboard, "dashboard");
          }}},
        {"welcome",
         {true, true,
          [](SceneRun& run, const fs::path& events) {
              // A new player's first table greets him.
              std::string missing = tableScene(run, events, "game4.json", "RTS", 1, 1.5, true);
              // The popup is looked for only when the table itself opened. Otherwise the table's
              // own message goes back, which names the real cause. Other table recipes keep the
              // same order.
              return missing.empty() ? shownNode("WelcomePopup") : missing;
          }}},
        {"chooser",
         {true, true,
          [](SceneRun& run, const fs::path& events) {
              signIn(run, events);
              if (!run.click("PlayNowBtn")) return std::string("no play button on the dashboard");
              run.advance(0.8);
              return shownNode("privateObj");  // stake and table size of a public table
          }}},
        {"private",
         {true, true,
          [](SceneRun& run, const fs::path& events) {
              signIn(run, events);
              if (!run.click("PrivateTableBtn"))
                  return std::string("no private table button on the dashboard");
              run.advance(0.8);
              return shownNode("privateMain");
          }}},
        {"join",
         {true, true,
          [](SceneRun& run, const fs::path& events) {
              signIn(run, events);
              if (!run.click("PrivateTableBtn"))
                  return std::string("no private table button on the dashboard");
              run.advance(0.8);
              // This button lies on the private table screen, so the tap before it needs its 0.8 s
              // first. Without that wait the button might not be reachable yet.
              if (!run.click("joinBtn")) return std::string("no join button on the private table screen");
              run.advance(0.8);
              return shownNode("joinObj");
          }}},
        {"rules",
         {true, true,
          [](SceneRun& run, const fs::path& events) {
              signIn(run, events);
              if (!run.click("helpBtn")) return std::string("no help button on the dashboard");
              run.advance(0.8);
              return shownNode("RulesScript");
          }}},
        {"buddiesOnline", {true, true, [](SceneRun& run, const fs::path& ev) {
             // The event name has no effect for the online tab: buddies() uses it only after
             // switching to another tab, and this one is served by the first "buddyList".
             return Social(run, ev).buddies("onlineBtn", "buddyList", false);
         }}},
        {"buddiesAll", {true, true, [](SceneRun& run, const fs::path& ev) {
             return Social(run, ev).buddies("allfriendBtn", "buddyList", false);
         }}},
        {"buddiesRequests", {true, true, [](SceneRun& run, const fs::path& ev) {
             return Social(run, ev).buddies("requestBtn", "buddyNotification", false);
         }}},
        {"buddiesOnlineEmpty", {true, true, [](SceneRun& run, const fs::path& ev) {
             return Social(run, ev).buddies("onlineBtn", "buddyList", true);
         }}},
        {"buddiesAllEmpty", {true, true, [](SceneRun& run, const fs::path& ev) {
             return Social(run, ev).buddies("allfriendBtn", "buddyList", true);
         }}},
        {"buddiesRequestsEmpty", {true, true, [](SceneRun& run, const fs::path& ev) {
             return Social(run, ev).buddies("requestBtn", "buddyNotification", true);
         }}},
        {"buddyRequest", {true, true, [](SceneRun& run, const fs::path& ev) {
             Social s(run, ev);
             // The three request cards are told apart by the number at the end of the node's name:
             // 0 for a buddy request, 1 for an invitation to a table and 2 for a spectator who
             // asks to play.
             return s.card(s.event("addBuddyReq"), "BuddyReqCell0");
         }}},
        {"tableInvite", {true, true, [](SceneRun& run, const fs::path& ev) {
             Social s(run, ev);
             return s.card(s.event("inviteWatchingModeUser"), "BuddyReqCell1");
         }}},
        // A spectator's request to play, as the table's server sends it.
        {"playRequest", {true, true, [](SceneRun& run, const fs::path& ev) {
             Social s(run, ev);
             const Json e{{"en", "playingReqForWatchUser"}, {"status", "success"},
                          {"data", {{"inviteUser", "Kavya"}, {"gameType", "normal"}, {"bootAmount", 2500}}}};
             return s.card(e, "BuddyReqCell2");
         }}},
        {"leaderboardTop", {true, true, [](SceneRun& run, const fs::path& ev) {
             return Social(run, ev).leaderboard(false);
         }}},
        {"leaderboardRatio", {true, true, [](SceneRun& run, const fs::path& ev) {
             return Social(run, ev).leaderboard(true);
         }}},
        {"winner", {true, true, [](SceneRun& run, const fs::path& ev) {
             Social s(run, ev);
             Json e = s.event("winnerNotification");
             // Two minutes old whenever the scene is drawn.
             const std::time_t at = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()) - 125;
             // The stamp is in UTC and carries no zone mark. Counted in whole minutes, an age of
             // 125 s stays at two until 180 s are reached, so a run that needs less than 55 s more
             // does not change the number.
             std::tm tm{};
             gmtime_r(&at, &tm);
             char stamp[32];
             std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &tm);
             // When the recording has no such event, event() gives a list as its data, and writing
             // a key into a list would throw.
             if (e["data"].is_object()) e["data"]["time"] = stamp;
             return s.card(e, "NotificationCell");
         }}},
        {"settings",
         {true, true, [](SceneRun& run, const fs::path& events) { return settingsScene(run, events, -1); }}},
        {"settingslook1",
         {true, true, [](SceneRun& run, const fs::path& events) { return settingsScene(run, events, 1); }}},
        {"settingslook2",
         {true, true, [](SceneRun& run, const fs::path& events) { return settingsScene(run, events, 2); }}},
        {"rate",
         {true, true,
          [](SceneRun& run, const fs::path& events) {
              signIn(run, events);
              if (!run.click("rateBtn")) return std::string("no rate button on the dashboard");
              run.advance(0.8);
              return shownNode("RateUI");
          }}},
        // The local player's turn on the four-colour deck, then on the blue felt.
        {"tablelook1",
         {true, true, [](SceneRun& run, const fs::path& ev) { return tableLookScene(run, ev, 1); }}},
        {"tablelook2",
         {true, true, [](SceneRun& run, const fs::path& ev) { return tableLookScene(run, ev, 2); }}},
        {"table4",
         {true, true,
          [](SceneRun& run, const fs::path& ev) {
              return tableScene(run, ev, "game4.json", "RTS", 1, 1.5);
          }}},
        {"table5",
         {true, true,
          [](SceneRun& run, const fs::path& ev) {
              return tableScene(run, ev, "game5.json", "RTS", 1, 1.5);
          }}},
        // Mid-deal: cards in flight.
        {"deal",
         {true, true,
          [](SceneRun& run, const fs::path& ev) {
              return tableScene(run, ev, "game5.json", "SDC", 1, 0.6);
          }}},
        {"play",
         {true, true,
          [](SceneRun& run, const fs::path& ev) {
              // Clubs led, the local player to play (his clubs playable, the rest greyed), the boot in the
              // pot.
              return tableScene(run, ev, "game4.json", "UTS", 2, 2.5);
          }}},
        {"result",
         {true, true,
          [](SceneRun& run, const fs::path& ev) {
              return tableScene(run, ev, "game4.json", "userWinner", 1, 2.5);
          }}},
        // A private table waiting for its players: its code at the top, to tap and share.
        {"privateTable",
         {true, true,
          [](SceneRun& run, const fs::path& ev) {
              std::string missing = tableScene(run, ev, "private.json", "GT", 1, 1.5);
              return missing.empty() ? shownNode("privateTableTxt") : missing;
          }}},
        // The game named a table video: it plays over the result.
        {"resultVideo",
         {true, true,
          [](SceneRun& run, const fs::path& ev) {
              // Half a second of settling is enough here, because the wait for the video below
              // steps the client further.
              std::string missing = tableScene(run, ev, "game4.json", "userWinner", 1, 0.5, false, true);
              if (!missing.empty()) return missing;
              // The video runs on the player's own threads, so the wait is in real time. The
              // sprite's version has to pass 2, which means that the picture's first contents do
              // not yet count as playing. Each pointer is tested, since the node, its picture and
              // the sprite may come at different frames.
              const bool playing = run.advanceRealtime(10, [] {
                  const engine::Node* n = engine::Engine::current()->root()->findDescendant("StreamVideo");
                  const auto* picture = n ? n->findDescendant("Picture") : nullptr;
                  const auto* image = picture ? picture->getComponent<engine::Image>() : nullptr;
                  return image && image->sprite() && image->sprite()->version() > 2;
              });
              if (!playing) throw std::runtime_error("the table video did not play over the result");
              return shownNode("StreamVideo");
          }}},
        {"tableVideo",
         {true, true, [](SceneRun& run, const fs::path& ev) { return liveVideoScene(run, ev, false); }, true}},
        {"tableVideoMuted",
         {true, true, [](SceneRun& run, const fs::path& ev) { return liveVideoScene(run, ev, true); }, true}},
        {"chatEmpty",
         {true, true, [](SceneRun& run, const fs::path& ev) { return chatScene(run, ev, false); }}},
        {"chat",
         {true, true, [](SceneRun& run, const fs::path& ev) { return chatScene(run, ev, true); }}},
        // A gift to every seat landed; the chooser opened for the seat on the left.
        {"gifts",
         {true, true,
          [](SceneRun& run, const fs::path& ev) {
              std::string missing = tableScene(run, ev, "game4.json", "RTS", 1, 1.5);
              if (!missing.empty()) return missing;
              run.push(Json{{"en", "buyGift"},
                            {"status", "success"},
                            {"data", {{"from", 0}, {"gift", 3}, {"to", 1}, {"type", "all"}}}});
              run.advance(0.8);
              // Opened through the table's hook and not by a tap. The 0.8 s before it let the
              // gifts arrive first, so the chooser comes over a table that already shows them.
              PlayUI::Inst->hooks.openGiftScreen(1);
              run.advance(0.8);
              return shownNode("GiftScreen");
          }}},
        {"invite",
         {true, true,
          [](SceneRun& run, const fs::path& ev) {
              std::string missing = tableScene(run, ev, "game4.json", "RTS", 1, 1.5);
              if (!missing.empty()) return missing;
              // The names are in three scripts and the second buddy is offline, so one picture
              // shows the different letters and both states of a row.
              Json buddies = Json::array({{{"_id", "b1"}, {"userName", "Simran"}, {"pp", "9"}, {"isOnline", 1}},
                                          {{"_id", "b2"}, {"userName", "ਗੁਰਪ੍ਰੀਤ"}, {"pp", "4"}, {"isOnline", 0}},
                                          {{"_id", "b3"}, {"userName", "अनन्या"}, {"pp", "6"}, {"isOnline", 1}}});
              run.push(Json{{"en", "buddyListForWatch"}, {"status", "success"}, {"data", buddies}});
              run.advance(0.5);
              if (!InviteUI::Inst) return std::string("the invite screen did not open");
              // Selects the third buddy by calling the cell directly; at() throws when the list
              // has fewer rows. No step follows, so the picture shows what the click itself sets.
              InviteUI::Inst->inviteList.at(2)->onSelectClick();
              return shownNode("InviteUI");
          }}},
        // Watching a game: the table as the recording has it, without a seat of one's own.
        {"spectator",
         {true, true,
          [](SceneRun& run, const fs::path& ev) {
              std::string missing = tableScene(run, ev, "game4.json", "UTS", 2, 2.5);
              if (!missing.empty()) return missing;
              // tableScene() keeps its copy of the recording to itself, so the file is read again
              // here. The loop below overwrites gt at each match and thus ends with the last "GT"
              // of the file.
              Recording r = loadRecording(ev / "game4.json", false, run.lang());
              Json gt;
              for (const Json& e : r.events)
                  if (e.value("en", "") == "GT") gt = e;
              if (gt.is_null()) return std::string("no table in the recording");
              // The new seat list holds seats 1 to 3 with invented ids. The signed-in player's id
              // is not among them, so the client has no seat of its own and turns to watching. The
              // empty first name only fills index 0, so that si picks the name directly; the
              // pictures are numbered si + 3, that is 4 to 6.
              Json seated = Json::array();
              for (int si = 1; si < 4; ++si)
                  seated.push_back(Json{{"_id", "watched-" + std::to_string(si)}, {"si", si},
                                        {"name", std::vector<std::string>{"", "Simran", "Dev", "Isha"}[si]},
                                        {"pp", std::to_string(si + 3)}, {"chips", 100000}, {"isRobot", 1},
                                        {"s", "playing"}, {"cards", Json::array()}});
              gt["data"]["pi"] = seated;
              gt["data"]["tst"] = "";
              run.push(gt);
              run.advance(1.0);
              return shownNode("watchingPanel");
          }}},
        // Late in a five-seat game: the score sheet over the table.
        {"scores",
         {true, true,
          [](SceneRun& run, const fs::path& ev) {
              std::string missing = tableScene(run, ev, "game5.json", "handWon", 10, 1.5);
              if (!missing.empty()) return missing;
              if (!run.click("scoreBtn")) return std::string("no score button on the table");
              run.advance(0.5);
              return shownNode("ScoreSheetUI");
          }}},
        {"profile",
         {true, true,
          [](SceneRun& run, const fs::path& ev) {
              ownProfile(run, ev);
              return shownNode("ProfileUI");
          }}},
        {"avatars",
         {true, true,
          [](SceneRun& run, const fs::path& ev) {
              ownProfile(run, ev);
              if (!run.click("avatarBtn")) return std::string("no avatar button on the profile");
              run.advance(0.8);
              return shownNode("AvatarUI");
          }}},
        {"pictureChoice",
         {true, true,
          [](SceneRun& run, const fs::path& ev) {
              ownProfile(run, ev);
              if (!run.click("btnEditProfile")) return std::string("no picture button on the profile");
              run.advance(0.3);
              return shownNode("profileSelectionRect");
          }}},
        // Another player's profile, opened from his seat.
        {"profileOther",
         {true, true,
          [](SceneRun& run, const fs::path& ev) {
              std::string missing = tableScene(run, ev, "game4.json", "RTS", 1, 1.5);
              if (!missing.empty()) return missing;
              const SPlayer* other = nullptr;
              // The loop has no break, so the last occupied seat other than the local one is
              // taken. A seat without a player has an empty id and is passed over.
              for (const SPlayer* seat : PlayUI::Inst->playersData)
                  if (seat && !seat->isLocalUser() && !seat->_player._id.empty()) other = seat;
              if (!other) return std::string("no other player at the table");
              run.push(Json{{"en", "userProfile"},
                            {"status", "success"},
                            {"data",
                             {{"_id", other->_player._id},
                              {"userName", other->_player.username},
                              {"chips", other->_player.chips},
                              {"pp", other->_player.profilePicUrl},
                              {"if", 0},
                              {"playStatus", {{"gamePlayed", 12}, {"gameWon", 5}}}}}});
              run.advance(0.8);
              return shownNode("ProfileUI");
          }}},
        // The finger on the pile after a picked-up hand: the last hand.
        {"lasthand",
         {true, true,
          [](SceneRun& run, const fs::path& ev) {
              std::string missing = tableScene(run, ev, "game5.json", "setCards", 3, 1.0);
              if (!missing.empty()) return missing;
              if (!run.press("Pile")) return std::string("the pile is covered");
              return shownNode("LastHandPanel");
          }}},
        // The boot on its way from every seat to the pot.
        {"boot",
         {true, true,
          [](SceneRun& run, const fs::path& ev) {
              return tableScene(run, ev, "game4.json", "CBV", 1, 1.0);
          }}},
        // Two seats have gone out and show their places; a spade led, the local player to follow.
        {"placings",
         {true, true,
          [](SceneRun& run, const fs::path& ev) {
              // All events up to the sixtieth turn are played with their gap of 0.1 s, so the
              // places on the seats come from the game's own handling and are not set by hand.
              return tableScene(run, ev, "game4.json", "UTS", 60, 1.5);
          }}},
    };
    return defs;
}

// The economy's screens over the signed-in dashboard.
std::string bonusWheel(SceneRun& run, const fs::path& events, double afterSpin) {
    signIn(run, events);
    GS* gs = GS::Inst;
    // The bonus does not come through the socket here: the flag and the figures are set directly,
    // and only then is the hook called. The figures must be read before the screen opens, because
    // it shows what ReadBonus() was given.
    gs->isDailyBonus = true;
    DailyBonusUI::ReadBonus(Json{{"total_chips", 1500}, {"bonus_index", 2}, {"day_bonus", 1500}, {"day", 3}});
    gs->hooks.OpenDailyBonus();
    run.advance(1.6);
    if (!run.click("spinBTN")) return std::string("no spin button on the wheel");
    // The time between the tap and the picture is all that separates the two wheel scenes: 2.0 s
    // for "wheel" and 6.3 s for "wheelResult".
    run.advance(afterSpin);
    return shownNode("DailyBonusUI");
}

// Makes five packs with the ids pack-1 to pack-5. chips[i] and prices[i] belong together, so a new
// pack needs a value in both arrays and a higher limit in the loop.
Json scenePacks() {
    Json packs = Json::array();
    const double chips[] = {2500, 10000, 50000, 250000, 1000000};
    const double prices[] = {1.99, 4.99, 19.99, 49.99, 99.99};
    for (int i = 0; i < 5; ++i)
        packs.push_back({{"_id", "pack-" + std::to_string(i + 1)}, {"chips", chips[i]}, {"price", prices[i]}});
    return packs;
}

std::string openShop(SceneRun& run, const fs::path& events) {
    signIn(run, events);
    Json products = Json::array();
    // The shop opens by its list alone, without a tap. This product has a picture, sizes and
    // colours to choose from. Its picture address matches none of the endings in sceneWeb(), so
    // the request is refused and the page is drawn without the picture.
    products.push_back({{"_id", "tee"}, {"description", "Cotton T-shirt with the spade"}, {"chip_price", 500000},
                        {"rdp_price", 20}, {"image", {"http://127.0.0.1/shop/tee-1.png"}}, {"size", {"S", "M", "L"}},
                        {"colors", {"#FFFFFF", "#1E3A8A", "#B91C1C"}}});
    // The opposite case, a product with nothing to choose. The empty lists are written as
    // Json::array(), because empty braces would give a null instead of a list.
    products.push_back({{"_id", "mug"}, {"description", "Ceramic mug"}, {"chip_price", 250000}, {"rdp_price", 10},
                        {"image", Json::array()}, {"size", Json::array()}, {"colors", Json::array()}});
    Json withdrawals = Json::array();
    // Three offers in even steps: 1000000 chips for 10, 2000000 for 20 and 3000000 for 30.
    for (int i = 0; i < 3; ++i) withdrawals.push_back({{"id", i + 1}, {"chips", 1000000 * (i + 1)}, {"amount", 10 * (i + 1)}});
    run.push({{"en", "shopList"}, {"status", "success"}, {"data", {{"shopDetails", products}, {"withdrawOptions", withdrawals}}}});
    run.advance(0.5);
    return shownNode("ShopUI");
}

// The bonus, store, shop and advert scenes, kept in a table of their own under the same rules as
// shellScenes() and joined with it in scenes().
const std::map<std::string, SceneDef>& economyScenes() {
    static const std::map<std::string, SceneDef> defs = {
        {"wheel", {true, true, [](SceneRun& run, const fs::path& ev) { return bonusWheel(run, ev, 2.0); }}},
        {"wheelResult", {true, true, [](SceneRun& run, const fs::path& ev) { return bonusWheel(run, ev, 6.3); }}},
        {"levelUp",
         {true, true,
          [](SceneRun& run, const fs::path& events) {
              signIn(run, events);
              run.push({{"en", "levelBonus"}, {"status", "success"}, {"data", {{"level", 4}, {"xp", 0}, {"chips", 4000}}}});
              run.advance(0.6);
              return shownNode("LevelUp");
          }}},
        {"store",
         {true, true,
          [](SceneRun& run, const fs::path& events) {
              signIn(run, events);
              // The packs come before the tap, so the store already has its goods when it opens.
              // The "storeEmpty" scene leaves this event out and looks for the error text instead.
              run.push({{"en", "buyChips"}, {"status", "success"}, {"data", {{"chips", scenePacks()}}}});
              if (!run.click("storeBtn")) return std::string("no store button on the dashboard");
              run.advance(1.2);
              return shownNode("StoreUI");
          }}},
        {"storeEmpty",
         {true, true,
          [](SceneRun& run, const fs::path& events) {
              signIn(run, events);
              if (!run.click("storeBtn")) return std::string("no store button on the dashboard");
              run.advance(0.8);
              return shownNode("ErrorText");
          }}},
        {"shopForm",
         {true, true,
          [](SceneRun& run, const fs::path& events) {
              std::string missing = openShop(run, events);
              if (!missing.empty() || !ShopUI::Inst) return missing;
              // The fields are set directly on the first page, without a keyboard. The tap on the
              // order button then runs the form's check, which is what puts the mark on the postal
              // code.
              ShopCell& page = *ShopUI::Inst->cellLists.at(0);
              page.full_name->setText("Asha Rani");
              page.country->setText("India");
              page.address->setText("12 MG Road");
              page.city->setText("Ludhiana");
              page.state->setText("Punjab");
              page.postal_code->setText("1410");  // not the country's shape: marked
              page.telephone->setText("+919812345678");
              if (!run.click("chipsubmitBtn")) return std::string("no order button on the shop page");
              run.advance(0.3);
              return std::string();
          }}},
        {"withdraw",
         {true, true,
          [](SceneRun& run, const fs::path& events) {
              std::string missing = openShop(run, events);
              if (!missing.empty()) return missing;
              // The result of the tap is not tested, because a tap that failed leaves the page
              // closed and shownNode() then reports it.
              run.click("shopNextBtn");
              run.advance(0.4);
              return shownNode("WithdrawCell");
          }}},
        {"interstitial",
         {true, true,
          [](SceneRun& run, const fs::path& events) {
              signIn(run, events);
              run.advance(0.5);
              if (!AdmobManagar::Inst) return std::string("no advert manager");
              AdmobManagar::Inst->ShowInterstial();
              run.advance(0.3);
              return shownNode("InterstitialAd");
          }}},
        {"rewarded",
         {true, true,
          [](SceneRun& run, const fs::path& events) {
              signIn(run, events);
              run.advance(0.5);
              if (!AdmobManagar::Inst) return std::string("no advert manager");
              // The video is prepared by the media player's own threads, in real time: wait for
              // the advert to load, then for its first pictures, and show it playing.
              RewardBasedVideoAd* video = AdmobManagar::Inst->_rewardBasedVideo;
              // The test for a null video ends the wait at once when there is nothing to load;
              // without it the lambda would call through a null pointer.
              run.advanceRealtime(5, [video] { return !video || video->IsLoaded(); });
              AdmobManagar::Inst->ShowRewardBasedVideo();
              // A condition that is never true makes this a plain wait of half a second in real
              // time, during which the client is still stepped.
              run.advanceRealtime(0.5, [] { return false; });
              return shownNode("RewardedAd");
          }}},
    };
    return defs;
}

const std::map<std::string, SceneDef>& scenes() {
    static const std::map<std::string, SceneDef> all = [] {
        std::map<std::string, SceneDef> defs = shellScenes();
        // emplace() keeps an entry that is already there, so a name used in both tables would keep
        // its recipe from shellScenes().
        for (const auto& [name, def] : economyScenes()) defs.emplace(name, def);
        return defs;
    }();
    return all;
}

// A picture over the whole design area (a backdrop, the felt, a dim).
bool coversDesignArea(const engine::Node& n, const engine::Mat4& world) {
    auto* img = n.getComponent<engine::Image>();
    if (!img || !img->enabled()) return false;
    engine::Vec3 s = world.lossyScale(), c = world.translation();
    // The limits lie one unit below 1280 by 720, and the centre may be off by less than one unit,
    // which leaves room for rounding. A picture of 640 by 360 at scale 2 covers the area; moved
    // aside by 5 units it no longer counts. Absolute values let a mirrored picture count too.
    return n.size().x * std::abs(s.x) >= 1279 && n.size().y * std::abs(s.y) >= 719 && std::abs(c.x) < 1 &&
           std::abs(c.y) < 1;
}

// Finds the middle of each sliced panel, the part inside its borders, in whole screen pixels.
// Pictures that are see-through, not sliced, partly filled, shown at their own size, turned or
// scaled away are left out. The visit follows the drawing order, which is what allows panels
// hidden by a later full-screen picture to be dropped at the end.
void collectPanels(engine::Engine& eng, SceneShot& shot) {
    const engine::View& view = eng.view();
    size_t coveredUpTo = 0;  // panels before the last opaque full-screen picture are hidden by it
    eng.scene().visitDrawOrder([&](const engine::DrawItem& item) {
        const engine::Node& n = *item.node;
        auto* img = n.getComponent<engine::Image>();
        // Both the node's alpha and the tint must be nearly full. This goes for covers as well as
        // panels, so a half-transparent dim over the screen does not remove the panels that still
        // show through it.
        if (!img || !img->enabled() || item.alpha < 0.99f || img->tint().a < 0.99f) return;
        if (coversDesignArea(n, item.world)) {
            // Remembers how many panels were listed before this picture. If 5 were listed when the
            // felt is drawn, the erase at the end removes those 5 and keeps the later ones. A
            // second full-screen picture raises the number.
            coveredUpTo = shot.panelBoxes.size();
            return;
        }
        const engine::SpriteRef& sp = img->sprite();
        if (!sp || sp->sliceBorder() <= 0 || img->fillMethod() != engine::FillMethod::None) return;
        const engine::Vec2 size = n.size();
        if (std::abs(size.x - sp->size().x) < 1 && std::abs(size.y - sp->size().y) < 1) return;  // one piece
        engine::Vec3 a = item.world.transformPoint({-size.x / 2, -size.y / 2, 0});
        engine::Vec3 b = item.world.transformPoint({size.x / 2, size.y / 2, 0});
        // a, e and b are the lower left, lower right and upper right corners. On a panel that is
        // not turned, a and e have the same height and e and b the same x, which the next line
        // tests.
        engine::Vec3 e = item.world.transformPoint({size.x / 2, -size.y / 2, 0});
        if (std::abs(e.y - a.y) > 0.01f || std::abs(e.x - b.x) > 0.01f) return;  // turned
        // The border is cut to half the panel at most. A border of 30 on a panel 40 high becomes
        // 20, so the upper and lower edges meet in the middle and do not cross.
        const float border = std::min({sp->sliceBorder(), size.x / 2, size.y / 2});
        engine::Vec3 s = item.world.lossyScale();
        if (std::abs(s.x) < 1e-4f || std::abs(s.y) < 1e-4f) return;  // scaled away
        const float bx = border * std::abs(s.x), by = border * std::abs(s.y);
        // World y grows upwards and screen y downwards, so the upper left corner on the screen
        // comes from the smallest x and the largest y. The border is taken off in world units
        // before the change to pixels.
        engine::Vec2 p0 = view.worldToScreen({std::min(a.x, b.x) + bx, std::max(a.y, b.y) - by});
        engine::Vec2 p1 = view.worldToScreen({std::max(a.x, b.x) - bx, std::min(a.y, b.y) + by});
        // The box is rounded outwards and widened by one pixel on each side, so it also takes in
        // the seam between border and middle. Edges at 10.4 and 50.2 give 9 and 52.
        SceneShot::PanelBox box{nodePath(&n), int(std::floor(p0.x)) - 1, int(std::floor(p0.y)) - 1,
                                int(std::ceil(p1.x)) + 1, int(std::ceil(p1.y)) + 1};
        if (box.x1 > box.x0 && box.y1 > box.y0) shot.panelBoxes.push_back(box);
    });
    shot.panelBoxes.erase(shot.panelBoxes.begin(), shot.panelBoxes.begin() + long(coveredUpTo));
}

// Lists the visible cards of the local hand in screen pixels, and nothing when the table is not on
// screen. The box is made from the centre and the scaled size, so a card that is turned in the
// hand is boxed as if it stood upright. Two flags go along separately, whether the button takes a
// tap and whether the card is marked as playable; a card without a button counts as not tappable.
void collectHandCards(engine::Engine& eng, SceneShot& shot) {
    if (!PlayUI::Inst || !PlayUI::Inst->node()->activeInHierarchy()) return;
    for (const CardCell* view : PlayUI::Inst->UserCards) {
        const engine::Node* n = view->node();
        if (!n->activeInHierarchy()) continue;
        const engine::Vec3 c = n->worldPosition(), s = n->worldScale();
        const float hw = n->size().x * std::abs(s.x) / 2, hh = n->size().y * std::abs(s.y) / 2;
        engine::Vec2 a = eng.view().worldToScreen({c.x - hw, c.y + hh});
        engine::Vec2 b = eng.view().worldToScreen({c.x + hw, c.y - hh});
        shot.handCards.push_back({view->_card->card_name, a.x, a.y, b.x, b.y,
                                  view->card_Btn && view->card_Btn->interactable(), view->markedPlayable()});
    }
}

// Gives each avatar with an owner's colour as a circle in screen pixels: the centre of its box and
// half of its shorter side, so 80 by 60 pixels give a radius of 30. A negative ownerColour() means
// that there is no such avatar. The sides are taken as absolute values, because y changes its
// direction on the way to the screen.
void collectAvatars(engine::Engine& eng, SceneShot& shot) {
    for (IMGLoader* view : eng.root()->getComponentsInChildren<IMGLoader>()) {
        const engine::Node* n = view->node();
        const engine::Vec3 s = n->worldScale();
        if (view->ownerColour() < 0 || !n->activeInHierarchy() || std::abs(s.x) < 1e-4f || std::abs(s.y) < 1e-4f)
            continue;
        const engine::Vec3 c = n->worldPosition();
        const float hx = n->size().x * std::abs(s.x) / 2, hy = n->size().y * std::abs(s.y) / 2;
        const engine::Vec2 p0 = eng.view().worldToScreen({c.x - hx, c.y - hy});
        const engine::Vec2 p1 = eng.view().worldToScreen({c.x + hx, c.y + hy});
        shot.avatarBoxes.push_back({nodePath(n), (p0.x + p1.x) / 2, (p0.y + p1.y) / 2,
                                    std::min(std::abs(p1.x - p0.x), std::abs(p1.y - p0.y)) / 2});
    }
}

// Lists in drawing order the pictures that have a sprite and the labels that have text, as far as
// they are visible at all. The boxes stay in world units, unlike those of the panels, hand cards
// and avatars, which are in pixels.
void collectDrawnBoxes(engine::Engine& eng, SceneShot& shot) {
    eng.scene().visitDrawOrder([&](const engine::DrawItem& item) {
        const engine::Node& n = *item.node;
        auto* img = n.getComponent<engine::Image>();
        auto* label = n.getComponent<engine::Label>();
        const bool drawn =
            (img && img->enabled() && img->sprite()) || (label && label->enabled() && !label->text().empty());
        const engine::Vec3 s = item.world.lossyScale();
        if (!drawn || item.alpha <= 0.001f || std::abs(s.x) < 1e-4f || std::abs(s.y) < 1e-4f) return;
        const engine::Vec2 size = n.size();
        // The start values lie far outside the canvas, so the first corner replaces all four. All
        // corners are needed because a turned node takes more room than its size says: 100 by 100
        // turned by 45 degrees gives a box of about 141 by 141.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (engine::Vec3 corner :
             {engine::Vec3{-size.x / 2, -size.y / 2, 0}, engine::Vec3{size.x / 2, -size.y / 2, 0},
              engine::Vec3{size.x / 2, size.y / 2, 0}, engine::Vec3{-size.x / 2, size.y / 2, 0}}) {
            const engine::Vec3 p = item.world.transformPoint(corner);
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        // Where a step of one unit along the node's own x axis ends up, less the node's position.
        // A quarter turn to the left makes it point straight up, and atan2 gives 90 degrees. The
        // scale does not change the angle, but a node mirrored in x reads as half a turn.
        const engine::Vec3 axis = item.world.transformPoint({1, 0, 0}) - item.world.translation();
        const float rotation = std::atan2(axis.y, axis.x) * 180.0f / 3.14159265f;
        shot.drawnBoxes.push_back({nodePath(&n), x0, y0, x1, y1, rotation});
    });
}

}  // namespace

// The names offered to callers, kept by hand next to the recipes. startScene() also uses the list
// to tell a known name without a recipe, which is unavailable, from an unknown one, which fails. A
// new scene needs an entry here and in one of the two tables; with a recipe alone it can be drawn
// but is not offered.
const std::vector<std::string>& sceneNames() {
    static const std::vector<std::string> names = {
        "login", "cover", "dashboard", "chooser", "private", "join",    "table4", "table5",
        "deal",  "play",  "result", "resultVideo", "tableVideo", "tableVideoMuted", "alert",   "loader",  "network", "rules",  "welcome",
        "scores", "lasthand", "chatEmpty", "chat", "gifts", "invite", "spectator",
        // Buddies, request cards, leaderboard and winner notifications.
        "buddiesOnline", "buddiesAll", "buddiesRequests", "buddiesOnlineEmpty", "buddiesAllEmpty",
        "buddiesRequestsEmpty", "buddyRequest", "tableInvite", "playRequest", "leaderboardTop", "leaderboardRatio",
        "winner",
        // The economy.
        "wheel", "wheelResult", "levelUp", "store", "storeEmpty", "shopForm", "withdraw", "interstitial", "rewarded",
        // Pictures and the profile.
        "profile", "profileOther", "avatars", "pictureChoice",
        // Settings and rating.
        "settings", "settingslook1", "settingslook2", "rate", "tablelook1", "tablelook2",
        // A private table's code at the table; the stake list; a table of players without pictures;
        // turn and trick feedback.
        "privateTable", "lobby", "tableInitials", "boot", "placings"};

    return names;
}

namespace {

// The scene's client, run up to the moment it shows; with status Ok unless the scene is unknown
// or not part of this build.
struct SceneStart {
    SceneShot::Status status = SceneShot::Status::Failed;
    std::string error;
    // Set only together with the status Ok. It holds the client that is to be drawn, so the
    // SceneStart has to stay alive until the drawing and the measuring are done.
    std::unique_ptr<SceneRun> run;
};

// Goes from a scene's name to a client that shows it: the recipe is looked up, Janus is asked for
// when the scene needs it, and then the run is built and the recipe carried out. Exceptions from
// the run or the recipe are left to the caller.
SceneStart startScene(const SceneShotRequest& req) {
    SceneStart start;
    auto it = scenes().find(req.scene);
    if (it == scenes().end()) {
        bool known = std::find(sceneNames().begin(), sceneNames().end(), req.scene) != sceneNames().end();
        start.status = known ? SceneShot::Status::Unavailable : SceneShot::Status::Failed;
        start.error = known ? "its screens are not part of this build" : "unknown scene";
        return start;
    }
    fs::path events = req.eventsDir.empty()
                          ? fs::path(CARDGAME_ASSET_DIR) / ".." / "tests" / "render" / "scenes"
                          : fs::path(req.eventsDir);
    // Asked before the client is built, so a machine without Janus ends here as unavailable and
    // does not sit through the recipe's wait for pictures.
    if (it->second.liveVideo && sceneJanusUrl().empty()) {
        start.status = SceneShot::Status::Unavailable;
        start.error = "Janus did not start (scripts/install-deps.sh installs it)";
        return start;
    }
    start.run = std::make_unique<SceneRun>(req, events, it->second.signedIn, it->second.serverUp, it->second.liveVideo);
    std::string unavailable = it->second.recipe(*start.run, events);
    if (!unavailable.empty()) {
        start.status = SceneShot::Status::Unavailable;
        start.error = unavailable;
        // Closes the client at once and removes its temporary folders, so no run comes back with a
        // status other than Ok.
        start.run.reset();
        return start;
    }
    start.status = SceneShot::Status::Ok;
    return start;
}

}  // namespace

// Brings the scene up, draws it once and then reads the lists from the same client. The clock is
// not stepped after the recipe, so the boxes and labels belong to the very picture that was taken.
// Exceptions do not leave this function: they come back as Failed with their text.
SceneShot shootScene(const SceneShotRequest& req, engine::TextRenderer& text) {
    SceneShot shot;
    try {
        SceneStart start = startScene(req);
        if (start.status != SceneShot::Status::Ok) {
            shot.status = start.status;
            shot.error = start.error;
            return shot;
        }
        SceneRun& run = *start.run;
        engine::OffscreenTarget target(req.width, req.height, text);
        if (!target.ok()) {
            shot.error = target.error();
            return shot;
        }
        engine::Engine& eng = run.client().engine();
        engine::SceneRenderer renderer(eng.sprites().assetDir());
        renderer.draw(eng.scene(), eng.view(), target.canvas());
        shot.image = target.snapshot();
        eng.scene().visitDrawOrder([&](const engine::DrawItem& item) {
            auto* l = item.node->getComponent<engine::Label>();
            if (l && l->enabled() && item.alpha > 0.001f && !l->text().empty()) {
                shot.labels.push_back(l->text());
                // A label is a button's caption when it sits on the button's own node or directly
                // under it. The button's width is then recorded, so the text can be compared with
                // the room it has; 0 marks a label that is no caption.
                const engine::Node* holder = item.node->getComponent<engine::Button>() ? item.node : item.node->parent();
                const bool caption = holder && holder->getComponent<engine::Button>();
                shot.labelBoxes.push_back({nodePath(item.node), l->text(), item.node->size(), l->fontSize(),
                                           l->wrap(), l->richText(), item.world.lossyScale(),
                                           caption ? holder->size().x : 0.f});
            }
        });
        collectPanels(eng, shot);
        collectHandCards(eng, shot);
        collectDrawnBoxes(eng, shot);
        // A second drawing on a target of its own, with a filter that lets only the full-screen
        // pictures through. It shows what lies behind the panels and texts of the first picture.
        if (req.behind) {
            engine::OffscreenTarget back(req.width, req.height, text);
            renderer.draw(eng.scene(), eng.view(), back.canvas(),
                          [&](const engine::Node& n) { return coversDesignArea(n, n.worldMatrix()); });
            shot.behind = back.snapshot();
        }
        collectAvatars(eng, shot);
        if (req.withoutAvatars) {
            engine::OffscreenTarget bare(req.width, req.height, text);
            // The filter walks up from each node, so whatever hangs under an avatar is left out
            // together with it. Compared with the full picture, what differs is what the avatars
            // drew.
            renderer.draw(eng.scene(), eng.view(), bare.canvas(), [](const engine::Node& n) {
                for (const engine::Node* p = &n; p; p = p->parent())
                    if (auto* view = p->getComponent<IMGLoader>(); view && view->ownerColour() >= 0) return false;
                return true;
            });
            shot.withoutAvatars = bare.snapshot();
        }
        // Lists the active buttons that are not scaled away, each with its scaled size and centre
        // in world units. The last flag tells whether the button has a child named "Icon".
        for (engine::Button* b : eng.root()->getComponentsInChildren<engine::Button>()) {
            const engine::Node* n = b->node();
            engine::Vec3 s = n->worldScale();
            if (!n->activeInHierarchy() || std::abs(s.x) < 1e-4f || std::abs(s.y) < 1e-4f) continue;
            engine::Vec3 c = n->worldPosition();
            shot.buttonBoxes.push_back(
                {nodePath(n), {n->size().x * std::abs(s.x), n->size().y * std::abs(s.y)}, {c.x, c.y},
                 n->findChild("Icon") != nullptr});
        }
        // The boxes of buttons and drawn nodes are in world units and those of panels, hand cards
        // and avatars in pixels, so the view's scale is handed on with them.
        shot.scale = eng.view().scale();
        shot.status = SceneShot::Status::Ok;
    } catch (const std::exception& e) {
        shot.status = SceneShot::Status::Failed;
        shot.error = e.what();
    }
    return shot;
}

// Draws the same unmoved scene twice, first with the painted sprites made when the drawing asks
// for them, then with all of them made beforehand. The caller gets both pictures and can check
// that the way of painting makes no difference.
PaintingComparison comparePainting(const SceneShotRequest& req, engine::TextRenderer& text) {
    PaintingComparison out;
    try {
        SceneStart start = startScene(req);
        if (start.status != SceneShot::Status::Ok) {
            out.status = start.status;
            out.error = start.error;
            return out;
        }
        engine::Engine& eng = start.run->client().engine();
        for (engine::Bitmap* shot : {&out.firstDraw, &out.paintedBefore}) {
            engine::OffscreenTarget target(req.width, req.height, text);
            if (!target.ok()) {
                out.error = target.error();
                return out;
            }
            // Released before both drawings, so that each starts without painted sprites.
            // Otherwise the second would reuse what the first had painted and the comparison would
            // say nothing.
            eng.sprites().releasePainted();
            if (shot == &out.paintedBefore) eng.sprites().paintAll();
            engine::SceneRenderer renderer(eng.sprites().assetDir());
            renderer.draw(eng.scene(), eng.view(), target.canvas());
            *shot = target.snapshot();
        }
        // Reached only when both pictures were made. After an early return or an exception, one
        // picture may already be filled, so the status has to be read first.
        out.status = SceneShot::Status::Ok;
    } catch (const std::exception& e) {
        out.error = e.what();
    }
    return out;
}

// Measures how long the frames of a deal take to draw, and how many cards were moving in each.
// Every run builds a client anew and deals from the start, and the samples of all runs go into one
// list without a mark between them. An exception is not caught here.
std::vector<DealFrameSample> sampleTableDeal(engine::TextRenderer& text, int width, int height, int runs,
                                             const std::string& eventsDir) {
    fs::path events = eventsDir.empty() ? fs::path(CARDGAME_ASSET_DIR) / ".." / "tests" / "render" / "scenes"
                                        : fs::path(eventsDir);
    std::vector<DealFrameSample> samples;
    for (int i = 0; i < runs; ++i) {
        // The "deal" recipe is not carried out, since startScene() is not called. The request only
        // hands language and size to SceneRun, and the steps below take the recipe's place.
        SceneShotRequest req{"deal", "en", width, height, {}, eventsDir};
        SceneRun run(req, events, true, true);
        Recording r = loadRecording(events / "game5.json");
        run.advance(1.0);
        run.pushThrough(r, "GAME_LOGIN");
        run.advance(1.0);
        // Stops short of "SDC", so the table can be drawn once before the deal and the timed
        // frames do not pay for making its pictures.
        run.pushThrough(r, "UC");
        run.advance(0.5);
        engine::Engine& eng = run.client().engine();
        engine::OffscreenTarget target(width, height, text);
        engine::SceneRenderer renderer(eng.sprites().assetDir());
        renderer.draw(eng.scene(), eng.view(), target.canvas());  // pictures and text are made once
        run.pushThrough(r, "SDC", 1, 0);                          // the deal starts on the next frame
        std::map<const engine::Node*, engine::Vec3> last;
        bool turnSent = false;
        // At most 600 frames, ten seconds of the game's time. The loop ends sooner, at the first
        // frame after frame 10 in which no card moves.
        for (int frame = 0; frame < 600; ++frame) {
            run.advance(kFrame);
            if (!turnSent && frame == 3) {  // the first turn follows the deal at once: its ring runs
                run.pushThrough(r, "UTS", 1, 0);
                turnSent = true;
            }
            int moving = 0;
            std::map<const engine::Node*, engine::Vec3> now;
            for (CardCell* c : eng.root()->getComponentsInChildren<CardCell>()) {
                engine::Vec3 p = c->node()->worldPosition();
                auto it = last.find(c->node());
                // A card counts as moving when it has gone more than half a unit since the frame
                // before, about 30 units a second. A card seen for the first time has no earlier
                // place and is not counted.
                if (it != last.end() && (p - it->second).length() > 0.5f) ++moving;
                now[c->node()] = p;
            }
            // Replaces the whole map, so a card that is gone leaves no old place behind.
            last = std::move(now);
            auto start = std::chrono::steady_clock::now();
            renderer.draw(eng.scene(), eng.view(), target.canvas());
            // The flush lies inside the timed part, so drawing work that the target had put off is
            // counted with its own frame. The client's step was done before the clock started.
            target.flush();
            double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            // Frame 0 is not sampled, because there is no earlier place to tell movement by. A
            // still frame up to frame 10 does not end the run, as the deal may not have set off
            // yet. The still frame that does end it is not recorded.
            if (frame > 0) {
                if (moving == 0 && frame > 10) break;
                samples.push_back({ms, moving});
            }
        }
    }
    return samples;
}

namespace {

// The memory this process holds at the moment, not its peak. Linux gives a line such as "VmRSS:
// 51234 kB": substr(6) cuts off the label, and stol skips the blanks and stops before the unit.
// Without the file or the line the result is 0.
long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

}  // namespace

// Measures scrolling through a long buddy list: the time to step and the time to draw each frame,
// the memory before and after, and how many rows were built. When the screen or its scroll area is
// not there, it returns early with only the figures gathered so far.
BuddiesScrollRun sampleBuddiesScroll(engine::TextRenderer& text, int width, int height, int rows, int frames,
                                     const std::string& eventsDir) {
    fs::path events = eventsDir.empty() ? fs::path(CARDGAME_ASSET_DIR) / ".." / "tests" / "render" / "scenes"
                                        : fs::path(eventsDir);
    BuddiesScrollRun out;
    SceneShotRequest req{"buddiesAll", "en", width, height, {}, eventsDir};
    SceneRun run(req, events, true, true);
    Social social(run, events);
    if (!social.buddies("allfriendBtn", "buddyList", true).empty()) return out;
    engine::Engine& eng = run.client().engine();
    engine::OffscreenTarget target(width, height, text);
    engine::SceneRenderer renderer(eng.sprites().assetDir());
    renderer.draw(eng.scene(), eng.view(), target.canvas());
    target.flush();
    // Taken after the screen has been drawn once with an empty list. The later reading then
    // differs by the rows and the scrolling, and not by the screen's own pictures and text.
    out.rssBeforeListKiB = residentKiB();
    Json list = Json::array();
    // The rows repeat ten pictures, and every third buddy is online: 0, 3, 6 and so on. Row 12
    // gets picture "2" and is online.
    for (int i = 0; i < rows; ++i)
        list.push_back(Json{{"_id", "b" + std::to_string(i)}, {"userName", "Buddy " + std::to_string(i)},
                            {"pp", std::to_string(i % 10)}, {"s", "buddy"}, {"isOnline", i % 3 == 0 ? 1 : 0}});
    run.push(Json{{"en", "buddyList"}, {"status", "success"}, {"data", list}}, 0.1);
    engine::Node* area = eng.root()->findDescendant("scrollDataObj");
    if (!area) return out;
    const engine::Vec3 w = area->worldPosition();
    const engine::Vec2 centre = eng.view().worldToScreen({w.x, w.y});
    // The finger's path is given for a canvas 720 units high. At a height of 1080 the factor is
    // 1.5, so a step of 30 units becomes 45 pixels.
    const float screenScale = float(height) / 720.f;
    // Flings: a finger presses low in the list, sweeps 420 canvas units upwards over 14 frames, lifts; again.
    for (int f = 0; f < frames; ++f) {
        // A fling takes 16 frames. Phase 0 presses 210 units below the centre, phases 1 to 14 move
        // up by 30 each and end 210 above it, and phase 15 lifts at that same place, since min()
        // holds the path at 14. When frames is no multiple of 16, the last fling is cut short and
        // the finger may stay down.
        const int phase = f % 16;
        const float y = centre.y + 210.f * screenScale - 30.f * screenScale * float(std::min(phase, 14));
        auto start = std::chrono::steady_clock::now();
        if (phase == 0) eng.input().pointerDown({centre.x, y});
        if (phase > 0 && phase <= 14) eng.input().pointerMove({centre.x, y});
        if (phase == 15) eng.input().pointerUp({centre.x, y});
        run.client().step(kFrame);
        // The input and the client's step fall before this reading, the drawing and its flush
        // after it, which gives the two figures of a frame.
        auto drawn = std::chrono::steady_clock::now();
        renderer.draw(eng.scene(), eng.view(), target.canvas());
        target.flush();
        auto end = std::chrono::steady_clock::now();
        out.frames.push_back({std::chrono::duration<double, std::milli>(drawn - start).count(),
                              std::chrono::duration<double, std::milli>(end - drawn).count()});
    }
    out.rssWithListKiB = residentKiB();
    // Only a recycling list can tell these two numbers; without one the fields keep their
    // defaults. Far fewer live items than rows means that the rows are being reused, and a first
    // visible row above 0 shows that the flings did move the list.
    if (auto* l = area->getComponent<engine::RecyclingList>()) {
        out.rowsBuilt = l->liveItems();
        out.firstShownAtEnd = l->firstVisible();
    }
    return out;
}
