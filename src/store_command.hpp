#pragma once
// Table entries for commands that are one store call: the entry names the store function and
// whether it reads or writes; the dispatch takes the database lock (a write also opens one
// transaction) and converts the store's error. A command that does more (files, the AI, the
// backup) keeps a body of its own in commands/.
//
//   read_command<&db::actions::get_action>("get_action", "state, id")
//
// The keys name the managed state first, then the store function's parameters after the
// connection; each argument is decoded as the parameter's type without const and reference (a
// `std::string_view` as a `std::string`).
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "error.hpp"
#include "ipc/command.hpp"
#include "sqlite/connection.hpp"
#include "state.hpp"

namespace kelmora {

enum class StoreMode { Read, Write };

template <auto Fn, StoreMode M, class Sig = decltype(Fn)>
struct StoreCall;

// A parameter as the command decodes it: a text view is decoded as a text.
template <class P>
using StoreArg = std::conditional_t<std::is_same_v<std::remove_cvref_t<P>, std::string_view>,
                                    std::string, std::remove_cvref_t<P>>;

template <auto Fn, StoreMode M, class R, class... Args>
struct StoreCall<Fn, M, R (*)(sqlite::Connection&, Args...)> {
    static Result<typename R::value_type> run(const AppState& state, StoreArg<Args>... args) {
        auto work = [&](sqlite::Connection& c) { return Fn(c, std::move(args)...); };
        if constexpr (M == StoreMode::Write)
            return with_transaction(state, work);
        else
            return with_connection(state, work);
    }
};

template <auto Fn>
consteval ipc::CommandSpec read_command(std::string_view name, std::string_view keys) {
    return ipc::sync_command<&StoreCall<Fn, StoreMode::Read>::run>(name, keys);
}
template <auto Fn>
consteval ipc::CommandSpec write_command(std::string_view name, std::string_view keys) {
    return ipc::sync_command<&StoreCall<Fn, StoreMode::Write>::run>(name, keys);
}

}  // namespace kelmora
