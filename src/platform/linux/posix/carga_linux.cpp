/*
 * Reads processor times from the first line of /proc/stat and a memory-use percentage from
 * /proc/meminfo. CargaLinux only opens the files. The parsing is in temposDaLinhaCpu and
 * cargaDoMeminfo, which take text so they can be given any input. Both rely on numeros, which
 * splits blank-separated decimals and rejects the whole field when any token is not one.
 */
#include "platform/linux/posix/carga_linux.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/linhas.h"
#include "platform/linux/posix/ler_texto.h"

namespace quorva {
namespace {

// Decimal fields separated by blanks, up to the end of the text; nothing when one is not a number.
std::optional<std::vector<std::uint64_t>> numeros(std::string_view texto) {
  std::vector<std::uint64_t> v;
  std::size_t i = 0;
  for (;;) {
    while (i < texto.size() && (texto[i] == ' ' || texto[i] == '\t')) ++i;
    // Only blanks left, or empty text, ends with what was read so far, so an empty field gives an
    // empty vector rather than a failure.
    if (i == texto.size()) return v;
    std::uint64_t n = 0;
    const auto [fim, ec] = std::from_chars(texto.data() + i, texto.data() + texto.size(), n);
    // from_chars stops at the first non-digit, so the token must also end at a blank or the end:
    // "12x" fails instead of giving 12.
    if (ec != std::errc{} || (fim != texto.data() + texto.size() && *fim != ' ' && *fim != '\t')) return std::nullopt;
    v.push_back(n);
    i = static_cast<std::size_t>(fim - texto.data());
  }
}

// The value in kB of one "Nome:   123 kB" line of meminfo.
std::optional<std::uint64_t> campoMeminfo(std::string_view texto, std::string_view nome) {
  std::optional<std::string_view> valor;  // of the first line with this name
  paraCadaLinha(texto, [&](std::string_view linha) {
    // Only the first matching line counts, and the name must be followed directly by ':', so a
    // longer name that merely starts the same way does not match.
    if (valor || !linha.starts_with(nome) || linha.size() <= nome.size() || linha[nome.size()] != ':') return;
    valor = linha.substr(nome.size() + 1);
  });
  if (!valor) return std::nullopt;
  // Example: "MemTotal:   16318412 kB" leaves "   16318412", whose leading blanks numeros skips.
  if (valor->ends_with(" kB")) valor->remove_suffix(3);
  const auto v = numeros(*valor);
  // Exactly one number is accepted; a value with extra tokens is treated as absent.
  if (!v || v->size() != 1) return std::nullopt;
  return v->front();
}

}  // namespace

Resultado<TemposCpu> temposDaLinhaCpu(std::string_view linha) {
  constexpr std::string_view rotulo = "cpu ";
  if (!linha.starts_with(rotulo)) return Falha{"linha cpu ausente em /proc/stat"};
  const auto v = numeros(linha.substr(rotulo.size()));
  if (!v || v->size() < 4) return Falha{"linha cpu inválida em /proc/stat"};
  // user nice system idle iowait irq softirq steal: guest and guest_nice are part of user and nice.
  const std::size_t n = std::min<std::size_t>(v->size(), 8);
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < n; ++i) total += (*v)[i];
  // Example: "cpu 10 2 3 100 5 1 1 0 4 0" gives n 8, total 122, idle 100+5=105, busy 17. With only
  // four fields iowait counts as 0.
  const std::uint64_t ocioso = (*v)[3] + (n > 4 ? (*v)[4] : 0);
  return TemposCpu{ocioso, total - ocioso};
}

Resultado<int> cargaDoMeminfo(std::string_view texto) {
  const auto total = campoMeminfo(texto, "MemTotal");
  const auto disponivel = campoMeminfo(texto, "MemAvailable");
  if (!total || !disponivel || *total == 0) return Falha{"MemTotal ou MemAvailable ausente em /proc/meminfo"};
  // Returning 0 here keeps the unsigned subtraction below from wrapping.
  if (*disponivel >= *total) return 0;
  // Integer division truncates: total 1000, available 333 gives 100×667/1000 = 66.
  return static_cast<int>(100 * (*total - *disponivel) / *total);
}

CargaLinux::CargaLinux(std::filesystem::path procStat, std::filesystem::path procMeminfo)
    : procStat_(std::move(procStat)), procMeminfo_(std::move(procMeminfo)) {}

Resultado<TemposCpu> CargaLinux::temposCpu() {
  std::ifstream in(procStat_);
  if (!in) return Falha{"não consegui abrir " + procStat_.string()};
  std::string linha;
  // Only the first line is read, so the aggregate "cpu " line must come first or parsing fails.
  if (!std::getline(in, linha)) return Falha{"não consegui ler " + procStat_.string()};
  return temposDaLinhaCpu(linha);
}

Resultado<int> CargaLinux::cargaMemoria() {
  auto texto = lerTexto(procMeminfo_);
  if (!texto) return texto.falha();
  return cargaDoMeminfo(*texto);
}

}  // namespace quorva
