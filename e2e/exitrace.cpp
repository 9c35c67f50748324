// Preloaded into the program by valgrind_session_qt_exit_race: forces, on any machine, the order
// of events at exit that a loaded one may give by chance. QtDBus's connection manager thread is
// slow to finish exiting (a thread_local of its own sleeps as the thread ends, before its
// thread-specific-data destructors run), and the main thread pauses right after QtCore's exit
// handler has deleted its thread-data key. The manager thread's data is then never released, and
// valgrind finds it lost at exit: valgrind.supp must silence exactly that, and nothing else.
#include <dlfcn.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstring>

namespace {

struct SlowThreadExit {
    ~SlowThreadExit() { usleep(300 * 1000); }
};

template <typename F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// QThread names each thread it starts through prctl, from the thread itself: the manager's name
// is its class name.
extern "C" int prctl(int option, ...) {
    va_list args;
    va_start(args, option);
    unsigned long a[4];
    for (auto& arg : a) arg = va_arg(args, unsigned long);
    va_end(args);
    if (option == PR_SET_NAME &&
        std::strcmp(reinterpret_cast<const char*>(a[0]), "QDBusConnectionManager") == 0) {
        thread_local SlowThreadExit slow;
        (void)&slow;
    }
    static const auto real = Next<int (*)(int, ...)>("prctl");
    return real(option, a[0], a[1], a[2], a[3]);
}

extern "C" int pthread_key_delete(pthread_key_t key) {
    static const auto real = Next<int (*)(pthread_key_t)>("pthread_key_delete");
    const int result = real(key);
    usleep(1000 * 1000);
    return result;
}
