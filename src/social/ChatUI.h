#pragma once
// The table chat: a panel that slides up over the table with the table's messages and a text
// field, and a bubble above the sender's seat for every message that arrives (the player's own
// too, as the server sends it back). Exists once for the whole run, hidden by scale zero.
//
// Decisions:
// - The list holds one row per message with its own height (messages differ in length); the
//   history is bounded by the server, so rows are not recycled.
// - Message texts and names are plain text: every label showing them has markup off.
// - An empty or blank message is not sent (the server refuses it anyway); the field's limit is
//   the longest message the server accepts.
#include <array>
#include <string>

#include "engine/scene/Node.h"
#include "engine/scene/Template.h"
#include "net/Json.h"

namespace engine {
class GroupOpacity;
class Label;
class ScrollView;
class TextField;
}  // namespace engine

// The longest message the server keeps, in characters (code points).
inline constexpr int kChatMessageLimit = 200;

struct CHATOBJ {
    engine::Node* obj = nullptr;
    engine::Label* cellTxt = nullptr;
    engine::Label* cellNameTxt = nullptr;
};

// A list row or a bubble: variant 0 another player's message (bubbles: seats at positions 0 and
// 1), variant 1 the player's own (bubbles: the other seats).
class ChatCell : public engine::Behaviour {
  public:
    std::array<CHATOBJ, 2> cellArr;
    float _cellElement = 0;  // the row's preferred height
    engine::Node* _rect = nullptr;

    static engine::Template<ChatCell> makeTemplate(const std::string& name);

    void ScrollCellIndex(int index);
    void showCloudChat(const Json& message);
    // The variant shown, or -1.
    int shownVariant() const;
};

class ChatUI : public engine::Behaviour {
  public:
    static ChatUI* Inst;

    engine::GroupOpacity* _UI = nullptr;
    engine::ScrollView* infinityScroll = nullptr;
    engine::TextField* chatInputField = nullptr;
    engine::Node* panelRect = nullptr;
    engine::Node* topRef = nullptr;
    engine::Node* bottomRef = nullptr;
    Json chatList = Json::array();
    engine::Template<ChatCell> cloudChatPrefab;
    bool resetTap = false;
    engine::Label* CHATMESSAGES = nullptr;
    engine::Label* Entertext = nullptr;  // the field's hint is set from it
    engine::Label* SEND = nullptr;

    // Builds the screen under the table screen (hidden) and registers "sendMsg" and "chatHistory".
    static ChatUI* Create(engine::Node* tableScreen);

    void InitUI();
    void CloseUI();
    void OnUIBtnClick(const std::string& code);
    void RefreshScroll(const Json& message);
    void ResetChatHistory();
    bool isOpen() const;
    // The rows currently in the list, in order.
    std::vector<ChatCell*> rows() const;

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    void OnChatHistory(const Json& data);
    void OnLanguage();
    void rebuildRows();
    engine::Template<ChatCell> rowPrefab_;
    engine::Node* tableScreen_ = nullptr;
    std::vector<int> handlerIds_;
    int languageSlot_ = -1;
};
