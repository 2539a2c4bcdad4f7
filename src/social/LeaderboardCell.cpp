/*
 * Builds leaderboard rows in two layouts and fills them from a server entry. create makes only the
 * labels its layout needs and leaves the other pointers null, and Init tests those pointers to
 * decide which fields to show. Because a recycled row goes through Init again for another player,
 * Init sets text, picture and visibility anew each time.
 */
#include "social/LeaderboardCell.h"

#include <charconv>
#include <cmath>

#include "core/GS.h"
#include "core/Style.h"
#include "core/UiBuild.h"
#include "social/LeaderboardUI.h"
#include "social/SocialPopup.h"
#include "profile/IMGLoader.h"

LeaderboardCell* LeaderboardCell::CreateTopEarner(engine::Node* parent) {
    return create(parent, false);
}

LeaderboardCell* LeaderboardCell::CreateRatio(engine::Node* parent) {
    return create(parent, true);
}

LeaderboardCell* LeaderboardCell::create(engine::Node* parent, bool ratio) {
    engine::Node* root = ui::node(parent, ratio ? "LeaderboardCell1" : "LeaderboardCell", {0, 0, 0},
                                  {900, LeaderboardUI::kRowHeight});
    auto* c = root->addComponent<LeaderboardCell>();
    ui::image(root, "rowBG", "ui/panel", {0, 0, 0}, {900, LeaderboardUI::kRowHeight - 8})->setRaycastTarget(false);
    c->rankTxt = ui::label(root, "rankTxt", "", {-395, 0, 0}, {90, 60}, style::kFontHeading);
    c->rankTxt->setRichText(false);
    c->rankTxt->setColor(style::color(style::kTextGold));
    c->profileImg = social::picture(root, "profileImg", {-300, 0, 0}, 68);
    c->usernameTxt = ui::label(root, "usernameTxt", "", {-90, 0, 0}, {320, 60}, style::kFontBody);
    // The name comes from the server, so markup stays off and it appears literally.
    c->usernameTxt->setRichText(false);
    c->usernameTxt->setAlignment(engine::TextAlign::Left);
    if (ratio) {
        // Our own markup around numbers only.
        c->wonGameTxt = ui::label(root, "wonGameTxt", "", {160, 0, 0}, {200, 60}, style::kFontBody);
        c->lossGameTxt = ui::label(root, "lossGameTxt", "", {360, 0, 0}, {200, 60}, style::kFontBody);
        c->wonGameTxt->setRichText(true);
        c->lossGameTxt->setRichText(true);
    } else {
        c->userchipTxt = ui::label(root, "userchipTxt", "", {330, 0, 0}, {220, 60}, style::kFontHeading);
        c->userchipTxt->setRichText(false);
        c->userchipTxt->setColor(style::color(style::kTextGold));
    }
    return c;
}

// Does not check for ranks below 1, which would also get the "#"; Init calls it only for a rank
// above 0.
std::string LeaderboardCell::rankText(int rank) {
    std::string text = std::to_string(rank);
    if (rank <= 3) text.insert(text.begin(), '#');
    return text;
}

// to_chars gives the shortest text that reads back as the same double and ignores the locale; 64
// bytes are ample for that.
std::string LeaderboardCell::countText(double value) {
    if (!std::isfinite(value) || value < 0) value = 0;
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : "0";
}

void LeaderboardCell::Init(int rank, const Json& entry) {
    // A rank of 0 stands for a player outside the list and shows as "-".
    rankTxt->setText(rank > 0 ? rankText(rank) : "-");
    usernameTxt->setText(GS::checkSTRINGParseAndGetValue(entry, "userName", ""));
    social::showPicture(profileImg, GS::checkSTRINGParseAndGetValue(entry, "pp", ""));
    if (userchipTxt) userchipTxt->setText(GS::FormatNumber(GS::checkDOUBLEParseAndGetValue(entry, "chips", 0)));
    if (wonGameTxt && lossGameTxt) {
        const auto it = entry.is_object() ? entry.find("partnersShipStatus") : entry.end();
        // Both labels are hidden when the entry has no such object, and switched on again when it
        // does, since the same row may have been hidden for its previous player.
        const bool has = entry.is_object() && it != entry.end() && it->is_object();
        wonGameTxt->node()->setActive(has);
        lossGameTxt->node()->setActive(has);
        if (has) {
            const double played = GS::checkDOUBLEParseAndGetValue(*it, "gamePlayed", 0);
            const double won = GS::checkDOUBLEParseAndGetValue(*it, "gameWon", 0);
            wonGameTxt->setText("game won: <color=#E6A22F>" + countText(won) + "</color>");
            // Losses are worked out as played minus won: 10 played and 4 won shows 4 and 6. A
            // negative won count is taken as 0 so it cannot raise the losses, and a won count
            // above played gives a negative result that countText turns into 0.
            lossGameTxt->setText("game lost: <color=#FF5858>" + countText(played - std::max(won, 0.0)) + "</color>");
        }
    }
}
