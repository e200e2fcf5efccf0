#include "state.hpp"
