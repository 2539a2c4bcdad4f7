/*
 * Works out the link state from the global flags and the socket, and paints it as three bars of
 * rising height. create builds the bars and paints them once; after that update polls
 * currentLinkState each frame and repaints on a change.
 */
#include "table/ConnectionMark.h"

#include "core/GS.h"
#include "core/Style.h"
#include "core/UiBuild.h"
#include "engine/scene/Image.h"
#include "net/SocketHandler.h"

namespace {
constexpr float kBarWidth = 8, kBarGap = 4, kBarStep = 8;
constexpr engine::Vec2 kMarkSize{3 * kBarWidth + 2 * kBarGap, 3 * kBarStep};
}  // namespace

LinkState currentLinkState() {
    GS* gs = GS::Inst;
    // No network is tested first, so it wins over a dropped socket; without a GS the answer rests
    // on the socket handler alone.
    if (gs && !gs->internetAvail()) return LinkState::Down;
    const SocketHandler* link = SocketHandler::Inst;
    if ((gs && gs->isSocketDisconnect) || !link || !link->isSocketConnected()) return LinkState::Reconnecting;
    return link->pingMissCounter > 0 ? LinkState::Reconnecting : LinkState::Connected;
}

ConnectionMark* ConnectionMark::create(engine::Node* parent, engine::Vec3 position) {
    engine::Node* root = ui::node(parent, "connectionMark", position, kMarkSize);
    auto* mark = root->addComponent<ConnectionMark>();
    for (int i = 0; i < 3; ++i) {
        const float height = kBarStep * static_cast<float>(i + 1);
        const float x = -kMarkSize.x / 2 + kBarWidth / 2 + (kBarWidth + kBarGap) * static_cast<float>(i);
        // Centres are offset by half the height so the bars share a bottom edge: heights 8, 16 and
        // 24 give y -8, -4 and 0.
        const float y = -kMarkSize.y / 2 + height / 2;
        mark->bars[static_cast<size_t>(i)] =
            ui::image(root, "bar" + std::to_string(i), "", {x, y, 0}, {kBarWidth, height});
        mark->bars[static_cast<size_t>(i)]->setRaycastTarget(false);
    }
    // update skips an unchanged state, and state_ starts as Connected, so without this call a
    // connected mark would stay untinted.
    mark->show(currentLinkState());
    return mark;
}

int ConnectionMark::litBars() const {
    switch (state_) {
        case LinkState::Connected: return 3;
        case LinkState::Reconnecting: return 2;
        case LinkState::Down: return 1;
    }
    return 0;
}

void ConnectionMark::update(double) {
    const LinkState now = currentLinkState();
    if (now != state_) show(now);
}

void ConnectionMark::show(LinkState state) {
    // Must be set before the loop, because litBars reads state_.
    state_ = state;
    const style::Hex lit = state == LinkState::Connected      ? style::kSuccess
                           : state == LinkState::Reconnecting ? style::kTurn
                                                              : style::kDanger;
    for (int i = 0; i < 3; ++i)
        bars[static_cast<size_t>(i)]->setTint(style::color(i < litBars() ? lit : style::kTextMuted));
}
