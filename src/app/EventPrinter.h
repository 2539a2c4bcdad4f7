#pragma once
// One line per table event the client sees, on a stream, for a person following a game in a
// terminal and for scripts: a word (or two) naming the event, then key=value fields
// ("turn seat=2 mine=yes", "result winners=3,0,1 me=won"). Values with spaces are quoted.
//
// Decision: server events are read after the client's own handlers ran (the printer subscribes
// to GS::OnSocketResponse behind the router), so a line shows the state the screens now hold;
// alerts and the network indicator are read from the screens each frame, toasts from the phone
// bridge.
#include <cstdio>
#include <functional>
#include <string>

#include "net/Json.h"

class Client;

class EventPrinter {
  public:
    using Sink = std::function<void(const std::string& line)>;

    // Prints to `out` unless a sink is given. The caller flushes it: the headless program before
    // each sleep of its frame loop, so the lines of a frame and of the events between frames go
    // out in one write instead of one each.
    EventPrinter(Client& client, std::FILE* out);
    EventPrinter(Client& client, Sink sink);
    ~EventPrinter();
    EventPrinter(const EventPrinter&) = delete;
    EventPrinter& operator=(const EventPrinter&) = delete;

    // A toast the phone showed (the headless phone bridge forwards them here).
    void toast(const std::string& text);
    // A line of the program's own (bot decisions, exit reasons).
    void note(const std::string& line) { emit(line); }

    // The local player's seat index at the current table, or -1.
    int mySeat() const { return mySeat_; }

    // "text with spaces" -> "\"text with spaces\"", newlines escaped; plain words stay as they are;
    // texts over 200 bytes are cut.
    static std::string quote(const std::string& text);

  private:
    void onEvent(const Json& obj);
    void onFrame();
    void emit(const std::string& line);
    void reportTableVideo();
    std::string mine(int seat) const { return seat == mySeat_ && mySeat_ >= 0 ? "yes" : "no"; }

    Client& client_;
    Sink sink_;
    size_t subscriber_ = 0;
    uint64_t updateSub_ = 0;
    int mySeat_ = -1;
    bool indicatorShown_ = false;
    std::string alertShown_;
    const void* videoShown_ = nullptr;  // the table video's view that was reported playing
    bool videoClosed_ = false;
};
