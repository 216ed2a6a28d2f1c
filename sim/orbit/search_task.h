// A search written as plain sequential code that can stop wherever it needs
// a satellite's state and go on once it has one: a coroutine returning T.
// A task may await another task (it runs to its end, then its caller goes
// on); where the innermost one awaits a state it suspends with all its
// callers, and control goes back to whoever resumed it, which propagates
// one satellite at a time or many in vector lanes, and resumes it.
#ifndef ZENOTAR_SIM_ORBIT_SEARCH_TASK_H_
#define ZENOTAR_SIM_ORBIT_SEARCH_TASK_H_

#include <coroutine>
#include <exception>
#include <utility>

template <typename T>
class Task {
 public:
  struct promise_type {
    T value{};
    std::coroutine_handle<> caller = std::noop_coroutine();

    Task get_return_object() {
      return Task(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    /// At its end a task hands control straight back to the task awaiting it.
    auto final_suspend() noexcept {
      struct ToCaller {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
          return h.promise().caller;
        }
        void await_resume() noexcept {}
      };
      return ToCaller{};
    }
    void return_value(T v) { value = std::move(v); }
    void unhandled_exception() { std::terminate(); }
  };

  Task() = default;
  explicit Task(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      if (handle_)
        handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() {
    if (handle_)
      handle_.destroy();
  }

  /// Awaiting a task runs it, from its start, in place of the awaiting one.
  bool await_ready() const noexcept { return false; }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
    handle_.promise().caller = awaiting;
    return handle_;
  }
  T await_resume() { return std::move(handle_.promise().value); }

  /// For the outermost task: runs it until it first waits, or to its end.
  void start() { handle_.resume(); }
  bool done() const { return !handle_ || handle_.done(); }
  /// The value it returned, once done.
  T& result() { return handle_.promise().value; }

 private:
  std::coroutine_handle<promise_type> handle_;
};

#endif  // ZENOTAR_SIM_ORBIT_SEARCH_TASK_H_
