#pragma once
// The table's pictures and sounds by name. The card faces ("Cards/k-14" ...), the card back and
// the table's small pieces (ring, glow, chips, dealer mark) are drawn by our own code at start and
// registered with the engine's picture catalogue.
#include <string>
#include <vector>

#include "engine/scene/Sprite.h"

inline constexpr float kCardViewWidth = 84;
inline constexpr float kCardViewHeight = 118;

inline constexpr const char* kCardFolder = "Cards/";
inline constexpr const char* kArtCardBack = "Table/cardBack";
inline constexpr const char* kArtTableFelt = "Table/felt";
inline constexpr const char* kArtSeatBackground = "Table/seatBackground";
inline constexpr const char* kArtSeatPlaceholder = "Table/seatPlaceholder";
inline constexpr const char* kArtDefaultProfile = "Table/defaultProfile";
inline constexpr const char* kArtSeatGlow = "Table/seatGlow";
inline constexpr const char* kArtTurnRing = "Table/turnRing";
inline constexpr const char* kArtCountPanel = "Table/countPanel";
inline constexpr const char* kArtGiftSlot = "Table/giftSlot";
inline constexpr const char* kArtDealerTag = "Table/dealerTag";
inline constexpr const char* kArtChipLabel = "Table/chipLabel";
inline constexpr const char* kArtChipStack = "Table/chipStack";
inline constexpr const char* kArtStatusPanel = "Table/statusPanel";
inline constexpr const char* kArtButtonRound = "Table/buttonRound";
inline constexpr const char* kArtButtonWide = "Table/buttonWide";
// Turn and trick marks: the leading card's rim, the led suit ("Table/ledSuit-k" ...), the seat that
// holds the pile, the dim under a turn's seconds, a gone-out seat's place, the local player's turn,
// the card back inside a count badge and the pot's area.
inline constexpr const char* kArtLeadRim = "Table/leadRim";
inline constexpr const char* kArtLedSuitPrefix = "Table/ledSuit-";
inline constexpr const char* kArtPileMark = "Table/pileMark";
inline constexpr const char* kArtTurnDim = "Table/turnDim";
inline constexpr const char* kArtPlaceBadge = "Table/placeBadge";
inline constexpr const char* kArtYourTurn = "Table/yourTurn";
inline constexpr const char* kArtCountCardBack = "Table/countCardBack";
inline constexpr const char* kArtPotArea = "Table/potArea";

inline constexpr const char* kSoundDeal = "sfx/cardDeal";
inline constexpr const char* kSoundThrow = "sfx/cardThrow";

// The player's choice of card inks, kept in the preferences: 1 for a colour per suit.
inline constexpr const char* kFourColourDeckKey = "FourColourDeck";

// Draws and registers every table picture once per engine (later calls do nothing) and paints the
// faces in the inks the preferences ask for.
void registerTableArt();
// Stores the choice and repaints the 52 faces in place: views showing a face change with it.
void setFourColourDeck(bool on);
bool fourColourDeck();
// A table picture by name (registered ones first, then the assets folder).
engine::SpriteRef tableSprite(const std::string& name);
// The 52 face pictures of "Cards/", in name order.
std::vector<engine::SpriteRef> cardFacePictures();
