// One whole game against the local server with three robots: the client signs in as a guest,
// joins a four-seat table and, on each of its turns, swipes the first card its own marking lets
// it play. At every deal, play, pickup, closed hand and result the client's view is compared
// with what the server printed: hand sizes, seat card counts, the table's cards and the winners.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "DevServer.h"
#include "app/Client.h"
#include "engine/io/Preferences.h"
#include "engine/os/PhoneBridge.h"
#include "engine/scene/Widgets.h"
#include "lobby/WelcomePopup.h"
#include "net/SocketHandler.h"
#include "table/CardCell.h"
#include "table/PlayUI.h"
#include "table/SPlayer.h"
#include "table/WinUI.h"

namespace {

using Clock = std::chrono::steady_clock;

// What the client showed right after it handled one server event.
struct Snapshot {
    std::string event;
    std::vector<std::string> hand;          // the local hand, in hand order
    std::map<int, std::string> seatCounts;  // seat index -> card count label
    std::vector<std::string> table;         // cards on the table, in arrival order
    std::vector<std::string> winnerRows;    // names in the result screen's rows
};

// The server's side, from its event lines ("<time> table <id> <event> ...").
struct ServerEvent {
    std::string event;
    std::vector<std::string> words;  // after the event name
};

std::vector<std::string> split(const std::string& text, char by) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, by);)
        if (!part.empty()) out.push_back(part);
    return out;
}

std::vector<ServerEvent> gameEvents(const std::vector<std::string>& lines) {
    static const std::vector<std::string> kinds{"SDC", "throwCard", "setCards", "handWon", "userWinner"};
    std::vector<ServerEvent> out;
    for (const std::string& line : lines) {
        std::vector<std::string> words = split(line, ' ');
        if (words.size() < 4 || words[1] != "table") continue;
        if (std::find(kinds.begin(), kinds.end(), words[3]) == kinds.end()) continue;
        out.push_back({words[3], std::vector<std::string>(words.begin() + 4, words.end())});
        if (words[3] == "userWinner") break;  // the next game is not this test's
    }
    return out;
}

Snapshot snapshot(const std::string& event) {
    Snapshot s;
    s.event = event;
    PlayUI* ui = PlayUI::Inst;
    for (CardCell* view : ui->UserCards) s.hand.push_back(view->_card->card_name);
    for (SPlayer* seat : ui->playersData) s.seatCounts[seat->_player.si] = seat->playerCardCountTxt->text();
    for (CardCell* view : ui->_TableDeckCardlist) s.table.push_back(view->_card->card_name);
    if (event == "userWinner" && WinUI::Inst) {
        for (const auto& row : WinUI::Inst->container->children())
            s.winnerRows.push_back(row->getComponent<WinnerRend>()->playerName->text());
    }
    return s;
}

class TableGame : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!DevServer::available())
            GTEST_SKIP() << "node or devserver/node_modules missing (npm --prefix devserver ci)";
        server = std::make_unique<DevServer>(std::map<std::string, std::string>{
            {"ROUND_TIMER", "0.2"},
            {"BOOT_TO_DEAL", "0.3"},
            {"DEAL_TO_TURN", "2.2"},
            {"TURN_TIME", "20"},  // generous: a busy CI machine must not make the server play for us
            {"HAND_RESOLVE", "0.3"},
            {"ROBOT_WAIT", "0.2"},
            {"ROBOT_PLAY", "0.05"},
            {"NRT", "3"},
            {"IMAGE_DIR", folders.temporaryCachePath().string()},
            {"BUILD_SETTINGS", std::string(CARDGAME_SOURCE_DIR) + "/assets/settings/build.json"}});
        ASSERT_TRUE(server->started()) << "the local server did not start";

        ClientOptions options;
        options.services.folders = folders;
        options.services.preferences = std::make_unique<engine::MemoryPreferences>();
        auto phone = std::make_unique<engine::RecordingPhoneBridge>();
        // The player has allowed the microphone and the camera: no permission alert covers the table.
        phone->granted = {"android.permission.RECORD_AUDIO", "android.permission.CAMERA"};
        options.services.phone = std::move(phone);
        options.build = BuildSettings::load(BuildSettings::defaultPath());
        server->address().applyTo(options.build);
        options.build.isDebugLog = false;
        client = std::make_unique<Client>(std::move(options));
    }
    void TearDown() override {
        client.reset();
        server.reset();
        folders.removeAll();
    }

    // Runs frames at real time until `done` or the time limit; false on the limit.
    template <class Done>
    bool runUntil(Done done, double seconds) {
        const auto limit = Clock::now() + std::chrono::duration<double>(seconds);
        auto last = Clock::now();
        while (!done()) {
            if (Clock::now() > limit) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
            const auto now = Clock::now();
            client->step(std::chrono::duration<double>(now - last).count());
            last = now;
            playIfMyTurn();
        }
        return true;
    }

    // The scripted player: swipes the first card the hand's marking lets it play, through the
    // input path, at a point of the card that no other card covers.
    void playIfMyTurn() {
        PlayUI* ui = PlayUI::Inst;
        if (swipeWait > 0) {
            --swipeWait;
            return;
        }
        if (!ui) return;
        engine::Engine& e = client->engine();
        // A new player is welcomed at the table: close the popup as a player would.
        if (engine::Node* welcome = ui->node()->findDescendant("WelcomePopup")) {
            engine::Node* close = welcome->findDescendant("closeBtn");
            const engine::Vec3 at = close->worldPosition();
            const engine::Vec2 p = e.view().worldToScreen({at.x, at.y});
            if (e.input().hitTest(p) == close) {
                e.input().pointerDown(p);
                e.input().pointerUp(p);
                ++popupsClosed;
                swipeWait = 40;  // it slides away
            }
            return;
        }
        if (!ui->isMyTurn || ui->throwPending() || ui->isDistribution) return;
        for (CardCell* view : ui->UserCards) {
            if (!view->isAbleToclick || !view->card_Btn->interactable()) continue;
            const engine::Vec3 at = view->node()->worldPosition();
            for (float dy : {0.0f, 40.0f, -40.0f}) {
                for (float dx = -38; dx <= 38; dx += 4) {
                    const engine::Vec2 p = e.view().worldToScreen({at.x + dx, at.y + dy});
                    engine::Node* hit = e.input().hitTest(p);
                    if (hit != view->node() && !(hit && view->node()->isAncestorOf(hit))) continue;
                    e.input().pointerDown(p);
                    for (int step = 1; step <= 4; ++step) e.input().pointerMove({p.x, p.y - 12.0f * step});
                    e.input().pointerUp({p.x, p.y - 48});
                    ++swipes;
                    swipeWait = 3;  // the swipe is delivered with the next frame
                    return;
                }
            }
        }
    }

    engine::Folders folders = engine::Folders::temporary("table-e2e");
    std::unique_ptr<DevServer> server;
    std::unique_ptr<Client> client;
    int swipes = 0;
    int swipeWait = 0;
    int popupsClosed = 0;
};

TEST_F(TableGame, AWholeGameAgreesWithTheServerAtEveryStep) {
    GS& gs = client->gs();
    std::vector<Snapshot> seen;
    int errors = 0;
    for (const char* name : {"SDC", "throwCard", "setCards", "handWon", "userWinner"}) {
        std::string event = name;
        gs.registerHandler(event, [&seen, event](const Json&) { seen.push_back(snapshot(event)); });
    }
    gs.ErrorEnvelopeArrived.connect([&errors](const std::string& en, const std::string& message) {
        ++errors;
        ADD_FAILURE() << "server refused \"" << en << "\": " << message;
    });

    // Start-up and the guest sign-in through the login screen's button.
    ASSERT_TRUE(runUntil([&] { return gs.currentState == UIState::Login; }, 15)) << "no login screen";
    engine::Button* guest =
        client->engine().root()->findDescendant("GuestBtn")->getComponent<engine::Button>();
    guest->click();
    ASSERT_TRUE(runUntil([&] { return !gs._tmpToken.empty(); }, 10)) << "no login answer";

    gs.SocketHandler_OnSocketEmit("selectTableAndJoin",
                                  Json{{"bv", 100}, {"_ip", 1}, {"gameType", "normal"}, {"ms", 4}});
    ASSERT_TRUE(runUntil([&] { return PlayUI::Inst->isShown(); }, 10)) << "no table";
    const auto started = Clock::now();
    ASSERT_TRUE(runUntil([&] { return !seen.empty() && seen.back().event == "userWinner"; }, 180))
        << "no result after " << seen.size() << " events";
    const double gameSeconds = std::chrono::duration<double>(Clock::now() - started).count();
    const int mySi = gs._myDetail.si;

    // Replay the server's lines into its state and hold the client's snapshots against it.
    // The server prints each line before it sends the event; its reader thread may lag behind.
    std::vector<ServerEvent> truth;
    for (auto until = Clock::now() + std::chrono::seconds(5); Clock::now() < until;) {
        truth = gameEvents(server->lines());
        if (!truth.empty() && truth.back().event == "userWinner") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(truth.size(), seen.size());
    std::map<int, int> counts;
    std::vector<std::string> table;
    std::vector<std::string> thrownByMe;
    int myPlays = 0;
    for (size_t i = 0; i < truth.size(); ++i) {
        const ServerEvent& e = truth[i];
        const Snapshot& c = seen[i];
        SCOPED_TRACE("event " + std::to_string(i) + " " + e.event);
        ASSERT_EQ(c.event, e.event);
        if (e.event == "SDC") {
            for (const std::string& word : e.words) {
                auto parts = split(word, ':');
                counts[std::stoi(parts[0])] = std::stoi(parts[1]);
            }
        } else if (e.event == "throwCard") {
            const int si = std::stoi(e.words.at(0));
            --counts[si];
            table.push_back(e.words.at(1));
            if (si == mySi) {
                thrownByMe.push_back(e.words.at(1));
                EXPECT_EQ(e.words.size(), 2u) << "the server played for the client: " << e.words.back();
                ++myPlays;
            }
        } else if (e.event == "setCards") {
            const int si = std::stoi(e.words.at(0));
            counts[si] = std::stoi(e.words.at(1));
            if (si == mySi)  // the table's cards, ours among them, come back into the hand
                for (const std::string& card : table) std::erase(thrownByMe, card);
            table.clear();
        } else if (e.event == "handWon") {
            const std::vector<std::string> gathered = split(e.words.at(1), ',');
            EXPECT_EQ(std::multiset<std::string>(gathered.begin(), gathered.end()),
                      std::multiset<std::string>(table.begin(), table.end()));
            table.clear();
        }
        if (e.event == "userWinner") {
            std::vector<std::string> names;
            for (const std::string& si : split(e.words.at(0), ','))
                names.push_back(PlayUI::Inst->seatBySi(std::stoi(si))->_player.username);
            EXPECT_FALSE(names.empty());
            EXPECT_EQ(c.winnerRows, names);
            // Behind the result the table is cleared for the next game.
            EXPECT_TRUE(c.hand.empty());
            EXPECT_TRUE(c.table.empty());
            for (const auto& [si, label] : c.seatCounts) EXPECT_EQ(label, "0") << "seat " << si;
            continue;
        }
        EXPECT_EQ(c.table, table);
        for (const auto& [si, n] : counts) EXPECT_EQ(c.seatCounts.at(si), std::to_string(n)) << "seat " << si;
        EXPECT_EQ(static_cast<int>(c.hand.size()), counts[mySi]);
        for (const std::string& card : thrownByMe) {
            EXPECT_EQ(std::count(c.hand.begin(), c.hand.end(), card), 0) << card << " still in hand";
        }
    }
    EXPECT_GE(swipes, myPlays);  // a swipe that met a moving card is tried again
    EXPECT_GT(myPlays, 0);
    EXPECT_EQ(errors, 0);
    std::cout << "[ e2e      ] " << truth.size() << " game events, " << myPlays << " plays by the client ("
              << swipes << " swipes), " << gameSeconds << " s from the table to the result\n";

    // The result closes after the next-round time from the configuration.
    ASSERT_NE(WinUI::Inst, nullptr);
    EXPECT_TRUE(runUntil([] { return WinUI::Inst == nullptr; }, 6));
}

}  // namespace
