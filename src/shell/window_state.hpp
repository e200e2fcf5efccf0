#pragma once
// What the window plugin reports of a window.
#include <string>

namespace kelmora::shell {

// Sizes and positions in physical pixels.
struct WindowState {
    std::string label;
    std::string title;
    bool visible = false;
    bool focused = false;
    bool maximized = false;
    bool minimized = false;
    bool fullscreen = false;
    bool resizable = true;
    bool decorated = true;
    int x = 0, y = 0;           // outer position
    int width = 0, height = 0;  // outer size
    int inner_width = 0, inner_height = 0;
    double scale_factor = 1.0;
    std::string theme = "light";  // "light" or "dark", as the desktop prefers
};

}  // namespace kelmora::shell
