/*
 * Shows one prize of the shop with its pictures, choices and address form, and sends the order.
 * FromJson turns the server's product into a shopDetail, Create builds an empty page, and Fill
 * puts a product into it, so Fill must run before an order makes sense. The picture strip is moved
 * by a Pager, while update colours its dots. An order checks the address first and goes out as a
 * "buyShopItem" event with the chosen size and colour.
 */
#include "economy/ShopCell.h"

#include <cctype>
#include <map>

#include "core/GS.h"
#include "core/PreLoader.h"
#include "core/Style.h"
#include "core/UiBuild.h"
#include "economy/EconomyTexts.h"
#include "economy/EconomyText.h"
#include "lobby/LobbyLook.h"
#include "profile/IMGLoader.h"

namespace {

// Reads a list whose entries may be strings or other values. A missing key, or a value that is no
// list, gives an empty list.
std::vector<std::string> textList(const Json& product, const char* key) {
    std::vector<std::string> out;
    const auto it = product.is_object() ? product.find(key) : product.end();
    if (it == product.end() || !it->is_array()) return out;
    for (const Json& e : *it) {
        std::string text = e.dump();
        // dump puts quotes around a string but not around a number, so "XL" loses its quotes and
        // 42 stays as it is.
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
        out.push_back(std::move(text));
    }
    return out;
}

// Gives 0 to 15 for a hex digit in either case and -1 for another character.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// An HTML colour: #RGB, #RRGGBB, #RRGGBBAA or a basic colour name.
std::optional<std::array<std::uint8_t, 4>> htmlColour(const std::string& code) {
    static const std::map<std::string, std::array<std::uint8_t, 4>> names{
        {"red", {255, 0, 0, 255}},   {"green", {0, 128, 0, 255}},     {"blue", {0, 0, 255, 255}},
        {"white", {255, 255, 255, 255}}, {"black", {0, 0, 0, 255}},   {"yellow", {255, 255, 0, 255}},
        {"cyan", {0, 255, 255, 255}}, {"magenta", {255, 0, 255, 255}}, {"grey", {128, 128, 128, 255}},
        {"gray", {128, 128, 128, 255}}, {"orange", {255, 165, 0, 255}}, {"purple", {128, 0, 128, 255}},
    };
    std::string lower;
    // Names are compared in lower case, so "Red" and "RED" both match; the cast to unsigned char
    // is needed because tolower is undefined for negative values.
    for (char c : code) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (auto it = names.find(lower); it != names.end()) return it->second;
    if (code.size() < 2 || code[0] != '#') return std::nullopt;
    const std::string hex = code.substr(1);
    std::vector<int> d;
    for (char c : hex) {
        const int v = hexValue(c);
        if (v < 0) return std::nullopt;
        d.push_back(v);
    }
    // Joins two hex digits into a byte. The short form uses each digit twice: #f80 gives 255, 136,
    // 0, the same as #ff8800. Forms without an alpha part are opaque.
    auto byte = [](int hi, int lo) { return static_cast<std::uint8_t>(hi * 16 + lo); };
    if (d.size() == 3) return std::array<std::uint8_t, 4>{byte(d[0], d[0]), byte(d[1], d[1]), byte(d[2], d[2]), 255};
    if (d.size() == 6) return std::array<std::uint8_t, 4>{byte(d[0], d[1]), byte(d[2], d[3]), byte(d[4], d[5]), 255};
    if (d.size() == 8)
        return std::array<std::uint8_t, 4>{byte(d[0], d[1]), byte(d[2], d[3]), byte(d[4], d[5]), byte(d[6], d[7])};
    return std::nullopt;
}

}  // namespace

// Each field has a fallback, so a product with missing entries still gives a usable record with
// empty texts, zero prices or empty lists.
shopDetail shopDetail::FromJson(const Json& product) {
    shopDetail d;
    d._id = GS::checkSTRINGParseAndGetValue(product, "_id", "");
    d.description = GS::checkSTRINGParseAndGetValue(product, "description", "");
    d.chip_price = GS::checkINTParseAndGetValue(product, "chip_price", 0);
    d.rdp_price = GS::checkINTParseAndGetValue(product, "rdp_price", 0);
    d.image = textList(product, "image");
    d.size = textList(product, "size");
    d.colors = textList(product, "colors");
    return d;
}

// One page of the picture strip. The picture is 20 units smaller than the page, which leaves a
// margin of 10 on each side; the loader fetches it from the address.
ProductCell* ProductCell::Create(engine::Node* parent, const std::string& address) {
    engine::Node* root = ui::node(parent, "ProductCell", {0, 0, 0}, {ShopCell::kPictureWidth, ShopCell::kPictureWidth});
    auto* p = root->addComponent<ProductCell>();
    engine::Image* img =
        ui::image(root, "picture", "", {0, 0, 0}, {ShopCell::kPictureWidth - 20, ShopCell::kPictureWidth - 20});
    p->picture = img->node()->addComponent<IMGLoader>();
    p->picture->LoadDirectImage(address);
    return p;
}

// Builds the page without any product data. The click handlers hold the raw cell pointer, which
// works because the buttons are children of the cell's node and go with it.
ShopCell* ShopCell::Create(engine::Node* parent) {
    engine::Node* root = ui::node(parent, "ShopCell", {0, 0, 0}, ui::kCanvasSize);
    auto* c = root->addComponent<ShopCell>();
    engine::Node* panel = lobby::panel(root, "page", {0, 40, 0}, {1200, 580})->node();
    auto click = [c](const char* code) { return [c, code] { c->onUIOptionClick(code); }; };
    ui::iconOn(ui::button(panel, "pageCloseBtn", "Caption", {555, 245, 0}, {70, 70}, click("close")), "icons/close");

    // The picture strip, left.
    engine::Node* view = ui::node(panel, "productView", {-380, 60, 0}, {kPictureWidth, kPictureWidth});
    // The pages lie side by side in productParent; the mask, one page wide, hides all but the part
    // in view.
    view->addComponent<engine::RectMask>();
    c->productParent = ui::node(view, "productParent", {0, 0, 0}, {kPictureWidth, kPictureWidth});
    // The strip is made here, before Fill and update, which both use it without a test.
    c->strip = std::make_unique<Pager>(root, c->productParent, kPictureWidth);
    ui::iconOn(ui::button(panel, "picPrevBtn", "Caption", {-590 + 52, 60, 0}, {84, 84}, [c] { c->onScrollOptionClick("prev"); }),
               "icons/prev");
    ui::iconOn(ui::button(panel, "picNextBtn", "Caption", {-170 - 52, 60, 0}, {84, 84}, [c] { c->onScrollOptionClick("next"); }),
               "icons/next");
    ui::node(panel, "circleParent", {-380, -135, 0}, {300, 24});
    c->descriptionTxt = ui::label(panel, "descriptionTxt", "", {-380, -200, 0}, {400, 90}, style::kFontBody);
    c->descriptionTxt->setWrap(true);

    // Choices and the address, right.
    auto dropdown = [&](const char* name, engine::Vec3 at) {
        engine::Node* n = ui::image(panel, name, "ui/textField", at, {220, 56})->node();
        return n->addComponent<engine::Dropdown>();
    };
    c->size = dropdown("size", {-20, 250, 0});
    c->color = dropdown("color", {250, 250, 0});
    c->color->onValueChanged = [c](int i) { c->onColorValueChange(i); };
    c->colorSwatch = ui::image(panel, "colorSwatch", "", {395, 250, 0}, {44, 44});
    c->colorSwatch->setRaycastTarget(false);
    // Pairs a member to fill with its place on the panel, so that one loop can build all the
    // address fields.
    struct Input {
        engine::TextField** field;
        engine::Vec3 at;
    };
    // The order must match kAddressFields, the hints and fields(), since all of them are read by
    // the same index; a swapped row would send a value under the wrong key.
    const Input inputs[] = {
        {&c->full_name, {-20, 170, 0}}, {&c->country, {250, 170, 0}},    {&c->address, {115, 95, 0}},
        {&c->city, {-20, 20, 0}},       {&c->state, {250, 20, 0}},       {&c->postal_code, {-20, -55, 0}},
        {&c->telephone, {250, -55, 0}},
    };
    for (size_t i = 0; i < std::size(inputs); ++i) {
        const float width = inputs[i].field == &c->address ? 490 : 250;
        // The field shares its node with the background image, which order() tints to mark a
        // fault.
        engine::Node* n = ui::image(panel, kAddressFields[i].key, "ui/textField", inputs[i].at, {width, 60})->node();
        engine::TextField* f = n->addComponent<engine::TextField>();
        f->setHint(economy::texts().hints[i]);
        f->setCharacterLimit(kAddressFields[i].limit);
        f->setTextColor(style::color(style::kInkBlack));
        *inputs[i].field = f;
    }
    engine::Button* chip = ui::button(panel, "chipsubmitBtn", "btnChipTxt", {-20, -180, 0}, {250, 90}, click("chipsubmit"));
    c->btnChipTxt = chip->node()->findChild("btnChipTxt")->getComponent<engine::Label>();
    engine::Button* rdp = ui::button(panel, "rdpsubmitBtn", "btnRdpTxt", {250, -180, 0}, {250, 90}, click("rdpsubmit"));
    c->btnRdpTxt = rdp->node()->findChild("btnRdpTxt")->getComponent<engine::Label>();
    for (engine::Label* l : {c->btnChipTxt, c->btnRdpTxt}) l->setFontSize(style::kFontBody);
    // Without a running engine the texture stays null, and Swatch falls back to a fixed size.
    c->_whiteTex = engine::Engine::current() ? engine::Engine::current()->sprites().get("economy/white") : nullptr;
    return c;
}

// Puts a product into the page and may be called again for another: lists, swatches, pictures and
// dots are rebuilt and the strip goes back to its first page.
void ShopCell::Fill(const shopDetail& product) {
    detail = product;
    btnChipTxt->setText(economy::concat({"$", std::to_string(product.chip_price), "\nCHIPS PRICE"}));
    btnRdpTxt->setText(economy::concat({"$", std::to_string(product.rdp_price), "\nRDP PRICE"}));
    descriptionTxt->setText(product.description);
    size->setOptions(product.size);
    color->setOptions(product.colors);
    // One swatch per colour in the same order, so the dropdown's index fits both swatches and
    // detail.colors.
    swatches.clear();
    for (const std::string& code : product.colors) swatches.push_back(Swatch(code));
    // The first colour counts as chosen from the start, so an order placed without touching the
    // dropdown still names one. A product without colours sends an empty text and hides the
    // swatch.
    hashClrStr = product.colors.empty() ? "" : product.colors.front();
    colorSwatch->setSprite(swatches.empty() ? nullptr : swatches.front());
    colorSwatch->node()->setActive(!swatches.empty());

    productParent->destroyChildren();
    engine::Node* dots = node()->findDescendant("circleParent");
    dots->destroyChildren();
    // These pointers lead to the dots just destroyed, and update goes through them, so they are
    // dropped together with the nodes.
    strip->Rounds.clear();
    // The index of the last page: three pictures give 2, one gives 0, and none gives -1, which
    // Pager treats as nothing to scroll.
    strip->noOfPage = static_cast<float>(product.image.size()) - 1;
    strip->page = 0;
    strip->setScroll(0);
    // Centres the row of dots, which stand 28 apart. Three pictures give -14 * 2 = -28, so the
    // dots are at -28, 0 and 28. The inner test keeps the unsigned size from wrapping below zero
    // when there are no pictures.
    const float dotLeft = -14.0f * static_cast<float>(product.image.size() - (product.image.empty() ? 0 : 1));
    for (size_t i = 0; i < product.image.size(); ++i) {
        ProductCell* p = ProductCell::Create(productParent, product.image[i]);
        p->node()->setLocalPosition({kPictureWidth * static_cast<float>(i), 0, 0});
        strip->Rounds.push_back(
            ui::image(dots, "dot" + std::to_string(i), "economy/dot", {dotLeft + 28.0f * static_cast<float>(i), 0, 0}, {18, 18}));
    }
    if (product.image.empty()) ui::label(productParent, "noPicture", economy::texts().noPicture, {0, 0, 0}, {300, 40}, style::kFontBody);
}

// Makes a one-colour picture the size of the white texture, or 16 by 16 without it. A code that
// htmlColour cannot read gives white.
engine::SpriteRef ShopCell::Swatch(const std::string& code) const {
    const int w = _whiteTex ? static_cast<int>(_whiteTex->size().x) : 16;
    const int h = _whiteTex ? static_cast<int>(_whiteTex->size().y) : 16;
    const auto rgba = htmlColour(code).value_or(std::array<std::uint8_t, 4>{255, 255, 255, 255});
    std::vector<std::uint8_t> px(static_cast<size_t>(w) * h * 4);
    // Each pixel takes four bytes, red, green, blue and alpha, so the loop steps by 4 and copies
    // the whole colour each time.
    for (size_t i = 0; i < px.size(); i += 4) std::copy(rgba.begin(), rgba.end(), px.begin() + static_cast<long>(i));
    return GS::getSprite(engine::Sprite::pixels("swatch:" + code, w, h, std::move(px)));
}

void ShopCell::onColorValueChange(int index) {
    // An index outside the list, such as a negative one for no choice, leaves the swatch and the
    // chosen colour as they were.
    if (index < 0 || static_cast<size_t>(index) >= detail.colors.size()) return;
    colorSwatch->setSprite(swatches[static_cast<size_t>(index)]);
    hashClrStr = detail.colors[static_cast<size_t>(index)];
}

void ShopCell::onScrollOptionClick(const std::string& code) {
    GS::Inst->PlaySFX(0);
    if (code == "next") strip->next();
    if (code == "prev") strip->prev();
}

// Same order as kAddressFields, so an index found by the address check leads to the right input.
std::vector<engine::TextField*> ShopCell::fields() const {
    return {full_name, country, address, city, state, postal_code, telephone};
}

AddressValues ShopCell::addressValues() const {
    AddressValues v;
    const auto f = fields();
    for (size_t i = 0; i < v.size(); ++i) v[i] = f[i]->text();
    return v;
}

// The order codes keep the page open; only "close" destroys it.
void ShopCell::onUIOptionClick(const std::string& code) {
    GS::Inst->PlaySFX(0);
    if (code == "chipsubmit") order(true);
    if (code == "rdpsubmit") order(false);
    if (code == "close") node()->destroy();
}

// Checks the address, marks the faulty field and stops there if one is found; otherwise it builds
// the payload from the form and the product and sends it. withChips decides both the price and the
// price type, so the two always agree.
void ShopCell::order(bool withChips) {
    const AddressValues values = addressValues();
    const auto f = fields();
    // The field a courier could not use is marked until the next order.
    for (engine::TextField* field : f) field->node()->getComponent<engine::Image>()->setTint(engine::Color::white());
    if (const std::string fault = addressFault(values); !fault.empty()) {
        // Asked only after addressFault has reported a fault, because the result is used as an
        // index straight away.
        const int bad = faultyField(values);
        f[static_cast<size_t>(bad)]->node()->getComponent<engine::Image>()->setTint(style::color(style::kDanger));
        GS::Inst->ShowToastMsg(fault, 2);
        return;
    }
    Json payload = Json::object();
    // The address goes in under the keys of the field table, so a renamed key there changes the
    // message to the server as well.
    for (size_t i = 0; i < values.size(); ++i) payload[kAddressFields[i].key] = values[i];
    payload["shop_id"] = detail._id;
    payload["price"] = withChips ? detail.chip_price : detail.rdp_price;
    payload["price_type"] = withChips ? "chips" : "rdp";
    const auto& sizes = size->options();
    // A product without sizes, or a dropdown with nothing chosen, sends an empty text; the key is
    // present either way.
    payload["product_size"] = size->value() >= 0 && static_cast<size_t>(size->value()) < sizes.size()
                                  ? sizes[static_cast<size_t>(size->value())]
                                  : std::string();
    payload["product_color"] = hashClrStr;
    // The preloader goes up before the event is sent, so it already covers the page while the
    // answer is awaited.
    if (PreLoader::Inst) PreLoader::Inst->EnablePreloader(10, "");
    GS::Inst->SocketHandler_OnSocketEmit("buyShopItem", payload);
}

void ShopCell::update(double) {
    // The dots are coloured anew each frame from strip->page, so neither paging nor Fill has to do
    // it.
    strip->colourDots();
}
