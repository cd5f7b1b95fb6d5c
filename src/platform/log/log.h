#pragma once
// The engine log: info, warning and error lines, one logger per world. The game's diagnostic
// texts are exact, so tests read them back through a LogCapture.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace norvo {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

// "debug", "info", "warning", "error", "off"; false for anything else.
bool ParseLogLevel(std::string_view text, LogLevel& out);

struct LogLine {
  LogLevel level;
  std::string text;
};

class Logger {
 public:
  explicit Logger(std::string name);
  ~Logger();
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  void Debug(std::string_view text) { write(LogLevel::Debug, text); }
  void Info(std::string_view text) { write(LogLevel::Info, text); }
  void Warning(std::string_view text) { write(LogLevel::Warning, text); }
  void Error(std::string_view text) { write(LogLevel::Error, text); }
  void write(LogLevel level, std::string_view text);

  // Lines below this level are neither printed nor captured.
  void setLevel(LogLevel level);
  LogLevel level() const { return level_; }
  const std::string& name() const { return name_; }

  // The logger of the world being ticked (or the process logger outside any world).
  static Logger& Current();
  static Logger& Process();
  static void SetCurrent(Logger* logger);

 private:
  friend class LogCapture;
  std::string name_;
  LogLevel level_ = LogLevel::Info;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Collects every line a logger writes while it lives; for tests.
class LogCapture {
 public:
  explicit LogCapture(Logger& logger);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> lines() const;
  std::vector<std::string> texts() const;
  // Number of captured lines equal to `text` (at `level`, or at any level when omitted).
  int count(std::string_view text) const;
  int count(LogLevel level, std::string_view text) const;
  bool contains(std::string_view text) const { return count(text) > 0; }
  void clear();

 private:
  friend class Logger;
  void add(LogLevel level, std::string_view text);
  Logger& logger_;
  struct Lines;  // guarded: spdlog may write from more than one thread
  std::unique_ptr<Lines> lines_;
};

// The current world's log, for code that has no world at hand.
namespace Log {
inline void Info(std::string_view text) { Logger::Current().Info(text); }
inline void Warning(std::string_view text) { Logger::Current().Warning(text); }
inline void Error(std::string_view text) { Logger::Current().Error(text); }
inline void Debug(std::string_view text) { Logger::Current().Debug(text); }
}  // namespace Log

}  // namespace norvo
