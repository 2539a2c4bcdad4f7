#pragma once
// The rating popup: five stars, a feedback text, "userReview" to the server, and the game's page
// in the app store. Made from GS's template as a child of the current screen; destroys itself
// when closed.
//
// Decision: the dashboard's rate button opens this popup; its "store" button opens the store page
// through the phone bridge, so the store link the rate button used to open stays one tap away.
#include <array>
#include <string>

#include "core/GS.h"
#include "engine/Engine.h"
#include "engine/scene/Widgets.h"

class RateUI : public engine::Behaviour {
  public:
    static RateUI* Inst;

    static constexpr double kFade = 0.5;
    static constexpr int kStarCount = 5;

    // The template: builds the popup under the parent and opens it with five stars.
    static RateUI* Create(engine::Node* parent);
    // Registers the "userReview" answer: the popup closes and the thank-you toast shows.
    static void RegisterEvents(GS& gs);

    std::array<engine::Image*, kStarCount> star{};
    // Entry 0 for lit stars, entry 1 for unlit ones.
    std::array<engine::Color, 2> _clr{engine::Color{0.96f, 0.77f, 0.26f, 1}, engine::Color{1, 1, 1, 0.25f}};
    engine::TextField* _feedbackField = nullptr;
    engine::GroupOpacity* _blurBG = nullptr;
    engine::Node* popupObj = nullptr;
    int rating = 5;

    void OnStarClick(int n);
    // "submit", "close" or "store".
    void OnrateUsClick(const std::string& code);
    void CloseUI();

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    void open();
    bool closing_ = false;
};
