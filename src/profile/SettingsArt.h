#pragma once
// The pictures of the settings screen and the rating popup, drawn by code in the palette of
// core/Style.h: the switch marker, the star, the table looks' felts and their small previews.
#include <string>

#include "engine/scene/Sprite.h"

inline constexpr const char* kArtSwitchOn = "settings/switchOn";
inline constexpr const char* kArtStar = "settings/star";
inline constexpr const char* kArtFeltBlue = "Table/feltBlue";
// The preview tile of table look i.
std::string tableLookPreview(int look);

// Registers every picture once per catalogue (later calls leave them alone).
void registerSettingsArt(engine::SpriteCatalog& catalog);
