#pragma once
// The whole client with a signed-in player on the dashboard; both phone permissions granted
// unless a test asks otherwise, so the permission alert stays closed.
#include <string>

#include "core/GS.h"
#include "engine/scene/Widgets.h"
#include "lobby/DashboardUI.h"
#include "support/ClientWorld.h"

class LobbyWorld : public ClientWorld {
  public:
    explicit LobbyWorld(bool grantPermissions = true) : ClientWorld(setup(grantPermissions)) {}

    static Setup setup(bool grantPermissions) {
        Setup s;
        s.permissionsGranted = grantPermissions;
        return s;
    }

    static Json loginData(const std::string& name = "asha", double chips = 2000, int remainTimer = 600) {
        return Json{{"_id", "u1"},    {"userName", name}, {"email", ""}, {"chips", chips},
                    {"pp", "3"},      {"level", 7},       {"xp", 45},    {"remainTimer", remainTimer},
                    {"ult", "guest"}, {"lang", "en"}};
    }

    // The server's login answer, delivered.
    void signIn(const Json& data = loginData()) { serverSends("GAME_LOGIN", data, {{"token", "tok"}}); }

    DashboardUI& dashboard() { return *DashboardUI::Inst; }

    std::string text(std::string_view path) const {
        auto* label = findComponent<engine::Label>(path);
        return label ? label->text() : std::string("<no label ") + std::string(path) + ">";
    }
    bool active(std::string_view path) const {
        engine::Node* n = find(path);
        return n && n->activeInHierarchy();
    }
};
