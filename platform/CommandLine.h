// The command-line manners every program of ours shares, on top of CLI11:
// -h/--help and --version, "--name=value" as well as "--name value", a
// one-line reason for a bad argument on standard error, and one exit code
// for every usage error.
//
// Threads: the entry point's thread, before any other starts.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

namespace platform::cli {

// The exit code of a usage error, the same for every program.
constexpr int kUsageExit = 2;

// The program's name and version line, "name 2.5.0.1", the version read from
// the program's own version note.
std::string versionLine(const std::string& programName);

// Adds --version (and keeps CLI11's -h/--help) to an app named after the
// program; the footer is printed after the options in --help.
void prepare(CLI::App& app, const std::string& footer = {});

// Parses the arguments. nullopt: go on. Otherwise the program ends with the
// value: 0 after --help or --version (printed to standard output), and
// kUsageExit after a bad argument, whose reason and a pointer to --help go
// to standard error as two short lines.
std::optional<int> parse(CLI::App& app, int argc, char** argv);

// Runs a program's body. An exception that escapes it ends the program with
// a one-line reason on standard error ("name: what") and exit code 1, not
// with an abort.
int runGuarded(const char* programName, int (*body)(int argc, char** argv), int argc, char** argv);

}  // namespace platform::cli
