/*
 * Turns a page number into a scroll value and that into the row's position; next and prev keep
 * page within 0 and noOfPage.
 */
#include "economy/Pager.h"

#include <algorithm>

#include "core/Style.h"

void Pager::next() {
    if (noOfPage > page) page += 1;
    snap();
}

void Pager::prev() {
    if (page > 0) page -= 1;
    snap();
}

void Pager::snap() {
    if (noOfPage <= 0) return;  // one page: nothing moves
    // With three pages noOfPage is 2: page 1 aims at 0.5, and setScroll shifts the row left by 0.5
    // * 2 = 1 page width.
    const float target = std::min(page / noOfPage, 1.0f);
    engine::tweens().value(owner_, _scrolbar, target, 0.2, [this](float v) { setScroll(v); });
}

void Pager::setScroll(float value) {
    _scrolbar = value;
    const float span = std::max(noOfPage, 0.0f) * pageWidth_;
    content_->setLocalPosition({-value * span, 0, 0});
}

void Pager::colourDots() const {
    for (size_t i = 0; i < Rounds.size(); ++i)
        Rounds[i]->setTint(static_cast<float>(i) == page ? style::color(style::kSuccess) : engine::Color::white());
}
