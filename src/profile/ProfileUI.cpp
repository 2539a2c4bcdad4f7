/*
 * Shows a player's profile as a panel that slides in over the current screen, in one layout for
 * the local player and one for others. Create builds the nodes, Init fills them from the server's
 * data and opens the panel, and OpenProfileScreen(false) slides it out and destroys it. Buttons
 * send short codes to the three click methods, which emit socket events or call the static hooks.
 * A new name takes effect when the server's event comes back to a handler from RegisterEvents. A
 * new picture goes through the picker, a check, a scaled PNG and an upload before the server is
 * told its address.
 */
#include "profile/ProfileUI.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>

#include "core/PreLoader.h"
#include "core/Style.h"
#include "core/UiBuild.h"
#include "engine/Engine.h"
#include "engine/io/Files.h"
#include "engine/io/PictureDecode.h"
#include "engine/io/PngEncode.h"
#include "net/SocketHandler.h"
#include "profile/AvatarUI.h"
#include "table/SPlayer.h"

// The open panel, or null when there is none; awake sets it and onDestroy clears it. The socket
// handlers go through it because they stay registered while panels come and go.
ProfileUI* ProfileUI::Inst = nullptr;
// Calls to the table screen go through named hooks, so this file needs no header of that screen.
engine::Hook<SPlayer*(const std::string&)> ProfileUI::findSeat{"PlayUI.FindSeat"};
engine::Hook<bool()> ProfileUI::isPrivateTable{"PlayUI.IsPrivateTable"};
engine::Hook<void(int)> ProfileUI::openGift{"PlayUI.OpenGift"};
engine::Hook<void()> ProfileUI::openChat{"PlayUI.OpenChat"};
engine::Hook<void(SPlayer*, bool)> ProfileUI::muteAudio{"PlayUI.MuteAudio"};
engine::Hook<void(SPlayer*, bool)> ProfileUI::muteVideo{"PlayUI.MuteVideo"};
engine::Hook<void()> ProfileUI::showInterstitial{"ProfileUI.ShowInterstitial"};
engine::Hook<void(const std::string&, std::function<void(const std::string&)>)> ProfileUI::pickPicture{
    "ProfileUI.PickPicture"};
// When set, replaces the random draw that decides about the advert on closing.
std::function<int()> ProfileUI::advertDraw;

namespace {
constexpr double kCameraPauseSeconds = 30;

// Both ends of the range can be drawn. A value from `fixed` is returned as it is, without being
// held to the range.
int draw(int from, int to, const std::function<int()>& fixed) {
    if (fixed) return fixed();
    static std::mt19937 rng{std::random_device{}()};
    return std::uniform_int_distribution<int>(from, to)(rng);
}

// Keeps letters, digits and "-_.~" and writes every other byte as '%' and two hex digits: "Hey, I"
// becomes "Hey%2C%20I". The unsigned type matters, because a negative char would be a wrong
// argument for isalnum and a wrong index into `hex`.
std::string percentEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Builds a random version 4 GUID from two 64-bit numbers. The first mask fixes the top four bits
// of the third group, so it starts with 4; the second fixes the top two bits of the fourth group,
// so it starts with 8, 9, a or b. The text has 36 characters and fits the buffer with its end
// mark.
std::string newGuid() {
    static std::mt19937_64 rng{std::random_device{}()};
    std::uint64_t a = rng(), b = rng();
    a = (a & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;  // version 4
    b = (b & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // variant
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(a >> 32),
                  static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>(a & 0xFFFF),
                  static_cast<unsigned>(b >> 48), static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
    return buf;
}

// The upload address of the server in use, or an empty string without a socket handler. `_server`
// is used as the index unchecked, so it has to lie within `_uploadImgpaths`.
std::string imageBase() {
    SocketHandler* s = SocketHandler::Inst;
    return s ? s->_uploadImgpaths[static_cast<std::size_t>(s->_server)] : std::string();
}
}  // namespace

void ProfileUI::RegisterEvents(GS& gs) {
    // The answer to the "UMP" event that OnUIBtnClick emits. Its content is not read: SaveName
    // takes the name from the text field.
    gs.registerHandler("UMP", [](const Json&) {
        if (Inst) Inst->SaveName();
    });
    // Works without an open panel, as it touches only the global state: the account's picture
    // address is replaced by the server's and the dashboard is redrawn.
    gs.registerHandler("changeProfile", [](const Json& envelope) {
        GS* g = GS::Inst;
        g->ShowToastMsg("Profile update successfully", 2);
        const Json data = envelope.contains("data") ? envelope["data"] : Json::object();
        g->_myDetail.profilePicUrl = GS::checkSTRINGParseAndGetValue(data, "pp", "");
        g->hooks.DashboardDataUI();
    });
    // The toast appears with or without an open panel, the coin animation only with one. A missing
    // amount counts as 1.
    gs.registerHandler("audioDepositChips", [](const Json& envelope) {
        const Json data = envelope.contains("data") ? envelope["data"] : Json::object();
        if (Inst) Inst->DeductCoinAnimation();
        GS::Inst->ShowToastMsg(std::to_string(GS::checkINTParseAndGetValue(data, "audioDepositChips", 1)) +
                                   " chips deduct!",
                               2);
    });
}

// Builds the shared part of the panel, then the buttons of one layout. The members of the other
// layout get no node here, which is why much of the later code tests them before use. The names
// given to labels and captions are the keys by which localize finds them.
ProfileUI* ProfileUI::Create(engine::Node* parent, Layout layout) {
    engine::Node* root = ui::node(parent, "ProfileUI", {0, 0, 0}, ui::kCanvasSize);
    auto* p = root->addComponent<ProfileUI>();
    p->layout = layout;
    // The callback keeps only the pointer to the code. That holds because the codes passed are
    // string literals, which live as long as the program.
    auto click = [p](const char* code) { return [p, code] { p->OnUIBtnClick(code); }; };
    const bool own = layout == Layout::Own;

    engine::Node* blur = ui::backdrop(root, "_blurBG", "", style::color(style::kDim))->node();
    p->_blurBG = blur->addComponent<engine::GroupOpacity>();
    // The two ends of the slide: the panel is created at bottomRef, moves to topRef on opening and
    // returns on closing.
    p->topRef = ui::node(root, "topRef", {0, 0, 0}, {10, 10});
    p->bottomRef = ui::node(root, "bottomRef", {0, -800, 0}, {10, 10});
    p->popUp = ui::image(root, "popUp", "ui/panel", p->bottomRef->localPosition(), {980, 600})->node();
    engine::Node* panel = p->popUp;
    ui::button(panel, "closeBtn", "", {450, 260, 0}, {64, 64}, [p] { p->OpenProfileScreen(false); });

    engine::Image* pic = ui::image(panel, "profileImg", "Table/defaultProfile", {-300, 90, 0}, {220, 220});
    p->profileImg = pic->node()->addComponent<IMGLoader>();
    p->profileImg->setRound(true);
    // Lies exactly over profileImg, so it takes no touches that are meant for what is below it. It
    // starts hidden, and OnPicturePicked gives it the picked picture.
    p->sampleProfilePic = ui::image(panel, "sampleProfilePic", "", {-300, 90, 0}, {220, 220});
    p->sampleProfilePic->setRaycastTarget(false);
    p->sampleProfilePic->node()->setActive(false);

    p->txt_ProfileName = ui::label(panel, "txt_ProfileName", "", {120, 200, 0}, {520, 56}, 36);
    p->txt_ProfileName->setRichText(false);  // a player's name is plain text
    p->txt_ProfileChips = ui::label(panel, "txt_ProfileChips", "", {120, 140, 0}, {520, 50}, 30);
    p->txt_ProfileChips->setColor(style::color(style::kTextGold));
    ui::label(panel, "GamePlayed", "", {20, 70, 0}, {300, 44}, 26);
    p->partner_gamesPlay_txt = ui::label(panel, "partner_gamesPlay_txt", "0", {260, 70, 0}, {160, 44}, 26);
    ui::label(panel, "GameWon", "", {20, 20, 0}, {300, 44}, 26);
    p->partner_gamesWon_txt = ui::label(panel, "partner_gamesWon_txt", "0", {260, 20, 0}, {160, 44}, 26);
    p->_coinDeductParticle = ui::node(panel, "_coinDeductParticle", {120, 140, 0}, {10, 10})->addComponent<engine::ParticleEmitter>();

    if (own) {
        p->btnEditProfile = ui::button(panel, "btnEditProfile", "UPDATEPROFILEPICTURE", {-240, -100, 0}, {440, 72},
                                       click("updatepicture"))->node();
        // The avatar chooser's button shows an avatar: the catalogue has no word for it.
        engine::Node* avatarBtn = ui::button(panel, "avatarBtn", "", {40, -100, 0}, {88, 88}, click("avatar"))->node();
        ui::image(avatarBtn, "avatarIcon", "avatars/avatar-0", {0, 0, 0}, {72, 72})->setRaycastTarget(false);
        // The edit and save buttons share their right-hand place and the code "editname". One of
        // them is shown at a time, and OnUIBtnClick tells the step from the state of the text
        // field.
        p->editNameBtn = ui::button(panel, "editNameBtn", "", {420, 200, 0}, {64, 64}, click("editname"))->node();
        p->saveBtn = ui::button(panel, "saveBtn", "SaveCaption", {420, 200, 0}, {120, 64}, click("editname"))->node();
        p->saveBtn->setActive(false);
        engine::Node* field = ui::image(panel, "nameField", "ui/textField", {120, 200, 0}, {440, 60})->node();
        p->nameField = field->addComponent<engine::TextField>();
        p->nameField->setCharacterLimit(20);
        field->setActive(false);

        p->profileSelectionRect = ui::image(root, "profileSelectionRect", "ui/panel", {0, 0, 0}, {620, 360})->node();
        ui::label(p->profileSelectionRect, "UPDATEPROFILEPICTURE", "", {0, 120, 0}, {560, 56}, 30);
        auto option = [p](const char* code) { return [p, code] { p->OnProfileOptionBtnClick(code); }; };
        ui::button(p->profileSelectionRect, "cameraBtn", "CAMERA", {-140, 0, 0}, {240, 90}, option("camera"));
        ui::button(p->profileSelectionRect, "galleryBtn", "GALLERY", {140, 0, 0}, {240, 90}, option("gallery"));
        ui::button(p->profileSelectionRect, "closeOptionBtn", "Close", {0, -120, 0}, {200, 64}, option("close"));
        ui::show(p->profileSelectionRect, false);

        // The bar under the picture, shown by upload while the request runs; update sets its fill
        // from 0 to 1.
        p->uploadProgress = ui::image(panel, "uploadProgress", "ui/textField", {-300, -30, 0}, {220, 16})->node();
        p->uploadProgressFill = ui::image(p->uploadProgress, "fill", "", {0, 0, 0}, {220, 16}, style::color(style::kSuccess));
        p->uploadProgressFill->setFillMethod(engine::FillMethod::Horizontal);
        p->uploadProgressFill->setFillAmount(0);
        p->uploadProgress->setActive(false);
    } else {
        // Add and remove lie in the same place and start hidden. Init shows at most one, depending
        // on whether the player is already a buddy.
        p->addBuddyObj = ui::button(panel, "addBuddyObj", "ADDBUDDY", {120, -60, 0}, {300, 64}, click("addBuddy"))->node();
        p->removeBuddyObj =
            ui::button(panel, "removeBuddyObj", "REMOVEBUDDY", {120, -60, 0}, {300, 64}, click("removeBuddy"))->node();
        p->addBuddyObj->setActive(false);
        p->removeBuddyObj->setActive(false);
        ui::button(panel, "reportBtn", "REPORTISSUE", {-300, -90, 0}, {300, 64}, click("report"));
        ui::button(panel, "chatBtn", "ChatCaption", {120, -140, 0}, {300, 64}, click("chat"));

        p->reportUI = ui::image(root, "reportUI", "ui/panel", {0, 0, 0}, {620, 420})->node();
        auto report = [p](const char* code) { return [p, code] { p->OnReportUIBtnClick(code); }; };
        ui::label(p->reportUI, "REPORTISSUE", "", {0, 160, 0}, {560, 56}, 30);
        ui::button(p->reportUI, "cameraReport", "CameraMask", {0, 80, 0}, {420, 64}, report("camera"));
        ui::button(p->reportUI, "abusingReport", "AbusingLanguage", {0, 5, 0}, {420, 64}, report("abusing"));
        ui::button(p->reportUI, "spamReport", "Spam", {0, -70, 0}, {420, 64}, report("spam"));
        ui::button(p->reportUI, "pornReport", "Porn", {0, -145, 0}, {420, 64}, report("porn"));
        ui::button(p->reportUI, "closeReport", "", {280, 180, 0}, {56, 56}, report("close"));
        p->reportUI->setActive(false);
    }
    // Gift, audio and video belong to a player seated at the table, so both groups stay hidden
    // until Init finds a seat.
    p->giftController = ui::node(panel, "giftController", {-300, -230, 0}, {300, 64});
    ui::button(p->giftController, "giftBtn", "GiftCaption", {0, 0, 0}, {300, 64}, click("gift"));
    p->giftController->setActive(false);
    p->VideoController = ui::node(panel, "VideoController", {200, -230, 0}, {420, 64});
    ui::button(p->VideoController, "audioBtn", "Audio", {-105, 0, 0}, {200, 64}, click("audio"));
    ui::button(p->VideoController, "videoBtn", "Video", {105, 0, 0}, {200, 64}, click("video"));
    p->AudioOnObj = ui::image(p->VideoController, "AudioOnObj", "", {-180, 0, 0}, {24, 24}, style::color(style::kDanger))->node();
    p->VideoOnObj = ui::image(p->VideoController, "VideoOnObj", "", {30, 0, 0}, {24, 24}, style::color(style::kDanger))->node();
    p->AudioOnObj->setActive(false);
    p->VideoOnObj->setActive(false);
    p->VideoController->setActive(false);
    // Comes last, because the texts are set by looking up nodes that must already exist.
    p->localize();
    return p;
}

void ProfileUI::awake() {
    Inst = this;
}

// An unfinished upload is cancelled with the panel. `Inst` is cleared only if it still points
// here, since a panel created later has put itself there.
void ProfileUI::onDestroy() {
    if (uploadOp_ && !uploadOp_->done()) engine::web().cancel(uploadOp_);
    if (Inst == this) Inst = nullptr;
}

void ProfileUI::update(double) {
    if (!uploadProgress || !uploadOp_ || uploadOp_->done()) return;
    // The total can still be 0, which would divide by zero; the bar then stays empty. With 50000
    // of 200000 bytes sent the fill is 0.25.
    const auto total = uploadOp_->sendTotal();
    uploadProgressFill->setFillAmount(total ? static_cast<float>(uploadOp_->sentBytes()) / static_cast<float>(total) : 0);
}

void ProfileUI::localize() {
    _localData = GS::Inst->_localData;
    const loc::profile& t = _localData.profile;
    // Sets the label of the first descendant with that name. The loop body runs at most once, and
    // a name that is not found is passed over, so one list of texts serves both layouts.
    auto set = [this](const char* name, const std::string& text) {
        for (engine::Node* n = node()->findDescendant(name); n; n = nullptr)
            if (auto* l = n->getComponent<engine::Label>()) l->setText(text);
    };
    set("GamePlayed", t.GamePlayed);
    set("GameWon", t.GameWon);
    set("Audio", t.Audio);
    set("Video", t.Video);
    set("REMOVEBUDDY", t.REMOVEBUDDY);
    set("ADDBUDDY", t.ADDBUDDY);
    set("UPDATEPROFILEPICTURE", t.UPDATEPROFILEPICTURE);
    set("CAMERA", t.CAMERA);
    set("GALLERY", t.GALLERY);
    set("REPORTISSUE", t.REPORTISSUE);
    set("CameraMask", t.CameraMask);
    set("AbusingLanguage", t.AbusingLanguage);
    set("Spam", t.Spam);
    set("Porn", t.Porn);
    // Captions the profile section has no words for.
    set("SaveCaption", _localData.Alert.OK);
    set("Close", _localData.privateTable.Close);
    set("GiftCaption", _localData.chat.SendGift);
    set("ChatCaption", _localData.chat.CHATMESSAGES);
    // This name occurs twice in the own layout, as the edit button's caption and as the title of
    // the source chooser. `set` stops at the first match, so the title is reached through its
    // parent.
    if (profileSelectionRect)
        if (auto* l = profileSelectionRect->findChild("UPDATEPROFILEPICTURE")->getComponent<engine::Label>())
            l->setText(t.UPDATEPROFILEPICTURE);
    // The same case in the other layout: the report button and the title of the report panel share
    // a name.
    if (reportUI)
        if (auto* l = reportUI->findChild("REPORTISSUE")->getComponent<engine::Label>()) l->setText(t.REPORTISSUE);
}

// Meaningful only after Init has filled `_id`.
bool ProfileUI::isLocalPlayer() const {
    return _id == GS::Inst->_myDetail._id;
}

// Fills the panel from the server's player data and opens it. Missing fields fall back to empty
// text, 0 or false, so a sparse message still gives a complete panel.
void ProfileUI::Init(const Json& data) {
    GS* gs = GS::Inst;
    gs->CustomeEvents("Profile");
    _id = GS::checkSTRINGParseAndGetValue(data, "_id", "");
    userName = GS::checkSTRINGParseAndGetValue(data, "userName", "");
    const double chips = GS::checkDOUBLEParseAndGetValue(data, "chips", 0);
    const std::string pp = GS::checkSTRINGParseAndGetValue(data, "pp", "");
    const int isBuddy = GS::checkINTParseAndGetValue(data, "if", 0);
    const bool isRobot = GS::checkBOOLParseAndGetValue(data, "isRobot", false);
    // A missing or malformed "playStatus" becomes an empty object, and both game counts then read
    // as 0.
    const Json status = data.contains("playStatus") && data["playStatus"].is_object() ? data["playStatus"] : Json::object();
    partner_gamePlayed = GS::checkDOUBLEParseAndGetValue(status, "gamePlayed", 0);
    partner_gameWon = GS::checkDOUBLEParseAndGetValue(status, "gameWon", 0);
    txt_ProfileName->setText(userName);
    txt_ProfileChips->setText(GS::FormatNumber(chips));

    const bool onDashboard = gs->currentState == UIState::Dashboard;
    // The server's chip count for the local player is also taken over into the account, and the
    // dashboard is redrawn to agree with the panel.
    if (isLocalPlayer()) {
        gs->_myDetail.chips = chips;
        gs->hooks.DashboardDataUI();
        // Name and picture can be changed only in a guest session and only on the dashboard, not
        // at a table.
        const bool editable = gs->session == GameSession::Guest && onDashboard;
        if (btnEditProfile) btnEditProfile->setActive(editable);
        if (editNameBtn) editNameBtn->setActive(editable);
    } else if (!isPrivateTable()) {
        // 0 offers adding, 1 offers removing and another value offers neither. At a private table
        // this branch is skipped and both buttons stay hidden, as Create left them.
        if (addBuddyObj) addBuddyObj->setActive(isBuddy == 0);
        if (removeBuddyObj) removeBuddyObj->setActive(isBuddy == 1);
    }
    OpenProfileScreen(true);

    // A seat is looked up only while playing. `_player` stays null elsewhere, and the gift, audio
    // and video clicks depend on it.
    _player = gs->currentState == UIState::Play ? findSeat(_id) : nullptr;
    if (_player) {
        // The seat already has the picture loaded, so it is reused here; without a seat it is
        // loaded from the address in the data.
        profileImg->LoadedImage(_player->profilePic->profileSprite());
        giftController->setActive(true);
        // The audio and video buttons appear only when the seat's video surface is showing. The
        // two marks then take over the seat's current mute state.
        VideoController->setActive(_player->videoSurface && _player->videoSurface->activeSelf());
        AudioOnObj->setActive(_player->_isAudioMute);
        VideoOnObj->setActive(_player->_isVideoMute);
    } else {
        profileImg->LoadIMG(pp, isRobot);
        giftController->setActive(false);
        VideoController->setActive(false);
    }
}

// Opens or closes the panel with a slide and a fade of the backdrop. Closing is final: the node is
// destroyed once the slide is over.
void ProfileUI::OpenProfileScreen(bool open) {
    if (open) {
        _blurBG->setAlpha(0);
        engine::tweens().alpha(_blurBG->node(), 1, 0.6);
        // The two game counts are written when the slide ends; until then the labels show the "0"
        // from Create.
        engine::tweens().moveLocal(popUp, topRef->localPosition(), 0.6).setEase(engine::Ease::OutBack).onComplete([this] {
            partner_gamesPlay_txt->setText(std::to_string(static_cast<long long>(partner_gamePlayed)));
            partner_gamesWon_txt->setText(std::to_string(static_cast<long long>(partner_gameWon)));
        });
        return;
    }
    GS::Inst->PlaySFX(0);
    engine::tweens().alpha(_blurBG->node(), 0, 0.5);
    engine::tweens().moveLocal(popUp, bottomRef->localPosition(), 0.5).setEase(engine::Ease::InBack);
    // The delay equals the length of both closing tweens, so the node goes when the panel has
    // arrived. Away from the table, a draw from 0 to 99 below 30 shows an advert, which is 30 of
    // 100 cases. Destroying comes last because the steps before it still use this panel.
    invoke("closeProfile", 0.5, [this] {
        if (GS::Inst->currentState != UIState::Play && draw(0, 99, advertDraw) < 30) showInterstitial();
        GS::Inst->hooks.DashboardDataUI();
        node()->destroy();
    });
}

// Ends name editing once the server has answered. The new name is read from the text field, which
// OnUIBtnClick leaves filled after the emit, and it is copied before the field is emptied. In the
// layout without a field nothing happens.
void ProfileUI::SaveName() {
    GS* gs = GS::Inst;
    if (!nameField) return;
    const std::string name = nameField->text();
    saveBtn->setActive(false);
    editNameBtn->setActive(true);
    gs->_myDetail.username = name;
    nameField->node()->setActive(false);
    gs->hooks.DashboardDataUI();
    txt_ProfileName->setText(name);
    nameField->setText("");
}

void ProfileUI::DeductCoinAnimation() {
    // Emits 3, 4 or 5 coins; with no fixed draw given, the number is random.
    _coinDeductParticle->emit(draw(3, 5, nullptr));
}

// Replaces the shown picture with the account's own. Nothing changes when the panel shows another
// player or no own picture is loaded.
void ProfileUI::ShowOwnPicture() {
    if (!isLocalPlayer() || !profileImg) return;
    if (GS::Inst->profilePic) profileImg->LoadedImage(GS::Inst->profilePic);
}

void ProfileUI::OnUIBtnClick(const std::string& code) {
    GS* gs = GS::Inst;
    gs->PlaySFX(0);
    // The button code is also the name of the socket event. Both buttons are hidden first, so the
    // same request is not sent twice from this panel.
    if (code == "removeBuddy" || code == "addBuddy") {
        addBuddyObj->setActive(false);
        removeBuddyObj->setActive(false);
        gs->SocketHandler_OnSocketEmit(code, Json{{"BuId", _id}});
    } else if (code == "report") {
        reportUI->setActive(true);
    } else if (code == "avatar") {
        AvatarUI::Create(node());
    } else if (code == "editname") {
        if (!nameField) return;
        engine::Node* field = nameField->node();
        // One code covers three steps. With the name "Ann", the first click finds an empty, hidden
        // field and opens it filled with "Ann". A click with "Ann" unchanged closes it without
        // sending. With "Bob" typed, the name is emitted and the field stays open until SaveName
        // runs. An open field that was emptied is filled with the current name again.
        if (nameField->text() == gs->_myDetail.username) {
            saveBtn->setActive(false);
            editNameBtn->setActive(true);
            field->setActive(false);
            nameField->setText("");
        } else if (field->activeSelf() && !nameField->text().empty()) {
            gs->SocketHandler_OnSocketEmit("UMP", Json{{"un", nameField->text()}});
        } else {
            saveBtn->setActive(true);
            editNameBtn->setActive(false);
            field->setActive(true);
            nameField->setText(gs->_myDetail.username);
        }
    } else if (code == "gift") {
        // The gift screen is told the seat number held in `si`; the panel closes with or without a
        // seat.
        if (_player) openGift(_player->_player.si);
        OpenProfileScreen(false);
    } else if (code == "chat") {
        openChat();
        OpenProfileScreen(false);
    } else if (code == "video") {
        if (!_player) return;
        // The flag lives on the seat, not in this panel, so it is still there when the profile is
        // opened again. The hook and the red mark both get the new value.
        _player->_isVideoMute = !_player->_isVideoMute;
        muteVideo(_player, _player->_isVideoMute);
        VideoOnObj->setActive(_player->_isVideoMute);
        _player->StartCameraOnTimer(kCameraPauseSeconds);
    } else if (code == "audio") {
        if (!_player) return;
        _player->_isAudioMute = !_player->_isAudioMute;
        muteAudio(_player, _player->_isAudioMute);
        AudioOnObj->setActive(_player->_isAudioMute);
    } else if (code == "updatepicture") {
        if (profileSelectionRect) ui::show(profileSelectionRect, true);
    }
}

// Builds a mail link with subject and body filled in. Both texts are encoded, so a '&' or '#' in a
// player's name cannot end the body early; the word "Spam" gives a subject that ends in
// "about%20Spam".
std::string ProfileUI::reportLink(const std::string& subjectWord) const {
    return std::string("mailto:") + kSupportMail + "?subject=" + percentEncode("Hey, I have report about " + subjectWord) +
           "&body=" + percentEncode("User Name - " + userName);
}

void ProfileUI::OnReportUIBtnClick(const std::string& code) {
    GS::Inst->PlaySFX(0);
    static const std::map<std::string, std::string> words = {
        {"camera", "Camera Mask"}, {"abusing", "Abusing Language"}, {"spam", "Spam"}, {"porn", "Porn"}};
    // "close" is not in the map, so it opens no mail and only hides the report panel, like the
    // other codes do afterwards.
    if (auto it = words.find(code); it != words.end()) engine::phone().openUrl(reportLink(it->second));
    reportUI->setActive(false);
}

void ProfileUI::OnProfileOptionBtnClick(const std::string& code) {
    GS::Inst->PlaySFX(0);
    if (code == "close") {
        ui::show(profileSelectionRect, false);
        return;
    }
    if (code != "camera" && code != "gallery") return;
    // The picker may answer many frames later, when this panel is already destroyed. The callback
    // therefore checks the node reference before it touches `this`.
    engine::NodeRef self(node());
    pickPicture(code, [this, self](const std::string& path) {
        if (!self.get()) return;
        OnPicturePicked(path);
    });
}

// Checks the picked file, scales it and starts the upload. Each failed check returns before the
// source chooser is hidden, so the player can pick again at once. An empty path means that nothing
// was picked.
void ProfileUI::OnPicturePicked(const std::string& path) {
    if (path.empty()) return;
    engine::log().info("Image path: " + path);
    GS* gs = GS::Inst;
    std::error_code ec;
    // The size is asked of the file system first, so a file that is too large is never read into
    // memory.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        engine::log().warn("Couldn't load texture from " + path);
        return;
    }
    if (size > kUploadMaxBytes) {
        gs->ShowToastMsg("This picture is too large: at most 2 MB.", 2);
        return;
    }
    auto text = engine::readFile(path);
    engine::DecodedPicture picture;
    if (text) picture = engine::decodePicture(std::vector<std::uint8_t>(text->begin(), text->end()), {4096, 4096});
    if (!text || !picture.ok()) {
        engine::log().warn("Couldn't load texture from " + path + (text ? " (" + picture.error + ")" : ""));
        gs->ShowToastMsg("This file is not a PNG or JPEG picture.", 2);
        return;
    }
    // The pixels are moved into the sprite; `picture.rgba` must not be used after this line.
    auto source = engine::Sprite::pixels("picked", picture.width, picture.height, std::move(picture.rgba));
    sampleProfilePic->setSprite(source);
    engine::SpriteRef scaled = GS::ScaleTexture(source, kPictureSide, kPictureSide);
    const std::string png = scaled ? engine::encodePng(kPictureSide, kPictureSide, scaled->bytes()).value_or("")
                                   : std::string();
    // The limit is tested again because the scaled picture was encoded anew, and its size does not
    // follow from that of the picked file. An encoder failure arrives here as an empty string.
    if (png.empty() || png.size() > kUploadMaxBytes) {
        gs->ShowToastMsg("This picture cannot be uploaded.", 2);
        return;
    }
    // Keeps the scaled picture in the global state until the upload has succeeded; upload then
    // shows it in the panel.
    gs->defaultProfile = GS::getSprite(scaled);
    if (profileSelectionRect) ui::show(profileSelectionRect, false);
    if (PreLoader::Inst) PreLoader::Inst->EnablePreloader(10, "");
    startRoutine(upload(png));
}

// Takes the picture's address out of the upload answer, which may be JSON wrapped in a pre
// element. <pre>{"image":"\"a.png\""}</pre> gives a.png. An empty result means that the answer
// held no usable address.
std::string ProfileUI::imageFromUploadAnswer(const std::string& body) {
    std::string text = body;
    for (const std::string marker : {"<pre>", "</pre>"})
        for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker)) text.erase(at, marker.size());
    // With exceptions turned off, text that is not JSON gives a discarded value, which is not an
    // object and so ends in the empty result.
    Json doc = Json::parse(text, nullptr, false);
    if (!doc.is_object()) return {};
    std::string image = GS::checkSTRINGParseAndGetValue(doc, "image", "");
    // Strips one pair of quotes that is part of the value itself. The length test keeps a single
    // quote character from counting as both ends.
    if (image.size() >= 2 && image.front() == '"' && image.back() == '"') image = image.substr(1, image.size() - 2);
    return image;
}

// Sends the PNG and then tells the game server the new address. The bytes are taken by value
// because the routine suspends at once and the caller's string is gone by the time it resumes.
engine::Routine ProfileUI::upload(std::string pngBytes) {
    co_await engine::nextFrame();  // the end of the current frame
    // The random file name keeps uploads from sharing one name.
    std::vector<engine::FormPart> form = {{"method", "post", "", ""},
                                          {"sampleFile", std::move(pngBytes), newGuid() + ".png", "image/png"}};
    if (uploadProgress) uploadProgress->setActive(true);
    // Stored in the member so that update can read the progress and onDestroy can cancel the
    // request.
    uploadOp_ = engine::web().postMultipart(imageBase() + "uploadImage", std::move(form));
    const engine::WebOp op = uploadOp_;
    // A plain pointer in the condition, `op` keeps the operation alive (see WebClient.h).
    co_await engine::waitUntil([raw = op.get()] { return raw->done(); });
    if (uploadProgress) uploadProgress->setActive(false);
    if (PreLoader::Inst) PreLoader::Inst->DisablePreloader();
    const engine::WebResponse& r = op->response();
    const std::string image = r.ok() ? imageFromUploadAnswer(r.body) : std::string();
    // An answer without an address fails like a transport error; the account and the shown picture
    // then stay unchanged. The log gives the HTTP status when there is no error text.
    if (!r.ok() || image.empty()) {
        engine::log().warn("upload failed: " + (r.error.empty() ? "HTTP status " + std::to_string(r.status) : r.error));
        GS::Inst->ShowToastMsg("Upload error!", 2);
        co_return;
    }
    GS* gs = GS::Inst;
    profileImg->LoadedImage(gs->defaultProfile);
    gs->ShowToastMsg("Upload successfully.", 2);
    // The account and the dashboard change at once, without waiting for the game server. Its
    // "changeProfile" answer later sets the address again and shows its own toast.
    gs->_myDetail.profilePicUrl = image;
    gs->hooks.DashboardDataUI();
    if (PreLoader::Inst) PreLoader::Inst->EnablePreloader(3, "");
    gs->SocketHandler_OnSocketEmit("changeProfile", Json{{"pp", image}});
}
