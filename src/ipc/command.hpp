#pragma once
// The command engine. A command is a plain function; its parameters are managed state (a
// `const T&` of a type marked with ManagedState), the application handle (`AppHandle`), or decoded
// arguments (anything else, by value). Include this only where command tables are defined: it
// pulls in Asio.
//
// The road from a table entry to a body:
//   1. command_table.cpp lists `sync_command<&commands::get_setting>("get_setting", "state, key")`
//      (or `read_command<&db::actions::get_action>(...)`, store_command.hpp, for one store call);
//      the entry is built at compile time and fails to compile unless it names one key per
//      parameter (check_keys).
//   2. invoke_handler finds the entry by name and calls its Handler, `sync_handler<Fn>` (on the
//      calling thread) or `async_handler<Fn>` (a task on the run time).
//   3. obtain_all walks the parameters in order: managed state comes from the AppHandle's
//      ManagedStates, `AppHandle` is the call's own, anything else is decoded from the payload
//      under its key with Decoder<T> (ipc/decode.hpp). The first failure answers the call.
//   4. The body runs; `answer` resolves with the JSON of its value (json/writer.hpp) or
//      rejects with the AppError's text. An exception escaping the body becomes fault_text.
#include <array>
#include <cstddef>
#include <exception>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

#include "error.hpp"
#include "ipc/call.hpp"
#include "ipc/decode.hpp"
#include "ipc/surface.hpp"
#include "json/writer.hpp"
#include "record_families.hpp"
#include "runtime.hpp"
#include "util.hpp"

namespace kelmora::ipc {

enum class Mode { Sync, Async };

struct CommandSpec;
using Handler = void (*)(const CommandSpec&, Call&&);
// The arguments the page sends, in order, with their TypeScript members ("id: number"); the
// records they name are added to the Surface.
using PageArgs = std::vector<PageArg> (*)(const CommandSpec&, Surface&);
// The TypeScript type of the JSON the command answers with; the records it names are added to the
// Surface.
using PageResult = std::string (*)(Surface&);

struct CommandSpec {
    std::string_view name;
    Mode mode;
    std::string_view keys;  // comma-separated, in decoding order, e.g. "state, id, input"
    Handler handler;
    PageArgs page_args;
    PageResult page_result;
    // The record families (record_families.hpp) a successful call changes, the family its answer
    // is first: "actions, reminders". Empty for a command that changes nothing the page holds.
    std::string_view changes = {};

    // This entry, saying what it changes: `write_command<…>("delete_collection", "state, id")
    // .changing("collections, projects")`.
    consteval CommandSpec changing(std::string_view families) const {
        CommandSpec spec = *this;
        spec.changes = record_families(families);
        return spec;
    }
};

namespace detail {

std::string state_not_managed(std::string_view key, std::string_view command);
std::string invalid_args(std::string_view key, std::string_view command, std::string_view cause);
std::string missing_key(std::string_view command, std::string_view key);
std::string bytes_payload(std::string_view command, std::string_view key);
std::string key_at(std::string_view keys, std::size_t index);
std::string fault_text(std::string_view command, const std::exception_ptr& e);

template <class P>
struct ParamKind {
    using Bare = std::remove_cvref_t<P>;
    static constexpr bool state = std::is_lvalue_reference_v<P> && ManagedState<Bare>::value;
    static constexpr bool app = std::is_same_v<Bare, AppHandle>;
};

template <class P>
using Slot = std::conditional_t<ParamKind<P>::state, std::shared_ptr<std::remove_cvref_t<P>>,
                                std::remove_cvref_t<P>>;

template <class T>
struct is_optional_arg : std::false_type {};
template <class T>
struct is_optional_arg<std::optional<T>> : std::true_type {};

// Obtains one parameter; the error is the text the call is answered with.
template <class P>
std::expected<Slot<P>, std::string> obtain(const Call& call, std::string_view command,
                                           const std::string& key) {
    using Bare = std::remove_cvref_t<P>;
    if constexpr (ParamKind<P>::state) {
        auto state = call.app ? call.app.template state<Bare>() : nullptr;
        if (!state)
            return std::unexpected(state_not_managed(key, command));
        return state;
    } else if constexpr (ParamKind<P>::app) {
        return call.app;
    } else {
        if (std::holds_alternative<std::vector<std::uint8_t>>(call.payload))
            return std::unexpected(invalid_args(key, command, bytes_payload(command, key)));
        const auto& json = std::get<boost::json::value>(call.payload);
        const boost::json::value* found = nullptr;
        if (json.is_object())
            found = json.get_object().if_contains(key);
        if (!found) {
            if constexpr (is_optional_arg<Bare>::value)
                return Bare{};
            else
                return std::unexpected(invalid_args(key, command, missing_key(command, key)));
        }
        for (const auto& d : call.duplicates)
            if (d.path.empty() ? d.key == key : d.path.front() == key)
                return std::unexpected(invalid_args(key, command, json::duplicate_field(d.key)));
        // A byte array kept apart is this argument's value as it stands; anywhere else its
        // numbers are put back, so that every decoder reads the value the page sent.
        std::vector<const json::ByteArray*> apart;
        for (auto& a : call.byte_arrays)
            if (!a.path.empty() && a.path.front() == key) {
                if constexpr (std::is_same_v<Bare, std::vector<std::uint8_t>>)
                    if (a.path.size() == 1 && found->is_array() && found->as_array().empty())
                        return std::move(a.bytes);
                apart.push_back(&a);
            }
        if (!apart.empty()) {
            auto whole = json::with_byte_arrays(*found, apart, 1);
            auto decoded = Decoder<Bare>::decode(whole);
            if (!decoded)
                return std::unexpected(invalid_args(key, command, decoded.error()));
            return std::move(*decoded);
        }
        auto decoded = Decoder<Bare>::decode(*found);
        if (!decoded)
            return std::unexpected(invalid_args(key, command, decoded.error()));
        return std::move(*decoded);
    }
}

template <class P>
decltype(auto) unwrap(Slot<P>& slot) {
    if constexpr (ParamKind<P>::state)
        return static_cast<const std::remove_cvref_t<P>&>(*slot);
    else
        return std::move(slot);
}

template <class R>
struct is_expected : std::false_type {};
template <class T, class E>
struct is_expected<std::expected<T, E>> : std::true_type {};

template <class R>
struct is_awaitable : std::false_type {};
template <class T>
struct is_awaitable<boost::asio::awaitable<T>> : std::true_type {
    using value_type = T;
};

// Answers the body's result: JSON of the value, or the AppError's text.
template <class R>
void answer(const Responder& responder, R&& result) {
    using Bare = std::remove_cvref_t<R>;
    if constexpr (is_expected<Bare>::value) {
        if (!result) {
            responder.reject(result.error().text());
        } else if constexpr (std::is_void_v<typename Bare::value_type>) {
            responder.resolve("null");
        } else {
            responder.resolve(json::to_json(std::move(*result)));
        }
    } else {
        responder.resolve(json::to_json(result));
    }
}

template <class Fn>
struct Signature;
template <class R, class... Args>
struct Signature<R (*)(Args...)> {
    using Return = R;
    using Params = std::tuple<Args...>;
};

// Obtains every parameter in order; the first failure answers the call and gives nullopt.
template <class... Args, std::size_t... I>
std::optional<std::tuple<Slot<Args>...>> obtain_all(const CommandSpec& spec, const Call& call,
                                                    std::index_sequence<I...>) {
    std::tuple<std::optional<Slot<Args>>...> slots;
    std::optional<std::string> failure;
    [[maybe_unused]] auto step = [&]<std::size_t K, class P>() {
        if (failure)
            return;
        auto got = obtain<P>(call, spec.name, key_at(spec.keys, K));
        if (!got)
            failure = std::move(got.error());
        else
            std::get<K>(slots).emplace(std::move(*got));
    };
    (step.template operator()<I, Args>(), ...);
    if (failure) {
        call.responder.reject(*failure);
        return std::nullopt;
    }
    return std::tuple<Slot<Args>...>(std::move(*std::get<I>(slots))...);
}

template <auto Fn, class... Args, std::size_t... I>
void run_blocking(const CommandSpec& spec, Call& call, std::tuple<Args...>*,
                  std::index_sequence<I...> seq) {
    try {
        auto slots = obtain_all<Args...>(spec, call, seq);
        if (!slots)
            return;
        answer(call.responder, Fn(unwrap<Args>(std::get<I>(*slots))...));
    } catch (...) {
        call.responder.reject(fault_text(spec.name, std::current_exception()));
    }
}

template <auto Fn, class... Args, std::size_t... I>
boost::asio::awaitable<void> run_coroutine(const CommandSpec* spec, Call call, std::tuple<Args...>*,
                                           std::index_sequence<I...> seq) {
    try {
        auto slots = obtain_all<Args...>(*spec, call, seq);
        if (!slots)
            co_return;
        // The parameters are made outside the co_await expression (see "Coroutines" in
        // docs/architecture.md).
        auto body = Fn(unwrap<Args>(std::get<I>(*slots))...);
        auto result = co_await std::move(body);
        answer(call.responder, std::move(result));
    } catch (...) {
        call.responder.reject(fault_text(spec->name, std::current_exception()));
    }
}

}  // namespace detail

// The handler of a synchronous command: runs to completion on the calling thread.
template <auto Fn>
void sync_handler(const CommandSpec& spec, Call&& call) {
    using Sig = detail::Signature<decltype(Fn)>;
    using Params = typename Sig::Params;
    detail::run_blocking<Fn>(spec, call, static_cast<Params*>(nullptr),
                             std::make_index_sequence<std::tuple_size_v<Params>>());
}

// The handler of an asynchronous command: one task on the run time owns the call; decoding and
// state lookup happen inside it. A body returning an awaitable is spawned as a coroutine; a plain
// body runs on a worker thread.
template <auto Fn>
void async_handler(const CommandSpec& spec, Call&& call) {
    using Sig = detail::Signature<decltype(Fn)>;
    using Params = typename Sig::Params;
    auto seq = std::make_index_sequence<std::tuple_size_v<Params>>();
    Runtime& rt = call.app.runtime();
    if constexpr (detail::is_awaitable<typename Sig::Return>::value) {
        boost::asio::co_spawn(
            rt.io(),
            detail::run_coroutine<Fn>(&spec, std::move(call), static_cast<Params*>(nullptr), seq),
            boost::asio::detached);
    } else {
        rt.post([spec = &spec, call = std::make_shared<Call>(std::move(call)), seq]() mutable {
            detail::run_blocking<Fn>(*spec, *call, static_cast<Params*>(nullptr), seq);
        });
    }
}

namespace detail {

// The number of keys in "a, b, c": none for an empty text; a blank key counts as a fault.
consteval std::size_t count_keys(std::string_view keys) {
    std::size_t count = 0;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = keys.find(',', start);
        std::string_view key = keys.substr(start, end == keys.npos ? keys.npos : end - start);
        while (!key.empty() && key.front() == ' ') key.remove_prefix(1);
        while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
        if (key.empty()) {
            if (count == 0 && end == keys.npos)
                return 0;
            return static_cast<std::size_t>(-1);
        }
        ++count;
        if (end == keys.npos)
            return count;
        start = end + 1;
    }
}

template <auto Fn>
std::vector<PageArg> page_args(const CommandSpec& spec, Surface& surface) {
    using Params = typename Signature<decltype(Fn)>::Params;
    std::vector<PageArg> out;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        [[maybe_unused]] auto one = [&]<std::size_t K, class P>() {
            if constexpr (!ParamKind<P>::state && !ParamKind<P>::app) {
                std::string key = key_at(spec.keys, K);
                out.push_back({key, ts_member<std::remove_cvref_t<P>>(surface, key)});
            }
        };
        (one.template operator()<I, std::tuple_element_t<I, Params>>(), ...);
    }(std::make_index_sequence<std::tuple_size_v<Params>>());
    return out;
}

// The value the body answers with: its return type without the awaitable and the expected.
template <class R>
struct ResultValue {
    using type = R;
};
template <class T>
struct ResultValue<boost::asio::awaitable<T>> : ResultValue<T> {};
template <class T, class E>
struct ResultValue<std::expected<T, E>> {
    using type = T;
};

template <auto Fn>
std::string page_result(Surface& surface) {
    using Value = typename ResultValue<typename Signature<decltype(Fn)>::Return>::type;
    return ts_type<std::remove_cvref_t<Value>>(surface);
}

// Not constexpr: reaching it while building the table stops the compilation here.
void command_keys_do_not_match_parameters();

template <auto Fn>
consteval void check_keys(std::string_view keys) {
    constexpr std::size_t params = std::tuple_size_v<typename Signature<decltype(Fn)>::Params>;
    if (count_keys(keys) != params)
        command_keys_do_not_match_parameters();
}

}  // namespace detail

// A table entry. `keys` names every parameter of `Fn` once, in order; a wrong count fails to
// compile.
template <auto Fn>
consteval CommandSpec sync_command(std::string_view name, std::string_view keys) {
    detail::check_keys<Fn>(keys);
    return {name,
            Mode::Sync,
            keys,
            &sync_handler<Fn>,
            &detail::page_args<Fn>,
            &detail::page_result<Fn>};
}
template <auto Fn>
consteval CommandSpec async_command(std::string_view name, std::string_view keys) {
    detail::check_keys<Fn>(keys);
    return {name,
            Mode::Async,
            keys,
            &async_handler<Fn>,
            &detail::page_args<Fn>,
            &detail::page_result<Fn>};
}

}  // namespace kelmora::ipc
