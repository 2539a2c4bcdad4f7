#pragma once
// A scrolled area: the node's rectangle is the viewport, the child "Content" holds what scrolls.
// normalizedPosition: x 0 = left edge, 1 = right edge; y 1 = top, 0 = bottom (as scrollbars).
// Dragging inside scrolls; a RectMask clips the content to the viewport. A RecyclingList on the
// same node keeps only the visible rows alive.

#include <functional>

#include "engine/input/PointerEvents.h"
#include "engine/scene/Node.h"

namespace engine {

class ScrollView : public Component,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public RaycastTarget {
  public:
    std::function<void(Vec2)> onValueChanged;

    Node* content() const { return content_; }
    bool horizontal() const { return horizontal_; }
    bool vertical() const { return vertical_; }
    void setHorizontal(bool on) { horizontal_ = on; }
    void setVertical(bool on) { vertical_ = on; }
    // The content's size; the scrollable range is content size − viewport size on each axis.
    void setContentSize(Vec2 s);
    Vec2 contentSize() const;
    Vec2 normalizedPosition() const { return pos_; }
    void setNormalizedPosition(Vec2 p);
    float horizontalNormalizedPosition() const { return pos_.x; }
    void setHorizontalNormalizedPosition(float x) { setNormalizedPosition({x, pos_.y}); }
    float verticalNormalizedPosition() const { return pos_.y; }
    void setVerticalNormalizedPosition(float y) { setNormalizedPosition({pos_.x, y}); }
    bool dragging() const { return dragging_; }

    void onBeginDrag(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void onEndDrag(const PointerEvent& e) override;
    bool raycastTarget() const override { return true; }

  protected:
    void awake() override;

  private:
    friend class RecyclingList;
    void placeContent();
    const struct View& world() const;
    Node* content_ = nullptr;
    bool horizontal_ = false, vertical_ = true;
    bool dragging_ = false;
    Vec2 pos_{0, 1};
    Vec2 dragStart_{};  // normalised position when the press began
};

// A vertical list of itemCount rows of equal height over a ScrollView; rows are made with
// makeItem as they come into view and reused, fill(row, index) puts the data in.
class RecyclingList : public Component {
  public:
    std::function<Node*(Node* parent)> makeItem;
    std::function<void(Node* item, int index)> fill;

    void setItemHeight(float h);
    float itemHeight() const { return itemHeight_; }
    void setItemCount(int n);
    int itemCount() const { return count_; }
    // Fills every visible row again (after the data changed).
    void refresh();
    // Destroys the rows made so far, so that the next layout makes them anew with makeItem (after
    // makeItem changed).
    void clearItems();
    // The row showing index, or nullptr when it is not in view.
    Node* itemFor(int index) const;
    int firstVisible() const { return first_; }
    std::size_t liveItems() const { return items_.size(); }
    void scrollTo(int index);

  protected:
    void awake() override;
    void start() override { layout(true); }
    void update(double) override { layout(false); }
    bool wantsUpdate() const override { return true; }

  private:
    void layout(bool force);
    void place(int first, int visible, bool force);
    ScrollView* view_ = nullptr;
    std::vector<Node*> items_;
    std::vector<int> shown_;
    float itemHeight_ = 100;
    int count_ = 0;
    int first_ = -1;
};

}  // namespace engine
