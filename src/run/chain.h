// The hand-over from a chaining program, checked once by the main module before its first
// statement: a command line that ends in the hand-over marker names the file that carries
// the working directory and the screen of the program that chained to this one.
#pragma once
#include <string>

// The 20-character marker that precedes the 12-character hand-over file name.
constexpr const char* CHAIN_MARKER = "(unique-tag:=/@*$+-)";

// True when the command line ends in the marker and a hand-over file name
// ("chain" + three digits + ".tmp").
bool chain_marker_present(const std::string& command);

// The start-up check. Started without the marker (as a program normally is) it changes
// nothing. With it, the marker is removed from the command line; restoring the screen and
// directory from the file needs the file statements, which this runtime does not have yet,
// so that case raises "Feature unavailable" (73) for the first statement check.
void chain_receive();
