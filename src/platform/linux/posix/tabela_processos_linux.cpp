/*
 * Builds the process table from /proc. It lists the pids and reads each one's stat, then waits the
 * interval once, and only if some process was in state D. Those D processes are read again to tell
 * a stuck process from a busy one, and every value becomes text in its row.
 */
#include "platform/linux/posix/tabela_processos_linux.h"

#include <unistd.h>

#include <charconv>
#include <thread>

#include "platform/linux/posix/estat_processo.h"

namespace quorva {
namespace {

// Always with a decimal point, whatever the locale.
std::string segundos(std::uint64_t tiques, long porSegundo) {
  // Fixed with two decimals: 1234 ticks at 100 per second give "12.34".
  char texto[32];
  const auto r = std::to_chars(texto, texto + sizeof texto,
                               static_cast<double>(tiques) / static_cast<double>(porSegundo), std::chars_format::fixed, 2);
  return std::string(texto, r.ptr);
}

}  // namespace

Resultado<std::vector<LinhaTabela>> linhasDosProcessos(const std::string& raizProc, std::chrono::milliseconds intervalo) {
  const auto pids = pidsEm(raizProc);
  if (!pids) return pids.falha();
  // Ticks per second and page size are read once for the life of the process.
  static const long tiquesPorSegundo = ::sysconf(_SC_CLK_TCK);
  static const long pagina = ::sysconf(_SC_PAGESIZE);

  std::vector<EstatProcesso> processos;
  processos.reserve(pids->size());
  bool algumEmD = false;
  for (pid_t pid : *pids) {
    // A pid whose stat can't be read, as when it ended after the listing, is skipped.
    if (auto e = estatDe(raizProc, pid)) {
      algumEmD |= e->estado == 'D';
      processos.push_back(std::move(*e));
    }
  }
  if (algumEmD) std::this_thread::sleep_for(intervalo);

  std::vector<LinhaTabela> linhas;
  linhas.reserve(processos.size());
  for (const auto& e : processos) {
    // Zombie (Z) and dead (X) processes never respond. A D process responds if its second read
    // fails, if it left D, or if its user or system ticks moved.
    bool responde = e.estado != 'Z' && e.estado != 'X';
    if (e.estado == 'D') {
      const auto depois = estatDe(raizProc, e.pid);
      responde = !depois || depois->estado != 'D' || depois->tiquesUsuario != e.tiquesUsuario ||
                 depois->tiquesSistema != e.tiquesSistema;
    }
    linhas.push_back({{"Id", std::to_string(e.pid)},
                      {"ProcessName", e.nome},
                      {"CPU", segundos(e.tiquesUsuario + e.tiquesSistema, tiquesPorSegundo)},
                      {"WorkingSet64", std::to_string(e.paginasResidentes * pagina)},
                      {"Responding", responde ? "True" : "False"}});
  }
  return linhas;
}

}  // namespace quorva
