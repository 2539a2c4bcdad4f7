// The whole client's hooks against the list of screens still being built: a hook left unwired by
// a merge fails here, and so does a listed hook that became wired (take it off the list).
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Hook.h"
#include "support/ClientWorld.h"

namespace {

// Hooks whose screens or services are not built yet; wiring one in src/app/Client.cpp means
// deleting its line here.
const std::vector<std::string> kNotYetBuilt = {
    // Wired only where the build names an Apple service (the test build names none).
    "AppleLogin.signInWithApple",
};

std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// One quoted name a line, ready to paste into kNotYetBuilt.
std::string listing(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += "    \"" + n + "\",\n";
    return out;
}

std::vector<std::string> minus(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::string> out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

TEST(Wiring, OnlyTheScreensNotYetBuiltAreUnwired) {
    ClientWorld world;
    const std::vector<std::string> unwired = sorted(engine::HookBase::unwired());
    const std::vector<std::string> listed = sorted(kNotYetBuilt);
    const std::vector<std::string> forgotten = minus(unwired, listed);
    const std::vector<std::string> landed = minus(listed, unwired);
    EXPECT_TRUE(forgotten.empty()) << "unwired; assign them in src/app/Client.cpp:\n" << listing(forgotten);
    EXPECT_TRUE(landed.empty()) << "wired now (or gone); remove them from kNotYetBuilt:\n" << listing(landed);
}

}  // namespace
