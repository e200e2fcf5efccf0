#include "util.hpp"
#include "state.hpp"
