#include "commands/actions.hpp"
#include "state.hpp"
#include "app.hpp"
