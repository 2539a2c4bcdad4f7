#include "profile/RulesText.h"

#include "profile/LocalizationData.h"
#include "profile/ProfileLog.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

RulesText RulesText::fromJsonText(std::string_view text) {
    RulesText rules;
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) {
        profileLog("rules document is not a JSON object; no pages");
        return rules;
    }
    const auto pages = doc.find("pages");
    if (pages == doc.end() || !pages->is_array()) {
        profileLog("rules document has no \"pages\" list; no pages");
        return rules;
    }
    for (const auto& page : *pages) {
        const auto title = page.is_object() ? page.find("title") : page.end();
        const auto body = page.is_object() ? page.find("body") : page.end();
        if (!page.is_object() || title == page.end() || body == page.end() || !title->is_string() ||
            !body->is_string()) {
            profileLog("rules page without title and body text; skipped");
            continue;
        }
        rules.pages.push_back({title->get<std::string>(), body->get<std::string>()});
    }
    return rules;
}

std::string RulesText::documentPath(int language, std::string_view assetDir) {
    std::string path(assetDir);
    path += "/rules/";
    path += languageName(language);
    path += ".json";
    return path;
}

RulesText RulesText::load(int language, std::string_view assetDir) {
    const std::string path = documentPath(language, assetDir);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        profileLog("rules document " + path + " cannot be read");
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return fromJsonText(text.str());
}
