#pragma once
// The desktop's colour-scheme preference as the XDG settings portal states it: the key
// "color-scheme" of the namespace "org.freedesktop.appearance", 0 no preference, 1 dark, 2 light.
#include <glib.h>

namespace kelmora::shell {

enum class ColorSchemePreference { none, dark, light };

// The preference in a value of the portal: a uint32 inside one variant (ReadOne, SettingChanged)
// or two (the older Read). Anything else, an unknown number included, states no preference.
ColorSchemePreference color_scheme_from_portal(GVariant* value);

}  // namespace kelmora::shell
