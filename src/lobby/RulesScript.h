#pragma once
// The rules screen: the game's rules as a row of pages, flipped with the back and next buttons
// or by swiping, one dot per page marking the current one.
//
// Decision: swipes are read on the pages area only. A press on a button is that button's, so a
// tap on "next" is never also taken for a short drag that snaps the pages back.
#include <array>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/scene/Widgets.h"

class RulesScript : public engine::Behaviour {
  public:
    static RulesScript* Inst;

    // Horizontal travel in screen units beyond which a touch turns the page.
    static constexpr float kSwipeDistance = 150;

    // The template: builds the screen under the parent, pages in the current language, and opens it.
    static RulesScript* Create(engine::Node* parent);

    engine::Node* _rect = nullptr;
    engine::GroupOpacity* _blurBG = nullptr;
    engine::ScrollView* sb = nullptr;
    std::vector<engine::Image*> Rounds;
    std::array<engine::Color, 2> roundClr{engine::Color{1, 1, 1, 0.35f}, engine::Color{1, 0.84f, 0, 1}};
    float noOfPage = 4;
    float page = 0;
    float lastPage = 0;
    float value = 0;
    engine::Vec2 firstPos{}, secondPos{}, resultPos{};

    void OnHelpBtnClick(const std::string& code);
    void moveRuleScreen(float position);

    // The scroll position of a page: page / noOfPage.
    float scrollOf(float p) const;
    // The pages area reports the start and end of a touch (screen units).
    void touchBegan(engine::Vec2 screen);
    void touchEnded(engine::Vec2 screen);

  protected:
    void awake() override;
    void update(double dt) override;
    void onDestroy() override;

  private:
    void open();
    void close();
    void scrollTo(float position);
    void recolorDots();

    bool closing_ = false;
    engine::Signal<>::Id backSub_ = 0;
};
