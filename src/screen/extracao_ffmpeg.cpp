#include "screen/extracao_ffmpeg.h"

#include <zlib.h>

#include <array>
#include <climits>
#include <fstream>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "base/registro.h"
#include "base/resultado.h"
#include "platform/arquivos.h"
#include "platform/programa_extraido.h"
#include "base/sha256.h"

namespace quorva {
namespace {

constexpr std::uintmax_t kMenorFfmpeg = 1048576;
constexpr std::size_t kPedacoSaida = 256 * 1024;

std::filesystem::path caminhoTemporario(const std::filesystem::path& exeDir) {
  return exeDir / (std::string(kNomeFfmpeg) + ".tmp");
}

// The data the executable carries, decompressed a piece at a time.
class LeitorGzip {
 public:
  explicit LeitorGzip(std::span<const std::uint8_t> dados) : saida_(kPedacoSaida) {
    iniciado_ = inflateInit2(&z_, 15 + 16) == Z_OK;  // gzip wrapper only
    if (!iniciado_) return;
    inflateGetHeader(&z_, &cabecalho_);
    z_.next_in = const_cast<Bytef*>(dados.data());
    z_.avail_in = static_cast<uInt>(dados.size());
  }
  ~LeitorGzip() {
    if (iniciado_) inflateEnd(&z_);
  }
  LeitorGzip(const LeitorGzip&) = delete;
  LeitorGzip& operator=(const LeitorGzip&) = delete;

  // Reads as far as the end of the gzip header (and the first decompressed piece, kept for
  // proximo()); an error when the header is bad or cut.
  Erro abrir() {
    if (!iniciado_) return falhou("zlib não iniciou");
    auto primeiro = inflar();
    if (cabecalho_.done != 1) return falhou(primeiro ? "cabeçalho gzip incompleto" : primeiro.falha().texto);
    pendente_ = std::move(primeiro);
    return {};
  }

  // The next decompressed piece; empty at the end of the stream.
  Resultado<std::span<const std::uint8_t>> proximo() {
    if (pendente_) {
      auto p = std::move(*pendente_);
      pendente_.reset();
      return p;
    }
    return inflar();
  }

 private:
  Resultado<std::span<const std::uint8_t>> inflar() {
    if (fim_) return std::span<const std::uint8_t>{};
    z_.next_out = saida_.data();
    z_.avail_out = static_cast<uInt>(saida_.size());
    const int r = inflate(&z_, Z_NO_FLUSH);
    if (r == Z_STREAM_END) {
      fim_ = true;
    } else if (r == Z_BUF_ERROR || (r == Z_OK && z_.avail_in == 0 && z_.avail_out != 0)) {
      return Falha{"dados gzip incompletos"};
    } else if (r != Z_OK) {
      return Falha{z_.msg != nullptr ? std::string("dados gzip inválidos: ") + z_.msg : "dados gzip inválidos"};
    }
    return std::span<const std::uint8_t>(saida_.data(), saida_.size() - z_.avail_out);
  }

  z_stream z_{};
  gz_header cabecalho_{};
  bool iniciado_ = false;
  bool fim_ = false;
  std::vector<std::uint8_t> saida_;
  std::optional<Resultado<std::span<const std::uint8_t>>> pendente_;
};

// The content of ffmpeg.ver for the carried data: the first 8 bytes of its SHA-256 as 16 lower-case
// hexadecimal characters.
std::string versaoFfmpeg(std::span<const std::uint8_t> carregado) {
  const EstadoSha256 resumo = novoSha256();
  if (!resumo || EVP_DigestUpdate(resumo.get(), carregado.data(), carregado.size()) != 1) return {};
  auto hex = hexSha256(resumo.get());
  return hex ? hex->substr(0, 16) : std::string();
}

std::string lerVersao(const std::filesystem::path& arquivo) {
  std::ifstream in(arquivo, std::ios::binary);
  std::array<char, 17> buf{};
  in.read(buf.data(), buf.size());
  return std::string(buf.data(), static_cast<std::size_t>(in.gcount()));
}

// Steps 4 and 5: the decompressed program into a new temporary file, then renamed into place.
Erro escreverPrograma(const std::filesystem::path& exeDir, LeitorGzip& gzip, std::string_view sha256) {
  if (auto e = conferirPastaDePrograma(exeDir)) return e;
  const auto tmp = caminhoTemporario(exeDir);
  std::error_code ignorado;
  std::filesystem::remove(tmp, ignorado);  // a stale one; what cannot go makes the creation fail
  auto arquivo = criarArquivoNovo(tmp, 0755);
  if (!arquivo) return arquivo.erro();
  const EstadoSha256 resumo = novoSha256();
  if (!resumo) return falhou(std::string(kFalhaSha256));
  for (;;) {
    auto pedaco = gzip.proximo();
    if (!pedaco) return pedaco.erro();
    if (pedaco->empty()) break;
    if (EVP_DigestUpdate(resumo.get(), pedaco->data(), pedaco->size()) != 1) return falhou(std::string(kFalhaSha256));
    if (auto e = (*arquivo)->escrever(*pedaco)) return e;
  }
  if (auto e = (*arquivo)->fechar()) return e;
  auto hex = hexSha256(resumo.get());
  if (!hex) return hex.erro();
  if (*hex != sha256) return falhou("o programa descomprimido não é o que a compilação registrou");
  std::filesystem::remove(caminhoFfmpeg(exeDir), ignorado);
  std::error_code erro;
  std::filesystem::rename(tmp, caminhoFfmpeg(exeDir), erro);
  if (erro) return falhou("não consegui renomear " + tmp.string() + ": " + erro.message());
  return {};
}

}  // namespace

std::filesystem::path caminhoFfmpeg(const std::filesystem::path& exeDir) { return exeDir / kNomeFfmpeg; }

bool extrairFfmpeg(const std::filesystem::path& exeDir, std::span<const std::uint8_t> carregado,
                   ProgramaCodificador& programa) {
  const std::string versao = versaoFfmpeg(carregado);
  const auto arquivoVersao = exeDir / kNomeVersaoFfmpeg;
  std::error_code erro;
  const auto tamanho = std::filesystem::file_size(caminhoFfmpeg(exeDir), erro);
  if (!versao.empty() && lerVersao(arquivoVersao) == versao && !erro && tamanho > kMenorFfmpeg &&
      !programa.conferir().has_value()) {
    logar("vídeo VP8 disponível");
    return true;
  }

  if (carregado.size() > UINT_MAX) {
    logar("vídeo desativado (gzip):", "dados grandes demais");
    return false;
  }
  LeitorGzip gzip(carregado);
  if (auto e = gzip.abrir()) {
    logar("vídeo desativado (gzip):", e->texto);
    return false;
  }
  if (auto e = escreverPrograma(exeDir, gzip, programa.sha256())) {
    logar("vídeo desativado (extração):", e->texto);
    std::filesystem::remove(caminhoTemporario(exeDir), erro);
    return false;
  }
  // Without it the next start only extracts again.
  std::ignore = gravarArquivoAtomico(arquivoVersao, versao, OpcoesGravacao{0644, false});
  logar("vídeo VP8 disponível (ffmpeg extraído)");
  return true;
}

}  // namespace quorva
