#pragma once
// The invite screen of a private table: the player's buddies with an online mark, a search by
// name, several selected, one invitation naming them all. Made from the table screen's
// `invitePrefab` on the "buddyListForWatch" answer and destroyed when closed.
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/scene/Template.h"
#include "net/Json.h"
#include "profile/IMGLoader.h"

namespace engine {
class GroupOpacity;
class Image;
class Label;
class TextField;
}  // namespace engine


class InviteCell : public engine::Behaviour {
  public:
    IMGLoader* profileImg = nullptr;
    engine::Label* usernameTxt = nullptr;
    engine::Node* selectObj = nullptr;
    engine::Image* statusFlag = nullptr;
    bool isSelected = false;
    std::string _id, userName, pp;

    static engine::Template<InviteCell> makeTemplate();
    void Init(const Json& entry);
    void onSelectClick();
};

class InviteUI : public engine::Behaviour {
  public:
    static InviteUI* Inst;

    engine::GroupOpacity* _UI = nullptr;
    engine::Node* _cellParent = nullptr;
    engine::Template<InviteCell> invitePrefab;
    engine::Node* noBuddyObj = nullptr;
    engine::TextField* inviteFriendField = nullptr;
    engine::Node* panelRect = nullptr;
    engine::Node* topRef = nullptr;
    engine::Node* bottomRef = nullptr;
    std::vector<InviteCell*> inviteList;
    engine::Label* INVITEFRIENDS = nullptr;
    engine::Label* NoFriends = nullptr;
    engine::Label* SEND = nullptr;
    engine::Label* searchusername = nullptr;  // the search field's hint is set from it

    // The template the table screen keeps in `invitePrefab`.
    static engine::Template<> makeTemplate();

    void InitUI(const Json& buddies);
    void onUIClick(const std::string& code);
    bool isOpen() const;

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    void layoutRows();
    void close();
    bool closing_ = false;
};
