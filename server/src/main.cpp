// slatewise-server: the reference account server.
//   serve [--listen HOST:PORT] [--database DB] [--allow-origin ORIGIN]...
//   user add EMAIL | user remove EMAIL | user list   [--database DB]
#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <thread>

#include "accounts.h"
#include "ai-writer.h"
#include "grammar.h"
#include "http-server.h"
#include "storage.h"
#include "text.h"

using namespace slatewise::server;

namespace {

const char* const usage =
    "usage: slatewise-server serve [--listen HOST:PORT] [--database DB] [--allow-origin ORIGIN]...\n"
    "       slatewise-server user add EMAIL [--database DB]      (password read from standard input)\n"
    "       slatewise-server user remove EMAIL [--database DB]\n"
    "       slatewise-server user list [--database DB]\n";

// Flags may appear anywhere among the positional words.
struct Command {
  std::vector<std::string> words;  // positional arguments
  std::string listen = "127.0.0.1:3000";
  std::string database;
  std::vector<std::string> origins;
};

int fail(const std::string& message, int status = 1) {
  std::fprintf(stderr, "slatewise-server: %s\n", message.c_str());
  return status;
}

// Each flag accepts "--flag value" or "--flag=value". A repeated --listen or --database keeps its
// last value, and --allow-origin accumulates. take sets error when a flag comes last without a
// value, and the next branch turns that into nullopt. For example, "serve --database a.db" gives
// words {serve} and database "a.db".
std::optional<Command> parse_command(int argc, char** argv, std::string& error) {
  Command c;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    auto take = [&](const char* name) {
      std::string flag = name;
      if (arg == flag) {
        if (i + 1 >= argc) {
          error = flag + " needs a value";
          return false;
        }
        value = argv[++i];
        return true;
      }
      if (arg.starts_with(flag + "=")) {
        value = arg.substr(flag.size() + 1);
        return true;
      }
      return false;
    };
    if (take("--listen")) {
      c.listen = value;
    } else if (take("--database")) {
      c.database = value;
    } else if (take("--allow-origin")) {
      c.origins.push_back(value);
    } else if (!error.empty()) {
      return std::nullopt;
    } else if (arg.starts_with("--")) {
      error = "unknown option " + arg;
      return std::nullopt;
    } else {
      c.words.push_back(arg);
    }
    if (!error.empty()) return std::nullopt;
  }
  return c;
}

// XDG_DATA_HOME is used when set and non-empty, then HOME plus /.local/share, then the current
// directory. For example, HOME=/home/u gives /home/u/.local/share/slatewise-server/accounts.db.
std::string default_database() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home) base = std::string(home) + "/.local/share";
  else base = ".";
  return base + "/slatewise-server/accounts.db";
}

// The split is at the last colon so that IPv6 hosts keep their colons, and brackets around the
// host are removed. For example, "[::1]:8080" gives host "::1" and port 8080. The port must be one
// to five digits and at most 65535, and 0 passes, meaning any free port. A leading colon, which
// leaves an empty host, is refused.
bool split_listen(const std::string& listen, std::string& host, int& port) {
  auto colon = listen.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  host = listen.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  auto digits = listen.substr(colon + 1);
  if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  port = std::stoi(digits);
  return port <= 65535;
}

// One line from standard input, without echo when it is a terminal.
std::optional<std::string> read_password() {
  // Echo is turned off only on a terminal, and the saved settings come back after reading even
  // when nothing was read.
  bool terminal = isatty(STDIN_FILENO);
  termios saved{};
  if (terminal) {
    std::fprintf(stderr, "Password: ");
    tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  std::string line;
  // An empty line still counts as a password read. nullopt comes only when input ends before any
  // character.
  bool got = static_cast<bool>(std::getline(std::cin, line)) || !line.empty();
  if (terminal) {
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    std::fprintf(stderr, "\n");
  }
  if (!got) return std::nullopt;
  // Drops the carriage return left by CRLF input.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// list needs exactly two words, and add and remove need exactly three. Anything else prints usage
// and returns 2. remove looks the account up by its normalized email. add reads the password from
// standard input and leaves validation to Accounts::add_account, whose returned message becomes
// the failure.
int user_command(const Command& c, Storage& storage) {
  const auto& action = c.words.size() > 1 ? c.words[1] : std::string();
  if (action == "list" && c.words.size() == 2) {
    for (const auto& email : storage.list_emails()) std::printf("%s\n", email.c_str());
    return 0;
  }
  if ((action == "add" || action == "remove") && c.words.size() == 3) {
    const auto& email = c.words[2];
    if (action == "remove") {
      if (!storage.remove_account(normalize_email(email))) return fail("no account with the email " + trim(email));
      return 0;
    }
    auto password = read_password();
    if (!password) return fail("no password on standard input");
    Accounts accounts(storage);
    if (auto error = accounts.add_account(email, *password)) return fail(*error);
    return 0;
  }
  std::fputs(usage, stderr);
  return 2;
}

// Turns SIGINT and SIGTERM into a call of the server's stop function, on a thread of
// its own, so nothing unsafe runs inside a signal handler.
class StopOnSignal {
 public:
  // Threads inherit this mask, so it must be set before other threads start. The watcher then
  // receives SIGINT and SIGTERM through sigwait rather than through a handler.
  StopOnSignal() {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals_, nullptr);  // inherited by every thread started later
    watcher_ = std::thread([this] {
      int signal = 0;
      sigwait(&signals_, &signal);
      if (signal == 0) return;
      // Repeated until serving ends: a stop that comes before the server runs is not lost.
      std::unique_lock lock(mutex_);
      // The lock is held while stop_ runs, so set_stop and finished wait for that call to return.
      // wait_for releases the lock between tries, which are 50 ms apart.
      while (!finished_) {
        if (stop_) stop_();
        changed_.wait_for(lock, std::chrono::milliseconds(50));
      }
    });
  }
  ~StopOnSignal() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
      stop_ = nullptr;
      changed_.notify_all();
    }
    // If the watcher is still in sigwait it takes this SIGTERM. If it is already in its loop, it
    // leaves because finished_ is now true.
    pthread_kill(watcher_.native_handle(), SIGTERM);  // ends a sigwait still waiting
    watcher_.join();
  }
  StopOnSignal(const StopOnSignal&) = delete;
  StopOnSignal& operator=(const StopOnSignal&) = delete;

  void set_stop(std::function<void()> stop) {
    std::lock_guard lock(mutex_);
    stop_ = std::move(stop);
  }
  // serve_command calls this after serve_http returns, so the watcher stops calling into a server
  // that no longer exists.
  void finished() {
    std::lock_guard lock(mutex_);
    finished_ = true;
    stop_ = nullptr;
    changed_.notify_all();
  }

 private:
  sigset_t signals_;
  std::thread watcher_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> stop_;
  bool finished_ = false;
};

// Drops expired tokens hourly so the table holds only live ones.
class TokenSweeper {
 public:
  // The first sweep runs as soon as the thread starts, and later sweeps come hourly. The lock is
  // released during a sweep, so the destructor can set stopping_ without waiting on storage. A
  // StorageError is logged, and the sweep is tried again next hour.
  explicit TokenSweeper(Storage& storage)
      : thread_([this, &storage] {
          std::unique_lock lock(mutex_);
          while (!stopping_) {
            lock.unlock();
            try {
              storage.remove_expired_tokens(Accounts::default_clock());
            } catch (const StorageError& e) {
              std::fprintf(stderr, "slatewise-server: removing expired tokens: %s\n", e.what());
            }
            lock.lock();
            wake_.wait_for(lock, std::chrono::hours(1), [this] { return stopping_; });
          }
        }) {}
  ~TokenSweeper() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  TokenSweeper(const TokenSweeper&) = delete;
  TokenSweeper& operator=(const TokenSweeper&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  // Declared last because members are built in order, and the thread uses the mutex, the condition
  // variable and the flag at once.
  std::thread thread_;
};

// Only the bare word "serve" is accepted. Any --allow-origin flags replace the default origin list
// rather than adding to it. Without a dictionary the server still runs and skips spelling. An IPv6
// host is shown in brackets in the listening line.
int serve_command(const Command& c, Storage& storage, StopOnSignal& signals) {
  if (c.words.size() != 1) {
    std::fputs(usage, stderr);
    return 2;
  }
  ServeOptions options;
  if (!split_listen(c.listen, options.host, options.port)) return fail("--listen wants HOST:PORT, not " + c.listen, 2);
  if (!c.origins.empty()) options.allowed_origins = c.origins;

  Accounts accounts(storage);
  auto speller = open_hunspell_speller();
  if (!speller) std::fprintf(stderr, "slatewise-server: no en_US Hunspell dictionary; spelling is not checked\n");
  AiWriter writer{model_config_from_env(), speller.get()};
  TokenSweeper sweeper(storage);

  std::string shown_host = options.host.find(':') != std::string::npos ? "[" + options.host + "]" : options.host;
  bool served = serve_http(
      options, accounts, writer, speller.get(),
      [&](int port) {
        std::printf("listening on http://%s:%d\n", shown_host.c_str(), port);
        std::fflush(stdout);
      },
      [&](std::function<void()> stop) { signals.set_stop(std::move(stop)); });
  // Runs whether or not serving succeeded, and before accounts, the writer and the sweeper are
  // destroyed.
  signals.finished();
  if (!served) return fail("cannot listen on " + c.listen);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto command = parse_command(argc, argv, error);
  if (!command) return fail(error + "\n" + usage, 2);
  if (command->words.empty() || (command->words[0] != "serve" && command->words[0] != "user")) {
    std::fputs(usage, stderr);
    return 2;
  }
  try {
    auto database = command->database.empty() ? default_database() : command->database;
    // A StorageError from opening or using the database ends the program with its message and
    // status 1.
    if (command->words[0] == "user") return user_command(*command, *open_storage(database));
    StopOnSignal signals;  // before any thread starts, so all of them leave the signals to it
    return serve_command(*command, *open_storage(database), signals);
  } catch (const StorageError& e) {
    return fail(e.what());
  }
}
