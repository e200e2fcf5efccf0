// The colour-scheme preference in the forms the settings portal sends it.
#include <gtest/gtest.h>

#include "shell/color_scheme.hpp"

namespace kelmora::shell {
namespace {

struct PortalValue {
    const char* name;
    const char* text;  // the value in GVariant's text form
    ColorSchemePreference expected;
};

class ColorSchemeFromPortal : public ::testing::TestWithParam<PortalValue> {};

TEST_P(ColorSchemeFromPortal, Reads) {
    GError* error = nullptr;
    GVariant* value = g_variant_parse(nullptr, GetParam().text, nullptr, nullptr, &error);
    ASSERT_TRUE(value) << (error ? error->message : "");
    g_variant_ref_sink(value);
    EXPECT_EQ(color_scheme_from_portal(value), GetParam().expected);
    g_variant_unref(value);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ColorSchemeFromPortal,
    ::testing::Values(
        // ReadOne and SettingChanged: the value in one variant.
        PortalValue{"Dark", "<uint32 1>", ColorSchemePreference::dark},
        PortalValue{"Light", "<uint32 2>", ColorSchemePreference::light},
        PortalValue{"NoPreference", "<uint32 0>", ColorSchemePreference::none},
        // Read, of portals before ReadOne: one variant more.
        PortalValue{"DarkFromRead", "<<uint32 1>>", ColorSchemePreference::dark},
        PortalValue{"Bare", "uint32 2", ColorSchemePreference::light},
        PortalValue{"UnknownNumber", "<uint32 7>", ColorSchemePreference::none},
        PortalValue{"OtherType", "<int32 1>", ColorSchemePreference::none},
        PortalValue{"Text", "<'prefer-dark'>", ColorSchemePreference::none},
        PortalValue{"TooDeep", "<<<<<uint32 1>>>>>", ColorSchemePreference::none}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColorSchemeFromPortal, NoValue) {
    EXPECT_EQ(color_scheme_from_portal(nullptr), ColorSchemePreference::none);
}

}  // namespace
}  // namespace kelmora::shell
