#pragma once
// The private-message popup for one seat: only its opening and closing exist; nothing opens it
// yet and it sends nothing (private messages between players are not part of the game so far).
#include <string>

#include "engine/scene/Node.h"

namespace engine {
class GroupOpacity;
}

// A row of the private conversation; it shows nothing yet.
class PrivateChatRend : public engine::Behaviour {};

class PrivateMessageUI : public engine::Behaviour {
  public:
    static PrivateMessageUI* Inst;

    engine::GroupOpacity* _blurBG = nullptr;
    engine::Node* popUp = nullptr;
    engine::Node* topRef = nullptr;
    engine::Node* bottomRef = nullptr;
    int _toSi = -1;

    // Builds the popup under the table screen, hidden.
    static PrivateMessageUI* Create(engine::Node* tableScreen);

    void OpenScreen(int si);
    void OnUIBtnClick(const std::string& code);
    bool isOpen() const;

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    void close();
};
