#include "core/ToastHelper.h"

#include "engine/Engine.h"

void ToastHelper::ShowToast(const std::string& text, int duration) {
    // The code goes to the phone as it is: the phone reads 1 as long and anything else as short.
    if (auto* engine = engine::Engine::current()) engine->phone().showToast(text, duration);
}
