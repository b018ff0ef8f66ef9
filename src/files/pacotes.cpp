/*
 * Packs a folder into a zip for the panel to download, and unpacks a zip the panel uploaded into a
 * destination folder. zipPasta checks the path, creates a private package file in the outgoing
 * folder and walks the folder with compactar. Each file becomes a deferred libzip source that
 * Reabridor reopens only when zip_close copies the contents, so reading happens at close time.
 * unzipPasta first makes sure the package lies in the transfer area and deletes it on every way
 * out. It then passes each entry through descompactarEntrada, which checks the name, links, policy
 * and size cap, and gravarEntradaZip writes the bytes.
 */
#include "files/pacotes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "base/formato.h"
#include "base/posse.h"
#include "base/registro.h"
#include "files/abertura.h"
#include "files/caminhos.h"
#include "files/fonte_zip.h"
#include "files/passagem.h"
#include "files/recusa.h"

namespace quorva {

namespace {

// Already compressed: DEFLATE would only spend time on them.
constexpr std::array<std::string_view, 22> kExtensoesGuardadas = {
    ".zip", ".7z",  ".rar",  ".gz",  ".cab",  ".msi",  ".exe", ".jpg", ".jpeg", ".png", ".gif",
    ".webp", ".mp3", ".mp4", ".mkv", ".avi", ".mov", ".docx", ".xlsx", ".pptx", ".pdf", ".iso"};
// The panel waits for the whole package before its download starts, so packing time is waiting time.
// On text, zlib's level 3 packs about 2.4 times as fast as level 6 for about 15% more bytes, which
// gives the shortest pack-and-send time over links of roughly 7 to 40 Mbit/s.
constexpr zip_uint32_t kNivelDeflate = 3;
// Only this many skip texts go back in "erros"; the skipped count still counts every skipped
// entry.
constexpr std::size_t kMaxErrosPacote = 5;
// Read size for entry contents; one buffer per Descompactacao is reused for every entry.
constexpr std::size_t kBufferEntrada = 65536;
// The unix file type in the high half of an entry's external attributes.
constexpr zip_uint32_t kTipoUnix = 0170000;
// Compared with the file type bits taken from the high half of the attributes in ehLink.
constexpr zip_uint32_t kLinkUnix = 0120000;

// Empty pieces are kept: "a//b" gives "a", "", "b", a trailing separator gives a trailing empty
// piece, and "" gives one empty string; nomeSeguroNoZip relies on this to refuse empty pieces.
std::vector<std::string> dividir(std::string_view texto, char sep) {
  std::vector<std::string> partes;
  std::size_t inicio = 0;
  while (true) {
    std::size_t fim = texto.find(sep, inicio);
    partes.emplace_back(texto.substr(inicio, fim == std::string_view::npos ? std::string_view::npos : fim - inicio));
    if (fim == std::string_view::npos) return partes;
    inicio = fim + 1;
  }
}

// The extension runs from the last dot and is lowercased, so "Foto.JPG" is stored as it is. A name
// with no dot is always deflated.
bool guardarSemCompressao(std::string_view nome) {
  std::size_t ponto = nome.rfind('.');
  if (ponto == std::string_view::npos) return false;
  std::string ext(nome.substr(ponto));
  std::ranges::transform(ext, ext.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return std::ranges::find(kExtensoesGuardadas, ext) != kExtensoesGuardadas.end();
}

// "%d-%s.zip": milliseconds and the folder's last element made safe for a file name; a root's last
// element is its separator.
std::string nomePacote(EstiloCaminho estilo, const std::string& pasta, std::int64_t ms) {
  // For a root such as "C:\" the element is empty and becomes "\", which the loop then turns into
  // "_": ms 123 gives "123-_.zip", and a folder "fotos" gives "123-fotos.zip".
  std::string elemento = ultimoElemento(estilo, pasta);
  if (elemento.empty()) elemento = std::string(1, separador(estilo));
  for (char& ch : elemento) {
    if (std::string_view("\\/:*?\"<>|").find(ch) != std::string_view::npos) ch = '_';
  }
  return formatar("%d-%s.zip", ms, elemento);
}

// A refusal gets the refusal reply; any other failure its own text.
void responderFalha(const ContextoArquivos& c, std::string_view operacao, const Falha& f, std::uint32_t r,
                    std::string_view caminho, std::string_view outroTexto) {
  if (ehRecusa(f)) {
    bloqueado(c, operacao, f, r, caminho);
  } else {
    responderErro(c.canal, r, outroTexto);
  }
}

// Reopens walked files for libzip when it copies them, from the root one level at a time, never
// through a link; files of one folder come one after another and share its handle.
class Reabridor {
 public:
  // Owns the packed folder's root handle for as long as any deferred source may still call abrir.
  explicit Reabridor(std::unique_ptr<PastaAberta> raiz) : raiz_(std::move(raiz)) {}

  PastaAberta& raiz() { return *raiz_; }

  Resultado<std::unique_ptr<ArquivoAberto>> abrir(const std::vector<std::string>& niveis, const std::string& nome) {
    // Files directly in the root always open from the root handle, and the cached folder is left
    // as it is.
    if (niveis.empty()) return raiz_->abrirArquivo(nome);
    // The walk is depth first with sorted names, so the files of one folder arrive in a row and
    // one chain of opens serves all of them. A change of levels drops the old handle before the
    // new chain is opened.
    if (!atual_ || niveis != niveisAtuais_) {
      atual_.reset();
      std::unique_ptr<PastaAberta> pasta;
      for (const auto& nivel : niveis) {
        auto sub = (pasta ? *pasta : *raiz_).abrirPasta(nivel);
        // After a failure atual_ is already null, so the next call rebuilds the chain even for the
        // same levels.
        if (!sub) return sub.falha();
        pasta = std::move(*sub);
      }
      atual_ = std::move(pasta);
      niveisAtuais_ = niveis;
    }
    return atual_->abrirArquivo(nome);
  }

 private:
  std::unique_ptr<PastaAberta> raiz_;
  std::vector<std::string> niveisAtuais_;
  std::unique_ptr<PastaAberta> atual_;
};

// State shared by the whole walk. reabridor and falhas are shared pointers because the deferred
// sources capture them and use them later, during zip_close; the first failure recorded in falhas
// is the one reported when zip_close fails.
struct Compactacao {
  zip_t* zip;
  const PoliticaCaminhos& politica;
  EstiloCaminho estilo;
  std::shared_ptr<Reabridor> reabridor;
  std::shared_ptr<FalhasZip> falhas;
  std::string proprioPacote;  // the package being written, when the walk passes it
  std::time_t momento;
  int arquivos = 0;
  int ignorados = 0;
};

Erro erroDoZip(zip_t* zip) { return Falha{textoErroZip(zip)}; }

// Opens the file now only to learn its size and see that it can be read, then closes it. A file
// that cannot be opened or sized is counted as skipped, not as an error. Only libzip failures come
// back as an Erro, and they stop the walk.
Erro adicionarArquivo(Compactacao& c, PastaAberta& pasta, const std::vector<std::string>& niveis,
                      const std::string& nome, const std::string& relativo) {
  auto aberto = pasta.abrirArquivo(nome);
  if (!aberto) {
    ++c.ignorados;
    return {};
  }
  auto tamanho = (*aberto)->tamanho();
  std::ignore = (*aberto)->fechar();
  if (!tamanho) {
    ++c.ignorados;
    return {};
  }
  // niveis and nome are captured by value because the lambda runs after the walk has moved on.
  auto fonte = fonteAdiada([r = c.reabridor, niveis, nome] { return r->abrir(niveis, nome); }, *tamanho, c.falhas);
  if (!fonte) return fonte.erro();
  zip_int64_t i = zip_file_add(c.zip, relativo.c_str(), fonte->get(), ZIP_FL_ENC_GUESS);
  if (i < 0) return erroDoZip(c.zip);
  // The release comes only after zip_file_add succeeded; on its failure the source is still owned
  // here and freed.
  std::ignore = fonte->release();  // the archive owns it now
  const auto indice = static_cast<zip_uint64_t>(i);
  const bool guardar = guardarSemCompressao(nome);
  // Stored entries get level 0, the others DEFLATE at kNivelDeflate; every entry, folders
  // included, carries the moment of the request as its time.
  if (zip_set_file_compression(c.zip, indice, guardar ? ZIP_CM_STORE : ZIP_CM_DEFLATE, guardar ? 0 : kNivelDeflate) < 0 ||
      zip_file_set_mtime(c.zip, indice, c.momento, 0) < 0) {
    return erroDoZip(c.zip);
  }
  ++c.arquivos;
  return {};
}

// Depth first, names in order (listar sorts them), links never entered; an error stops the walk.
Erro compactar(Compactacao& c, PastaAberta& pasta, const std::vector<InfoEntrada>& itens, const std::string& caminho,
               std::vector<std::string>& niveis, const std::string& prefixo) {
  for (const auto& i : itens) {
    const std::string percorrido = juntar(c.estilo, caminho, i.nome);
    const std::string relativo = prefixo + i.nome;
    if (i.tipo == TipoEntrada::pasta) {
      auto sub = pasta.abrirPasta(i.nome);
      // A subfolder that cannot be opened or listed counts as one skipped item, and no folder
      // entry is added for it.
      auto subItens = sub ? (*sub)->listar(false) : Resultado<std::vector<InfoEntrada>>(sub.falha());
      if (!subItens) {
        ++c.ignorados;
        continue;
      }
      // The folder entry is added before its contents, so empty folders survive the packing.
      zip_int64_t d = zip_dir_add(c.zip, relativo.c_str(), ZIP_FL_ENC_GUESS);
      if (d < 0 || zip_file_set_mtime(c.zip, static_cast<zip_uint64_t>(d), c.momento, 0) < 0) return erroDoZip(c.zip);
      // Pushed before the recursion and popped after it, so niveis always holds the levels from
      // the root down to the folder being walked, as Reabridor needs.
      niveis.push_back(i.nome);
      Erro e = compactar(c, **sub, *subItens, percorrido, niveis, relativo + "/");
      niveis.pop_back();
      if (e) return e;
    } else if (i.tipo != TipoEntrada::arquivo) {
      ++c.ignorados;  // links are never entered; devices, pipes and sockets are not files to pack
    } else if (percorrido == c.proprioPacote) {
      continue;
    } else if (c.politica.regrasPermitem(percorrido, percorrido, false)) {
      ++c.ignorados;
    } else if (Erro e = adicionarArquivo(c, pasta, niveis, i.nome, relativo)) {
      return e;
    }
  }
  return {};
}

// Unpacking -----------------------------------------------------------------------------------

struct Descompactacao {
  zip_t* zip;
  const PoliticaCaminhos& politica;
  EstiloCaminho estilo;
  PastaAberta& destino;
  std::string caminhoDestino;  // the opened destination's final path
  // limitePutBytes of the policy; a value of zero or less means no cap (see descompactarEntrada).
  std::int64_t cap;
  std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(kBufferEntrada);
  int arquivos = 0;
  int ignorados = 0;
  std::int64_t bytes = 0;
  std::vector<std::string> erros{};
};

// When the attributes cannot be read, the entry is taken as not a link.
bool ehLink(zip_t* zip, zip_uint64_t i) {
  zip_uint8_t sistema = 0;
  zip_uint32_t atributos = 0;
  if (zip_file_get_external_attributes(zip, i, 0, &sistema, &atributos) < 0) return false;
  return sistema == ZIP_OPSYS_UNIX && ((atributos >> 16) & kTipoUnix) == kLinkUnix;
}

// The folders `niveis` below base, each created or opened inside the one above and never through a
// link; null stands for base itself.
Resultado<std::unique_ptr<PastaAberta>> criarNiveis(PastaAberta& base, std::span<const std::string> niveis) {
  // An empty span returns null, which callers read as base itself.
  std::unique_ptr<PastaAberta> pasta;
  for (const auto& nivel : niveis) {
    auto sub = (pasta ? *pasta : base).criarPasta(nivel);
    if (!sub) return sub.falha();
    pasta = std::move(*sub);
  }
  return pasta;
}

// Writes entry i to the path `niveis` below the destination: at most the declared size plus one byte
// is taken from the entry, so a lying entry is caught without reading all it would give.
Resultado<std::int64_t> gravarEntradaZip(Descompactacao& d, zip_uint64_t i, std::uint64_t declarado,
                                         std::span<const std::string> niveis) {
  // niveis is never empty here, since nomeSeguroNoZip refuses empty names; all but the last piece
  // are the folders above the file.
  auto acima = criarNiveis(d.destino, niveis.first(niveis.size() - 1));
  if (!acima) return acima.falha();
  PastaAberta& pasta = *acima ? **acima : d.destino;
  const std::string& nome = niveis.back();

  // The entry is opened before the target file exists, so an entry libzip cannot open leaves
  // nothing behind.
  PosseC<zip_file_t, zip_fclose> entrada(zip_fopen_index(d.zip, i, 0));
  if (!entrada) return Falha{textoErroZip(d.zip)};
  auto alvo = pasta.criarArquivo(nome);
  if (!alvo) return alvo.falha();
  // Deletes the half-written file on every early return; dispensed only once the file closed
  // without error.
  GuardaEscopo apagar([&] { std::ignore = pasta.apagarArquivo(nome); });
  // The size is set to zero first, so the file holds only what this entry writes.
  if (Erro e = (*alvo)->definirTamanho(0)) return *e;

  std::uint64_t total = 0;
  // With declarado 10, the first read asks for 11 bytes. An entry giving 10 leaves total 10, the
  // next read asks for 1 and gets 0, and the file is kept. An entry giving 11 makes total 11, ends
  // the loop and fails. With declarado 0, any byte at all fails.
  while (total <= declarado) {
    const std::uint64_t falta = declarado + 1 - total;
    const auto quer = static_cast<zip_uint64_t>(std::min<std::uint64_t>(d.buffer.size(), falta));
    zip_int64_t n = zip_fread(entrada.get(), d.buffer.data(), quer);
    if (n < 0) return Falha{zip_file_strerror(entrada.get())};
    if (n == 0) break;
    if (Erro e = (*alvo)->escrever(std::span(d.buffer.data(), static_cast<std::size_t>(n)))) return *e;
    total += static_cast<std::uint64_t>(n);
  }
  if (total > declarado) return Falha{"conteúdo maior que o declarado"};
  if (Erro e = (*alvo)->fechar()) return *e;
  apagar.dispensar();
  return static_cast<std::int64_t>(total);
}

// One entry: the text that skips it, or none.
std::optional<std::string> descompactarEntrada(Descompactacao& d, zip_uint64_t i) {
  zip_stat_t st;
  zip_stat_init(&st);
  // An entry without a name cannot be placed, so it is skipped with libzip's text.
  if (zip_stat_index(d.zip, i, 0, &st) < 0 || (st.valid & ZIP_STAT_NAME) == 0) return textoErroZip(d.zip);
  const std::string nome = st.name;
  auto relativo = nomeSeguroNoZip(d.estilo, nome);
  // Unix link entries are refused like unsafe names, whatever their target.
  if (!relativo || ehLink(d.zip, i)) return "nome não permitido: " + nome;
  const std::string alvo = juntar(d.estilo, d.caminhoDestino, *relativo);
  // A first, purely textual check, done before the policy resolves the path.
  if (!abaixo(d.estilo, alvo, d.caminhoDestino)) return "fora da pasta de destino: " + nome;
  auto final = d.politica.checar(alvo, true);
  if (!final) return *relativo + ": " + mensagemPainel(final.falha());
  // A link already inside the destination would take the entry elsewhere.
  if (!abaixo(d.estilo, *final, d.caminhoDestino)) return "fora da pasta de destino: " + nome;

  const auto niveis = dividir(*relativo, separador(d.estilo));
  // Folder entries end in a slash; a failure to create one is ignored, since each file entry
  // creates its own levels again in gravarEntradaZip.
  const bool pasta = nome.back() == '/' || nome.back() == '\\';
  if (pasta) {
    std::ignore = criarNiveis(d.destino, niveis);
    return std::nullopt;
  }
  // A missing size counts as 0, so such an entry can only be written when it turns out empty.
  const std::uint64_t declarado = (st.valid & ZIP_STAT_SIZE) != 0 ? st.size : 0;
  // Checked on the declared size before anything is written; gravarEntradaZip then holds the entry
  // to that size.
  if (d.cap > 0 && declarado > static_cast<std::uint64_t>(d.cap)) {
    return *relativo + ": acima do limite permitido neste computador";
  }
  auto escritos = gravarEntradaZip(d, i, declarado, niveis);
  if (!escritos) return *relativo + ": " + escritos.falha().texto;
  ++d.arquivos;
  d.bytes += *escritos;
  return std::nullopt;
}

// The opened folder of a package in the area, or none when that folder is not really in the area
// (a link on the way leading out).
Resultado<std::unique_ptr<PastaAberta>> abrirPastaDoPacote(Disco& disco, const std::string& pacote) {
  const EstiloCaminho estilo = disco.estilo();
  // The parent folder is opened, and its final path tells where the package really lies.
  auto pasta = disco.abrirPasta(pai(estilo, pacote));
  if (!pasta) return pasta;
  auto final = (*pasta)->caminhoFinal();
  if (!final) return final.falha();
  const std::string area = disco.areaPassagem();
  auto areaFinal = disco.caminhoFinal(area);
  // The final path may lie below the area as configured or below the area's own final path, which
  // covers an area reached through a link.
  if (!abaixo(estilo, *final, area) && !(areaFinal && abaixo(estilo, *final, *areaFinal))) {
    return Falha{"fora da área de passagem"};
  }
  return pasta;
}

}  // namespace

// Traced: "a\./b/" becomes "a/./b/", then "a/./b", then "a" plus the separator plus "b". "../x",
// "a//b", "C:x" and "/x" give none, and "./" gives none because nothing is left.
std::optional<std::string> nomeSeguroNoZip(EstiloCaminho estilo, std::string_view nome) {
  std::string n(nome);
  std::ranges::replace(n, '\\', '/');
  if (n.empty() || n.front() == '/' || n.find(':') != std::string::npos) return std::nullopt;
  // Only one trailing slash is dropped, so folder entries pass; "a//" still has an empty piece and
  // is refused.
  if (n.back() == '/') n.pop_back();
  std::string limpo;
  for (const auto& parte : dividir(n, '/')) {
    if (parte.empty() || parte == "..") return std::nullopt;
    if (parte == ".") continue;
    if (!limpo.empty()) limpo += separador(estilo);
    limpo += parte;
  }
  if (limpo.empty()) return std::nullopt;
  return limpo;
}

void zipPasta(const ContextoArquivos& c, std::uint32_t r, const std::string& p) {
  Disco& disco = c.politica.disco();
  const EstiloCaminho estilo = disco.estilo();
  auto final = c.politica.checar(p, false);
  if (!final) {
    bloqueado(c, "zipdir", final.falha(), r, p);
    return;
  }
  auto raiz = abrirPastaParaLer(c.politica, *final);
  if (!raiz) {
    responderFalha(c, "zipdir", raiz.falha(), r, p, "não é uma pasta");
    return;
  }
  // Both are taken before the root is moved into Reabridor. A failed listing is not reported on
  // its own: nothing is packed, and the reply becomes "nenhum arquivo".
  auto caminhoRaiz = (*raiz)->caminhoFinal();
  auto itens = (*raiz)->listar(false);

  const std::string preparar = "não foi possível preparar a pasta: ";
  auto saida = abrirPastaSaida(disco);
  if (!saida) {
    responderErro(c.canal, r, preparar + saida.falha().texto);
    return;
  }
  const auto agora = std::chrono::system_clock::now();
  // Old packages in the outgoing folder are cleaned on each request, before the new one is
  // created.
  limparPacotesAntigos(**saida, kIdadePacoteSaida, agora);
  const std::string nome =
      nomePacote(estilo, *final, std::chrono::duration_cast<std::chrono::milliseconds>(agora.time_since_epoch()).count());
  // The package holds what only the technician may read: the agent's alone until it is downloaded.
  auto arquivo = (*saida)->criarArquivoPrivado(nome);
  if (!arquivo) {
    responderErro(c.canal, r, preparar + arquivo.falha().texto);
    return;
  }
  // The new package is deleted on every way out until dispensed after success.
  GuardaEscopo apagar([&] { std::ignore = (*saida)->apagarArquivo(nome); });

  auto falhas = std::make_shared<FalhasZip>();
  auto saidaFinal = (*saida)->caminhoFinal();
  Compactacao k{.zip = nullptr,
                .politica = c.politica,
                .estilo = estilo,
                .reabridor = std::make_shared<Reabridor>(std::move(*raiz)),
                .falhas = falhas,
                .proprioPacote = juntar(estilo, saidaFinal ? *saidaFinal : pastaSaida(disco), nome),
                .momento = std::chrono::system_clock::to_time_t(agora)};
  auto aberto = abrirZip(**arquivo, true, falhas);
  Erro erro = aberto.erro();
  PosseZip zip = aberto ? std::move(*aberto) : nullptr;
  if (!erro && itens) {
    k.zip = zip.get();
    std::vector<std::string> niveis;
    erro = compactar(k, k.reabridor->raiz(), *itens, caminhoRaiz ? *caminhoRaiz : *final, niveis, "");
  }
  std::int64_t tamanho = 0;
  // zip_close runs only when a file was added; with none, zip.reset discards the archive and the
  // guard deletes the file.
  if (!erro && k.arquivos > 0) {
    // zip_close is where libzip reads each deferred source, so read failures of walked files
    // surface here through falhas.
    if (zip_close(zip.get()) == 0) {
      std::ignore = zip.release();  // closed and freed
      auto t = (*arquivo)->tamanho();
      if (t) tamanho = *t;
      erro = t.erro();
    } else {
      erro = falhas->primeira ? *falhas->primeira : Falha{textoErroZip(zip.get())};
    }
  }
  zip.reset();
  // A closing error is reported only when no earlier error was found.
  if (Erro e = (*arquivo)->fechar(); e && !erro) erro = e;

  if (erro) {
    responderErro(c.canal, r, "não foi possível compactar a pasta: " + erro->texto);
    return;
  }
  if (k.arquivos == 0) {
    responderErro(c.canal, r, "nenhum arquivo da pasta pôde ser lido (proteção deste computador ou arquivos em uso)");
    return;
  }
  apagar.dispensar();
  logar(formatar("pasta compactada para o técnico: %d arquivo(s), %d ignorado(s)", k.arquivos, k.ignorados));
  // The reply gives the package under the configured outgoing path, not under its final path.
  responder(c.canal, {{"t", "zd"},
                      {"r", r},
                      {"path", juntar(estilo, pastaSaida(disco), nome)},
                      {"size", tamanho},
                      {"files", k.arquivos},
                      {"skipped", k.ignorados}});
}

void unzipPasta(const ContextoArquivos& c, std::uint32_t r, const std::string& p, const std::string& dest) {
  Disco& disco = c.politica.disco();
  const EstiloCaminho estilo = disco.estilo();
  const std::string pacote = limpar(estilo, p);
  const std::string foraDoLugar = "pacote de pasta fora do lugar permitido";
  // A textual check of place and extension, done before anything is opened.
  if (!dentroDaPassagem(disco, pacote) || !terminaEmZip(pacote)) {
    responderErro(c.canal, r, foraDoLugar);
    return;
  }
  auto pasta = abrirPastaDoPacote(disco, pacote);
  if (!pasta) {
    responderErro(c.canal, r, foraDoLugar);
    return;
  }
  const std::string nome = ultimoElemento(estilo, pacote);
  // Whatever happens from here, the package goes (deleted in its opened folder, so never through a
  // link).
  GuardaEscopo apagar([&] { std::ignore = (*pasta)->apagarArquivo(nome); });

  // The destination is checked after the guard exists, so a refused destination still deletes the
  // package.
  auto destFinal = c.politica.checar(dest, true);
  if (!destFinal) {
    bloqueado(c, "unzip", destFinal.falha(), r, dest);
    return;
  }
  const std::string invalido = "o pacote da pasta chegou inválido: ";
  auto arquivo = (*pasta)->abrirArquivo(nome);
  if (!arquivo) {
    responderErro(c.canal, r, invalido + arquivo.falha().texto);
    return;
  }
  auto zip = abrirZip(**arquivo, false, std::make_shared<FalhasZip>());
  if (!zip) {
    responderErro(c.canal, r, invalido + zip.falha().texto);
    return;
  }

  auto destino = criarPastasParaGravar(c.politica, *destFinal);
  if (!destino) {
    responderFalha(c, "unzip", destino.falha(), r, dest, destino.falha().texto);
    return;
  }
  auto caminhoDestino = (*destino)->caminhoFinal();
  Descompactacao d{.zip = zip->get(),
                   .politica = c.politica,
                   .estilo = estilo,
                   .destino = **destino,
                   .caminhoDestino = caminhoDestino ? *caminhoDestino : *destFinal,
                   .cap = c.politica.limitePutBytes()};
  const zip_int64_t total = zip_get_num_entries(zip->get(), 0);
  // Entries are independent: a skipped one adds a text and the loop goes on with the next.
  for (zip_int64_t i = 0; i < total; ++i) {
    if (auto texto = descompactarEntrada(d, static_cast<zip_uint64_t>(i))) {
      ++d.ignorados;
      if (d.erros.size() < kMaxErrosPacote) d.erros.push_back(std::move(*texto));
    }
  }
  logar(formatar("pasta recebida: %d arquivo(s), %d ignorado(s)", d.arquivos, d.ignorados));
  responder(c.canal, {{"t", "ud"},
                      {"r", r},
                      {"files", d.arquivos},
                      {"skipped", d.ignorados},
                      {"bytes", d.bytes},
                      {"erros", d.erros.empty() ? nlohmann::json(nullptr) : nlohmann::json(d.erros)}});
}

}  // namespace quorva
