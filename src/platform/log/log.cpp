/*
 * Filters each line by level, prints it through spdlog and then hands it to the captures
 * registered with that logger. The current logger is kept per thread, with one process-wide logger
 * as the fallback. A capture registers itself on construction and unregisters on destruction, so
 * its logger must outlive it. Locks are taken in one order: the logger's mutex, then the capture's
 * own.
 */
#include "platform/log/log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <mutex>

namespace norvo {

namespace {
// Set per thread: a thread that never called SetCurrent logs to the process logger.
thread_local Logger* g_current = nullptr;

spdlog::level::level_enum toSpd(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return spdlog::level::debug;
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warning: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
    case LogLevel::Off: return spdlog::level::off;
  }
  return spdlog::level::info;
}
}  // namespace

// Matching is case-sensitive, and `out` keeps its value when nothing matches.
bool ParseLogLevel(std::string_view text, LogLevel& out) {
  static const std::pair<const char*, LogLevel> names[] = {
      {"debug", LogLevel::Debug}, {"info", LogLevel::Info},   {"warning", LogLevel::Warning},
      {"warn", LogLevel::Warning}, {"error", LogLevel::Error}, {"off", LogLevel::Off}};
  for (const auto& [n, l] : names)
    if (text == n) {
      out = l;
      return true;
    }
  return false;
}

struct Logger::Impl {
  std::shared_ptr<spdlog::logger> out;
  std::mutex mutex;
  std::vector<LogCapture*> captures;
};

Logger::Logger(std::string name) : name_(std::move(name)), impl_(std::make_unique<Impl>()) {
  // Lines go to stderr so that stdout stays for what a player would see.
  auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
  // Uses the member because the parameter has already been moved from.
  impl_->out = std::make_shared<spdlog::logger>(name_, sink);
  impl_->out->set_pattern("[%n] %^%l%$: %v");
  // spdlog's own default would drop debug lines, so it lets them through and level_ alone decides.
  impl_->out->set_level(spdlog::level::debug);
}

Logger::~Logger() {
  if (g_current == this) g_current = nullptr;
}

void Logger::setLevel(LogLevel level) { level_ = level; }

void Logger::write(LogLevel level, std::string_view text) {
  // With level_ at Info (1), Debug (0) is dropped and Info passes. The second test stops a line
  // written at Off itself, which 4 < 4 would let through.
  if (level < level_ || level == LogLevel::Off) return;
  // The text goes in as an argument, so braces in it are not read as format fields.
  impl_->out->log(toSpd(level), "{}", text);
  std::lock_guard lock(impl_->mutex);
  for (LogCapture* c : impl_->captures) c->add(level, text);
}

Logger& Logger::Process() {
  static Logger process("norvo");
  return process;
}

Logger& Logger::Current() { return g_current ? *g_current : Process(); }

void Logger::SetCurrent(Logger* logger) { g_current = logger; }

struct LogCapture::Lines {
  std::mutex mutex;
  std::vector<LogLine> list;
};

LogCapture::LogCapture(Logger& logger) : logger_(logger), lines_(std::make_unique<Lines>()) {
  std::lock_guard lock(logger_.impl_->mutex);
  logger_.impl_->captures.push_back(this);
}

LogCapture::~LogCapture() {
  // Waits for a write that is handing out lines, so no add() can reach this capture once it is
  // unregistered.
  std::lock_guard lock(logger_.impl_->mutex);
  auto& v = logger_.impl_->captures;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void LogCapture::add(LogLevel level, std::string_view text) {
  std::lock_guard lock(lines_->mutex);
  lines_->list.push_back({level, std::string(text)});
}

// Returns a copy, which stays valid while other threads go on logging.
std::vector<LogLine> LogCapture::lines() const {
  std::lock_guard lock(lines_->mutex);
  return lines_->list;
}

std::vector<std::string> LogCapture::texts() const {
  std::lock_guard lock(lines_->mutex);
  std::vector<std::string> out;
  for (const auto& l : lines_->list) out.push_back(l.text);
  return out;
}

// Counts whole-line matches only; a line that merely contains the text does not count.
int LogCapture::count(std::string_view text) const {
  std::lock_guard lock(lines_->mutex);
  return static_cast<int>(
      std::count_if(lines_->list.begin(), lines_->list.end(), [&](const LogLine& l) { return l.text == text; }));
}

int LogCapture::count(LogLevel level, std::string_view text) const {
  std::lock_guard lock(lines_->mutex);
  return static_cast<int>(std::count_if(lines_->list.begin(), lines_->list.end(),
                                        [&](const LogLine& l) { return l.level == level && l.text == text; }));
}

void LogCapture::clear() {
  std::lock_guard lock(lines_->mutex);
  lines_->list.clear();
}

}  // namespace norvo
