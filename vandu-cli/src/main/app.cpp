#include "main/app.h"

#include <signal.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <iterator>
#include <new>
#include <nlohmann/json.hpp>

#include "app/output.h"
#include "cli/command_table.h"
#include "commands/commands.h"
#include "platform/process_heap.h"
#include "platform/std_streams.h"
#include "util/terminal_text.h"
#include "vault/vault_db.h"

namespace vandu {
namespace {

using Args = const cli::ParsedArgs&;
using Ctx = const RunContext&;
using Handler = Status (*)(Args, Ctx);

struct DispatchRow {
  cli::CommandId id;
  Handler handler;
};

using cli::CommandId;

// In command-table order, one row for every command: checked below.
constexpr DispatchRow kDispatch[] = {
    {CommandId::Status, [](Args, Ctx ctx) { return cmd_status(ctx); }},
    {CommandId::Where, [](Args, Ctx ctx) { return cmd_where(ctx); }},
    {CommandId::Skill, [](Args a, Ctx ctx) { return cmd_skill(skill_args_from(a), ctx); }},
    {CommandId::Search, [](Args a, Ctx ctx) { return cmd_search(search_args_from(a), ctx); }},
    {CommandId::Get, [](Args a, Ctx ctx) { return cmd_get(get_args_from(a), ctx); }},
    {CommandId::List, [](Args a, Ctx ctx) { return cmd_list(list_args_from(a), ctx); }},
    {CommandId::Export, [](Args a, Ctx ctx) { return cmd_export(export_args_from(a), ctx); }},
    {CommandId::Tags, [](Args, Ctx ctx) { return cmd_tags(ctx); }},
    {CommandId::Add, [](Args a, Ctx ctx) { return cmd_add(add_args_from(a), ctx); }},
    {CommandId::Tag, [](Args a, Ctx ctx) { return cmd_tag(tag_args_from(a), ctx); }},
    {CommandId::Edit, [](Args a, Ctx ctx) { return cmd_edit(edit_args_from(a), ctx); }},
    {CommandId::Promote, [](Args a, Ctx ctx) { return cmd_promote(uid_arg_from(a), ctx, true); }},
    {CommandId::Unpromote, [](Args a, Ctx ctx) { return cmd_promote(uid_arg_from(a), ctx, false); }},
    {CommandId::Copy, [](Args a, Ctx ctx) { return cmd_copy(uid_arg_from(a), ctx); }},
    {CommandId::Import, [](Args a, Ctx ctx) { return cmd_import(import_args_from(a), ctx); }},
    {CommandId::Rm, [](Args a, Ctx ctx) { return cmd_rm(rm_args_from(a), ctx); }},
    {CommandId::TagRm, [](Args a, Ctx ctx) { return cmd_tag_rm(tag_rm_args_from(a), ctx); }},
    {CommandId::Purge, [](Args a, Ctx ctx) { return cmd_purge(purge_args_from(a), ctx); }},
    {CommandId::Completions, [](Args a, Ctx ctx) { return cmd_completions(shell_from(a), ctx); }},
};

constexpr bool rows_in_command_order() {
  for (std::size_t i = 0; i < std::size(kDispatch); ++i)
    if (static_cast<std::size_t>(kDispatch[i].id) != i) return false;
  return std::size(kDispatch) == cli::kCommandCount;
}
static_assert(rows_in_command_order(), "one dispatch row for every command, in command-table order");

Status dispatch(const cli::ParsedCli& parsed, const RunContext& ctx) {
  return kDispatch[static_cast<std::size_t>(parsed.command)].handler(parsed.args, ctx);
}

}  // namespace

OutputMode choose_output_mode(const cli::GlobalArgs& globals) {
  if (globals.quiet) return OutputMode::Quiet;
  if (globals.ndjson) return OutputMode::Ndjson;
  if (globals.json) return OutputMode::Json;
  return OutputMode::Human;
}

std::string error_report(const Error& error, OutputMode mode) {
  // One line: a line feed or tab inside a uid, a path or a stored name the
  // message quotes is shown like any other control character.
  if (!is_json_mode(mode)) return "error: " + terminal_safe(error.display()) + "\n";
  nlohmann::ordered_json body;
  body["code"] = error.exit_status();
  body["message"] = error.display();
  nlohmann::ordered_json report;
  report["error"] = std::move(body);
  return report.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

namespace {

int run_command_line(const std::vector<std::string>& words) {
  cli::ParseOutcome outcome = cli::parse_command_line(words);
  if (const auto* early = std::get_if<cli::ParseExit>(&outcome)) {
    // A usage error under --json or --ndjson is the same JSON error object as any other error.
    const OutputMode asked = choose_output_mode(cli::requested_globals(words));
    if (!early->message.empty() && is_json_mode(asked)) {
      write_stderr(error_report(exit_error(early->status, early->message), asked)).ok();
      return early->status;
    }
    // Help and the version are answers too: under --json, one JSON object.
    if (early->to_stdout && is_json_mode(asked)) {
      const nlohmann::json answer =
          early->version ? nlohmann::json{{"name", cli::kProgramName}, {"version", cli::kProgramVersion}}
                         : nlohmann::json{{"help", early->text}};
      if (print_json(asked, answer)) flush_stdout().ok();
      return early->status;
    }
    (early->to_stdout ? write_stdout(early->text) : write_stderr(early->text)).ok();
    return early->status;
  }
  const auto& parsed = std::get<cli::ParsedCli>(outcome);
  const RunContext ctx{parsed.globals.dry_run, parsed.globals.yes, choose_output_mode(parsed.globals),
                       parsed.globals.verbose};

  Status status = dispatch(parsed, ctx);
  Status flushed = flush_stdout();
  if (status.ok() && !flushed.ok()) status = std::move(flushed);
  // A reader that stopped early took what it wanted; that is no failure.
  if (status.ok() || stdout_reader_closed()) return kExitOk;
  write_stderr(error_report(status.error(), ctx.mode)).ok();
  return status.error().exit_status();
}

// What an exception that escaped the command says: memory that ran out
// (input read whole into memory can be larger than the process may take)
// in the system's words, anything else in its own.
Error escaped_error() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return Error(std::strerror(ENOMEM));
  } catch (const std::exception& error) {
    return Error(error.what());
  } catch (...) {
    return Error("unexpected failure");
  }
}

}  // namespace

int app_main(int argc, char** argv) {
  // A closed pipe downstream, or a file grown past the size limit the shell
  // set, must end a write with an error (whose handler removes what it left
  // half written), not kill the process.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  prepare_process_heap();
  // Nothing has used SQLite yet, so this cannot fail.
  configure_sqlite_memory().ok();

  std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
  // The command's own objects are gone once the exception is caught: an
  // open transaction was rolled back with its connection, and the memory it
  // held is free again for the report.
  try {
    return run_command_line(words);
  } catch (...) {
    const Error error = escaped_error();
    write_stderr(error_report(error, choose_output_mode(cli::requested_globals(words)))).ok();
    return error.exit_status();
  }
}

}  // namespace vandu
