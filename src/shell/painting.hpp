#pragma once
// How the web view paints, chosen once at start-up before any thread or web process exists.
#include <filesystem>

namespace kelmora::shell {

// Whether `dri` (the kernel's DRM device folder) holds a render node ("renderD*"): a GPU that
// OpenGL can draw with.
bool has_render_node(const std::filesystem::path& dri = "/dev/dri");

// WebKit paints through OpenGL by default. Without a render node that OpenGL is Mesa's software
// rasteriser (a virtual machine, a remote or virtual display), which is slower than WebKit's own
// CPU painting; on such a machine the web process is asked to paint on the CPU. A choice the
// user made in the environment (WEBKIT_SKIA_ENABLE_CPU_RENDERING) is kept as it is.
void choose_painting();

}  // namespace kelmora::shell
