#pragma once
// How the web view paints, chosen once at start-up before any thread or web process exists.
#include <filesystem>

namespace kelmora::shell {

// Whether `dri` (the kernel's DRM device folder) holds a render node ("renderD*"): a GPU that
// OpenGL can draw with.
bool has_render_node(const std::filesystem::path& dri = "/dev/dri");

enum class Painting {
    webkit_default,  // as WebKit chooses (through OpenGL, unless the environment says otherwise)
    cpu,             // painted on the CPU, nothing composited through OpenGL
};

// WebKit paints and composites its layers through OpenGL by default. Without a render node that
// OpenGL is Mesa's software rasteriser (a virtual machine, a remote or virtual display), which is
// slower than WebKit's own CPU painting, and compositing through it costs a frame some tens of
// milliseconds more (and the first use of each of its programs far more: the first key typed into
// a dialog just opened waited some 80 ms for it). On such a machine the web process paints on the
// CPU and the page's view composites nothing (Painting::cpu; the view's settings follow it). A
// choice the user made in the environment (WEBKIT_SKIA_ENABLE_CPU_RENDERING) is kept as it is,
// and then WebKit's own defaults hold.
Painting choose_painting(const std::filesystem::path& dri = "/dev/dri");

}  // namespace kelmora::shell
