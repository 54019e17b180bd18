#pragma once
// A look at the files the program is asked to write before it writes any of them: whether each
// could be written, and whether two names are one file. Nothing here creates a file, opens one
// for writing or changes one.
#include <string>

namespace hydral {

// Whether the file at path could be opened for writing: it is there and may be written (and is
// not a folder), or the folder it would be made in is there and may be written. On failure,
// error is "cannot write WHAT 'PATH': cause" (what names the file for the user).
bool checkWritable(const std::string& path, const std::string& what, std::string& error);

// What a name stands for, to tell two names of one file: a plain file by its device and inode,
// a name with nothing there yet by its absolute path with the links of its folders resolved.
// Empty for what is not a plain file (a terminal, a pipe, /dev/null), which several outputs may
// share. "-" stands for standard input.
std::string fileIdentity(const std::string& path);

}  // namespace hydral
