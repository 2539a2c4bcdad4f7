#pragma once
// Named scenes of the client drawn offscreen: each is built by feeding recorded server events
// (tests/render/scenes/*.json, recorded from the local server) into the real client on a manual
// clock, with a fake socket, no server and no display.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/TextRenderer.h"

struct SceneShotRequest {
    std::string scene;
    std::string lang = "en";  // en, pa or hi
    int width = 1280;
    int height = 720;
    std::string fontDir;
    std::string eventsDir;  // where the recorded events are; empty: the source tree's copy
    bool behind = false;    // also draw what lies behind the nine-part pictures (see SceneShot::behind)
    bool withoutAvatars = false;  // also draw the scene without its players' pictures (SceneShot::withoutAvatars)
};


struct SceneShot {
    enum class Status { Ok, Unavailable, Failed };
    Status status = Status::Failed;
    std::string error;  // why it is unavailable or failed
    engine::Bitmap image;
    // Every label drawn, markup included.
    std::vector<std::string> labels;
    // Each drawn label with the box it is laid out in (its node's size, in the node's own units).
    struct LabelBox {
        std::string path;  // node names from the screen's root, "/"-separated
        std::string text;
        engine::Vec2 box;
        float fontSize = 0;
        bool wrap = false;
        bool rich = true;
        engine::Vec3 worldScale;  // a zero axis: hidden by a zero scale somewhere above
        float buttonWidth = 0;    // a button's caption: the button's width in the label's units
    };
    std::vector<LabelBox> labelBoxes;
    // Every button that a finger could press: active, not scaled away, its size in canvas units.
    struct ButtonBox {
        std::string path;
        engine::Vec2 size;    // the node's size times its world scale
        engine::Vec2 centre;  // in canvas units, the canvas's middle at 0,0
        bool icon = false;    // an icon control (a child "Icon")
    };
    std::vector<ButtonBox> buttonBoxes;
    // The middle of every opaque nine-part picture drawn upright (buttons, panels), grown by a
    // pixel over the lines where its parts meet, in output pixels [x0, x1) × [y0, y1). Pictures
    // that a later opaque full-screen picture covers are left out.
    struct PanelBox {
        std::string path;
        int x0, y0, x1, y1;
    };
    std::vector<PanelBox> panelBoxes;
    // With SceneShotRequest::behind: the scene drawn with its full-screen pictures only (backdrop,
    // felt, dims), i.e. what a gap between a picture's parts would show.
    engine::Bitmap behind;
    // Every player's picture shown (a picture view that knows whose picture it is): the circle
    // inscribed in its box, in output pixels.
    struct AvatarBox {
        std::string path;
        float cx, cy, radius;
    };
    std::vector<AvatarBox> avatarBoxes;
    // With SceneShotRequest::withoutAvatars: the scene drawn without those pictures and their children.
    engine::Bitmap withoutAvatars;
    float scale = 1;  // output pixels per canvas unit
    // The local hand's cards in the order they are drawn (a later one covers an earlier one),
    // each upright, in output pixels [x0, x1) × [y0, y1).
    struct HandCard {
        std::string name;
        float x0, y0, x1, y1;
        bool playable = true;  // its button is clickable
        bool rimmed = false;   // it wears the playable rim
    };
    std::vector<HandCard> handCards;
    // Every picture and every label with a text that is drawn (not scaled away), in draw order: the
    // upright box around it in canvas units (the canvas's middle at 0,0, y up) and its turn.
    struct DrawnBox {
        std::string path;
        float x0, y0, x1, y1;
        float rotation;  // degrees about z, in -180..180
    };
    std::vector<DrawnBox> drawnBoxes;
};

// Every scene name, in a fixed order.
const std::vector<std::string>& sceneNames();

// Builds and draws the scene. Unavailable: the screens it needs are not part of this build.
SceneShot shootScene(const SceneShotRequest& request, engine::TextRenderer& text);

// The scene drawn twice: once as the first draw of every painted picture (all dropped before),
// once with every picture painted beforehand, as a start that paints everything did.
struct PaintingComparison {
    SceneShot::Status status = SceneShot::Status::Failed;
    std::string error;
    engine::Bitmap firstDraw;
    engine::Bitmap paintedBefore;
};
PaintingComparison comparePainting(const SceneShotRequest& request, engine::TextRenderer& text);

// The benchmark of a table frame during the deal: 5 seats, the first turn's ring running, the
// cards flying from the deck. One sample per frame from the deal's start until no card moves.
struct DealFrameSample {
    double drawMilliseconds;  // drawing and finishing the frame on the software renderer
    int cardsInFlight;        // card views that moved since the previous frame
};
std::vector<DealFrameSample> sampleTableDeal(engine::TextRenderer& text, int width, int height, int runs,
                                             const std::string& eventsDir = {});

// The benchmark of the buddies screen with a long list: the all-buddies tab of `rows` buddies,
// flung through by a finger (drags through the input path), one sample per frame of the frame
// step and the software renderer's draw.
struct ScrollFrameSample {
    double stepMilliseconds;
    double drawMilliseconds;
};
struct BuddiesScrollRun {
    std::vector<ScrollFrameSample> frames;
    long rssBeforeListKiB = 0;  // resident memory with the screen open and its list still empty
    long rssWithListKiB = 0;    // after the list arrived and was flung through
    std::size_t rowsBuilt = 0;  // row views alive at the end
    int firstShownAtEnd = 0;    // the index of the top row at the end
};
BuddiesScrollRun sampleBuddiesScroll(engine::TextRenderer& text, int width, int height, int rows, int frames,
                                     const std::string& eventsDir = {});
