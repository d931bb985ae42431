// Tests that start their own binary again as a whole program (a probe): the
// child reports "key=value" lines on its standard output.
#pragma once

#include <cstdio>
#include <map>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

// This test binary's own path; empty when it cannot be read.
inline std::string SelfPath()
{
    char self[4096] = {};
    return readlink("/proc/self/exe", self, sizeof self - 1) > 0 ? std::string(self) : std::string();
}

// Runs the shell command and collects its "key=value" lines (a key given
// again appends to its value); "status" holds the exit code, or 128 + the
// signal that ended it.
inline std::map<std::string, std::string> RunProbeCommand(const std::string& command)
{
    std::map<std::string, std::string> report;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return report;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe))
    {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        const size_t eq = text.find('=');
        if (eq != std::string::npos)
            report[text.substr(0, eq)] += text.substr(eq + 1);
    }
    const int status = pclose(pipe);
    report["status"] =
        std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1);
    return report;
}
