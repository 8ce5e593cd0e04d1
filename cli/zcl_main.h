#pragma once
// The front end's entry: scans the command line, runs one run mode and ends the process.
int zclMain(int argc, char** argv);
