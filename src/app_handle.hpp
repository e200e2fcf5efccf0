#pragma once
// The handle that commands, loops and calls hold on the running shell, and the managed states it
// keeps: one shared object per type, registered at start-up with `manage` and handed to every
// command that declares a `const T&` parameter of a type marked with ManagedState. This header is
// kept light (no shell, ipc or toolkit header) so that the call model and the command headers can
// name the handle without pulling the shell in; what the shell itself offers is in shell/shell.hpp.
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

namespace kelmora {

class Runtime;

namespace shell {
class Shell;
}

// Specialise as true_type beside the declaration of each type that is managed state, so that the
// call model hands it to the commands that take it.
template <class T>
struct ManagedState : std::false_type {};

// The managed states, looked up by type.
class ManagedStates {
  public:
    // Adds a state; false (and nothing changes) when one of that type is already there.
    template <class T>
    bool manage(std::shared_ptr<T> state) {
        std::lock_guard lock(mutex_);
        return states_.emplace(std::type_index(typeid(T)), std::move(state)).second;
    }
    template <class T>
    std::shared_ptr<T> get() const {
        std::lock_guard lock(mutex_);
        auto it = states_.find(std::type_index(typeid(T)));
        if (it == states_.end())
            return nullptr;
        return std::static_pointer_cast<T>(it->second);
    }

  private:
    mutable std::mutex mutex_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

// Cheap to copy; keeps the shell alive.
class AppHandle {
  public:
    AppHandle() = default;
    explicit AppHandle(std::shared_ptr<shell::Shell> shell) : shell_(std::move(shell)) {}
    shell::Shell* operator->() const { return shell_.get(); }
    shell::Shell& operator*() const { return *shell_; }
    explicit operator bool() const { return static_cast<bool>(shell_); }

    Runtime& runtime() const;
    ManagedStates& states() const;
    template <class T>
    std::shared_ptr<T> state() const {
        return states().get<T>();
    }
    // Sends an event to every window and every backend listener. The payload is JSON text.
    void emit(std::string_view event, std::string_view payload_json) const;
    // As emit, the payload made when the event leaves for the page (Shell::emit_made).
    void emit_made(std::string_view event, std::function<std::string()> make_payload) const;

    // For callbacks the shell itself holds (they must not keep it alive).
    std::weak_ptr<shell::Shell> weak() const { return shell_; }

  private:
    std::shared_ptr<shell::Shell> shell_;
};

}  // namespace kelmora
