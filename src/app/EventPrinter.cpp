/*
 * Reports what happens in a client as single lines of text, handed to a sink. Server events arrive
 * through the GS response list and become lines at once; the reconnect indicator, alerts and table
 * video are polled every frame and reported when they change. The own seat, learned when a table
 * is entered, is kept between events and decides how later deals and results read. The printer
 * hooks into the client's GS and engine and unhooks in its destructor, so the client must outlive
 * it.
 */
#include "app/EventPrinter.h"

#include <cmath>
#include <filesystem>
#include <sstream>

#include "app/Client.h"
#include "core/AlertUI.h"
#include "core/GS.h"
#include "core/NetworkPreLoader.h"
#include "core/UiBuild.h"
#include "engine/media/VideoPlayer.h"
#include "engine/scene/Label.h"
#include "table/PlayUI.h"
#include "table/StreamVideo.h"

namespace {

std::string str(const Json& obj, const char* key) { return GS::checkSTRINGParseAndGetValue(obj, key, ""); }
int integer(const Json& obj, const char* key, int def = 0) { return GS::checkINTParseAndGetValue(obj, key, def); }

// Whole numbers below 1e15 go through an integer, because the stream's default six digits would
// print 2500000 as 2.5e+06. The finite test comes first, so infinity and NaN never reach the cast.
std::string amount(double v) {
    std::ostringstream s;
    if (std::isfinite(v) && std::floor(v) == v && std::fabs(v) < 1e15)
        s << static_cast<long long>(v);
    else
        s << v;
    return s.str();
}

// Seat indexes of an array ("winners", "s" of "CBV"), comma-separated; unreadable entries skipped.
std::string seatList(const Json& arr) {
    std::string out;
    if (!arr.is_array()) return out;
    for (const auto& e : arr) {
        // The GS parser reads a value by its key, so a bare array element is wrapped in a small
        // object first. With the type test below, [2, null, 0] gives "2,0".
        Json holder{{"v", e}};
        if (!(e.is_number() || e.is_string())) continue;
        if (!out.empty()) out += ',';
        out += std::to_string(GS::checkINTParseAndGetValue(holder, "v", 0));
    }
    return out;
}

// A missing key, a value that is not an array and an obj that is not an object all count as 0.
size_t arraySize(const Json& obj, const char* key) {
    auto it = obj.is_object() ? obj.find(key) : obj.end();
    return it != obj.end() && it->is_array() ? it->size() : 0;
}

const char* sessionName(GameSession s) {
    switch (s) {
        case GameSession::fb: return "fb";
        case GameSession::gmail: return "gmail";
        case GameSession::apple: return "apple";
        case GameSession::Guest: return "guest";
        default: return "none";
    }
}

}  // namespace

// Makes a value safe to place after "name=" on a line that is split at spaces. Plain text stays
// bare; text with a space, quote, equals sign, backslash or line break is quoted and escaped, and
// empty text becomes "" so the field still has a value. The cut comes before the escaping: 250
// characters become the first 200 plus "...(50 more)", which is then quoted because of its space.
std::string EventPrinter::quote(const std::string& text) {
    // A line stays a line: very long texts (a hostile server's) are cut, saying by how much.
    constexpr size_t kMaxText = 200;
    const std::string value =
        text.size() > kMaxText ? text.substr(0, kMaxText) + "...(" + std::to_string(text.size() - kMaxText) + " more)"
                               : text;
    bool plain = !value.empty();
    for (char c : value)
        if (c == ' ' || c == '"' || c == '=' || c == '\n' || c == '\r' || c == '\t' || c == '\\') plain = false;
    if (plain) return value;
    std::string out = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The stream is borrowed, not closed here, and must stay open as long as the printer lives.
EventPrinter::EventPrinter(Client& client, std::FILE* out)
    : EventPrinter(client, [out](const std::string& line) {
          std::fputs(line.c_str(), out);
          std::fputc('\n', out);
      }) {}

EventPrinter::EventPrinter(Client& client, Sink sink) : client_(client), sink_(std::move(sink)) {
    GS& gs = client_.gs();
    // The size before the push is the index of the new entry, which the destructor needs to find
    // it again.
    subscriber_ = gs.OnSocketResponse.size();
    gs.OnSocketResponse.push_back([this](const Json& obj) { onEvent(obj); });
    updateSub_ = client_.engine().onUpdate.connect([this](double) { onFrame(); });
}

EventPrinter::~EventPrinter() {
    GS& gs = client_.gs();
    // The entry is emptied, not erased, so indexes that point at later entries stay right. Without
    // this the list would keep a callback holding a dead printer.
    if (subscriber_ < gs.OnSocketResponse.size()) gs.OnSocketResponse[subscriber_] = nullptr;
    client_.engine().onUpdate.disconnect(updateSub_);
}

void EventPrinter::emit(const std::string& line) {
    if (sink_) sink_(line);
}

void EventPrinter::toast(const std::string& text) { emit("toast text=" + quote(text)); }

void EventPrinter::onEvent(const Json& obj) {
    // The envelope sits under "data" and the event's own record under a second "data" inside it.
    // Presence is tested before each [] because reading a missing key of a const Json is
    // undefined.
    if (!obj.is_object() || !obj.contains("data") || !obj["data"].is_object()) return;
    const Json& envelope = obj["data"];
    const std::string en = str(envelope, "en");
    const std::string status = str(envelope, "status");
    // An envelope without any status counts as refused, just like one marked "error". An absent
    // message prints as Nil, while a present but empty one prints as "".
    if (!envelope.contains("status") || status == "error") {
        emit("refused event=" + quote(en.empty() ? "?" : en) + " message=" +
             quote(envelope.contains("message") ? str(envelope, "message") : "Nil"));
        return;
    }
    // An event without its record was dropped by the client (its log says so): nothing to show.
    if (!envelope.contains("data") || !envelope["data"].is_object()) return;
    const Json& d = envelope["data"];
    GS& gs = client_.gs();

    if (en == "GAME_LOGIN") {
        // Id, name and chips are what GS holds at this moment, not fields of this record; only the
        // table to rejoin is read from the event.
        emit("signed in id=" + quote(gs._myDetail._id) + " name=" + quote(gs._myDetail.username) +
             " chips=" + amount(gs._myDetail.chips) + " session=" + sessionName(gs.session) +
             (str(d, "tbid").empty() ? "" : " rejoin=" + quote(str(d, "tbid"))));
    } else if (en == "GT") {
        // Forgets the seat of an earlier table first. If no listed player has the own id, the seat
        // stays -1, which later events treat as watching.
        mySeat_ = -1;
        int players = 0;
        if (d.contains("pi") && d["pi"].is_array()) {
            for (const auto& p : d["pi"]) {
                if (!p.is_object() || !p.contains("si")) continue;
                ++players;
                if (str(p, "_id") == gs._myDetail._id) mySeat_ = integer(p, "si");
            }
        }
        std::string line = "seated table=" + quote(str(d, "_id")) + " seat=" + std::to_string(mySeat_) +
                           " seats=" + std::to_string(integer(d, "ms")) + " stake=" +
                           amount(GS::checkDOUBLEParseAndGetValue(d, "tblBootedAmount", 0)) +
                           " players=" + std::to_string(players);
        const std::string tst = str(d, "tst");
        if (!tst.empty()) line += " state=" + quote(tst);
        if (!str(d, "privateTableCode").empty()) line += " code=" + quote(str(d, "privateTableCode"));
        emit(line);
    } else if (en == "JT") {
        const int si = integer(d, "si");
        emit("joined seat=" + std::to_string(si) + " name=" + quote(str(d, "name")) + " mine=" + mine(si));
    } else if (en == "RJT") {
        emit("rejoined table=" + quote(str(d, "tbid")));
    } else if (en == "RTS") {
        emit("countdown seconds=" + std::to_string(integer(d, "rts")));
    } else if (en == "CBV") {
        // A missing seat list is passed on as a null Json, which prints as an empty "seats=".
        emit("boot stake=" + amount(GS::checkDOUBLEParseAndGetValue(d, "bv", 0)) + " seats=" + seatList(d.value("s", Json())) +
             " dealer=" + std::to_string(integer(d, "cd")));
    } else if (en == "SDC") {
        // Counts the cards of the own seat's entry only; with no matching entry the line says
        // cards=0.
        size_t cards = 0;
        if (d.contains("s") && d["s"].is_array())
            for (const auto& e : d["s"])
                if (e.is_object() && e.contains("si") && integer(e, "si") == mySeat_) cards = arraySize(e, "cards");
        emit("deal cards=" + std::to_string(cards));
    } else if (en == "UTS") {
        const int si = integer(d, "nt");
        emit("turn seat=" + std::to_string(si) + " mine=" + mine(si));
    } else if (en == "throwCard") {
        const int si = integer(d, "si");
        emit("throw seat=" + std::to_string(si) + " card=" + quote(str(d, "card")) + " mine=" + mine(si));
    } else if (en == "handWon") {
        const int si = integer(d, "si");
        emit("closed hand seat=" + std::to_string(si) + " cards=" + std::to_string(arraySize(d, "cards")));
    } else if (en == "setCards") {
        const int si = integer(d, "si");
        emit("pickup seat=" + std::to_string(si) + " cards=" + std::to_string(arraySize(d, "cards")) +
             " mine=" + mine(si));
    } else if (en == "userWinner") {
        const std::string winners = seatList(d.value("winners", Json()));
        bool won = false;
        if (d.contains("winners") && d["winners"].is_array())
            for (const auto& w : d["winners"]) {
                Json holder{{"v", w}};
                // An element that can't be parsed reads as -1, the same as the seat of a watcher,
                // so the seat must be a real one before the two are compared.
                if (mySeat_ >= 0 && GS::checkINTParseAndGetValue(holder, "v", -1) == mySeat_) won = true;
            }
        // Stays empty when the own player is not in the list, and the result line then has no
        // chips field at all.
        std::string chips;
        if (d.contains("pi") && d["pi"].is_array())
            for (const auto& p : d["pi"])
                if (p.is_object() && str(p, "_id") == gs._myDetail._id)
                    chips = " chips=" + amount(GS::checkDOUBLEParseAndGetValue(p, "chips", 0));
        // Watching is tested before won and lost. With winners [1, 3] and own seat 3 the line
        // holds "winners=1,3" and "me=won"; with seat 0 it holds "me=lost".
        emit("result winners=" + winners + " loser=" + std::to_string(integer(d, "loser", -1)) +
             " me=" + (mySeat_ < 0 ? "watching" : won ? "won" : "lost") + chips);
    } else if (en == "leaveTable") {
        // Compares user ids, not seats. The empty test matters before sign-in, when an event
        // without a uid would otherwise match the empty own id.
        const bool me = !gs._myDetail._id.empty() && str(d, "uid") == gs._myDetail._id;
        emit("left seat=" + std::to_string(integer(d, "si", -1)) + " mine=" + (me ? "yes" : "no") +
             (d.contains("isComputer") ? std::string(" robot=") + (integer(d, "isComputer") == 1 ? "yes" : "no") : ""));
        if (me) mySeat_ = -1;
    } else if (en == "leaveRoom") {
        emit("left room");
        mySeat_ = -1;
    } else if (en == "UC") {
        emit("chips chips=" + amount(gs._myDetail.chips));
    } else if (en == "multiLogin" || en == "userLogout") {
        emit("signed out by=" + en + " message=" + quote(str(envelope, "message")));
    }
}

void EventPrinter::onFrame() {
    if (NetworkPreLoader* n = NetworkPreLoader::Inst) {
        const bool shown = n->isShown();
        // Prints on a change only, so a long reconnect gives one line, not one per frame.
        if (shown != indicatorShown_) emit(shown ? "reconnecting" : "connected");
        indicatorShown_ = shown;
    }
    std::string alert;
    if (AlertUI* a = AlertUI::Inst; a && ui::shown(a->node())) {
        auto text = [](engine::Label* l) { return l ? l->text() : std::string(); };
        // The first active panel in this order is the one reported, so at most one alert is
        // printed per frame.
        if (a->bgAlert && a->bgAlert->activeInHierarchy())
            alert = "alert text=" + quote(text(a->Msg));
        else if (a->exitAlert && a->exitAlert->activeInHierarchy())
            alert = "alert kind=confirm text=" + quote(text(a->ExitTxt));
        else if (a->videoAlert && a->videoAlert->activeInHierarchy())
            alert = "alert kind=video text=" + quote(text(a->Watchvideoandgetfreechips));
        else if (a->permissionAlert && a->permissionAlert->activeInHierarchy())
            alert = "alert kind=permission text=" + quote(text(a->permissionText));
    }
    // A closing alert prints nothing, but its empty text is still stored below. That is why the
    // same alert prints again when it is reopened, while a change of text in an open alert prints
    // at once.
    if (alert != alertShown_ && !alert.empty()) emit(alert);
    alertShown_ = alert;
    reportTableVideo();
}

// "video playing width=W height=H" once the table video shows frames; "video closed file=deleted"
// (or "kept") when its view closes.
void EventPrinter::reportTableVideo() {
    // The video view is looked up by name among the children of the table's parent node, afresh
    // each frame, so no pointer to a removed view is followed.
    engine::Node* parent = PlayUI::Inst ? PlayUI::Inst->node()->parent() : nullptr;
    engine::Node* view = parent ? parent->findChild("StreamVideo") : nullptr;
    auto* video = view ? view->getComponent<StreamVideo>() : nullptr;
    if (!video) return;
    engine::VideoPlayer* player = video->videoPlayer;
    // Waits for three shown frames, so a player that was merely created is not reported as
    // playing. Remembering the component keeps this to one line per view.
    if (videoShown_ != video && player && player->framesShown() >= 3) {
        videoShown_ = video;
        videoClosed_ = false;
        emit("video playing width=" + std::to_string(player->width()) + " height=" + std::to_string(player->height()));
    }
    // Only a video that was reported as playing gets a closing line, and only once. It has to be
    // caught while the closing view is still in the scene, since the lookup above returns early
    // afterwards.
    if (videoShown_ == video && video->closing() && !videoClosed_) {
        videoClosed_ = true;
        std::error_code ec;
        // The error_code form does not throw; a path that can't be checked counts as deleted.
        emit(std::string("video closed file=") + (std::filesystem::exists(video->videoPath, ec) ? "kept" : "deleted"));
    }
}
