#include "support/PermissionsEnforced.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>

namespace tikora::test {

namespace {

// The capabilities that let a process past file permissions.
constexpr unsigned overrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// The thread's capability sets (the first 32 capabilities are the ones that matter here).
struct Capabilities
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
};

bool read(Capabilities &caps)
{
    return ::syscall(SYS_capget, &caps.header, caps.data) == 0;
}

bool write(Capabilities &caps)
{
    return ::syscall(SYS_capset, &caps.header, caps.data) == 0;
}

} // namespace

PermissionsEnforced::PermissionsEnforced()
{
    Capabilities caps;
    if (!read(caps) || !(caps.data[0].effective & overrides))
        return; // an ordinary user already
    caps.data[0].effective &= ~overrides;
    m_dropped = write(caps);
    if (!m_dropped)
        std::perror("PermissionsEnforced: capset");
}

PermissionsEnforced::~PermissionsEnforced()
{
    if (!m_dropped)
        return;
    Capabilities caps;
    // The permitted set still holds them, so the thread may take them back.
    if (read(caps)) {
        caps.data[0].effective |= overrides & caps.data[0].permitted;
        write(caps);
    }
}

} // namespace tikora::test
