#pragma once
// The screens' own pictures, drawn by code at start in the palette of core/Style.h: buttons (the
// navy "ui/button", the gold "ui/buttonPrimary"), panels, the dim, the spinner, the network marks,
// the slider's track, fill and thumb, the sign-in choices' marks ("marks/guest", "marks/facebook",
// "marks/google", "marks/apple"), the login and cover backdrops, the text field,
// the private-table title, the game icon, the default profile picture, the default avatars and
// the gift pictures, the controls' icons ("icons/back", "icons/close", "icons/prev", "icons/next",
// "icons/scores", "icons/settings", "icons/chat", "icons/help", "icons/search", "icons/remove",
// "icons/gift", "icons/chip", "icons/buddies", "icons/leaderboard", "icons/share", "icons/rate",
// "icons/video", "icons/lock"), the generated avatars' discs and the dashboard's avatar frame
// ("ui/avatarFrame").
#include <string>
#include <vector>

#include "engine/scene/Sprite.h"

inline constexpr int kDefaultAvatarCount = 10;
inline constexpr int kGiftPictureCount = 8;

// The disc of a generated avatar in avatar colour `colour` (0 to style::kAvatarColourCount - 1).
std::string initialDiscName(int colour);

// Every picture name drawn here ("ui/button", "avatars/avatar-0", ...).
std::vector<std::string> uiArtNames();

// Registers every picture with the catalogue; a picture already registered under a name is left
// alone. Call before the screens are built (they look their pictures up when built).
void registerUiArt(engine::SpriteCatalog& catalog);
