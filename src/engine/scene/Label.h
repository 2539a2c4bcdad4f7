#pragma once
// A text, drawn as written. A caller showing the game's own catalogue text may turn on rich-text
// spans with setRichText(true): "<color=#RRGGBB>red</color> plain" (also #RRGGBBAA), "&lt;" and
// "&amp;" for "<" and "&". Text from players or the server stays plain so its tags cannot restyle
// the label. Not a hit-test target unless asked.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/PointerEvents.h"
#include "engine/scene/Node.h"

namespace engine {

enum class TextAlign { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

struct TextSpan {
    std::string text;
    Color color;
};

class Label : public Component, public RaycastTarget {
  public:
    explicit Label(std::string text = {}) : text_(std::move(text)) {}

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }
    float fontSize() const { return fontSize_; }
    void setFontSize(float s) { fontSize_ = s; }
    TextAlign alignment() const { return align_; }
    void setAlignment(TextAlign a) { align_ = a; }
    bool richText() const { return rich_; }
    // Markup is opt-in: only for texts the game itself wrote.
    void setRichText(bool on) { rich_ = on; }
    bool wrap() const { return wrap_; }
    void setWrap(bool on) { wrap_ = on; }
    bool raycastTarget() const override { return raycast_; }
    void setRaycastTarget(bool on) { raycast_ = on; }

    // The text cut into coloured runs (one run with the label's colour when rich text is off).
    std::vector<TextSpan> spans() const;
    // The text without its markup.
    std::string plainText() const;

  private:
    std::string text_;
    Color color_ = Color::white();
    float fontSize_ = 28;
    TextAlign align_ = TextAlign::Center;
    bool rich_ = false;
    bool wrap_ = true;
    bool raycast_ = false;
};

// Parses the colour markup; unknown or broken tags stay in the text.
std::vector<TextSpan> parseRichText(const std::string& text, Color base);
// Outside text (a player's name) made safe to place inside markup: it shows as written.
std::string escapeMarkup(std::string_view text);

}  // namespace engine
