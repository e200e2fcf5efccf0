#pragma once
// An owning reference to a GObject (GTK, GDK, GIO, WebKit, JavaScriptCore, libnotify objects):
// copies take a reference, the last one drops it.
#include <glib-object.h>

#include <utility>

namespace kelmora::shell {

template <class T>
class GObjectRef {
  public:
    GObjectRef() = default;
    // Takes over a reference the caller owns (what a *_new function returns).
    explicit GObjectRef(T* owned) : p_(owned) {}
    // Takes a reference of its own to an object someone else owns.
    static GObjectRef share(T* borrowed) {
        if (borrowed)
            g_object_ref(borrowed);
        return GObjectRef(borrowed);
    }
    GObjectRef(const GObjectRef& other) : p_(other.p_) {
        if (p_)
            g_object_ref(p_);
    }
    GObjectRef(GObjectRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    GObjectRef& operator=(GObjectRef other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~GObjectRef() {
        if (p_)
            g_object_unref(p_);
    }

    T* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

  private:
    T* p_ = nullptr;
};

}  // namespace kelmora::shell
