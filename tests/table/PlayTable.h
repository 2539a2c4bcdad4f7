#pragma once
// A dealt four-seat table for card-play tests: the local player at seat 0 holds `mine`, seats 1-3
// hold the cards given for them (three spare cards each when none are given).
#include <algorithm>
#include <string>
#include <vector>

#include "TableWorld.h"
#include "engine/Engine.h"
#include "engine/input/InputDispatcher.h"
#include "table/CardFaceArt.h"

inline void dealTable(TableWorld& world, const std::vector<std::string>& mine,
                      std::vector<std::vector<std::string>> others = {}) {
    if (others.empty()) {
        std::vector<std::string> spare;
        for (const std::string& name : allCardNames())
            if (std::find(mine.begin(), mine.end(), name) == mine.end()) spare.push_back(name);
        for (size_t seat = 0; seat < 3; ++seat)
            others.push_back({spare[seat * 3], spare[seat * 3 + 1], spare[seat * 3 + 2]});
    }
    std::vector<std::vector<std::string>> hands{mine};
    for (auto& hand : others) hands.push_back(hand);
    world.serverSends("GT", TableWorld::table(4, world.seats(4)));
    world.serverSends("SDC", TableWorld::deal(hands));
    world.advance(3);  // the deal, the flip and the layout
}

inline void turnOf(TableWorld& world, int si) {
    world.serverSends("UTS", Json{{"nt", si}, {"turnTime", 30}});
}

inline CardCell* handCard(TableWorld& world, const std::string& name) {
    for (CardCell* view : world.ui().UserCards)
        if (view->_card->card_name == name) return view;
    return nullptr;
}

inline std::vector<std::string> tableNames(TableWorld& world) {
    std::vector<std::string> names;
    for (CardCell* view : world.ui()._TableDeckCardlist) names.push_back(view->_card->card_name);
    return names;
}

inline void serverThrow(TableWorld& world, int si, const std::string& card) {
    world.serverSends("throwCard", Json{{"si", si}, {"card", card}});
}

inline bool inputOn() {
    return engine::Engine::current()->input().enabled();
}

inline bool near(engine::Vec3 a, engine::Vec3 b, float eps = 0.01f) {
    return std::abs(a.x - b.x) < eps && std::abs(a.y - b.y) < eps && std::abs(a.z - b.z) < eps;
}

// Records the recorded-voice kinds the table asks for.
struct VoiceLog {
    std::vector<int> kinds;
    explicit VoiceLog(PlayUI& ui) {
        ui.hooks.playVoiceSFX = [this](int kind) { kinds.push_back(kind); };
    }
};
