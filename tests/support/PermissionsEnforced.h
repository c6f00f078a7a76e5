#pragma once

namespace tikora::test {

// While it lives, file permissions bind the calling thread even when the tests run as root, who
// otherwise reads and writes whatever the permissions say: it takes the capabilities that
// override them out of the thread's effective set, and puts them back at the end. Everything
// the test then does on this thread meets the permissions an ordinary user meets.
class PermissionsEnforced
{
public:
    PermissionsEnforced();
    ~PermissionsEnforced();
    PermissionsEnforced(const PermissionsEnforced &) = delete;
    PermissionsEnforced &operator=(const PermissionsEnforced &) = delete;

private:
    bool m_dropped = false;
};

} // namespace tikora::test
