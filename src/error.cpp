/*
 * Gives an error its readable text, with a prefix that depends on its kind.
 */
#include "error.hpp"

namespace kelmora {

std::string AppError::text() const {
    switch (kind_) {
        case Kind::Database:
            return "Database error: " + inner_;
        case Kind::NotFound:
            return "Not found: " + inner_;
        case Kind::InvalidInput:
            return "Invalid input: " + inner_;
        case Kind::Lock:
            return "Lock error: " + inner_;
        // Leaves the switch for the bare inner text; with no default label, compilers can warn
        // about a kind without a case.
        case Kind::Other:
            break;
    }
    return inner_;
}

}  // namespace kelmora
