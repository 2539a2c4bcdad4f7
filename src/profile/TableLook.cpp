/*
 * Reads the saved table look and applies a given one. The deck's inks change even without a table,
 * while the felt changes only if the node has a "Background" child with an image.
 */
#include "profile/TableLook.h"

#include "engine/Engine.h"
#include "engine/scene/Image.h"
#include "profile/SettingsArt.h"
#include "table/TableArt.h"

int storedTableLook() {
    const int look = static_cast<int>(engine::prefs().getInt(kTableSelectKey, 0));
    return look >= 0 && look < kTableLookCount ? look : 0;
}

void applyTableLook(engine::Node* table, int look) {
    if (look < 0 || look >= kTableLookCount) return;
    // Look 1 alone uses four colours; going back to 0 or 2 restores the two-colour deck.
    if (fourColourDeck() != (look == 1)) setFourColourDeck(look == 1);
    engine::Node* background = table ? table->findChild("Background") : nullptr;
    auto* felt = background ? background->getComponent<engine::Image>() : nullptr;
    if (!felt) return;
    engine::SpriteCatalog& catalog = engine::Engine::current()->sprites();
    registerSettingsArt(catalog);
    felt->setSprite(catalog.get(look == 2 ? kArtFeltBlue : kArtTableFelt));
}
