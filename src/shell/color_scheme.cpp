/*
 * Reduces a settings portal value to a colour-scheme preference by unwrapping its variants and
 * mapping the number inside.
 */
#include "shell/color_scheme.hpp"

namespace kelmora::shell {

ColorSchemePreference color_scheme_from_portal(GVariant* value) {
    if (!value)
        return ColorSchemePreference::none;
    // A reference of our own lets the loop release each wrapper as it moves inwards, while the
    // caller's reference stays untouched.
    g_variant_ref(value);
    // A bound on the nesting: a value is no deeper than two variants.
    for (int depth = 0; depth < 4 && g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT); ++depth) {
        GVariant* inner = g_variant_get_variant(value);
        g_variant_unref(value);
        value = inner;
    }
    guint32 scheme =
        g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32) ? g_variant_get_uint32(value) : 0;
    g_variant_unref(value);
    switch (scheme) {
        case 1:
            return ColorSchemePreference::dark;
        case 2:
            return ColorSchemePreference::light;
        default:
            return ColorSchemePreference::none;
    }
}

}  // namespace kelmora::shell
