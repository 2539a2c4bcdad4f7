/*
 * Signs a player in with the server's login message and clears the requests this causes, so a test
 * sees only its own. The text readers return a marker and active() returns false when a node is
 * missing, so a wrong path fails an expectation instead of crashing.
 */
#pragma once
// The whole client with a signed-in player on the dashboard, for the social screens.
#include <string>

#include "core/GS.h"
#include "engine/scene/Widgets.h"
#include "lobby/DashboardUI.h"
#include "support/ClientWorld.h"

class SocialWorld : public ClientWorld {
  public:
    SocialWorld() {
        // Tests rely on the id "me" and the name "asha" to recognise the player's own entry.
        serverSends("GAME_LOGIN",
                    Json{{"_id", "me"}, {"userName", "asha"}, {"chips", 2000}, {"pp", "3"}, {"ult", "guest"}, {"lang", "en"}},
                    {{"token", "tok"}});
        advance(0.5);
        clearRequests();
    }

    DashboardUI& dashboard() { return *DashboardUI::Inst; }

    std::string text(std::string_view path) const {
        auto* label = findComponent<engine::Label>(path);
        return label ? label->text() : std::string("<no label ") + std::string(path) + ">";
    }
    bool active(std::string_view path) const {
        engine::Node* n = find(path);
        return n && n->activeInHierarchy();
    }
    std::string labelIn(engine::Node* node, const char* child) const {
        engine::Node* n = node ? node->findDescendant(child) : nullptr;
        auto* l = n ? n->getComponent<engine::Label>() : nullptr;
        return l ? l->text() : std::string("<none>");
    }
};
