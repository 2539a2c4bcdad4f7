#pragma once
// What the buddies and leaderboard screens share: their fade in and out, the interstitial advert
// their closing may show, the row picture, and server text put between markup of our own.
#include <string>

#include "engine/core/Hook.h"
#include "engine/scene/GroupOpacity.h"
#include "engine/scene/Node.h"

class IMGLoader;

namespace social {

// The advertising manager's interstitial; the composition root wires it.
engine::Hook<void()>& showInterstitial();

// Fades the screen's group from 0 to 1 over 0.6 seconds.
void fadeIn(engine::GroupOpacity* group);
// Fades it out over 0.5 seconds; 0.5 seconds after the start an interstitial shows when a random
// whole number from 0 to 99 is below 30; then the screen is destroyed.
void closeWithAdvert(engine::Node* screen, engine::GroupOpacity* group);

// A remote picture of a row or card: a square image with the picture view on it.
IMGLoader* picture(engine::Node* parent, const std::string& name, engine::Vec3 position, float side);

// Shows the picture of a reference in a row or card; a recycled row shows its blank picture until
// the new one arrives, and stays blank for an empty reference (never the previous player's).
void showPicture(IMGLoader* view, const std::string& reference);

}  // namespace social
