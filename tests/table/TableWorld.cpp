/*
 * Signs a simulated client in and gives tests short ways to build server events and read the table
 * back. The static builders only produce JSON or card lists, which a test passes to `serverSends`;
 * seat descriptions become a table payload, and dealt hands become a deal payload. The readers go
 * through the global `PlayUI::Inst`, so they reflect whatever the client made of those events.
 */
#include "TableWorld.h"

#include "engine/scene/Widgets.h"
#include "table/CardFaceArt.h"

TableWorld::TableWorld() : TableWorld(Setup{}) {}

TableWorld::TableWorld(const std::string& playerId) : TableWorld(Setup{}, playerId) {}

// The login is sent from the constructor, so a test starts with a signed-in player. `seats` writes
// `kMe` for the local seat whatever id is given here.
TableWorld::TableWorld(Setup setup, const std::string& playerId) : ClientWorld(std::move(setup)) {
    serverSends("GAME_LOGIN", Json{{"_id", playerId}, {"userName", "Me"}, {"chips", 5000}}, Json{{"token", "tok"}});
}

std::vector<SeatSetup> TableWorld::seats(int count, int mine) const {
    std::vector<SeatSetup> out;
    // With a count of 4 and `mine` 0 the ids are me, p1, p2 and p3. A `mine` outside the range
    // yields no local seat.
    for (int si = 0; si < count; ++si) {
        SeatSetup setup;
        setup.si = si;
        std::string number = std::to_string(si);
        setup.id = si == mine ? std::string(kMe) : std::string("p").append(number);
        setup.name = si == mine ? std::string("Me") : std::string("Player").append(number);
        out.push_back(setup);
    }
    return out;
}

Json TableWorld::seatEntry(const SeatSetup& seat) {
    // Starts as an array so that a seat without cards still sends an empty list.
    Json cards = Json::array();
    for (const auto& c : seat.cards) cards.push_back(c);
    return Json{{"_id", seat.id}, {"si", seat.si},         {"name", seat.name}, {"pp", "3"},
                {"chips", seat.chips}, {"isRobot", seat.robot}, {"s", seat.s},       {"cards", cards}};
}

Json TableWorld::table(int maxSeat, const std::vector<SeatSetup>& seats, const Json& extra) {
    Json pi = Json::array();
    for (const auto& s : seats) pi.push_back(seatEntry(s));
    Json data{{"_id", "table-1"}, {"tblBootedAmount", 100}, {"minPoint", -100}, {"maxPoint", 100},
              {"ms", maxSeat},    {"privateTableCode", ""}, {"_ip", 0},         {"pi", pi}};
    // Copied last, so an entry in `extra` replaces a default with the same key.
    for (auto it = extra.begin(); it != extra.end(); ++it) data[it.key()] = it.value();
    return data;
}

std::vector<std::vector<std::string>> TableWorld::hands(int count, int perSeat) {
    std::vector<std::vector<std::string>> out(static_cast<size_t>(count));
    std::vector<std::string> names = allCardNames();
    // Card i goes to seat i % count: with four seats, seat 0 gets cards 0, 4, 8 and so on. If the
    // deck runs out, dealing stops and some hands stay shorter.
    for (int i = 0; i < count * perSeat && i < static_cast<int>(names.size()); ++i) {
        out[static_cast<size_t>(i % count)].push_back(names[static_cast<size_t>(i)]);
    }
    return out;
}

Json TableWorld::deal(const std::vector<std::vector<std::string>>& hands) {
    Json s = Json::array();
    for (size_t si = 0; si < hands.size(); ++si) s.push_back(Json{{"si", si}, {"cards", hands[si]}});
    return Json{{"s", s}};
}

SPlayer* TableWorld::seat(int si) const { return PlayUI::Inst ? PlayUI::Inst->seatBySi(si) : nullptr; }

// Looks up by place on screen, `posSeatIndex`, not by the server's seat number as `seat` does;
// null if no seat holds it.
SPlayer* TableWorld::seatAt(int position) const {
    for (SPlayer* s : PlayUI::Inst->playersData)
        if (s->posSeatIndex == position) return s;
    return nullptr;
}

std::vector<std::string> TableWorld::handNames() const {
    std::vector<std::string> names;
    for (CardCell* view : PlayUI::Inst->UserCards) names.push_back(view->_card->card_name);
    return names;
}

std::string TableWorld::status() const { return PlayUI::Inst->waitingLbl->text(); }

bool TableWorld::statusShown() const { return PlayUI::Inst->statusShown(); }

// Matches plays by clip name over the whole record, so callers compare with an earlier count. An
// index outside the clip list throws.
int TableWorld::soundPlays(int index) {
    const std::string& name = gs().globalClips.at(static_cast<size_t>(index)).name;
    int count = 0;
    for (const auto& play : audio().plays)
        if (play.clip.name == name) ++count;
    return count;
}
