// Builds without the GTK shell (the tests, the bridge) take this definition from the library.
// The desktop program links desktop_gtk.cpp, which defines the function, so the linker never
// pulls this object into it.
#include "shell/desktop.hpp"

namespace kelmora::shell {

std::expected<std::shared_ptr<DesktopShell>, DesktopShellError> make_desktop_shell(Runtime&,
                                                                                   AppContext,
                                                                                   DesktopOptions) {
    return std::unexpected(DesktopShellError{false, "this build has no desktop shell"});
}

}  // namespace kelmora::shell
