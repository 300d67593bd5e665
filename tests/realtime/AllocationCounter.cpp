// Replaces the C allocation functions and the mutex entry points for this test
// binary, counting the calls made by a thread while it is being watched.

#include "AllocationCounter.h"

#include <dlfcn.h>
#include <pthread.h>

// Each replacement forwards to these glibc entry points rather than to malloc, free and the others
// by name, because a call by name would land in the replacement again and recurse.
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);
}

namespace
{
// Both are per thread, so only the thread that holds a watch counts anything; calls made on other
// threads at the same time pass through uncounted.
thread_local bool watching = false;
thread_local RealtimeCounts counts;

void countAllocation() noexcept
{
    if (watching)
        ++counts.allocations;
}
} // namespace

// Taking and releasing warmUp makes the first call into each replaced lock function here, so their
// one-time dlsym lookup and function-local static initialisation finish before counting starts.
// warmUp is unlocked when trylock runs, so the unlock after it only keeps the mutex balanced.
ScopedRealtimeWatch::ScopedRealtimeWatch()
{
    // Resolve the real lock functions now, outside the watched section.
    static pthread_mutex_t warmUp = PTHREAD_MUTEX_INITIALIZER;
    pthread_mutex_lock (&warmUp);
    pthread_mutex_unlock (&warmUp);
    if (pthread_mutex_trylock (&warmUp) == 0)
        pthread_mutex_unlock (&warmUp);

    // The counts are reset before watching is switched on, so nothing from an earlier watch on
    // this thread is carried over.
    counts = {};
    watching = true;
}

ScopedRealtimeWatch::~ScopedRealtimeWatch()
{
    // The counts are left in place after the watch ends; the next watch on this thread resets
    // them.
    watching = false;
}

RealtimeCounts ScopedRealtimeWatch::counted() const
{
    return counts;
}

extern "C"
{
void* malloc (size_t size)
{
    countAllocation();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    countAllocation();
    return __libc_calloc (count, size);
}

// Each call counts as one allocation, whatever the pointer and size are.
void* realloc (void* pointer, size_t size)
{
    countAllocation();
    return __libc_realloc (pointer, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    countAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    countAllocation();
    *result = __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : 12;
}

// Freeing a null pointer is not counted.
void free (void* pointer)
{
    if (watching && pointer != nullptr)
        ++counts.frees;
    __libc_free (pointer);
}

// RTLD_NEXT finds the next definition of the symbol after this binary. The pointer is looked up
// once, on the first call.
int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    using Lock = int (*) (pthread_mutex_t*);
    static const auto real = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
    if (watching)
        ++counts.locks;
    return real (mutex);
}

// Every attempt counts as a lock, whether or not it gets the mutex.
int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    using Lock = int (*) (pthread_mutex_t*);
    static const auto real = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_trylock"));
    if (watching)
        ++counts.locks;
    return real (mutex);
}
}
