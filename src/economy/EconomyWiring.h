#pragma once
// Plugs the economy into the client: its pictures, its services (chip store, adverts) and the
// hooks of GS, the dashboard and the table that open its screens. Called by the composition root.
#include "core/GS.h"
#include "economy/AdVideoPlayer.h"
#include "engine/Engine.h"
#include "lobby/DashboardUI.h"
#include "table/PlayUI.h"

namespace economy {

// The local server's base address from the configuration ("http://host:port"); empty without one.
std::string serverBase(const GS& gs);

// `adPlayers` makes the advert videos' players; empty: the engine's media player.
void wire(GS& gs, engine::Engine& engine, engine::Node* overlays, DashboardEntries& entries, PlayUIHooks& table,
          AdVideoPlayerFactory adPlayers = {});

}  // namespace economy
