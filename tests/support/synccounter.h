#pragma once
// Counts the flushes to the disk (fsync and fdatasync) of the whole program, whoever makes
// them (the program's own libraries, SQLite, Qt): the calls reach these definitions, which
// count them and pass them on to the C library's. Include it in one source file of a test or
// benchmark program only.
#include <atomic>
#include <dlfcn.h>
#include <unistd.h>

namespace qor::test {

inline std::atomic<long> &syncCallCount()
{
    static std::atomic<long> count{0};
    return count;
}

// The flushes made since the program started.
inline long SyncCalls()
{
    return syncCallCount().load();
}

} // namespace qor::test

extern "C" {

int fsync(int fd)
{
    qor::test::syncCallCount().fetch_add(1);
    using Call = int (*)(int);
    static const Call next = reinterpret_cast<Call>(::dlsym(RTLD_NEXT, "fsync"));
    return next(fd);
}

int fdatasync(int fd)
{
    qor::test::syncCallCount().fetch_add(1);
    using Call = int (*)(int);
    static const Call next = reinterpret_cast<Call>(::dlsym(RTLD_NEXT, "fdatasync"));
    return next(fd);
}

} // extern "C"
