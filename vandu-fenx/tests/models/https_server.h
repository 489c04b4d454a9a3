#pragma once
// A loopback HTTPS server for the download tests: a test CA and a server
// certificate for 127.0.0.1 made with openssl, and Debian's python serving
// on a free port. The server stops after a time budget, or when the value
// goes out of scope (killed by its own process id).
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace fenx::testing {

// Writes ca.pem (trusted by the tests), other-ca.pem (trusted by nobody),
// server.pem and server.key into `dir`. True on success.
inline bool make_test_certificates(const std::filesystem::path& dir) {
  const std::string d = "'" + dir.string() + "'";
  const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
  const std::string commands[] = {
      "openssl req -x509" + ec + " -keyout " + d + "/ca.key -out " + d +
          "/ca.pem -days 2 -subj /CN=fenx-test-ca",
      "openssl req -x509" + ec + " -keyout " + d + "/other-ca.key -out " + d +
          "/other-ca.pem -days 2 -subj /CN=fenx-other-ca",
      "openssl req" + ec + " -keyout " + d + "/server.key -out " + d + "/server.csr -subj /CN=127.0.0.1",
      "printf 'subjectAltName=IP:127.0.0.1\\nbasicConstraints=CA:FALSE\\n' > " + d + "/server.ext",
      "openssl x509 -req -in " + d + "/server.csr -CA " + d + "/ca.pem -CAkey " + d +
          "/ca.key -CAcreateserial -days 2 -extfile " + d + "/server.ext -out " + d + "/server.pem",
  };
  for (const std::string& command : commands)
    if (std::system((command + " > /dev/null 2>&1").c_str()) != 0) return false;
  return true;
}

class HttpsTestServer {
 public:
  static constexpr int kLifetimeSeconds = 120;

  // `files` are NAME=SIZE or NAME=@PATH entries served under /vandu-fenx/v1/.
  HttpsTestServer(const std::filesystem::path& cert_dir, const std::vector<std::string>& files = {}) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    std::vector<std::string> args = {SYSTEM_PYTHON,
                                     std::string(FENX_MODELS_TEST_DIR) + "/https_test_server.py",
                                     (cert_dir / "server.pem").string(), (cert_dir / "server.key").string(),
                                     std::to_string(kLifetimeSeconds)};
    args.insert(args.end(), files.begin(), files.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    port_ = read_port(fds[0]);
    ::close(fds[0]);
  }
  ~HttpsTestServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;

  bool running() const { return port_ > 0; }
  std::string base() const { return "https://127.0.0.1:" + std::to_string(port_); }
  std::string url(const std::string& path) const { return base() + path; }

 private:
  // Waits (boundedly) for the "PORT n" line.
  static int read_port(int fd) {
    std::string line;
    constexpr int kStartupMillis = 20'000;
    pollfd p{fd, POLLIN, 0};
    while (line.find('\n') == std::string::npos) {
      if (::poll(&p, 1, kStartupMillis) <= 0) return -1;
      char c[64];
      ssize_t n = ::read(fd, c, sizeof c);
      if (n <= 0) return -1;
      line.append(c, static_cast<size_t>(n));
    }
    if (line.rfind("PORT ", 0) != 0) return -1;
    return std::atoi(line.c_str() + 5);
  }

  pid_t pid_ = -1;
  int port_ = -1;
};

}  // namespace fenx::testing
