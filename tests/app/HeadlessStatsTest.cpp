// The bot's figures: which throw answers which turn.
#include <gtest/gtest.h>

#include "app/HeadlessStats.h"

namespace {

Json event(const std::string& en, Json data, const std::string& status = "success") {
    return Json{{"data", {{"en", en}, {"status", status}, {"data", std::move(data)}}}};
}

TEST(HeadlessStats, AnAnswerTimeIsCountedOncePerTurnOfOurSeat) {
    HeadlessStats stats(HeadlessStats::Clock::now());
    const int me = 2;
    stats.eventHandled(event("UTS", {{"nt", 1}}), me);  // another seat's turn
    stats.requestSent("throwCard");                       // (a throw out of turn is no answer)
    stats.eventHandled(event("UTS", {{"nt", me}}), me);
    stats.requestSent("throwCard");
    stats.eventHandled(event("throwCard", {{"si", me}, {"card", "k-14"}}), me);
    stats.requestSent("throwCard");  // sent again within the same turn: still one answer
    stats.eventHandled(event("UTS", {{"nt", me}}), me);
    stats.eventHandled(event("GT", Json::object()), me);  // a rejoin before the throw: no answer
    stats.requestSent("throwCard");
    stats.eventHandled(event("UTS", {{"nt", me}}), -1);  // seat not known yet
    stats.requestSent("throwCard");
    ASSERT_EQ(stats.answerTimesMs().size(), 1u);
    EXPECT_GE(stats.answerTimesMs()[0], 0);
    EXPECT_EQ(stats.roundTripsMs().size(), 1u);
}

}  // namespace
