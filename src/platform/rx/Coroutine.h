#pragma once
// The coroutine types, from <coroutine> or, where the standard library has none yet (libc++ 13,
// the browser build's), from the Coroutines TS header that the compiler understands just as well.
#if __has_include(<coroutine>)
#include <coroutine>
namespace gb::co {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace gb::co
#else
#include <experimental/coroutine>
namespace gb::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace gb::co
#endif
