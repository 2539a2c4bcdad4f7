#include "engine/scene/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/scene/RectMask.h"

namespace engine {

void ScrollView::awake() {
    if (!node()->getComponent<RectMask>()) node()->addComponent<RectMask>();
    content_ = node()->findChild("Content");
    if (!content_) content_ = node()->createChild("Content");
    placeContent();
}

void ScrollView::setContentSize(Vec2 s) {
    content_->setSize(s);
    placeContent();
}

Vec2 ScrollView::contentSize() const {
    return content_->size();
}

void ScrollView::setNormalizedPosition(Vec2 p) {
    Vec2 c{clamp01(p.x), clamp01(p.y)};
    if (c == pos_) return;
    pos_ = c;
    placeContent();
    if (onValueChanged) onValueChanged(pos_);
}

// Content is centred on its own origin; at x = 0 its left edge meets the viewport's left edge,
// at y = 1 its top edge meets the viewport's top.
void ScrollView::placeContent() {
    const Vec2 view = node()->size(), content = content_->size();
    const float rangeX = std::max(0.f, content.x - view.x), rangeY = std::max(0.f, content.y - view.y);
    const float x = -view.x / 2 + content.x / 2 - pos_.x * rangeX;
    const float y = view.y / 2 - content.y / 2 + (1 - pos_.y) * rangeY;
    content_->setLocalPosition({x, y, 0});
}

void ScrollView::onBeginDrag(const PointerEvent&) {
    dragging_ = true;
    dragStart_ = pos_;
}

void ScrollView::onDrag(const PointerEvent& e) {
    const Vec2 view = node()->size(), content = content_->size();
    const float rangeX = std::max(0.f, content.x - view.x), rangeY = std::max(0.f, content.y - view.y);
    Vec3 s = node()->worldScale();
    // The content follows the finger from where the press began. Screen y grows downwards; a
    // finger moving up moves the content up, towards the end.
    const Vec2 moved = e.position - e.pressPosition;
    const float scale = world().scale();
    float dx = s.x == 0 ? 0 : moved.x / scale / s.x, dy = s.y == 0 ? 0 : -moved.y / scale / s.y;
    Vec2 p = dragStart_;
    if (horizontal_ && rangeX > 0) p.x -= dx / rangeX;
    if (vertical_ && rangeY > 0) p.y -= dy / rangeY;
    setNormalizedPosition(p);
}

const View& ScrollView::world() const {
    return node()->scene()->engine()->view();
}

void ScrollView::onEndDrag(const PointerEvent&) {
    dragging_ = false;
}

// --- RecyclingList ---

void RecyclingList::awake() {
    view_ = node()->getComponent<ScrollView>();
    if (!view_) view_ = node()->addComponent<ScrollView>();
    view_->setVertical(true);
    view_->setHorizontal(false);
}

void RecyclingList::setItemHeight(float h) {
    itemHeight_ = h > 1 ? h : 1;
    setItemCount(count_);
}

void RecyclingList::setItemCount(int n) {
    count_ = n < 0 ? 0 : n;
    view_->setContentSize({node()->size().x, itemHeight_ * static_cast<float>(count_)});
    layout(true);
}

void RecyclingList::refresh() {
    layout(true);
}

void RecyclingList::clearItems() {
    for (Node* item : items_) {
        item->setActive(false);
        item->destroy();
    }
    items_.clear();
    shown_.clear();
    first_ = -1;
}

Node* RecyclingList::itemFor(int index) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (shown_[i] == index) return items_[i];
    return nullptr;
}

void RecyclingList::scrollTo(int index) {
    const float range = itemHeight_ * static_cast<float>(count_) - node()->size().y;
    if (range <= 0) return;
    view_->setVerticalNormalizedPosition(1 - clamp01(itemHeight_ * static_cast<float>(index) / range));
    layout(false);
}

void RecyclingList::layout(bool force) {
    if (!makeItem) return;
    const float viewH = node()->size().y;
    const int visible = std::min(count_, static_cast<int>(std::ceil(viewH / itemHeight_)) + 1);
    const float range = std::max(0.f, itemHeight_ * static_cast<float>(count_) - viewH);
    const float offset = (1 - view_->verticalNormalizedPosition()) * range;  // from the top
    int first = static_cast<int>(std::floor(offset / itemHeight_));
    first = std::clamp(first, 0, std::max(0, count_ - visible));
    while (static_cast<int>(items_.size()) < visible) {
        Node* item = makeItem(view_->content());
        if (!item) return;
        items_.push_back(item);
        shown_.push_back(-1);
    }
    if (force || first != first_) place(first, visible, force);
    // A row wholly outside the viewport is switched off, so nothing hidden by the mask takes a touch.
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const float top = itemHeight_ * static_cast<float>(shown_[i]) - offset;
        items_[i]->setActive(static_cast<int>(i) < visible && shown_[i] >= 0 && top < viewH && top + itemHeight_ > 0);
    }
}

void RecyclingList::place(int first, int visible, bool force) {
    first_ = first;
    const float contentH = itemHeight_ * static_cast<float>(count_);
    for (int k = 0; k < visible; ++k) {
        const int index = first + k;
        // Each row keeps the slot index % visible so that scrolling refills only rows that left view.
        const std::size_t slot = static_cast<std::size_t>(index % visible);
        Node* item = items_[slot];
        item->setLocalPosition({0, contentH / 2 - itemHeight_ * (static_cast<float>(index) + 0.5f), 0});
        if (force || shown_[slot] != index) {
            shown_[slot] = index;
            item->setActive(true);  // filled while active, so its views take what they are given
            if (fill) fill(item, index);
        }
    }
}

}  // namespace engine
