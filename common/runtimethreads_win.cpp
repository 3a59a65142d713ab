// The few thread primitives the C++ run-time asks of its thread library, over Windows itself.
//
// The run-time takes them from a POSIX thread library for: the guard of a function's static
// object, the lock of its emergency pool for exceptions, and the per-thread record of the
// exceptions being handled (which it would keep under the library's keys). That library weighs
// 32 KB here and imports functions that only Windows XP and Vista have (GetTickCount64,
// AddVectoredExceptionHandler), so a program linking it starts on nothing older. These use only what Windows 95 and NT 3.51 offer. The programs make
// their own threads with CreateThread, never through the library.
//
// Like the stand-ins beside it, this file is linked into each shipped program itself; should the
// library be needed after all, the link fails on the doubled definitions.
#include <windows.h>

#include <cstdint>
#include <cxxabi.h>

namespace {

// Runs `action` once for all threads: 0 not yet, 1 running, 2 done. Others wait for the first.
void RunOnce(volatile LONG* state, void (*action)()) {
  if (*state == 2) return;
  if (InterlockedCompareExchange(state, 1, 0) == 0) {
    action();
    InterlockedExchange(state, 2);
    return;
  }
  while (*state != 2) Sleep(0);
}

// Statics are constructed under one lock for the whole program. A critical section lets the
// constructor of one static construct others on the same thread.
CRITICAL_SECTION staticsLock;
volatile LONG staticsLockState = 0;

void InitStaticsLock() { InitializeCriticalSection(&staticsLock); }

}  // namespace

extern "C" {

// The type and layout of these are the thread library's, as the run-time was compiled against.
typedef long pthread_once_t;
typedef std::intptr_t pthread_mutex_t;  // statically set to -1, or 0 by pthread_mutex_init
typedef unsigned pthread_mutexattr_t;

int pthread_once(pthread_once_t* once, void (*action)()) {
  static_assert(sizeof(pthread_once_t) == sizeof(LONG));
  RunOnce(reinterpret_cast<volatile LONG*>(once), action);
  return 0;
}

// The run-time holds these locks for a few instructions only (a list of memory blocks), so a lock that yields its time slice while taken is enough. 1 is taken; 0 and the
// static initialiser -1 are free.
int pthread_mutex_init(pthread_mutex_t* mutex, const pthread_mutexattr_t*) {
  *mutex = 0;
  return 0;
}

int pthread_mutex_destroy(pthread_mutex_t*) { return 0; }

int pthread_mutex_lock(pthread_mutex_t* mutex) {
  auto* cell = reinterpret_cast<void* volatile*>(mutex);
  for (;;) {
    void* seen = *cell;
    if (seen != reinterpret_cast<void*>(1) &&
        InterlockedCompareExchangePointer(cell, reinterpret_cast<void*>(1), seen) == seen)
      return 0;
    Sleep(0);
  }
}

int pthread_mutex_unlock(pthread_mutex_t* mutex) {
  InterlockedExchangePointer(reinterpret_cast<void* volatile*>(mutex), nullptr);
  return 0;
}

}  // extern "C"

namespace __cxxabiv1 {

// The per-thread record of the exceptions being thrown and handled, laid out as the run-time was
// compiled with it. It lives in the program's own thread-local data, which Windows gives every
// thread, zeroed, from its start to its end (Windows 95 and NT 3.51 alike); the run-time's own
// would keep it through emulated thread-local storage (1 KB more) and the library's keys.
struct __cxa_eh_globals {
  void* caughtExceptions;
  unsigned int uncaughtExceptions;
};

namespace {

// The C run-time's thread-local data directory: the index that Windows gives the program's data,
// and the first byte of that data.
extern "C" ULONG _tls_index;
extern "C" char _tls_start;

__attribute__((section(".tls$OB"))) __cxa_eh_globals threadExceptions = {nullptr, 0};

// The thread's array of thread-local data blocks, one per module: the 12th pointer of its thread
// environment block, on 32-bit and 64-bit Windows alike.
char** ThreadLocalBlocks() {
  char** blocks;
#ifdef _WIN64
  __asm__("movq %%gs:0x58, %0" : "=r"(blocks));
#else
  __asm__("movl %%fs:0x2c, %0" : "=r"(blocks));
#endif
  return blocks;
}

}  // namespace

extern "C" __cxa_eh_globals* __cxa_get_globals_fast() noexcept {
  char** blocks = ThreadLocalBlocks();
  const auto offset = reinterpret_cast<char*>(&threadExceptions) - &_tls_start;
  return reinterpret_cast<__cxa_eh_globals*>(blocks[_tls_index] + offset);
}

extern "C" __cxa_eh_globals* __cxa_get_globals() noexcept { return __cxa_get_globals_fast(); }

// The first byte of a guard says that its static is constructed; the compiler's code reads it
// before it calls these.
extern "C" int __cxa_guard_acquire(__guard* guard) {
  auto* done = reinterpret_cast<volatile char*>(guard);
  if (*done) return 0;
  RunOnce(&staticsLockState, InitStaticsLock);
  EnterCriticalSection(&staticsLock);
  if (*done) {
    LeaveCriticalSection(&staticsLock);
    return 0;
  }
  return 1;  // construct it, still holding the lock
}

extern "C" void __cxa_guard_release(__guard* guard) noexcept {
  MemoryBarrier();
  *reinterpret_cast<volatile char*>(guard) = 1;
  LeaveCriticalSection(&staticsLock);
}

extern "C" void __cxa_guard_abort(__guard*) noexcept { LeaveCriticalSection(&staticsLock); }

}  // namespace __cxxabiv1
