#pragma once
// A dpkg database of the test's own (dpkg-query reads DPKG_ADMINDIR) in which the package
// "kelmora" owns the given paths, for the scope of a test.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/fixture.hpp"

namespace kelmora::testing {

class PackageDatabase {
  public:
    static constexpr std::string_view kInstalled =
        "Package: kelmora\nStatus: install ok installed\nVersion: 1.14.0\nArchitecture: amd64\n"
        "Maintainer: Kelmora developers <kelmora@kelmora.invalid>\nDescription: the program\n\n";

    // `status`: the database's status file, the package "kelmora" installed by default.
    explicit PackageDatabase(const std::vector<std::filesystem::path>& owned,
                             std::string_view status = kInstalled) {
        std::filesystem::create_directories(dir_.path() / "info");
        std::ofstream(dir_.path() / "status") << status;
        std::ofstream list(dir_.path() / "info" / "kelmora.list");
        for (const auto& path : owned) list << path.native() << '\n';
        if (const char* old = std::getenv("DPKG_ADMINDIR"))
            old_ = old;
        setenv("DPKG_ADMINDIR", dir_.path().c_str(), 1);
    }
    ~PackageDatabase() {
        if (old_)
            setenv("DPKG_ADMINDIR", old_->c_str(), 1);
        else
            unsetenv("DPKG_ADMINDIR");
    }
    PackageDatabase(const PackageDatabase&) = delete;
    PackageDatabase& operator=(const PackageDatabase&) = delete;

    const std::filesystem::path& path() const { return dir_.path(); }

  private:
    TempDir dir_;
    std::optional<std::string> old_;
};

}  // namespace kelmora::testing
