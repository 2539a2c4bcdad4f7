#pragma once
// Winner notifications: cards that slide into the dashboard one at a time, each with a player's
// picture, the server's message and how long ago it happened. The queue is the dashboard's
// (notificationList, isNotificationAlive); these are the operations its entries run.
//
// Decision: a card's age is counted on the wall clock (the server's times are wall-clock times),
// its 10 seconds and the 5-second pause on the game clock, like the other popups' timings.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/GS.h"
#include "engine/Engine.h"
#include "engine/scene/Widgets.h"
#include "net/Json.h"

class DashboardUI;
class IMGLoader;

using WallTime = std::chrono::system_clock::time_point;

// A server time text (2024-05-01T10:20:30, universal time, read at fixed places); nothing when it
// cannot be read.
std::optional<WallTime> parseServerTime(std::string_view text);

struct NotificationDetail {
    std::string pp;
    std::string message = "empty";
    WallTime time;

    // Missing or unreadable time: now.
    static NotificationDetail from(const Json& object, WallTime now);
};

class NotificationCell : public engine::Behaviour {
  public:
    static engine::Template<> makeTemplate();

    static constexpr double kShowSeconds = 10;
    static constexpr double kMoveSeconds = 0.3;

    IMGLoader* profileImgLoader = nullptr;
    engine::Label* msgTxt = nullptr;
    engine::Label* timeTxt = nullptr;
    WallTime time;
    engine::Vec3 sourcePos{};

    // target: where the card slides to, in its parent's space.
    void Init(const NotificationDetail& detail, engine::Vec3 target, WallTime now);

    // "1 Hour 5 Second Ago", "2 Minute ", "0 Second Ago" (future times too), in the language's words.
    static std::string AgeText(WallTime time, WallTime now, GameLanguage language);
};

// The dashboard's queue operations.
struct WinnerNotifications {
    static constexpr double kPauseSeconds = 5;
    static constexpr int kMaxAgeMinutes = 1440;

    static void ShowNotificationArray(DashboardUI& d, const Json& array);
    static void ShowNotification(DashboardUI& d, const Json& object);
    static void FIRED(DashboardUI& d);
    static void ReFired(DashboardUI& d);
};
