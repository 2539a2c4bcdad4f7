#pragma once
// Named scenes of the client drawn offscreen: each is built by feeding recorded server events
// (tests/render/scenes/*.json, recorded from the local server) into the real client on a manual
// clock, with a fake socket, no server and no display.
#include <string>
#include <vector>

#include "engine/render/TextRenderer.h"

struct SceneShotRequest {
    std::string scene;
    std::string lang = "en";  // en, pa or hi
    int width = 1280;
    int height = 720;
    std::string fontDir;
    std::string eventsDir;  // where the recorded events are; empty: the source tree's copy
};

struct SceneShot {
    enum class Status { Ok, Unavailable, Failed };
    Status status = Status::Failed;
    std::string error;  // why it is unavailable or failed
    engine::Bitmap image;
    // Every label drawn, markup included.
    std::vector<std::string> labels;
};

// Every scene name, in a fixed order.
const std::vector<std::string>& sceneNames();

// Builds and draws the scene. Unavailable: the screens it needs are not part of this build.
SceneShot shootScene(const SceneShotRequest& request, engine::TextRenderer& text);
