#pragma once
// Commands of velmar-sim that live in files of their own, and the shared ways to end them.
#include <string>
#include <vector>

#include "sim/sim_host.h"

int SimToolFail(const std::string& message);   // "velmar-sim: ..." on stderr, status 1
int SimToolUsage(const std::string& message);  // the same with a pointer to --help, status 2

int TokenSignCommand(sim::SimHost& host, const std::vector<std::string>& args);
