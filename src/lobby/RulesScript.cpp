/*
 * Builds the rules popup in code and runs its paging. Create lays out the backdrop, the panel, the
 * scrolling row of pages, the dots and the buttons, and then opens the screen on page 0. The
 * buttons and the swipes both change the page field, and the resting scroll position, the dot
 * colours and the state of the arrows are derived from it. Closing shrinks the panel and destroys
 * the root node, and all that Create built with it, once the tween ends.
 */
#include "lobby/RulesScript.h"

#include "core/GS.h"
#include "core/UiBuild.h"
#include "lobby/LobbyLook.h"
#include "profile/RulesText.h"

RulesScript* RulesScript::Inst = nullptr;

namespace {

constexpr engine::Vec2 kPanelSize{1000, 620};
constexpr engine::Vec2 kPageSize{900, 430};

// The pages area: hands the start and end of each touch on it to the screen.
class RulesSwipeArea : public engine::Component,
                       public engine::PointerDownHandler,
                       public engine::PointerUpHandler {
  public:
    explicit RulesSwipeArea(RulesScript* screen) : screen_(screen) {}
    void onPointerDown(const engine::PointerEvent& e) override { screen_->touchBegan(e.position); }
    void onPointerUp(const engine::PointerEvent& e) override { screen_->touchEnded(e.position); }

  private:
    // Not owned: the area sits on a node below the screen's own root.
    RulesScript* screen_;
};

}  // namespace

RulesScript* RulesScript::Create(engine::Node* parent) {
    engine::Node* root = ui::node(parent, "RulesScript", {0, 0, 0}, ui::kCanvasSize);
    engine::Node* blur =
        ui::backdrop(root, "_blurBG", "", style::color(style::kDim))->node();
    auto* r = root->addComponent<RulesScript>();
    r->_blurBG = blur->addComponent<engine::GroupOpacity>();
    r->_rect = lobby::panel(root, "_rect", {0, 0, 0}, kPanelSize)->node();

    const RulesText rules = RulesText::load(static_cast<int>(GS::Inst->gameLanguage));
    // With no rules text loaded the screen still gets its usual number of pages, each with an
    // empty title and body.
    const int pageCount = rules.pages.empty() ? RulesText::kPageCount : static_cast<int>(rules.pages.size());
    // Holds the index of the last page, not the count: five pages give 4. The paging limits and
    // scrollOf rely on this.
    r->noOfPage = static_cast<float>(pageCount - 1);

    // The pages reach the panel's top, so each page's title is the popups' header in its place.
    engine::Node* view = ui::node(r->_rect, "Pages", {0, kPanelSize.y / 2 - kPageSize.y / 2, 0}, kPageSize);
    view->addComponent<engine::Image>()->setTint(engine::Color::clear());
    r->sb = view->addComponent<engine::ScrollView>();
    r->sb->setHorizontal(true);
    r->sb->setVertical(false);
    r->sb->setContentSize({kPageSize.x * static_cast<float>(pageCount), kPageSize.y});
    view->addComponent<RulesSwipeArea>(r);
    engine::Node* content = r->sb->content();
    // Centre of the first page when the row is centred on the content node. Five pages are 4500
    // wide, so left is -2250 + 450 = -1800 and the pages stand at -1800, -900, 0, 900 and 1800.
    const float left = -kPageSize.x * static_cast<float>(pageCount) / 2 + kPageSize.x / 2;
    for (int i = 0; i < pageCount; ++i) {
        engine::Node* pageNode = ui::node(content, "Page" + std::to_string(i),
                                          {left + kPageSize.x * static_cast<float>(i), 0, 0}, kPageSize);
        const RulesPage* text =
            i < static_cast<int>(rules.pages.size()) ? &rules.pages[static_cast<size_t>(i)] : nullptr;
        ui::header(pageNode, "title", text ? text->title : "");
        engine::Label* body =
            ui::label(pageNode, "body", text ? text->body : "", {0, -52, 0}, {840, 330}, 28);
        body->setAlignment(engine::TextAlign::Top);
    }

    // Centres the dots, which are 40 apart: five of them stand at -80, -40, 0, 40 and 80.
    const float dotsLeft = -20.0f * static_cast<float>(pageCount - 1);
    for (int i = 0; i < pageCount; ++i) {
        r->Rounds.push_back(ui::image(r->_rect, "Round" + std::to_string(i), "",
                                      {dotsLeft + 40.0f * static_cast<float>(i), -230, 0}, {22, 22}));
    }
    ui::iconOn(ui::button(r->_rect, "backBtn", "Caption", {-420, -230, 0}, {90, 84}, [r] { r->OnHelpBtnClick("back"); }),
               "icons/prev");
    ui::iconOn(ui::button(r->_rect, "nextBtn", "Caption", {420, -230, 0}, {90, 84}, [r] { r->OnHelpBtnClick("next"); }),
               "icons/next");
    ui::iconOn(ui::button(r->_rect, "closeBtn", "Caption", {450, 260, 0}, {84, 84}, [r] { r->OnHelpBtnClick("close"); }),
               "icons/close");

    r->open();
    return r;
}

void RulesScript::awake() {
    Inst = this;
    // The back key takes the same path as the close button. The subscription captures this, so
    // onDestroy has to drop it.
    backSub_ = engine::input().onBack.connect([this] { OnHelpBtnClick("close"); });
}

void RulesScript::onDestroy() {
    // The input object is reached through the engine, which may already be gone when the screen is
    // torn down at shutdown.
    if (engine::Engine::current()) engine::input().onBack.disconnect(backSub_);
    if (Inst == this) Inst = nullptr;
}

void RulesScript::open() {
    _blurBG->setAlpha(0);
    engine::tweens().alpha(_blurBG->node(), 1, 0.6).setEase(engine::Ease::OutExpo);
    _rect->setLocalScale({0, 0, 0});
    engine::tweens().scale(_rect, {1, 1, 1}, 0.6);
    page = 0;
    moveRuleScreen(scrollOf(page));
    recolorDots();
}

void RulesScript::close() {
    // The node lives on for 0.6 seconds while it shrinks, so a second close in that time must not
    // start the tweens and the destruction again.
    if (closing_) return;
    closing_ = true;
    engine::tweens().alpha(_blurBG->node(), 0, 0.6).setEase(engine::Ease::OutExpo);
    engine::tweens().scale(_rect, {0, 0, 0}, 0.6).onComplete([this] { node()->destroy(); });
}

float RulesScript::scrollOf(float p) const {
    // Maps page 2 of five to 2 / 4 = 0.5. A single page makes noOfPage 0, and the test avoids
    // dividing by it.
    return noOfPage > 0 ? p / noOfPage : 0;
}

void RulesScript::moveRuleScreen(float position) {
    sb->setHorizontalNormalizedPosition(position);
}

void RulesScript::scrollTo(float position) {
    // A new flip replaces one still running, so two tweens never pull the pages apart.
    engine::killTweens(sb->node());
    engine::tweens().value(sb->node(), sb->horizontalNormalizedPosition(), position, 0.2,
                           [this](float v) { moveRuleScreen(v); });
}

void RulesScript::OnHelpBtnClick(const std::string& code) {
    GS::Inst->PlaySFX(0);
    if (code == "close") {
        close();
        return;
    }
    if (code == "back") {
        if (page > 0) page -= 1;
    } else if (code == "next") {
        if (page < noOfPage) page += 1;
    } else {
        return;
    }
    // Runs even when the page stayed the same at either end, which brings the row back onto the
    // current page.
    scrollTo(scrollOf(page));
    recolorDots();
}

// Notes the page and its scroll position, so that touchEnded can return to them after a drag too
// short to count.
void RulesScript::touchBegan(engine::Vec2 screen) {
    firstPos = screen;
    value = scrollOf(page);
    lastPage = page;
}

void RulesScript::touchEnded(engine::Vec2 screen) {
    secondPos = screen;
    resultPos = {secondPos.x - firstPos.x, secondPos.y - firstPos.y};
    // Only horizontal travel counts, and it must exceed 150: from x 600 to 400 is -200 and goes on
    // a page, while 600 to 500 is -100 and slides back. The dots follow in the next update.
    if (resultPos.x < -kSwipeDistance && page < noOfPage) {
        page += 1;
    } else if (resultPos.x > kSwipeDistance && page > 0) {
        page -= 1;
    }
    scrollTo(page != lastPage ? scrollOf(page) : value);
}

void RulesScript::update(double) {
    recolorDots();
}

void RulesScript::recolorDots() {
    // The page field is a float but moves only in whole steps from 0, so comparing it with the
    // index for equality is exact.
    for (size_t i = 0; i < Rounds.size(); ++i)
        Rounds[i]->setTint(static_cast<float>(i) == page ? roundClr[1] : roundClr[0]);
    // No way back from the first page, nor on from the last.
    for (auto [name, open] : {std::pair{"backBtn", page > 0}, std::pair{"nextBtn", page < noOfPage}})
        if (engine::Node* arrow = _rect->findChild(name)) ui::lookEnabled(arrow->getComponent<engine::Button>(), open);
}
