#pragma once
// One product page of the prize shop: the picture strip, the description, size and colour
// choices, the delivery address and the two ways to pay (chips or RDP).
#include <memory>
#include <string>
#include <vector>

#include "economy/AddressForm.h"
#include "economy/Pager.h"
#include "engine/Engine.h"
#include "engine/scene/Widgets.h"
#include "net/Json.h"

class IMGLoader;

struct shopDetail {
    std::string _id;
    std::string description;
    int32_t chip_price = 0;
    int32_t rdp_price = 0;
    std::vector<std::string> image;
    std::vector<std::string> size;
    std::vector<std::string> colors;

    static shopDetail FromJson(const Json& product);
};

// One picture of the strip: a remote-image view of exactly the product's address.
class ProductCell : public engine::Component {
  public:
    static ProductCell* Create(engine::Node* parent, const std::string& address);
    IMGLoader* picture = nullptr;
};

class ShopCell : public engine::Behaviour {
  public:
    static constexpr float kPictureWidth = 340;

    static ShopCell* Create(engine::Node* parent);

    engine::Label* descriptionTxt = nullptr;
    engine::Label* btnChipTxt = nullptr;
    engine::Label* btnRdpTxt = nullptr;
    engine::Dropdown* size = nullptr;
    engine::Dropdown* color = nullptr;
    engine::Image* colorSwatch = nullptr;  // the colour list's caption picture
    engine::TextField* full_name = nullptr;
    engine::TextField* country = nullptr;
    engine::TextField* address = nullptr;
    engine::TextField* city = nullptr;
    engine::TextField* state = nullptr;
    engine::TextField* postal_code = nullptr;
    engine::TextField* telephone = nullptr;
    engine::SpriteRef _whiteTex;
    std::string hashClrStr;
    std::vector<engine::SpriteRef> swatches;
    engine::Node* productParent = nullptr;
    std::unique_ptr<Pager> strip;
    shopDetail detail;

    void Fill(const shopDetail& product);
    // "chipsubmit", "rdpsubmit" or "close".
    void onUIOptionClick(const std::string& code);
    // "next" or "prev" of the picture strip.
    void onScrollOptionClick(const std::string& code);
    void onColorValueChange(int index);
    // A copy of the white texture in the colour of an HTML colour code (white when it does not parse).
    engine::SpriteRef Swatch(const std::string& code) const;
    AddressValues addressValues() const;

  protected:
    void update(double dt) override;
    bool wantsUpdate() const override { return true; }

  private:
    void order(bool withChips);
    std::vector<engine::TextField*> fields() const;
};
