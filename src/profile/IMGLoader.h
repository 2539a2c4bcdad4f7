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
#include <string>

#include "engine/io/PictureLoader.h"
#include "engine/scene/Image.h"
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
};
