#pragma once
// The remote-image view: every player and product picture is shown through it. It turns a
// picture reference into a built-in avatar or a web address, downloads it through the engine's
// pictures (web client, disk cache, decode off the main thread) and spins meanwhile.
//
//   auto* pic = node->addComponent<IMGLoader>();   // on a node with an Image (added when missing)
//   pic->LoadIMG(player.profilePicUrl, player.isRobo);
//
// Decisions:
// - A reference the rules below cannot make safe (another scheme, "..", a query on the picture
//   server, control characters, over 2048 characters) is refused like a broken picture: the old
//   picture stays and one log line says why.
// - Deactivating the view abandons its download; the next LoadIMG starts over.
// - A view that knows whose picture it shows (setOwner) never shows a blank or a stranger: until
//   a picture is placed for that owner (while it loads, when it fails, when the player has none)
//   it shows the owner's initial on the owner's colour.
#include <string>

#include "engine/io/PictureLoader.h"
#include "engine/scene/Image.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"

namespace engine {
class Engine;
}

// What a picture reference stands for.
struct PictureReference {
    enum class Kind { None, Avatar, Address, Refused };
    Kind kind = Kind::None;
    int avatar = -1;
    std::string url;
    std::string why;  // Refused only
};

// The reference rules: text containing "http" is a full address; one or two digits naming an
// avatar (0 to avatarCount - 1) an avatar; anything else a path on the picture server, with every
// backslash removed and spaces as %20, put after imageBase.
PictureReference ResolvePictureReference(const std::string& reference, int avatarCount, const std::string& imageBase);

class IMGLoader : public engine::Behaviour {
  public:
    static constexpr float kSpinDegreesPerFrame = -3;
    static constexpr std::size_t kMaxReferenceLength = 2048;

    engine::Image* icon = nullptr;
    engine::Image* preloader = nullptr;
    bool isLoaded = false;
    bool _isRobo = false;
    engine::Node* _rectLoader = nullptr;

    // Shows the picture of a reference (empty: only hides the spinner); robots at native size.
    void LoadIMG(const std::string& reference, bool isRobo);
    // Downloads exactly that address.
    void LoadDirectImage(const std::string& url);
    // Shows a picture already in memory (copied from another view).
    void LoadedImage(engine::SpriteRef sprite);
    // A picture made from the one shown, to copy a seat's picture into another view.
    engine::SpriteRef profileSprite() const;

    // Downloaded photos drawn round, inside the seat ring (the built-in avatars are round already);
    // a round view also keeps a robot's picture within its frame.
    void setRound(bool on);
    bool round() const { return round_; }

    // Whose picture this is: a new owner shows the generated avatar (their initial on avatar
    // colour `colour`) until a picture is placed; the same owner again changes nothing.
    void setOwner(const std::string& name, int colour);
    // The owner's avatar colour, -1 when the view has no owner.
    int ownerColour() const { return ownerColour_; }
    // The generated avatar is what shows.
    bool showsInitial() const;
    // The initial label, nullptr until the view has an owner.
    engine::Label* initialLabel() const { return initial_; }

    // The last reference asked for, the address being fetched (empty when none), the robot flag.
    const std::string& reference() const { return reference_; }
    const std::string& loadingUrl() const { return loadingUrl_; }
    bool isRobo() const { return _isRobo; }
    bool spinnerShown() const;
    // Calls that asked this view for a picture (LoadIMG with a reference, LoadDirectImage, LoadedImage).
    int loadCount() const { return loads_; }

  protected:
    void awake() override;
    void update(double dt) override;
    void onDisable() override;
    void onDestroy() override;

  private:
    void place(engine::SpriteRef sprite);
    void showSpinner(bool on);
    void fetch(const std::string& url);
    void abandon();
    void onPicture(const engine::PictureResult& result);
    void applyNativeSize();

    engine::Engine* engine_ = nullptr;
    std::string reference_;
    std::string loadingUrl_;
    engine::PictureLoader::Ticket ticket_ = 0;
    int loads_ = 0;
    bool round_ = false;
    engine::Vec2 frame_{};  // the view's size when it became round
    std::string ownerName_;
    int ownerColour_ = -1;
    engine::Label* initial_ = nullptr;
};

// A generated avatar's initial: the first character of the name (upper case for Latin letters),
// "?" for a name without one.
std::string avatarInitial(const std::string& name);
// The avatar colour of a player, from the player's id: the same on every screen and every run.
int avatarColourOf(const std::string& playerId);

// A copy of a picture of raw pixels cut to its middle square, everything outside the square's
// circle transparent (the edge smoothed over one pixel); other pictures are handed back as they are.
engine::SpriteRef roundPicture(const engine::SpriteRef& picture);
