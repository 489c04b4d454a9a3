// Input read whole into memory may be larger than the process is allowed to
// take: the command then fails with the system's reason, in the output mode
// asked for, and leaves the vault and the audit log as they were.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "address_sanitizer.h"
#include "run_program.h"
#include "vault_command_test.h"

namespace vandu {
namespace {

using testing::VaultCommandTest;

// Room for the program itself, far less than the input.
constexpr int kAddressSpaceKiB = 64 * 1024;
constexpr std::uintmax_t kInputBytes = 256u << 20;

class MemoryLimitTest : public VaultCommandTest {
 protected:
  void SetUp() override {
    if (test_support::kAddressSanitizer)
      GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
    // Sparse: the file takes no room on disk and reads as zero bytes.
    input_ = run_.root() / "huge.bin";
    std::ofstream(input_).close();
    std::filesystem::resize_file(input_, kInputBytes);
  }

  // `vandu ARGS` under the address-space limit, standard input from the huge file when asked.
  testsupport::ProgramResult run_limited(const std::vector<std::string>& args, bool input_on_stdin) {
    testsupport::ProgramRun run;
    run.executable = "/bin/sh";
    const std::string redirect = input_on_stdin ? " < \"$HUGE\"" : "";
    run.args = {"-c", "ulimit -v " + std::to_string(kAddressSpaceKiB) + " && exec \"$@\"" + redirect, "sh",
                VANDU_EXE};
    for (std::string arg : args) {
      if (arg == "HUGE") arg = input_.string();
      run.args.push_back(arg);
    }
    run.env = run_.env;
    run.env["HUGE"] = input_.string();
    run.working_dir = run_.root().string();
    return testsupport::run_program(run);
  }

  std::filesystem::path input_;
};

struct TooLarge {
  const char* name;
  std::vector<std::string> args;
  bool input_on_stdin;
};

const TooLarge kTooLarge[] = {
    {"add from standard input", {"add"}, true},
    {"add of a file", {"add", "--file", "HUGE"}, false},
    {"import of a file", {"import", "HUGE"}, false},
    {"import from standard input", {"import", "-"}, true},
};

TEST_F(MemoryLimitTest, InputBeyondTheMemoryAllowedFailsWithTheReasonInEachMode) {
  const std::string reason = std::strerror(ENOMEM);
  for (const TooLarge& input : kTooLarge) {
    SCOPED_TRACE(input.name);
    const auto human = run_limited(input.args, input.input_on_stdin);
    EXPECT_EQ(human.status, 1) << human.err;
    EXPECT_EQ(human.out, "");
    EXPECT_EQ(human.err, "error: " + reason + "\n");

    std::vector<std::string> json_args{"--json"};
    json_args.insert(json_args.end(), input.args.begin(), input.args.end());
    const auto json = run_limited(json_args, input.input_on_stdin);
    EXPECT_EQ(json.status, 1) << json.err;
    EXPECT_EQ(json.out, "");
    const auto report = nlohmann::json::parse(json.err, nullptr, false);
    EXPECT_EQ(report, (nlohmann::json{{"error", {{"code", 1}, {"message", reason}}}})) << json.err;
  }
  EXPECT_EQ(vault_.count("vandus"), 0);
  EXPECT_FALSE(std::filesystem::exists(run_.state_dir() / "audit.log"));
}

}  // namespace
}  // namespace vandu
