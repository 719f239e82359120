#pragma once
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace gb {

// A move-only piece of work with no arguments, handed from one thread or moment to another.
// Captures of up to kInline bytes live inside the task itself, so that posting small work (a
// pointer, an id, a short string) allocates nothing; larger ones are kept on the heap. Calling
// an empty task does nothing.
class Task {
 public:
  static constexpr size_t kInline = 80;  // bytes

  Task() = default;
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Task>>>
  Task(F&& work) {  // NOLINT: converts from any callable, as std::function does
    using Fn = std::decay_t<F>;
    if constexpr (sizeof(Fn) <= kInline && alignof(Fn) <= alignof(std::max_align_t) &&
                  std::is_nothrow_move_constructible_v<Fn>) {
      ::new (static_cast<void*>(bytes_)) Fn(std::forward<F>(work));
      ops_ = &kInlineOps<Fn>;
    } else {
      *reinterpret_cast<Fn**>(bytes_) = new Fn(std::forward<F>(work));
      ops_ = &kHeapOps<Fn>;
    }
  }
  Task(Task&& o) noexcept { take(o); }
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      reset();
      take(o);
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { reset(); }

  void operator()() {
    if (ops_) ops_->call(bytes_);
  }
  explicit operator bool() const { return ops_ != nullptr; }
  void reset() {
    if (ops_) ops_->destroy(bytes_);
    ops_ = nullptr;
  }

 private:
  struct Ops {
    void (*call)(void*);
    void (*move)(void* from, void* to) noexcept;  // leaves `from` destroyed
    void (*destroy)(void*) noexcept;
  };
  template <class Fn>
  static constexpr Ops kInlineOps{
      [](void* p) { (*static_cast<Fn*>(p))(); },
      [](void* from, void* to) noexcept {
        ::new (to) Fn(std::move(*static_cast<Fn*>(from)));
        static_cast<Fn*>(from)->~Fn();
      },
      [](void* p) noexcept { static_cast<Fn*>(p)->~Fn(); }};
  template <class Fn>
  static constexpr Ops kHeapOps{
      [](void* p) { (**static_cast<Fn**>(p))(); },
      [](void* from, void* to) noexcept { *static_cast<Fn**>(to) = *static_cast<Fn**>(from); },
      [](void* p) noexcept { delete *static_cast<Fn**>(p); }};

  void take(Task& o) noexcept {
    if (!o.ops_) return;
    o.ops_->move(o.bytes_, bytes_);
    ops_ = std::exchange(o.ops_, nullptr);
  }

  alignas(std::max_align_t) unsigned char bytes_[kInline];
  const Ops* ops_ = nullptr;
};

}  // namespace gb
