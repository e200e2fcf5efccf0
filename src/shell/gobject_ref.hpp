#pragma once
// Owners of what GLib hands over: a reference to a GObject (GTK, GDK, GIO, WebKit,
// JavaScriptCore, libnotify objects), whose copies take a reference and the last one drops it;
// a string to free with g_free; an error to free with g_error_free.
#include <glib-object.h>

#include <memory>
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

struct GFree {
    void operator()(gpointer p) const { g_free(p); }
};
struct GErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

}  // namespace kelmora::shell
