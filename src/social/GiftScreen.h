#pragma once
// The gift chooser of the table: the catalogue of gifts, one selected, sent to the seat it was
// opened for ("send") or to every seat ("all"). One object of the table screen, built once and
// then shown and hidden; the selection persists between openings.
#include <array>
#include <cstdint>
#include <string>

#include "core/Catalogues.h"
#include "engine/core/Signal.h"
#include "engine/scene/Node.h"
#include "engine/scene/Template.h"

namespace engine {
class GroupOpacity;
class Image;
class Label;
class ScrollView;
}  // namespace engine

class GiftRend;

class GiftScreen : public engine::Behaviour {
  public:
    static GiftScreen* Inst;

    engine::Node* popUp = nullptr;
    engine::Node* topRef = nullptr;
    engine::Node* bottomRef = nullptr;
    engine::GroupOpacity* _blurBG = nullptr;
    engine::Node* container = nullptr;
    engine::ScrollView* scroller = nullptr;
    engine::Template<GiftRend> giftRend;
    // Tells every enabled entry which entry is selected now.
    engine::Signal<GiftRend*> selectCell;
    GiftRend* _selectedCell = nullptr;
    int _toSi = -1;
    engine::Label* Gifts = nullptr;
    engine::Label* SendGiftLbl = nullptr;
    engine::Label* SendGifttoAll = nullptr;

    // Builds the chooser under the table screen with one entry per gift, the first selected; hidden.
    static GiftScreen* Create(engine::Node* tableScreen);

    void OpenScreen(int si);
    void OnUIBtnClick(const std::string& code);
    void ResetScroller();
    bool isOpen() const;
    void select(GiftRend* cell);

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    void send(const std::string& type);
    void close();
    void OnLanguage();
    int languageSlot_ = -1;
};

class GiftRend : public engine::Behaviour {
  public:
    engine::Image* BG = nullptr;
    std::array<engine::SpriteRef, 2> BGSprites;  // 0 selected, 1 normal
    engine::Image* GiftIcon = nullptr;
    engine::Label* priceText = nullptr;
    bool _isSelect = false;
    GiftVo _data;

    static engine::Template<GiftRend> makeTemplate();
    void Init(const GiftVo& gift);
    void OnBuy();

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    void onSelected(GiftRend* cell);
    std::uint64_t slot_ = 0;
    bool connected_ = false;
};
