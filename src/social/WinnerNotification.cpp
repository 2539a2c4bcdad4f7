/*
 * Runs the dashboard's queue of winner messages, one card on screen at a time. New entries go to
 * the front of notificationList and FIRED is tried at once; it drops entries that are too old,
 * builds a card for the first one left and moves that entry to the back, so it comes round again
 * until it expires. The card slides in, waits, slides back, reports to the dashboard and destroys
 * itself. ReFired then clears isNotificationAlive, which is what holds FIRED back while a card is
 * up, and schedules the next try.
 */
#include "social/WinnerNotification.h"

#include <array>
#include <ctime>

#include "core/Style.h"
#include "core/UiBuild.h"
#include "lobby/DashboardUI.h"
#include "social/SocialPopup.h"
#include "profile/IMGLoader.h"

namespace {

// Reads exactly `count` decimal digits at a fixed place. The length is checked first, so a short
// text is refused before any character is read; `out` has a meaning only when the result is true.
bool digitsAt(std::string_view text, std::size_t at, std::size_t count, int& out) {
    if (text.size() < at + count) return false;
    out = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

// The spaces belong to the words, because AgeText joins them directly to the numbers.
struct AgeWords {
    const char* hour;
    const char* minute;
    const char* secondAgo;
};

// English as the game has always said it; the other two in their own words.
constexpr std::array<AgeWords, 3> kAgeWords{{
    {" Hour ", " Minute ", " Second Ago"},
    {" ਘੰਟੇ ", " ਮਿੰਟ ", " ਸਕਿੰਟ ਪਹਿਲਾਂ"},
    {" घंटे ", " मिनट ", " सेकंड पहले"},
}};

WallTime wallNow() {
    return std::chrono::system_clock::now();
}

}  // namespace

// Only the digit positions are checked: the separators between them may be any character, and
// whatever follows the seconds is ignored.
std::optional<WallTime> parseServerTime(std::string_view text) {
    int year, month, day, hour, minute, second;
    if (!digitsAt(text, 0, 4, year) || !digitsAt(text, 5, 2, month) || !digitsAt(text, 8, 2, day) ||
        !digitsAt(text, 11, 2, hour) || !digitsAt(text, 14, 2, minute) || !digitsAt(text, 17, 2, second))
        return std::nullopt;
    // Second 60 is let through for leap seconds and simply carries over: 23:59:60 becomes 00:00:00
    // of the next day.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    using namespace std::chrono;
    const year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                              std::chrono::day{static_cast<unsigned>(day)}};
    // The range check above still passes days such as 31 April; the calendar check refuses them.
    if (!date.ok()) return std::nullopt;
    return sys_days{date} + hours{hour} + minutes{minute} + seconds{second};
}

NotificationDetail NotificationDetail::from(const Json& object, WallTime now) {
    NotificationDetail d;
    d.pp = GS::checkSTRINGParseAndGetValue(object, "pp", "");
    d.message = GS::checkSTRINGParseAndGetValue(object, "message", "empty");
    d.time = parseServerTime(GS::checkSTRINGParseAndGetValue(object, "time", "")).value_or(now);
    return d;
}

engine::Template<> NotificationCell::makeTemplate() {
    return engine::Template<>([](engine::Node* parent) {
        engine::Node* root = ui::node(parent, "NotificationCell", {0, 0, 0}, {600, 90});
        root->addComponent<NotificationCell>();
        ui::image(root, "cardBG", "ui/panel", {0, 0, 0}, {600, 90})->setRaycastTarget(false);
        auto* c = root->getComponent<NotificationCell>();
        c->profileImgLoader = social::picture(root, "profileImgLoader", {-250, 0, 0}, 70);
        c->msgTxt = ui::label(root, "msgTxt", "", {40, 14, 0}, {480, 44}, style::kFontBody);
        c->msgTxt->setAlignment(engine::TextAlign::Left);
        c->timeTxt = ui::label(root, "timeTxt", "", {40, -24, 0}, {480, 34}, style::kFontCaption);
        c->timeTxt->setAlignment(engine::TextAlign::Left);
        c->timeTxt->setColor(style::color(style::kTextSecondary));
        return root;
    });
}

// Parts that are zero are left out. A span of 3725 s gives h = 1, m = 62 % 60 = 2 and s = 5, so "1
// Hour 2 Minute 5 Second Ago".
std::string NotificationCell::AgeText(WallTime t, WallTime now, GameLanguage language) {
    // The language's number is the index, so the rows of kAgeWords must stay in the order of
    // GameLanguage.
    const AgeWords& w = kAgeWords[static_cast<std::size_t>(language)];
    using namespace std::chrono;
    const auto span = duration_cast<seconds>(now - t);
    std::string out;
    if (span.count() > 0) {
        const long long total = span.count();
        const long long h = (total / 3600) % 24;  // the hour component of the span, days aside
        const long long m = (total / 60) % 60;
        const long long s = total % 60;
        if (h > 0) out += std::to_string(h) + w.hour;
        if (m > 0) out += std::to_string(m) + w.minute;
        if (s > 0) out += std::to_string(s) + w.secondAgo;
    }
    if (out.empty()) out = std::string("0") + w.secondAgo;
    return out;
}

void NotificationCell::Init(const NotificationDetail& detail, engine::Vec3 target, WallTime now) {
    // Must be read before the slide starts, since the card returns to this place when it hides.
    sourcePos = node()->localPosition();
    time = detail.time;
    engine::tweens().moveLocal(node(), target, kMoveSeconds);
    social::showPicture(profileImgLoader, detail.pp);
    msgTxt->setText(detail.message);
    timeTxt->setText(AgeText(detail.time, now, GS::Inst->gameLanguage));
    // The wait starts together with the slide in, so the card rests at its target for about 9.7 of
    // the 10 seconds.
    invoke("hide", kShowSeconds, [this] {
        engine::tweens().moveLocal(node(), sourcePos, kMoveSeconds).onComplete([this] {
            if (DashboardUI::Inst) DashboardUI::Inst->ReFired();
            node()->destroy();
        });
    });
}

void WinnerNotifications::ShowNotificationArray(DashboardUI& d, const Json& array) {
    if (array.is_array()) {
        // Counts only the entries put in, which keeps the array's order at the front: [A, B]
        // before a queue of [X] gives [A, B, X].
        std::size_t at = 0;
        for (const Json& entry : array) {
            if (!entry.is_object()) continue;
            d.notificationList.insert(d.notificationList.begin() + static_cast<std::ptrdiff_t>(at++), entry);
        }
    }
    FIRED(d);
}

void WinnerNotifications::ShowNotification(DashboardUI& d, const Json& object) {
    if (object.is_object()) d.notificationList.insert(d.notificationList.begin(), object);
    FIRED(d);
}

void WinnerNotifications::FIRED(DashboardUI& d) {
    GS* gs = GS::Inst;
    // Each pass either removes an expired entry or leaves the function, so the loop ends.
    while (!d.notificationList.empty() && !d.isNotificationAlive && gs && gs->currentState == UIState::Dashboard) {
        const WallTime now = wallNow();
        const NotificationDetail detail = NotificationDetail::from(d.notificationList.front(), now);
        if (now - detail.time > std::chrono::minutes(kMaxAgeMinutes)) {
            d.notificationList.erase(d.notificationList.begin());
            continue;
        }
        engine::Node* card = d.notificationPrefab.instantiate(d.notificationParent);
        // The entry is still at the front and no card is marked alive, so a later call tries it
        // again.
        if (!card) return;
        const std::optional<engine::Vec3> target = d.notificationParent->worldToLocal(d.notificationRef->worldPosition());
        card->getComponent<NotificationCell>()->Init(detail, target.value_or(engine::Vec3{}), now);
        // [A, B, C] becomes [B, C, A], so the other entries get their turn before A is shown
        // again.
        std::rotate(d.notificationList.begin(), d.notificationList.begin() + 1, d.notificationList.end());
        d.isNotificationAlive = true;
        return;
    }
}

void WinnerNotifications::ReFired(DashboardUI& d) {
    d.isNotificationAlive = false;
    d.invoke("FIRED", kPauseSeconds, [&d] { d.FIRED(); });
}
