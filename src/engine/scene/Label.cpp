/*
 * Turns a label's text into coloured runs and escapes outside text for use inside markup. The
 * parser scans left to right, collecting characters in a run and keeping open colours on a stack
 * whose bottom is the base colour.
 */
#include "engine/scene/Label.h"

namespace engine {

std::vector<TextSpan> parseRichText(const std::string& text, Color base) {
    std::vector<TextSpan> spans;
    std::vector<Color> stack{base};
    std::string run;
    auto flush = [&] {
        if (run.empty()) return;
        // Neighbouring runs of equal colour are merged, so a tag that repeats the current colour
        // does not split the text.
        if (!spans.empty() && spans.back().color == stack.back())
            spans.back().text += run;
        else
            spans.push_back({run, stack.back()});
        run.clear();
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, 7, "<color=") == 0) {
            std::size_t close = text.find('>', i);
            if (close != std::string::npos) {
                auto c = Color::fromHex(std::string_view(text).substr(i + 7, close - i - 7));
                if (c) {
                    // The pending run must be flushed before the stack changes, since flush()
                    // gives it the colour on top.
                    flush();
                    stack.push_back(*c);
                    i = close + 1;
                    continue;
                }
            }
        } else if (text.compare(i, 4, "&lt;") == 0) {
            run += '<';
            i += 4;
            continue;
        } else if (text.compare(i, 5, "&amp;") == 0) {
            run += '&';
            i += 5;
            continue;
        } else if (text.compare(i, 8, "</color>") == 0 && stack.size() > 1) {
            flush();
            stack.pop_back();
            i += 8;
            continue;
        }
        // A colour tag that is unclosed or has a bad value also lands here: its first character is
        // copied and scanning resumes at the next.
        run += text[i++];
    }
    flush();
    return spans;
}

// Works in a single pass, so the ampersands it writes are not escaped again. Escaping twice would
// show the entities themselves.
std::string escapeMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '<') out += "&lt;";
        else if (c == '&') out += "&amp;";
        else out += c;
    }
    return out;
}

std::vector<TextSpan> Label::spans() const {
    if (!rich_) return text_.empty() ? std::vector<TextSpan>{} : std::vector<TextSpan>{{text_, color_}};
    return parseRichText(text_, color_);
}

std::string Label::plainText() const {
    std::string out;
    for (auto& s : spans()) out += s.text;
    return out;
}

}  // namespace engine
