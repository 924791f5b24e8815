// Preloaded beside libfaketime: refuses it the semaphore it would create as
// /dev/shm/sem.faketime_sem_<pid> (with faketime_shm_<pid>) in every process
// it starts in, so that it runs without one, as on a system without
// semaphores. Those files stay behind after every exec and every kill, and
// a later process that gets the same pid fails on them ("shm_open failed:
// File exists"). The tests use no setting that shares state between
// processes (FAKETIME_SHARED, ticks counted across processes).
#include <dlfcn.h>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>

extern "C" sem_t* sem_open(const char* name, int flags, ...) {
    static const char faketime_prefix[] = "/faketime_sem_";
    if ((flags & O_CREAT) != 0 && strncmp(name, faketime_prefix, sizeof faketime_prefix - 1) == 0) {
        errno = ENOSYS;
        return SEM_FAILED;
    }
    using Real = sem_t* (*)(const char*, int, ...);
    Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "sem_open"));
    if (real == nullptr) {
        errno = ENOSYS;
        return SEM_FAILED;
    }
    if ((flags & O_CREAT) == 0) return real(name, flags);
    va_list more;
    va_start(more, flags);
    mode_t mode = static_cast<mode_t>(va_arg(more, unsigned int));
    unsigned int value = va_arg(more, unsigned int);
    va_end(more);
    return real(name, flags, mode, value);
}
