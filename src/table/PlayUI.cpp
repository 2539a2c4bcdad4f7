// The table screen's template, its screen switch, language and buttons.
#include "table/PlayUI.h"

#include "core/GS.h"
#include "core/AlertUI.h"
#include "core/Style.h"
#include "core/UiBuild.h"
#include "engine/Engine.h"
#include "engine/input/InputDispatcher.h"
#include "engine/scene/Widgets.h"
#include "table/CardCell.h"
#include "table/ConnectionMark.h"
#include "table/PlayUILayout.h"
#include "table/SPlayer.h"
#include "table/ScoreSheetUI.h"
#include "table/TableArt.h"
#include "table/TableMarks.h"
#include "table/collectChip.h"

// Set in awake and cleared in onDestroy, so it is null while no table exists; callers have to
// check it.
PlayUI* PlayUI::Inst = nullptr;

namespace {

engine::Node* addNode(engine::Node* parent, const std::string& name, engine::Vec3 at = {}, engine::Vec2 size = {0, 0}) {
    engine::Node* n = parent->createChild(name);
    n->setLocalPosition(at);
    n->setSize(size);
    return n;
}

engine::Image* addImage(engine::Node* parent, const std::string& name, const std::string& sprite, engine::Vec2 size,
                        engine::Vec3 at = {}) {
    engine::Node* n = addNode(parent, name, at, size);
    auto* image = n->addComponent<engine::Image>(tableSprite(sprite));
    // Pictures let touches through by default, so decoration never blocks a control beneath it;
    // addButton turns them on again for its own picture.
    image->setRaycastTarget(false);
    return image;
}

engine::Label* addLabel(engine::Node* parent, const std::string& name, engine::Vec3 at, float fontSize,
                        engine::Vec2 size = {240, 32}) {
    engine::Node* n = addNode(parent, name, at, size);
    auto* label = n->addComponent<engine::Label>();
    label->setFontSize(fontSize);
    return label;
}

engine::Button* addButton(engine::Node* parent, const std::string& name, const std::string& sprite, engine::Vec3 at,
                          engine::Vec2 size, const std::string& caption = {}) {
    engine::Image* image = addImage(parent, name, sprite, size, at);
    image->setRaycastTarget(true);
    // The caption is a child with the button's own size. An empty caption creates no label at all,
    // which suits icon buttons and those that add their own.
    if (!caption.empty()) addLabel(image->node(), "Caption", {}, style::kFontButton, size)->setText(caption);
    return image->node()->addComponent<engine::Button>();
}

// Builds one seat layout's empty places. The seat nodes are returned in the order of the
// positions, while the waiting labels are appended to a list shared by both layouts, so that a
// language change can reach them in one loop.
template <size_t N>
std::vector<engine::Node*> addPlaceholders(engine::Node* layout, const std::array<engine::Vec3, N>& at,
                                           std::vector<engine::Label*>& captions) {
    std::vector<engine::Node*> refs;
    for (size_t i = 0; i < N; ++i) {
        engine::Image* seat = addImage(layout, "Placeholder" + std::to_string(i), kArtSeatPlaceholder, {132, 132}, at[i]);
        captions.push_back(addLabel(seat->node(), "WaitingLbl", {0, 0, 0}, style::kFontMinimum, {132, 32}));
        refs.push_back(seat->node());
    }
    return refs;
}

// A landing spot is an empty node of card size that carries only a position and a tilt. The
// returned order follows the table of spots, so an index means the same in both.
template <size_t N>
std::vector<engine::Node*> addLandingSpots(engine::Node* parent, const std::string& name,
                                           const std::array<LandingSpot, N>& spots) {
    engine::Node* group = addNode(parent, name);
    std::vector<engine::Node*> refs;
    for (size_t i = 0; i < N; ++i) {
        engine::Node* spot = addNode(group, "Spot" + std::to_string(i), spots[i].position, {kCardViewWidth, kCardViewHeight});
        spot->setLocalEulerAngles({0, 0, spots[i].rotationZ});
        refs.push_back(spot);
    }
    return refs;
}

}  // namespace

// Builds the whole screen in code, then adds the PlayUI component and hands it the nodes. The
// order of the addNode and addImage calls under root matters, because it decides what lies over
// what: pile, table cards, flying cards, seats, hand, then buttons. GS::Inst must exist already,
// since the event registration and the texts at the end use it without a check.
PlayUI* PlayUI::create(engine::Node* parent, engine::InputDispatcher* input) {
    registerTableArt();
    engine::Node* root = addNode(parent, "PlayUI", {}, {1280, 720});
    // The screen starts hidden at scale zero; OpenPlayUI brings it to one, which is also what
    // isShown tests for.
    root->setLocalScale(engine::Vec3::zero());
    // The room around the table reaches the real edges; the table itself keeps the design's shape.
    ui::backdrop(root, "Surround", "", style::color(style::kRimDark))->setRaycastTarget(false);
    addImage(root, "Background", kArtTableFelt, {1280, 720});

    // Collects the waiting labels of the four-seat and the five-seat layout together.
    std::vector<engine::Label*> captions;
    engine::Node* four = addNode(root, "_4PlayersParent");
    auto fourRefs = addPlaceholders(four, k4SeatPlaceholders, captions);
    engine::Node* five = addNode(root, "_5PlayersParent");
    auto fiveRefs = addPlaceholders(five, k5SeatPlaceholders, captions);
    // Both layouts are built up front and start inactive, so neither set of placeholders shows
    // yet.
    four->setActive(false);
    five->setActive(false);

    engine::Node* pot = addNode(root, "Pot");
    engine::Image* chipStack = addImage(pot, "centerChip", kArtChipStack, {52, 40}, kPotChipPosition);
    chipStack->node()->setActive(false);
    engine::Label* potLabel =
        addLabel(pot, "tableAmountTxt", kPotLabelPosition, style::kFontHeading, kPotTextSize);
    engine::Label* bet = addLabel(pot, "Bet", kBetCaptionPosition, style::kFontCaption, kPotTextSize);

    // Behind the cards on the table (which take no touches there): pressing the middle peeks at
    // the last hand.
    engine::Node* pile = addNode(root, "Pile", kDeckPosition, {360, 290});
    // The component's table pointer is filled in further down, once the PlayUI it points to has
    // been created.
    auto* peek = pile->addComponent<LastHandPeek>();
    engine::Node* deckCards = addNode(root, "DeckcardParent");
    auto four4 = addLandingSpots(root, "_4deckCardRef", k4LandingSpots);
    auto five5 = addLandingSpots(root, "_5deckCardRef", k5LandingSpots);
    engine::Image* deck = addImage(root, "deckCardRef", kArtCardBack, {kCardViewWidth, kCardViewHeight}, kDeckPosition);
    // The deck is present but scaled to nothing, so its position can be used without the card back
    // showing.
    deck->node()->setLocalScale(engine::Vec3::zero());

    // Cards dealt to other seats and boot chips fly beneath the seats: they never cover a name or
    // a count badge, and a dealt card ends under its seat's picture.
    engine::Node* flying = addNode(root, "TempCardParent");
    engine::Node* players = addNode(root, "_playerParent");

    engine::Node* status = addNode(root, "StatusPanel", kStatusPanelPosition, {520, 44});
    status->addComponent<engine::Image>(tableSprite(kArtStatusPanel))->setRaycastTarget(false);
    // The label must stay a direct child of the panel: showStatus, hideStatus and statusShown
    // reach the panel as the label's parent.
    engine::Label* waiting = addLabel(status, "waitingLbl", {}, 24, {520, 44});
    status->setActive(false);

    engine::Node* hand = addNode(root, "UserCardParent", kHandParent);
    engine::Node* anchor0 = addNode(hand, "userCardRef0", kHandAnchor0);
    engine::Node* anchor1 = addNode(hand, "userCardRef1", kHandAnchor1);
    engine::Node* requests = addNode(root, "buddyReqRef");
    std::vector<engine::Node*> requestSpots;
    for (int kind = 0; kind < 3; ++kind) {
        // Spots lie 136 units apart, at y 180, 44 and -92. They are numbered 0 to 2, like the
        // kinds registerEvents passes to AddBuddyRequestArrive.
        requestSpots.push_back(addNode(requests, "buddyReqRef" + std::to_string(kind), {420, 180.0f - 136.0f * kind, 0}));
    }

    engine::Node* buttons = addNode(root, "Buttons");
    const engine::Vec2 round{style::kTouchTarget, style::kTouchTarget};
    engine::Button* back = addButton(buttons, "backBtn", kArtButtonRound, {-582, 312, 0}, round);
    engine::Button* setting = addButton(buttons, "settingBtn", kArtButtonRound, {582, 312, 0}, round);
    engine::Button* chat = addButton(buttons, "chatBtn", kArtButtonRound, {582, -200, 0}, round);
    engine::Button* score = addButton(buttons, "scoreBtn", kArtButtonRound, {486, 312, 0}, round);
    for (auto [button, picture] : {std::pair{back, "icons/back"}, std::pair{setting, "icons/settings"},
                                   std::pair{chat, "icons/chat"}, std::pair{score, "icons/scores"}})
        ui::iconOn(button, picture);
    engine::Button* invite = addButton(buttons, "inviteBtn", kArtButtonWide, {-470, 318, 0}, {130, 52});
    // Added by hand rather than through addButton's caption argument, because the pointer is
    // needed to translate the text later.
    engine::Label* inviteCaption = addLabel(invite->node(), "Caption", {}, style::kFontButton, {130, 52});
    // The code label is the private-table button itself, so hiding the code hides the button.
    engine::Button* privateBtn = addButton(buttons, "privateTableTxt", kArtButtonWide, {-320, 318, 0}, {150, 60});
    engine::Label* code = privateBtn->node()->addComponent<engine::Label>();
    code->setFontSize(style::kFontMinimum);
    code->node()->setActive(false);
    // Left of the scores button, a grid step clear of its touch target.
    ConnectionMark* mark = ConnectionMark::create(buttons, {408, 330, 0});

    // The fields below are assigned after the component is added, so awake must not rely on them;
    // it sets nothing but Inst.
    PlayUI* ui = root->addComponent<PlayUI>();
    ui->gameEventSystem = input;
    ui->centerChip = chipStack->node();
    ui->tableAmountTxt = potLabel;
    ui->privateTableTxt = code;
    ui->waitingLbl = waiting;
    ui->_collectPrefeb = collectChip::makeTemplate();
    ui->_playerParent = players;
    ui->_4userRef = std::move(fourRefs);
    ui->_5userRef = std::move(fiveRefs);
    ui->_4PlayersParent = four;
    ui->_5PlayersParent = five;
    ui->playerPrefab = SPlayer::makeTemplate();
    ui->backBtn = back;
    ui->CardPrefeb = CardCell::makeTemplate();
    ui->deckCardRef = deck->node();
    // The index here is the anchor number in HandSlot: 0 is the lower row, 1 the upper.
    ui->userCardRef = {anchor0, anchor1};
    ui->_4deckCardRef = std::move(four4);
    ui->_5deckCardRef = std::move(five5);
    ui->UserCardParent = hand;
    ui->DeckcardParent = deckCards;
    ui->TempCardParent = flying;
    ui->chatBtnObj = chat->node();
    ui->inviteBtnObj = invite->node();
    ui->inviteCaption_ = inviteCaption;
    ui->Bet = bet;
    // Moves the list away; captions must not be used after this point.
    ui->waitingLbls = std::move(captions);
    ui->voiceSFX = root->addComponent<engine::SoundSource>();
    ui->buddyReqRef = std::move(requestSpots);
    ui->scoreSheetPrefab = ScoreSheetUI::makeTemplate();
    peek->table = ui;

    // The handlers hold a plain pointer to the component. The buttons sit under the same root node
    // that carries it, so they belong to the same tree. The strings must match the branches in
    // OnUIClick.
    back->onClick = [ui] { ui->OnUIClick("back"); };
    setting->onClick = [ui] { ui->OnUIClick("setting"); };
    chat->onClick = [ui] { ui->OnUIClick("chat"); };
    score->onClick = [ui] { ui->OnUIClick("score"); };
    invite->onClick = [ui] { ui->OnUIClick("invite"); };
    privateBtn->onClick = [ui] { ui->OnUIClick("private"); };
    ui->inviteBtnObj->setActive(false);
    // The corner controls keep their distance to the real edges of a wider screen.
    for (engine::Node* n : {back->node(), invite->node(), privateBtn->node()}) ui::toEdge(n, -1, 1);
    for (engine::Node* n : {setting->node(), score->node(), mark->node()}) ui::toEdge(n, 1, 1);
    // The chat button follows the right edge only; its height stays as designed, unlike the
    // controls in the top corners.
    ui::toEdge(chat->node(), 1, 0);

    TableMarks::addTo(ui);
    // Comes after the fields are filled, because the handlers registered here work on them.
    ui->registerEvents();
    ui->setUpCardPlay();
    ui->setUpGifts();
    // Comes last because it writes into the labels assigned above; until then the captions are
    // blank.
    ui->OnGameLocalization(static_cast<int>(GS::Inst->gameLanguage));
    return ui;
}

void PlayUI::awake() { Inst = this; }

// Undoes registerEvents. Each handler and slot captured this object, so one left behind would call
// into a destroyed table. GS may already be gone at shutdown, hence the check around the whole
// block.
void PlayUI::onDestroy() {
    if (GS::Inst) {
        for (int id : handlerIds_) GS::Inst->unregisterHandler(id);
        // A slot number of -1 or less means registerEvents never connected it, so there is nothing
        // to disconnect.
        if (openUiSlot_ >= 0) GS::Inst->OnOpenUI.disconnect(static_cast<uint64_t>(openUiSlot_));
        if (languageSlot_ >= 0) GS::Inst->OnUpdateLangauge.disconnect(static_cast<uint64_t>(languageSlot_));
        GS::Inst->hooks.HasLocalSeat = nullptr;
    }
    // Cleared only if it still points here, so that destroying an old table does not wipe out the
    // pointer to a newer one.
    if (Inst == this) Inst = nullptr;
}

// Ties server events and global signals to this table. Every handler id and slot number is kept,
// because onDestroy needs them to let go again; a handler added without going through the helper
// would have to be released separately.
void PlayUI::registerEvents() {
    GS* gs = GS::Inst;
    auto on = [this, gs](const std::string& name, std::function<void(const Json& envelope)> fn) {
        handlerIds_.push_back(gs->registerHandler(name, std::move(fn)));
    };
    // The router hands over the envelope; payloads are its "data".
    on("GT", [this](const Json& e) { OnGameTable(e["data"]); });
    on("JT", [this](const Json& e) { OnJoinTable(e["data"]); });
    // Unlike its neighbours, this one passes the whole envelope on, not just its data.
    on("leaveTable", [this](const Json& e) { OnLeaveTable(e); });
    on("leaveRoom", [this](const Json&) { OnLeaveRoom(); });
    on("CBV", [this](const Json& e) { OnCollectBootValue(e["data"]); });
    on("SDC", [this](const Json& e) { OnStartDealingCard(e["data"]); });
    on("UTS", [this](const Json& e) { OnUserTurnStart(e["data"]); });
    on("RTS", [this](const Json& e) { OnRoundTimerStart(e["data"]); });
    on("userProfile", [this](const Json& e) { OpenProfile(e["data"]); });
    on("buddyListForWatch", [this](const Json& e) { OpenInviteFriends(e["data"]); });
    // Three events share one method, and the number tells it which kind of request arrived.
    on("addBuddyReq", [this](const Json& e) { AddBuddyRequestArrive(e["data"], 0); });
    on("inviteWatchingModeUser", [this](const Json& e) { AddBuddyRequestArrive(e["data"], 1); });
    on("playingReqForWatchUser", [this](const Json& e) { AddBuddyRequestArrive(e["data"], 2); });
    openUiSlot_ = static_cast<int>(gs->OnOpenUI.connect([this](std::string name) { OpenPlayUI(name); }));
    languageSlot_ = static_cast<int>(
        gs->OnUpdateLangauge.connect([this](GameLanguage language) { OnGameLocalization(static_cast<int>(language)); }));
    // Lets the global state ask whether the player has a seat without knowing the table class.
    gs->hooks.HasLocalSeat = [this] { return hasLocalSeat(); };
}

// An exact comparison is enough, because OpenPlayUI sets the scale to exactly zero or one and
// nothing in between.
bool PlayUI::isShown() const { return node()->localScale() == engine::Vec3::one(); }

// Receives the name of whichever screen is being opened. Any name other than this screen's hides
// the table, so switching screens needs no separate close call. Hiding changes only the scale: the
// node stays active and its event handlers stay registered, so table events still arrive while
// another screen is up.
void PlayUI::OpenPlayUI(const std::string& name) {
    if (name != "PlayUI") {
        node()->setLocalScale(engine::Vec3::zero());
        // A throw that is still pending must not go through after the player has left the screen.
        cancelPendingThrow();
        return;
    }
    hooks.checkPermissions();
    node()->setLocalScale(engine::Vec3::one());
    GS::Inst->currentState = UIState::Play;
    // Each opening starts without the invite button, whatever the previous table left showing.
    inviteBtnObj->setActive(false);
    PlayDataUI();
    hooks.resetGiftList();
    if (GS::Inst->isNew) {
        hooks.showWelcomePopup(node());
        // Cleared at once so that the welcome appears on the first opening only.
        GS::Inst->isNew = false;
    }
}

// Resets what the previous table left behind: the chat history, the pot amount and the code. The
// code's node is the private-table button itself, so a table without a code shows neither.
void PlayUI::PlayDataUI() {
    hooks.resetChatHistory();
    tableAmountTxt->setText("");
    if (!privateTableCode.empty()) {
        privateTableTxt->node()->setActive(true);
        privateTableTxt->setText(tableCodeText());
    } else {
        privateTableTxt->node()->setActive(false);
    }
}

// Rewrites the fixed texts from GS's current language data. The argument is not used, so that data
// must already be switched when the signal fires.
void PlayUI::OnGameLocalization(int /*language*/) {
    const loc::playing& texts = GS::Inst->_localData.playing;
    Bet->setText(texts.Tokens);
    for (engine::Label* label : waitingLbls) label->setText(texts.WAITING);
    // The code text contains a translated word and has to be rebuilt. Its visibility is left to
    // PlayDataUI.
    if (!privateTableCode.empty()) privateTableTxt->setText(tableCodeText());
    inviteCaption_->setText(texts.INVITE);
}

// Puts the translated word on the first line and the code on the second, so both fit on the small
// button.
std::string PlayUI::tableCodeText() const {
    return GS::Inst->_localData.playing.CODE + " \n" + privateTableCode;
}

void PlayUI::showStatus(const std::string& text) {
    waitingLbl->node()->parent()->setActive(true);
    waitingLbl->setText(text);
}

void PlayUI::hideStatus() { waitingLbl->node()->parent()->setActive(false); }

// Reads the panel's own flag, so it can be true while the whole screen is scaled to zero.
bool PlayUI::statusShown() const { return waitingLbl->node()->parent()->activeSelf(); }

// Built afresh on each share from the current table's seat count and boot amount. The sentence is
// fixed English and does not follow the game language.
std::string PlayUI::shareText() const {
    const TableInfo& table = GS::Inst->_tableInfo;
    return "Hey, Let's go! Use my private table code '" + privateTableCode +
           "' and come on the game to play a private table with " + std::to_string(table.maxSeat) + " players on " +
           GS::FormatNumber(table.boot_amount) +
           " Tokens . If you had not installed yet then go to play store and download now! You can download that "
           "Tavirelo from" +
           GS::Inst->getShareRateUrl();
}

// One entry point for the table's buttons, told apart by the code string given in create. The
// click sound comes first, so it plays for every code, even one that matches no branch.
void PlayUI::OnUIClick(const std::string& code) {
    GS::Inst->PlaySFX(0);
    if (code == "back") {
        // Opens the exit question and does nothing else here; the table stays until the leave
        // events arrive.
        if (AlertUI::Inst) AlertUI::Inst->InitTableExitAlert();
    } else if (code == "private") {
        // Copied before the share sheet is considered, so the player has the code even if sharing
        // is cancelled.
        GS::CopyToClipboard(privateTableCode);
        GS::Inst->ShowToastMsg("Code copy success..", 2);
        engine::PhoneBridge& phone = engine::Engine::current()->phone();
        // Without a share sheet (the desktop) the code in the clipboard is the whole answer.
        if (phone.hasShareSheet())
            phone.share(phone.productName() + " " + phone.appVersion(), shareText(), GS::Inst->gameIconForShare());
    } else if (code == "invite") {
        // Only asks for the list. The answer comes back as an event of the same name, which
        // registerEvents routes to OpenInviteFriends.
        GS::Inst->SocketHandler_OnSocketEmit("buddyListForWatch", Json::object());
    } else if (code == "setting") {
        hooks.openSettings(node());
    } else if (code == "score") {
        // The score sheet needs at least four entries; with three or fewer the player gets a
        // message instead.
        if (playersData.size() <= 3) {
            GS::Inst->ShowToastMsg("Not enough data to show!", 2);
        } else {
            OpenScoreSheet();
        }
    } else if (code == "chat") {
        // Messages already held open the chat at once; otherwise the history is requested from the
        // server and nothing opens in this call.
        if (hooks.chatHasMessages()) {
            hooks.openChat();
        } else {
            GS::Inst->SocketHandler_OnSocketEmit("chatHistory", Json{{"lastId", ""}});
        }
    }
}
