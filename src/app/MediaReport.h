#pragma once
// The headless client's view of the table's voice and video, for scripts: once a second, one
// line per remote user the call receives, "media uid=2 frames=14 peak=0.41 video=on sound=on"
// (pictures taken in and the loudest sample heard since the line before, and the mute state the
// user announced), "media offline uid=2" when a user is no longer received, and "media muted"
// when the own picture and sound were turned off (--mute-media-after).
//
// Decision: it reads the call and the seats as the screens hold them; it changes nothing but
// the own mute, which it turns through the controller as the profile's buttons do.
#include <cstdint>
#include <map>

class Client;
class EventPrinter;

class MediaReport {
  public:
    // muteAfter: seconds in the call after which the own picture and sound go off (0: never).
    MediaReport(Client& client, EventPrinter& printer, double muteAfter);
    // Once per frame, with the seconds since start.
    void frame(double now);

  private:
    Client& client_;
    EventPrinter& printer_;
    double muteAfter_;
    double inCallSince_ = -1;
    double nextLine_ = 0;
    bool muted_ = false;
    std::map<int, std::uint64_t> frames_;  // remote user -> frames taken in at the last line
};
