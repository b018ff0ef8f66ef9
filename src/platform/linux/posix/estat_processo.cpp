/*
 * Parses the one-line /proc/<pid>/stat text into an EstatProcesso, and lists the numeric entries
 * of a /proc root. pidsEm gives the pids. estatDe reads each one's stat file through lerTexto and
 * hands the text to lerEstat. lerEstat returns nothing for any line whose shape or numbers do not
 * check out.
 */
#include "platform/linux/posix/estat_processo.h"

#include <charconv>
#include <filesystem>

#include "base/erro_sistema.h"
#include "platform/linux/posix/ler_texto.h"

namespace quorva {
namespace {

// True only when the whole text is a number of type T, so "12a", "" and a value too large for T
// all fail; from_chars then leaves v as it was.
template <class T>
bool numero(std::string_view texto, T& v) {
  const auto [p, ec] = std::from_chars(texto.data(), texto.data() + texto.size(), v);
  return ec == std::errc() && p == texto.data() + texto.size();
}

}  // namespace

std::optional<EstatProcesso> lerEstat(std::string_view linha) {
  // The name sits between the first "(" and the last ")": it may contain either.
  const auto abre = linha.find('(');
  const auto fecha = linha.rfind(')');
  // A line without both parentheses, in that order, has no name to take, so it is rejected before
  // any field is read.
  if (abre == std::string_view::npos || fecha == std::string_view::npos || fecha < abre) return std::nullopt;
  EstatProcesso e;
  std::string_view pid = linha.substr(0, abre);
  while (!pid.empty() && pid.back() == ' ') pid.remove_suffix(1);
  if (!numero(pid, e.pid)) return std::nullopt;
  e.nome = std::string(linha.substr(abre + 1, fecha - abre - 1));
  // Fields from the state on, numbered as proc(5) numbers them (state is field 3).
  std::vector<std::string_view> campos;
  std::string_view resto = linha.substr(fecha + 1);
  while (!resto.empty()) {
    const auto ini = resto.find_first_not_of(" \n");
    if (ini == std::string_view::npos) break;
    resto.remove_prefix(ini);
    const auto fim = resto.find_first_of(" \n");
    campos.push_back(resto.substr(0, fim));
    resto.remove_prefix(fim == std::string_view::npos ? resto.size() : fim);
  }
  // campo(n) is field n as proc(5) numbers it. Twenty-two fields from the state on reach field 24
  // (rss), which is index 21, so every campo call below stays in range.
  auto campo = [&](std::size_t n) { return campos[n - 3]; };
  if (campos.size() < 22 || campo(3).size() != 1) return std::nullopt;
  e.estado = campo(3)[0];
  if (!numero(campo(4), e.pai) || !numero(campo(14), e.tiquesUsuario) || !numero(campo(15), e.tiquesSistema) ||
      !numero(campo(24), e.paginasResidentes)) {
    return std::nullopt;
  }
  return e;
}

std::optional<EstatProcesso> estatDe(const std::string& raizProc, pid_t pid) {
  // A process that ended between pidsEm and this read has no stat file, which gives nothing rather
  // than a failure.
  auto texto = lerTexto(std::filesystem::path(raizProc) / std::to_string(pid) / "stat");
  if (!texto) return std::nullopt;
  return lerEstat(*texto);
}

Resultado<std::vector<pid_t>> pidsEm(const std::string& raizProc) {
  std::vector<pid_t> pids;
  std::error_code ec;
  // Entries such as "self" are skipped by numero. An error while iterating drops the pids gathered
  // so far and returns a failure instead.
  for (std::filesystem::directory_iterator it(raizProc, ec), fim; !ec && it != fim; it.increment(ec)) {
    pid_t pid = 0;
    if (numero(it->path().filename().string(), pid)) pids.push_back(pid);
  }
  if (ec) return falhaErrno(raizProc, ec.value());
  return pids;
}

}  // namespace quorva
