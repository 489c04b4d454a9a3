#include "bin/app.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "bin/cli.h"
#include "bin/commands.h"
#include "models/speed.h"
#include "platform/memory.h"
#include "util/system_error_text.h"

namespace fenx {

namespace {
constexpr int kFailureStatus = 1;

// 0 when the whole text reached the stream, else the error number.
int write_all(FILE* stream, const std::string& text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0) return 0;
  return errno != 0 ? errno : EIO;
}

std::string write_output_error(int error_number) {
  return "write standard output: " + system_error_text(error_number);
}

// Output lost to a full disk or a closed reader must not pass for success:
// whoever reads the exit status would take a cut-off result for a whole one.
Status check_standard_output() {
  errno = 0;
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return {};
  const int error_number = errno;
  // A command that flushed on its own already met the error; its cause is
  // then no longer known.
  if (error_number == 0) return make_error("write standard output: output cut off");
  return make_error(write_output_error(error_number));
}
}  // namespace

int app_main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);

  auto parsed = parse_command_line(args);
  if (auto* exit = std::get_if<ParseExit>(&parsed)) {
    // Help and version are results like any other: text that never reached
    // standard output fails the run as it does for every command. (Nothing
    // can be reported when standard error itself fails.)
    const int error_number = write_all(exit->to_stderr ? stderr : stdout, exit->text);
    if (error_number != 0 && !exit->to_stderr) {
      write_all(stderr, "error: " + write_output_error(error_number) + "\n");
      return kFailureStatus;
    }
    return exit->status;
  }
  Cli cli = std::move(std::get<Cli>(parsed));
  platform::keep_freed_heap();
  set_speed(cli.speed);
  set_low_priority(cli.speed);
  prepare_openmp_environment(cli.speed);
  Status outcome = run(std::move(cli.command));
  if (outcome) outcome = check_standard_output();
  if (!outcome) {
    write_all(stderr, "error: " + outcome.error() + "\n");
    return kFailureStatus;
  }
  return 0;
}

}  // namespace fenx
