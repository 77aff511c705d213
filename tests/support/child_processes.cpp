#include "support/child_processes.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace testing_support {

std::vector<ChildProcess> childProcesses(pid_t parent) {
    std::vector<ChildProcess> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        // pid (name) state ppid ...; the name may hold blanks and parentheses.
        const std::size_t nameStart = stat.find('('), nameEnd = stat.rfind(')');
        if (nameStart == std::string::npos || nameEnd == std::string::npos || nameEnd < nameStart) continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(stat.c_str() + nameEnd + 1, " %c %d", &state, &ppid) != 2) continue;
        if (ppid != parent || state == 'Z') continue;
        children.push_back({std::stoi(name), stat.substr(nameStart + 1, nameEnd - nameStart - 1)});
    }
    return children;
}

}  // namespace testing_support
