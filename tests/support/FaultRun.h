#pragma once

#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TestPaths.h"

namespace vestrel::test {

// vestrel-cli run with args in cwd, with faults (VESTREL_SHIM_... settings
// of support/FaultShim.c) put in through LD_PRELOAD when given.
inline ProgramRun runCliWithFaults(const std::vector<std::string>& args,
                                   const std::string& faults, const std::string& cwd) {
    std::string command;
#ifndef _WIN32
    if (!faults.empty())
        command = "LD_PRELOAD=" + shellQuoted(VESTREL_FAULT_SHIM_PATH) +
                  " ASAN_OPTIONS=verify_asan_link_order=0 " + faults + " ";
#endif
    command += "exec " + shellQuoted(cliProgram());
    for (const std::string& a : args) command += " " + shellQuoted(a);
    return runCommand(command, cwd);
}

}  // namespace vestrel::test
