// Runs the run-time corners that the shipped programs replace with their own stand-ins through
// their paces in several threads at once, and ends with 0 when all went as the language says;
// otherwise it names what failed and ends with 1. With the argument "uncaught", it ends through
// an exception that nothing catches instead.
#include <windows.h>

#include <cstdio>
#include <cxxabi.h>
#include <exception>
#include <string>
#include <typeinfo>

namespace {

bool failed = false;

void Check(bool condition, const char* what, int thread) {
  if (condition) return;
  std::printf("thread %d: %s\n", thread, what);
  failed = true;
}

// Both threads are inside a handler at the same time: each waits here for the other.
HANDLE inHandler[2];

struct Thrown {
  int thread;
};

struct Uncaught : std::exception {
  const char* what() const noexcept override { return "nobody catches this"; }
};

// Larger than any reserve an allocator might keep for exceptions.
struct LargeThrown {
  char bytes[4000];
};

// Counts the exceptions in flight as its destructor sees them during unwinding.
struct UnwindWitness {
  int* seen;
  ~UnwindWitness() { *seen = std::uncaught_exceptions(); }
};

// Built once by whichever thread comes first, slowly, while the other waits for it.
int ConstructionCount = 0;
struct Slow {
  Slow() {
    Sleep(100);
    ++ConstructionCount;
  }
};

Slow& Shared() {
  static Slow slow;
  return slow;
}

DWORD WINAPI Exercise(void* parameter) {
  const int thread = static_cast<int>(reinterpret_cast<INT_PTR>(parameter));
  Shared();
  int inFlight = -1;
  try {
    UnwindWitness witness{&inFlight};
    throw Thrown{thread};
  } catch (const Thrown& outer) {
    Check(inFlight == 1, "one exception in flight while unwinding", thread);
    Check(std::uncaught_exceptions() == 0, "none in flight inside the handler", thread);
    Check(abi::__cxa_current_exception_type() == &typeid(Thrown), "the handled exception's type", thread);
    SetEvent(inHandler[thread]);
    WaitForSingleObject(inHandler[1 - thread], 10000);
    // A second exception handled inside the first, then the first thrown again: each thread
    // must find its own, though the other thread is inside its handlers at the same time.
    try {
      throw std::string("inner");
    } catch (const std::string& inner) {
      Check(inner == "inner", "the inner exception", thread);
    }
    try {
      throw;
    } catch (const Thrown& again) {
      Check(&again == &outer && again.thread == thread, "the rethrown exception is the thread's own", thread);
    }
  }
  Check(std::current_exception() == nullptr, "no exception left once handled", thread);

  // Kept past its handler and thrown again from there, as a std::exception_ptr does.
  std::exception_ptr kept;
  try {
    LargeThrown large;
    for (char& byte : large.bytes) byte = static_cast<char>('a' + thread);
    throw large;
  } catch (...) {
    kept = std::current_exception();
  }
  try {
    std::rethrow_exception(kept);
  } catch (const LargeThrown& again) {
    Check(again.bytes[0] == 'a' + thread && again.bytes[3999] == 'a' + thread, "the kept exception", thread);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Asked to, throws an exception that nothing catches: the program must end through its
  // terminate handler, which names the exception.
  if (argc > 1 && std::string(argv[1]) == "uncaught") throw Uncaught();

  HANDLE threads[2];
  for (int i = 0; i < 2; ++i) inHandler[i] = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  for (int i = 0; i < 2; ++i)
    threads[i] = CreateThread(nullptr, 0, Exercise, reinterpret_cast<void*>(static_cast<INT_PTR>(i)), 0, nullptr);
  WaitForMultipleObjects(2, threads, TRUE, 20000);
  Check(ConstructionCount == 1, "the static is constructed once", -1);
  std::puts(failed ? "failed" : "passed");
  return failed ? 1 : 0;
}
