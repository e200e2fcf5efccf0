#include "db/actions.hpp"
