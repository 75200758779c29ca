#include "priority.h"

#include <SDL.h>

#include <thread>
#ifdef __linux__
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace pc::sdl {

void raiseThisThread(bool forSound) {
    const SDL_ThreadPriority how =
        forSound ? SDL_THREAD_PRIORITY_TIME_CRITICAL : SDL_THREAD_PRIORITY_HIGH;
#ifdef __linux__
    // RealtimeKit answers over D-Bus: another thread asks it for this one.
    const auto thread = static_cast<Sint64>(syscall(SYS_gettid));
    std::thread([thread, how] {
        SDL_LinuxSetThreadPriorityAndPolicy(thread, how, SCHED_OTHER);
    }).detach();
#else
    SDL_SetThreadPriority(how);
#endif
}

} // namespace pc::sdl
