// Captures the process log of a test: lines are read back as they are written, and a test can
// wait for a line to appear.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorva::teste {

// While it lives, the process log goes to this object; afterwards the log goes back to standard
// error. One at a time.
class CapturaLog {
 public:
  CapturaLog();
  ~CapturaLog();
  CapturaLog(const CapturaLog&) = delete;
  CapturaLog& operator=(const CapturaLog&) = delete;

  // Every line written so far, as written (without the line feed).
  std::vector<std::string> linhas();
  // The texts of those lines that carry the stamp "YYYY/MM/DD HH:MM:SS " (stamp removed).
  std::vector<std::string> textos();

  // Waits until some line's text (see textos) satisfies cond; returns that text.
  std::optional<std::string> esperar(const std::function<bool(std::string_view)>& cond,
                                     std::chrono::milliseconds limite);
  // Waits until vezes lines (so far, in all) have exactly this text.
  bool esperarTexto(std::string_view texto, std::chrono::milliseconds limite, int vezes = 1);

  // The text after a well-formed stamp, or nothing when the line has another form.
  static std::optional<std::string> semCarimbo(std::string_view linha);

 private:
  struct Estado;
  std::shared_ptr<Estado> e_;
};

}  // namespace quorva::teste
