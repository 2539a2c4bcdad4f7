/*
 * Turns a language number into a file path, reads that file and parses it into title and body
 * pages. load chains documentPath, the file read and fromJsonText; failures along the way are
 * logged and give fewer or no pages.
 */
#include "profile/RulesText.h"

#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "profile/LocalizationData.h"

#include <nlohmann/json.hpp>

RulesText RulesText::fromJsonText(std::string_view text) {
    RulesText rules;
    // With exceptions off, malformed JSON comes back as a discarded value, which the next test
    // catches.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) {
        engine::log().warn("rules document is not a JSON object; no pages");
        return rules;
    }
    const auto pages = doc.find("pages");
    if (pages == doc.end() || !pages->is_array()) {
        engine::log().warn("rules document has no \"pages\" list; no pages");
        return rules;
    }
    for (const auto& page : *pages) {
        // find is called only on objects. Anything else gets end() as a placeholder, which is not
        // dereferenced because the condition below tests is_object first.
        const auto title = page.is_object() ? page.find("title") : page.end();
        const auto body = page.is_object() ? page.find("body") : page.end();
        if (!page.is_object() || title == page.end() || body == page.end() || !title->is_string() ||
            !body->is_string()) {
            engine::log().warn("rules page without title and body text; skipped");
            continue;
        }
        rules.pages.push_back({title->get<std::string>(), body->get<std::string>()});
    }
    return rules;
}

// assetDir comes without a trailing slash, since one is added here.
std::string RulesText::documentPath(int language, std::string_view assetDir) {
    std::string path(assetDir);
    path += "/rules/";
    path += languageName(language);
    path += ".json";
    return path;
}

RulesText RulesText::load(int language, std::string_view assetDir) {
    const std::string path = documentPath(language, assetDir);
    const auto text = engine::readFile(path);
    if (!text) {
        engine::log().warn("rules document " + path + " cannot be read");
        return {};
    }
    return fromJsonText(*text);
}
