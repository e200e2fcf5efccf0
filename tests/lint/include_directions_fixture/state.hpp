#include "sqlite/query.hpp"
#include "commands/actions.hpp"
#include "app_handle.hpp"
