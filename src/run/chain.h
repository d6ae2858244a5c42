// CHAIN: handing the working directory and the whole screen to another program of this
// runtime, and taking them over at start-up.
//
// The sender writes a hand-over file named "chain" + three digits + ".tmp" in the temporary
// directory and starts the next program with the marker and that file name as its last
// argument; the main module of every program calls chain_receive before its first
// statement, which restores the screen and directory from the file, deletes it and takes
// the marker off the command line.
#pragma once
#include <string>

struct RtString;  // strings/strings.h

// The 20-character marker that precedes the 12-character hand-over file name.
constexpr const char* CHAIN_MARKER = "(unique-tag:=/@*$+-)";

// True when the command line ends in the marker and a hand-over file name
// ("chain" + three characters + ".tmp").
bool chain_marker_present(const std::string& command);

// The start-up check. Without the marker (as a program is normally started) it changes
// nothing. With it, the marker always comes off the command line; a hand-over file that
// is missing or refused raises its error for the first statement check and leaves the
// screen and directory as they are (and the file in place).
void chain_receive();

// CHAIN program$: the program is found as a path when it names a directory, otherwise in
// the working directory and then in this program's own directory ("\" counts as "/").
// Writes the hand-over file, closes every file and replaces this process with the
// program. Returns only on failure: 53 no such program, 75 the hand-over file or the
// start failed (the file is removed again).
void chain_send(const RtString* program);

// Where the hand-over file of a given 12-character name lives.
std::string chain_file_path(const std::string& file_name);
