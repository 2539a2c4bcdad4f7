#pragma once
// One row of the buddies screen: rank, picture, name and online mark; a request row carries
// accept and decline, a buddy row a remove button.
#include "engine/Engine.h"
#include "engine/scene/Widgets.h"
#include "social/BuddiesUI.h"

class IMGLoader;

class BuddieCell : public engine::Behaviour {
  public:
    // The row template: made under the list's content, filled by Init.
    static BuddieCell* Create(engine::Node* parent);

    engine::Label* rankTxt = nullptr;
    IMGLoader* profileImg = nullptr;
    engine::Label* usernameTxt = nullptr;
    engine::Image* onlineMark = nullptr;
    engine::Node* acceptObj = nullptr;
    engine::Node* declineObj = nullptr;
    engine::Node* removeObj = nullptr;
    engine::Label* ACCEPT = nullptr;
    engine::Label* DECLINE = nullptr;
    buddiesDetail buddieDetail;

    void Init(const buddiesDetail& detail, bool isRequest);
    // 1 accept, 0 decline.
    void onOptionClick(int status);
    void onRemoveClick();
};
