// Gifts at the table ("buyGift"): a copy of the gift's picture flies from the giver's seat to each
// receiver's seat, whose gift slot then keeps showing it.
#include <string>

#include "core/GS.h"
#include "engine/Engine.h"
#include "engine/scene/Widgets.h"
#include "table/PlayUI.h"
#include "table/TableLog.h"
#include "table/SPlayer.h"

namespace {
// The flight is shorter than the copy's life: the receiver's slot switches on at 0.4 s and the
// copy goes at 0.5 s, so for about 0.1 s both show the picture and there is no gap between them.
constexpr double kGiftFlightSeconds = 0.4;
constexpr double kGiftCopySeconds = 0.5;
}  // namespace

void PlayUI::setUpGifts() {
    engine::Node* rend = node()->createChild("GiftImageRend");
    rend->setSize({48, 48});
    GiftImageRend = rend->addComponent<engine::Image>();
    GiftImageRend->setRaycastTarget(false);
    rend->setActive(false);
    handlerIds_.push_back(
        GS::Inst->registerHandler("buyGift", [this](const Json& e) { SendGift(e["data"]); }));
}

// Checks the payload, giver and gift index before anything is drawn, so a dropped gift changes
// nothing on the table. Each receiver then gets its own flying copy, and OnGiftAnimCompleted
// reveals the slot when that flight ends.
void PlayUI::SendGift(const Json& data) {
    if (!data.is_object()) {
        tableLog("buyGift dropped: payload is not an object");
        return;
    }
    const int from = GS::checkINTParseAndGetValue(data, "from", 0);
    const int to = GS::checkINTParseAndGetValue(data, "to", 0);
    const int giftIndex = GS::checkINTParseAndGetValue(data, "gift", 0);
    const std::string type = GS::checkSTRINGParseAndGetValue(data, "type", "");
    SPlayer* giver = seatBySi(from);
    const auto& gifts = GS::Inst->GiftVoList;
    if (!giver) {
        tableLog("buyGift dropped: no seat " + std::to_string(from) + " gives it");
        return;
    }
    if (giftIndex < 0 || giftIndex >= static_cast<int>(gifts.size())) {
        tableLog("buyGift dropped: no gift " + std::to_string(giftIndex) + " in the catalogue");
        return;
    }
    if (giver->isLocalUser()) giver->showChipsAnim();

    std::vector<SPlayer*> receivers;
    // Type "one" sends the gift to seat "to" and, if nobody sits there, to no one. Any other type,
    // a missing one included, goes to every seat in playersData, the giver's own among them.
    if (type == "one") {
        if (SPlayer* seat = seatBySi(to)) receivers.push_back(seat);
        else tableLog("buyGift: seat " + std::to_string(to) + " is not at the table");
    } else {
        receivers = playersData;
    }
    const engine::SpriteRef picture = gifts[static_cast<size_t>(giftIndex)].ImgSprite;
    const engine::Vec3 start = giver->node()->worldPosition();
    for (SPlayer* seat : receivers) {
        engine::Node* copy = seat->node()->createChild("GiftFlight");
        copy->setSize(GiftImageRend->node()->size());
        copy->addComponent<engine::Image>(picture)->setRaycastTarget(false);
        copy->setWorldPosition(start);
        seat->GiftImage->setSprite(picture);
        // The slot already holds the new picture but stays hidden until the copy lands, so an
        // earlier gift shown there disappears as the flight starts.
        seat->GiftImage->node()->setActive(false);
        // The receiver may leave during the flight and have its node destroyed. The weak reference
        // then yields null and the completion does nothing, where a captured SPlayer pointer would
        // dangle.
        engine::NodeRef seatRef(seat->node());
        engine::tweens().move(copy, seat->GiftImage->node()->worldPosition(), kGiftFlightSeconds).onComplete([this, seatRef] {
            if (auto* n = seatRef.get()) OnGiftAnimCompleted(n->getComponent<SPlayer>());
        });
        copy->invoke("DestroyGiftFlight", kGiftCopySeconds, [copy] { copy->destroy(); });
    }
}

void PlayUI::OnGiftAnimCompleted(SPlayer* seat) {
    if (seat) seat->GiftImage->node()->setActive(true);
}
