#pragma once
// The whole client signed in as "me", with helpers that build the server's table events.
//
//   TableWorld world;
//   world.serverSends("GT", world.table(4, 0, world.seats(4)));
//   world.serverSends("SDC", world.deal(4));
//   world.advance(1.86);
#include <string>
#include <vector>

#include "support/ClientWorld.h"
#include "table/CardCell.h"
#include "table/PlayUI.h"
#include "table/SPlayer.h"

struct SeatSetup {
    int si = 0;
    std::string id;
    std::string name;
    double chips = 1000;
    std::vector<std::string> cards;
    std::string s = "playing";
    int robot = 0;
};

class TableWorld : public ClientWorld {
public:
    static constexpr const char* kMe = "me";

    TableWorld();
    // Signed in as `playerId` ("me" unless a recording says otherwise).
    explicit TableWorld(Setup setup, const std::string& playerId = kMe);
    explicit TableWorld(const std::string& playerId);

    PlayUI& ui() { return *PlayUI::Inst; }

    // Seats 0..count-1; seat `mine` is the local player's, the others "p<si>".
    std::vector<SeatSetup> seats(int count, int mine = 0) const;
    static Json seatEntry(const SeatSetup& seat);
    // A "GT" payload for a table of `maxSeat` seats.
    static Json table(int maxSeat, const std::vector<SeatSetup>& seats, const Json& extra = Json::object());
    // Thirteen cards for each of `count` seats, dealt from a sorted deck in turn.
    static std::vector<std::vector<std::string>> hands(int count, int perSeat = 13);
    // An "SDC" payload dealing `hands` to seats 0..n-1.
    static Json deal(const std::vector<std::vector<std::string>>& hands);

    SPlayer* seat(int si) const;
    SPlayer* seatAt(int position) const;
    // The names of the local hand's views in hand order.
    std::vector<std::string> handNames() const;
    std::string status() const;
    bool statusShown() const;
    // Plays of one of GS's sound effects (by index) since the start.
    int soundPlays(int index);
};
