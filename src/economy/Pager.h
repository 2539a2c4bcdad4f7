#pragma once
// Paging of the prize shop's pages and of a page's picture strip: whole pages, a scroll value
// (0 first page, 1 last) that eases to the page in 0.2 seconds, and one dot per page with the
// current one green.
#include <vector>

#include "engine/Engine.h"
#include "engine/scene/Widgets.h"

class Pager {
  public:
    // content: the row of pages, each pageWidth wide, the first at x = 0.
    Pager(engine::Node* owner, engine::Node* content, float pageWidth)
        : owner_(owner), content_(content), pageWidth_(pageWidth) {}

    float noOfPage = 0;  // pages − 1
    float page = 0;
    float _scrolbar = 0;
    std::vector<engine::Image*> Rounds;

    void next();
    void prev();
    // The scroll value eases to the current page, even when it did not change (a short drag).
    void snap();
    void setScroll(float value);
    // Dot p green, the others white.
    void colourDots() const;

  private:
    engine::Node* owner_;
    engine::Node* content_;
    float pageWidth_;
};
