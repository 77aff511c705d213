// The processes another has started, as /proc shows them: for tests that
// check which helper processes run and when they end.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testing_support {

struct ChildProcess {
    pid_t pid = 0;
    std::string name;  // the program's name, cut to 15 bytes as the kernel keeps it
};

// The processes whose parent is `parent` and that have not ended (those
// ended but not yet waited for are left out).
std::vector<ChildProcess> childProcesses(pid_t parent);

}  // namespace testing_support
