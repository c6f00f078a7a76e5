#pragma once

#include <QtGlobal>

namespace tikora::test {

// How often this process's pool threads ("Thread (pooled)": Qt's painting threads among them)
// have been switched to and from so far (voluntary and involuntary, from /proc), summed over the
// threads alive now. Their difference across some painting counts the threads it woke: a thread
// that began meanwhile counts whole.
qint64 poolThreadSwitches();

} // namespace tikora::test
