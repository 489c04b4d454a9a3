#pragma once
// Command lines, as typed at a prompt or kept in a script: a POSIX shell's,
// PowerShell's and the Windows command processor's. Their lines begin with
// a program's name and go on with its options, paths and operators, which
// the code score does not count: "git push -u origin main", "find . -name
// '*.log' | xargs rm", "Get-ChildItem -Path C:\Logs -Recurse", "@echo off".
#include <string_view>

namespace fenx {

// Called with a trimmed text: every line of it (continued lines and a
// script's comments and block words aside) is a command, or, where lines
// begin with a prompt, every prompted line is one and the others are what
// the commands printed.
bool is_command_lines(std::string_view trimmed);

}  // namespace fenx
