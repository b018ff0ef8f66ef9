#include "screen/programa_codificador.h"

#include <array>

#include "screen/ffmpeg_resumo.h"

namespace quorva {

ProgramaCodificador::ProgramaCodificador(std::filesystem::path caminho, std::string sha256)
    : caminho_(std::move(caminho)), sha256_(std::move(sha256)) {}

Erro ProgramaCodificador::conferir() {
  if (auto e = conferirPastaDePrograma(caminho_.parent_path())) return e;
  auto aberto = abrirProgramaConfiavel(caminho_);
  if (!aberto) return aberto.erro();
  std::lock_guard lk(mu_);
  if (conferido_ == aberto->identidade) return {};
  ResumoSha256 resumo;
  std::array<std::uint8_t, 64 * 1024> buf{};
  for (;;) {
    auto n = aberto->arquivo->ler(buf);
    if (!n) return n.erro();
    if (*n == 0) break;
    resumo.somar(std::span(buf).first(*n));
  }
  auto hex = resumo.hex();
  if (!hex) return hex.erro();
  if (*hex != sha256_) {
    conferido_.reset();
    return falhou("o programa " + caminho_.string() + " não é o que o agente traz");
  }
  conferido_ = aberto->identidade;
  return {};
}

}  // namespace quorva
