// The prize shop: pages and dots, swiping, the colour swatches, the address checks, orders and
// withdrawals.
#include "economy/AddressForm.h"
#include "economy/ShopCell.h"
#include "economy/ShopUI.h"
#include "economy/StoreUI.h"
#include "economy/WithdrawCell.h"
#include "EconomyWorld.h"

namespace {

// Prices are the same for each product: 500000 chips or 20 RDP. The lists are passed as they are,
// so a test can leave any of them empty.
Json product(const std::string& id, Json images, Json sizes, Json colours) {
    return Json{{"_id", id},        {"description", id}, {"chip_price", 500000}, {"rdp_price", 20},
                {"image", images},  {"size", sizes},            {"colors", colours}};
}

// Three different shapes: the tee has two pictures, two sizes and both colour forms, the mug has
// empty lists, and the cap has a colour code that cannot be read. The mug's lists are written as
// `Json::array()` because empty braces would make a null, not an empty array.
Json threeProducts() {
    return Json::array({product("tee", {"http://pics/tee-1.png", "http://pics/tee-2.png"}, {"S", "M"}, {"#FF0000", "#00F"}),
                        product("mug", Json::array(), Json::array(), Json::array()),
                        product("cap", {"http://pics/cap.png"}, {"One"}, {"#000000", "not-a-colour"})});
}

// Signs in and delivers the product list, whose arrival opens the shop, so `shop()` and `page()`
// can be used as soon as the world is built. Both go through `ShopUI::Inst` and must not be called
// once the shop has closed.
struct ShopWorld : EconomyWorld {
    ShopWorld(const Json& products = threeProducts()) {
        signIn();
        serverSends("shopList", {{"shopDetails", products}, {"withdrawOptions", Json::array({{{"id", 1}, {"chips", 1000000}, {"amount", 10}},
                                                                                             {{"id", 2}, {"chips", 5000000}, {"amount", 50}}})}});
    }
    ShopUI& shop() { return *ShopUI::Inst; }
    ShopCell& page(size_t i) { return *shop().cellLists.at(i); }
    // The fields stand in the order of `AddressValues`: name, country, address, city, state,
    // postal code, telephone. The tests index by it, so 3 is the city and 6 the telephone.
    // `setText` applies the field's length limit, which the order test relies on.
    void fill(ShopCell& c, const AddressValues& v) {
        engine::TextField* f[] = {c.full_name, c.country, c.address, c.city, c.state, c.postal_code, c.telephone};
        for (size_t i = 0; i < v.size(); ++i) f[i]->setText(v[i]);
    }
    // The index of the first green dot, or -1 if there is none. Red must be low as well, because a
    // white dot has full green too.
    int greenDot() {
        for (size_t i = 0; i < shop().pages->Rounds.size(); ++i)
            if (shop().pages->Rounds[i]->tint().g > 0.5f && shop().pages->Rounds[i]->tint().r < 0.5f) return static_cast<int>(i);
        return -1;
    }
};

// Passes the check as it stands; tests copy it and change one field, so a fault can only come from
// that field.
const AddressValues kGood{"Asha Rani", "India", "12 MG Road", "Ludhiana", "Punjab", "141001", "+919812345678"};

}  // namespace

TEST(PrizeShop, PagesMoveByButtonsAndBySwipesLongerThan200Pixels) {
    ShopWorld w;
    ASSERT_NE(ShopUI::Inst, nullptr) << "the product list opens the shop";
    ASSERT_EQ(w.shop().cellLists.size(), 3u);
    EXPECT_EQ(w.page(0).btnChipTxt->text(), "$500000\nCHIPS PRICE");
    EXPECT_EQ(w.page(0).btnRdpTxt->text(), "$20\nRDP PRICE");
    // This is the index of the last page, not the number of pages: three products give 2.
    EXPECT_FLOAT_EQ(w.shop().pages->noOfPage, 2);
    w.frame();
    EXPECT_EQ(w.greenDot(), 0);
    ASSERT_TRUE(w.click("shopNextBtn"));
    w.advance(0.25);
    // Page 1 of a last index of 2 puts the bar at 1 / 2.
    EXPECT_FLOAT_EQ(w.shop().pages->_scrolbar, 0.5f);
    EXPECT_EQ(w.greenDot(), 1);
    engine::Node* dim = w.find("Dashboard/ShopUI/dim");
    const engine::Vec2 at = w.screenPointOf(dim);
    // The drag goes left from +300 to +100. That is 200 pixels and not more, so the page stays at
    // 1.
    w.pointerDown({at.x + 300, 50});
    w.pointerMove({at.x + 100, 50});
    w.pointerUp({at.x + 100, 50});  // exactly 200 pixels
    w.advance(0.25);
    EXPECT_FLOAT_EQ(w.shop().pages->page, 1);
    // From +300 to +50 is 250 pixels, over the limit, and a drag to the left moves forward to page
    // 2.
    w.pointerDown({at.x + 300, 50});
    w.pointerMove({at.x + 50, 50});
    w.pointerUp({at.x + 50, 50});
    w.advance(0.25);
    EXPECT_FLOAT_EQ(w.shop().pages->page, 2);
    EXPECT_FLOAT_EQ(w.shop().pages->_scrolbar, 1);
    ASSERT_TRUE(w.click("shopNextBtn"));
    EXPECT_FLOAT_EQ(w.shop().pages->page, 2) << "no page after the last";
}

TEST(PrizeShop, OneProductNeverPages) {
    // With a single product the last page index is 0, so neither button has anywhere to go and the
    // bar must stay at 0.
    ShopWorld w(Json::array({product("tee", {"http://pics/tee-1.png"}, {"M"}, {"#FFFFFF"})}));
    w.frame();
    ASSERT_TRUE(w.click("shopNextBtn"));
    ASSERT_TRUE(w.click("shopPrevBtn"));
    w.advance(0.3);
    EXPECT_FLOAT_EQ(w.shop().pages->page, 0);
    EXPECT_FLOAT_EQ(w.shop().pages->_scrolbar, 0);
    EXPECT_EQ(w.greenDot(), 0);
}

TEST(PrizeShop, ColoursBecomeSwatchesAndAnUnreadableCodeIsWhiteButStillSent) {
    ShopWorld w;
    ShopCell& tee = w.page(0);
    ASSERT_EQ(tee.swatches.size(), 2u);
    // The first colour is chosen without a touch, so an order sent at once already carries one.
    EXPECT_EQ(tee.hashClrStr, "#FF0000");
    // Four bytes per pixel in the order red, green, blue, alpha; the first pixel is enough for a
    // swatch of one colour.
    const auto& red = tee.swatches[0]->bytes();
    EXPECT_EQ((std::vector<int>{red[0], red[1], red[2], red[3]}), (std::vector<int>{255, 0, 0, 255}));
    // In the short form each digit stands for a doubled one: "#00F" reads as "#0000FF", or 0, 0,
    // 255.
    const auto& blue = tee.swatches[1]->bytes();
    EXPECT_EQ((std::vector<int>{blue[0], blue[1], blue[2]}), (std::vector<int>{0, 0, 255})) << "#RGB";
    ShopCell& cap = w.page(2);
    // Choosing the second option keeps the code exactly as the server sent it, while its swatch
    // falls back to white.
    cap.color->setValue(1);
    EXPECT_EQ(cap.hashClrStr, "not-a-colour");
    EXPECT_EQ(cap.colorSwatch->sprite(), cap.swatches[1]);
    EXPECT_EQ(cap.swatches[1]->bytes()[2], 255) << "white";
    // Gives the picture requests time to go out before they are counted. They are refused here,
    // but it is the address asked for that matters.
    w.frames(2);
    EXPECT_EQ(w.requestsTo("http://pics/tee-2.png"), 1u) << "each picture from exactly its address";
    EXPECT_EQ(w.page(1).hashClrStr, "") << "no colours";
    // The last index again: no pictures gives 0 - 1 = -1.
    EXPECT_EQ(w.page(1).strip->noOfPage, -1);
    EXPECT_NE(w.page(1).node()->findDescendant("noPicture"), nullptr);
}

TEST(PrizeShop, FiftyColoursGiveFiftyOptions) {
    Json colours = Json::array();
    // Each code is one digit six times, "#000000" to "#999999", and repeats after ten. Fifty
    // options therefore also means that equal colours are not merged.
    for (int i = 0; i < 50; ++i) colours.push_back(std::string(1, '#').append(6, "0123456789"[i % 10]));
    ShopWorld w(Json::array({product("tee", {"http://pics/tee-1.png"}, {"M"}, colours)}));
    EXPECT_EQ(w.page(0).color->options().size(), 50u);
    EXPECT_EQ(w.page(0).hashClrStr, "#000000");
}

TEST(AddressCheck, TheFirstFieldACourierCannotUseIsNamed) {
    // An empty string means that no fault was found; otherwise the result is the text for the
    // player.
    EXPECT_EQ(addressFault(kGood), "");
    struct Case {
        size_t field;
        std::string value;
        std::string fault;
    };
    // Each case replaces one field of the good address. The country stays India, so a postal code
    // of four digits or one with letters is refused, while a telephone may start with zeros
    // instead of a plus.
    const Case cases[] = {
        {0, "", "Please enter fullname!"},
        {6, "", "Please enter telephone!"},
        {3, "   ", ""},  // spaces count as filled
        {6, "98-12-34", kBadTelephone},
        {6, "+91 98123", kBadTelephone},
        {6, "0098123456", ""},
        {5, "1410", kBadPostalCode},
        {5, "ABC123", kBadPostalCode},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so a fault from one does not carry over to the next.
        AddressValues v = kGood;
        v[c.field] = c.value;
        EXPECT_EQ(addressFault(v), c.fault) << c.field << " = '" << c.value << "'";
    }
    EXPECT_TRUE(postalCodeFits("United Kingdom", "SW1A 1AA"));
    // The country is typed by the player, so "usa" in small letters must be recognised too.
    EXPECT_TRUE(postalCodeFits("usa", "10001-1234"));
    EXPECT_TRUE(postalCodeFits("Nepal", "anything")) << "a shape we do not know";
}

TEST(PrizeShop, AnOrderIsSentOnlyWhenTheAddressIsUsableAndTheAnswerClosesTheShop) {
    ShopWorld w;
    ShopCell& tee = w.page(0);
    AddressValues missing = kGood;
    missing[6] = "";
    w.fill(tee, missing);
    // The check comes before the request: a missing telephone gives the toast and the mark on that
    // field, and nothing is sent.
    ASSERT_TRUE(w.click("Dashboard/ShopUI/shopParent/ShopCell0/page/chipsubmitBtn"));
    EXPECT_EQ(w.toastTexts().back(), "Please enter telephone!");
    EXPECT_TRUE(w.requestsNamed("buyShopItem").empty());
    EXPECT_NE(tee.telephone->node()->getComponent<engine::Image>()->tint(), engine::Color::white()) << "marked";
    EXPECT_EQ(tee.city->node()->getComponent<engine::Image>()->tint(), engine::Color::white());

    AddressValues huge = kGood;
    // Far over the limit of 200. The field cuts it on entry, so the order below carries 200
    // characters and not 10240.
    huge[2] = std::string(10240, 'x');
    w.fill(tee, huge);
    EXPECT_EQ(tee.address->text().size(), 200u) << "cut at the field's limit";
    // The second size, "M"; the colour is left at the first one.
    tee.size->setValue(1);
    ASSERT_TRUE(w.click("Dashboard/ShopUI/shopParent/ShopCell0/page/rdpsubmitBtn"));
    const Json order = w.lastPayload("buyShopItem");
    EXPECT_EQ(order["shop_id"], "tee");
    // The button pressed decides both values: the RDP button sends `rdp_price` with the type
    // "rdp".
    EXPECT_EQ(order["price"], 20);
    EXPECT_EQ(order["price_type"], "rdp");
    EXPECT_EQ(order["product_size"], "M");
    EXPECT_EQ(order["product_color"], "#FF0000");
    EXPECT_EQ(order["postal_code"], "141001");
    EXPECT_EQ(order["address"].get<std::string>().size(), 200u);

    w.serverRefuses("buyShopItem", "You do not have enough RDP.");
    EXPECT_NE(ShopUI::Inst, nullptr) << "a refused order keeps the shop and its inputs";
    EXPECT_EQ(tee.full_name->text(), "Asha Rani");
    // Only the server's acceptance closes the shop. `tee` is one of the shop's cells, so it is
    // read before this answer and not after.
    w.serverSends("buyShopItem", Json::object());
    w.frame();
    EXPECT_EQ(ShopUI::Inst, nullptr);
    EXPECT_EQ(w.toastTexts().back(), "Successfully !");
}

TEST(Withdrawals, CellsShowDollarsAndChipsAndSendTheirId) {
    ShopWorld w;
    ASSERT_EQ(w.shop().withdrawCells.size(), 2u);
    WithdrawCell& second = *w.shop().withdrawCells[1];
    // The dollars come from `amount` and the chips from `chips`, with 5000000 shortened to 5M.
    EXPECT_EQ(second.coinTxt->text(), "$50");
    EXPECT_EQ(second.priceTxt->text(), "5M CHIPS");
    EXPECT_EQ(second.coinImg->sprite(), second.coinSprites[1]) << "the second cell, the second coin";
    ASSERT_TRUE(w.click(second.node()->findChild("withdrawBtn")));
    // The option's own id, 2, is sent and not the cell's index, which is 1.
    EXPECT_EQ(w.lastPayload("withdrawChips"), (Json{{"id", 2}}));
}

TEST(PrizeShop, TheChipStoreLeadsToIt) {
    EconomyWorld w;
    w.signIn();
    ASSERT_TRUE(w.click("Dashboard/storeBtn"));
    w.advance(0.7);
    ASSERT_TRUE(w.click("Dashboard/StoreUI/panel/prizeShopBtn"));
    // The button only asks for the list; the shop itself opens when the answer comes, and this
    // test sends none.
    EXPECT_EQ(w.requestsNamed("shopList").size(), 1u);
}
