// Linked into every test program of the ThreadSanitizer build.
//
// Qt starts child processes with clone(CLONE_VM | CLONE_VFORK) when the kernel has pidfds: the
// child runs on the parent's memory and thread state until it calls exec, and the sanitizer's
// bookkeeping for the calling thread comes out of it broken (its later locking is no longer
// seen, so every value handed over under a mutex afterwards is reported as a race). Refusing
// waitid(P_PIDFD), which is how Qt detects pidfds, makes it start children with plain fork(),
// which the sanitizer follows. The filter is inherited by the children, which do not use it.
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

namespace {

constexpr unsigned kPidfdIdType = 3; // P_PIDFD, not in glibc's headers yet

bool refusePidfdWaits() {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_waitid, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kPidfdIdType, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0)
        return true;
    // Without CAP_SYS_ADMIN a filter needs no_new_privs first.
    return errno == EACCES && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Before main, so before Qt first looks for pidfds.
const bool installed = [] {
    if (!refusePidfdWaits())
        std::perror("cannot make Qt start child processes with fork()");
    return true;
}();

} // namespace
