#pragma once
// Help pages, usage lines and usage-error reports rendered from a
// command-line definition. A chain lists the commands from the root down to
// the one concerned (the root first).
#include <string>
#include <string_view>
#include <vector>

#include "bin/cli_tree.h"

namespace fenx {

using CommandChain = std::vector<const CommandDef*>;

// The chain for a list of command names below the root; stops at the first
// name the tree does not have.
CommandChain resolve_chain(const CommandDef& root, const std::vector<std::string>& names);

// "fenx classify [OPTIONS] [PATHS]..."
std::string usage_line(const CommandChain& chain);

// How an argument is named in messages: "--kind <KIND>", "--compact", "<MANIFEST>".
std::string display_name(const ArgDef& arg);

// True when the command has a text that only the long page shows.
bool has_long_help(const CommandDef& command);

// The command's help page; a long page is asked for with --help and shown
// only when the command has long texts.
std::string render_help(const CommandChain& chain, bool long_page);

// The page of the built-in `help` subcommand of the last command in the chain.
std::string render_help_subcommand_page(const CommandChain& chain);

// "error: {message}", an optional tip, the usage line and the pointer to --help.
std::string render_usage_error(const CommandChain& chain, std::string_view message,
                               std::string_view tip = {});

// Names shared by the renderer and the parser for the built-in entries.
inline constexpr std::string_view kHelpCommandName = "help";
inline constexpr std::string_view kHelpCommandAbout =
    "Print this message or the help of the given subcommand(s)";

}  // namespace fenx
