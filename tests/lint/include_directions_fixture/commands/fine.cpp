#include "db/up.hpp"
#include "base/x.hpp"
