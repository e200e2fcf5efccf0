#pragma once
// Sets TZ for the scope of a test and restores it afterwards. POSIX zone texts such as
// "<+14>-14" need no time zone database.
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace kelmora::testing {

class ZoneScope {
  public:
    explicit ZoneScope(const char* zone) {
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneScope() {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

  private:
    std::optional<std::string> old_;
};

}  // namespace kelmora::testing
