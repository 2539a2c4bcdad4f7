#pragma once
// The toast: a short notice shown by the phone's system that goes away by itself.
#include <string>

class ToastHelper {
  public:
    // Duration codes are the phone's: 1 asks for the long toast, any other value for the short one.
    static void ShowToast(const std::string& text, int duration);
};
