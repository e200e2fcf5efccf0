#include "commands/actions.hpp"
#include "sqlite/query.hpp"
#include "util.hpp"
