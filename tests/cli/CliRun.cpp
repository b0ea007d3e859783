// SPDX-License-Identifier: MIT
#include "CliRun.h"

#include <sstream>

#include <nlohmann/json.hpp>

#ifndef _WIN32
#include <unistd.h>

#include "Processes.h"
#endif

fixtures::ProgramResult RunCli(const std::vector<std::string>& args, fixtures::ProgramRun run)
{
    run.environment.push_back("LC_ALL=C.UTF-8");
    // An `argv` set beforehand, as by RunUnprivileged, is kept, and `args` follow it.
    if (run.argv.empty())
        run.argv = {QUORVANE_CLI_PATH};
    run.argv.insert(run.argv.end(), args.begin(), args.end());
    return fixtures::RunProgram(run);
}

#ifndef _WIN32
bool IsRoot()
{
    // The effective user decides file access, not the real one.
    return ::geteuid() == 0;
}

void RunUnprivileged(const std::string& folder, fixtures::ProgramRun& run, std::string& why)
{
    if (!IsRoot())
        return;
    const std::string program = fixtures::CopyForNobody(QUORVANE_CLI_PATH, folder, why);
    // Without a copy `run` stays as it was, so a caller that ignores `why` would run the program
    // as root.
    if (program.empty())
        return;
    run.argv = {program};
    run.asNobody = true;
}
#endif

std::string WithLf(std::string text)
{
    std::string::size_type at = 0;
    // The search resumes where the "\r" was, so "\r\r\n" loses one "\r" and ends as "\r\n".
    while ((at = text.find("\r\n", at)) != std::string::npos)
        text.erase(at, 1);
    return text;
}

std::vector<std::string> JsonPaths(const std::string& lines)
{
    std::vector<std::string> paths;
    std::istringstream in(lines);
    // A blank line, bad JSON or an object without a "path" string throws instead of being skipped.
    for (std::string line; std::getline(in, line);)
        paths.push_back(nlohmann::json::parse(line).at("path").get<std::string>());
    return paths;
}
