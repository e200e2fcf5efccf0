#pragma once
// The error of every command body. It leaves the backend only as its text, a JSON string.
#include <expected>
#include <string>

#include "sqlite/error.hpp"

namespace kelmora {

class AppError {
  public:
    enum class Kind { Database, NotFound, InvalidInput, Lock, Other };

    // Errors of the SQLite layer become Database errors unchanged.
    AppError(sqlite::Error e) : kind_(Kind::Database), inner_(std::move(e.message)) {}  // NOLINT

    static AppError database(std::string text) { return {Kind::Database, std::move(text)}; }
    static AppError not_found(std::string text) { return {Kind::NotFound, std::move(text)}; }
    static AppError invalid_input(std::string text) {
        return {Kind::InvalidInput, std::move(text)};
    }
    static AppError lock(std::string text) { return {Kind::Lock, std::move(text)}; }
    static AppError other(std::string text) { return {Kind::Other, std::move(text)}; }

    Kind kind() const { return kind_; }
    const std::string& inner() const { return inner_; }
    // "Database error: ...", "Not found: ...", "Invalid input: ...", "Lock error: ...", or the
    // inner text alone for Other.
    std::string text() const;

  private:
    AppError(Kind kind, std::string inner) : kind_(kind), inner_(std::move(inner)) {}
    Kind kind_;
    std::string inner_;
};

template <class T>
using Result = std::expected<T, AppError>;

}  // namespace kelmora
