#pragma once

// The pages of the rules screen in one language, read from assets/rules/<Language>.json:
// {"pages": [{"title": "...", "body": "..."}, ...]}. Bodies may hold "\n" line breaks.

#include <string>
#include <string_view>
#include <vector>

struct RulesPage {
    std::string title;
    std::string body;
};

struct RulesText {
    std::vector<RulesPage> pages;

    // The rules screen shows five pages (its last page index is 4).
    static constexpr int kPageCount = 5;

    // Pages from the document text; a document that does not parse or has no page list gives no
    // pages, and a page without a title or body text is skipped, each with a log line.
    static RulesText fromJsonText(std::string_view text);

    // The rules of a language (`GameLanguage` number; unknown numbers read English).
    static RulesText load(int language, std::string_view assetDir = CARDGAME_ASSET_DIR);

    static std::string documentPath(int language, std::string_view assetDir = CARDGAME_ASSET_DIR);
};
