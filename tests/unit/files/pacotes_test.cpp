/*
 * Tests zipPasta and unzipPasta. One packs a folder into a package under the transfer area's saida
 * folder; the other unpacks a package from the area into a destination folder. Each answers with
 * one text message on the recording channel. The PacotesTeste fixture wraps a real temporary disk
 * in DiscoEspiao and builds a PoliticaCaminhos whose program folder holds config.json and
 * policy.json, plus a ContextoArquivos tying channel, transfer table and policy together;
 * definirPolitica rewrites policy.json and reloads it. Packages are built and read with libzip
 * through criarPacote and lerPacote, and the cases cover protected files, links, hostile entry
 * names, false sizes, oversized entries and a link swapped between judgement and write.
 */
#include "files/pacotes.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "files/transferencias.h"
#include "support/arquivos.h"
#include "support/captura_log.h"
#include "support/rtc/canal_gravador.h"
#include "unit/files/area_teste.h"

namespace quorva {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using teste::escreverArquivo;
using teste::lerArquivo;

// The real disk, with a hook run after each final-path query (the policy's resolver asks one for
// the nearest existing level of every path it judges), to change the disk between judgement and use.
class DiscoEspiao final : public Disco {
 public:
  explicit DiscoEspiao(Disco& real) : real_(real) {}
  // Runs after the real query has returned, so a change made here only affects later uses of the
  // path.
  std::function<void(const std::string&)> aposCaminhoFinal;

  EstiloCaminho estilo() const override { return real_.estilo(); }
  bool existe(const std::string& c) override { return real_.existe(c); }
  // The real result is taken before the hook, so the caller receives the answer for the disk as it
  // was when judged.
  Resultado<std::string> caminhoFinal(const std::string& c) override {
    auto r = real_.caminhoFinal(c);
    if (aposCaminhoFinal) aposCaminhoFinal(c);
    return r;
  }
  Resultado<std::unique_ptr<PastaAberta>> abrirPasta(const std::string& c) override { return real_.abrirPasta(c); }
  Resultado<std::unique_ptr<ArquivoAberto>> abrirArquivo(const std::string& c) override { return real_.abrirArquivo(c); }
  std::vector<std::string> unidades() override { return real_.unidades(); }
  std::string pastaRecebidos() override { return real_.pastaRecebidos(); }
  std::string areaPassagem() override { return real_.areaPassagem(); }
  std::optional<std::string> entradaDeOutraConta(const std::string& c) override { return real_.entradaDeOutraConta(c); }
  std::vector<std::string> protegidosDoSistema() override { return real_.protegidosDoSistema(); }

 private:
  Disco& real_;
};

struct EntradaZip {
  std::string nome;
  std::string conteudo;
  bool link = false;
};

// Builds a package from in-memory entries, by default deflated. The source buffers point into
// entradas, which must outlive zip_close, where libzip reads them.
void criarPacote(const fs::path& p, const std::vector<EntradaZip>& entradas, zip_int32_t metodo = ZIP_CM_DEFLATE) {
  int erro = 0;
  zip_t* z = zip_open(p.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
  ASSERT_NE(z, nullptr);
  for (const auto& e : entradas) {
    zip_source_t* s = zip_source_buffer(z, e.conteudo.data(), e.conteudo.size(), 0);
    // ZIP_FL_ENC_RAW stores the name bytes as given, so backslashes, "..", drive letters and ":"
    // reach the unpacker unchanged.
    zip_int64_t i = zip_file_add(z, e.nome.c_str(), s, ZIP_FL_ENC_RAW);
    ASSERT_GE(i, 0) << e.nome << ": " << zip_strerror(z);
    ASSERT_EQ(zip_set_file_compression(z, static_cast<zip_uint64_t>(i), metodo, 0), 0);
    if (e.link) {
      // Puts a Unix mode in the high 16 bits of the external attributes: 0120000 marks a symbolic
      // link and 0777 its permissions. The entry's content then acts as the link target.
      ASSERT_EQ(zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX, 0120777u << 16), 0);
    }
  }
  ASSERT_EQ(zip_close(z), 0);
}

struct EntradaLida {
  zip_uint16_t metodo = 0;
  std::string conteudo;
  std::time_t mtime = 0;
};

std::map<std::string, EntradaLida> lerPacote(const fs::path& p) {
  std::map<std::string, EntradaLida> lidas;
  int erro = 0;
  // ZIP_CHECKCONS makes libzip check the archive's consistency, so a malformed package written by
  // zipPasta fails here.
  zip_t* z = zip_open(p.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &erro);
  EXPECT_NE(z, nullptr) << "erro " << erro;
  if (z == nullptr) return lidas;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
    // A map keyed by entry name, so iteration is in name order whatever order the package used.
    EntradaLida& e = lidas[st.name];
    e.metodo = st.comp_method;
    e.mtime = st.mtime;
    e.conteudo.resize(st.size);
    zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
    EXPECT_EQ(zip_fread(f, e.conteudo.data(), st.size), static_cast<zip_int64_t>(st.size));
    zip_fclose(f);
  }
  // Closes without writing anything back to the file.
  zip_discard(z);
  return lidas;
}

std::vector<fs::path> conteudo(const fs::path& pasta) {
  std::vector<fs::path> itens;
  for (const auto& e : fs::recursive_directory_iterator(pasta)) itens.push_back(e.path());
  return itens;
}

class PacotesTeste : public ::testing::Test {
 protected:
  PacotesTeste() {
    // Creates the program folder, the parent of dest (but not dest), the outside folder and the
    // transfer area.
    for (const fs::path& p : {prog, dest.parent_path(), fora, area}) fs::create_directories(p);
    escreverArquivo(prog / "config.json", "{}");
    escreverArquivo(prog / "policy.json", "{}");
    // The policy reads policy.json only on reload, so every change must be followed by this call.
    politica.recarregarPolitica();
  }

  void definirPolitica(const std::string& texto) {
    escreverArquivo(prog / "policy.json", texto);
    politica.recarregarPolitica();
  }

  // The one reply sent so far.
  json resposta() {
    auto textos = canal.textos();
    EXPECT_EQ(textos.size(), 1u);
    // Returns an empty json when nothing was sent, so the caller's checks fail instead of reading
    // past the end.
    return textos.empty() ? json() : json::parse(textos.back());
  }

  json unzip(const fs::path& pacote) {
    // Always unpacks into dest as request 7.
    unzipPasta(ctx, 7, pacote.string(), dest.string());
    return resposta();
  }

  teste::DiscoComAreaTemporaria base;
  DiscoEspiao disco{base.disco};
  const fs::path prog = base.tmp / "prog";
  const fs::path dest = base.tmp / "destinos" / "dest";
  const fs::path fora = base.tmp / "fora";
  const fs::path area = base.area();
  // Built over the spying disk, so every final-path query the policy makes passes through the
  // hook.
  PoliticaCaminhos politica{disco, base.sistema, prog, {}};
  teste::CanalGravador canal;
  Transferencias xfers;
  ContextoArquivos ctx{canal, xfers, politica, {}};
  teste::CapturaLog log;
};

// Packing ------------------------------------------------------------------------------------------

TEST_F(PacotesTeste, CompactaAPastaSemArquivosProtegidosNemLinks) {
  escreverArquivo(prog / "notes.txt", std::string(5000, 'n'));
  escreverArquivo(prog / "photo.JPG", std::string(3000, 'j'));
  escreverArquivo(prog / "archive.tar.gz", std::string(2000, 'g'));
  fs::create_directories(prog / "sub" / "vazia");
  escreverArquivo(prog / "sub" / "dentro", "d");
  fs::create_directory_symlink("/etc", prog / "etc");
  fs::create_directory_symlink(".", prog / "sub" / "laco");
  fs::create_symlink("/etc/hostname", prog / "hostname");

  const std::time_t antes = std::time(nullptr);
  zipPasta(ctx, 3, prog.string());
  const std::time_t depois = std::time(nullptr);

  json r = resposta();
  ASSERT_EQ(r["t"], "zd") << r.dump();
  EXPECT_EQ(r["r"], 3);
  EXPECT_EQ(r["files"], 4);
  // Links are skipped, not followed, and the two files in the program folder are protected.
  EXPECT_EQ(r["skipped"], 5);  // config.json, policy.json and the three links
  const fs::path pacote = r["path"].get<std::string>();
  EXPECT_EQ(pacote.parent_path(), area / "saida");
  // The file name is 13 digits, a hyphen, the folder's name and .zip.
  EXPECT_TRUE(std::regex_match(pacote.filename().string(), std::regex(R"(\d{13}-prog\.zip)"))) << pacote;
  EXPECT_EQ(r["size"], fs::file_size(pacote));
  EXPECT_EQ(log.textos(), std::vector<std::string>{"pasta compactada para o técnico: 4 arquivo(s), 5 ignorado(s)"});

  auto lidas = lerPacote(pacote);
  std::vector<std::string> nomes;
  for (const auto& [nome, e] : lidas) nomes.push_back(nome);
  // Directories get entries ending in "/", including the empty sub/vazia, and the sub/laco link is
  // absent.
  EXPECT_EQ(nomes, (std::vector<std::string>{"archive.tar.gz", "notes.txt", "photo.JPG", "sub/", "sub/dentro", "sub/vazia/"}));
  EXPECT_EQ(lidas["notes.txt"].metodo, ZIP_CM_DEFLATE);
  // JPG (despite its upper-case extension) and .tar.gz are stored without compression, while text
  // is deflated.
  EXPECT_EQ(lidas["photo.JPG"].metodo, ZIP_CM_STORE);
  EXPECT_EQ(lidas["archive.tar.gz"].metodo, ZIP_CM_STORE);
  EXPECT_EQ(lidas["notes.txt"].conteudo, std::string(5000, 'n'));
  EXPECT_EQ(lidas["photo.JPG"].conteudo, std::string(3000, 'j'));
  EXPECT_EQ(lidas["sub/dentro"].conteudo, "d");
  EXPECT_TRUE(lidas["sub/vazia/"].conteudo.empty());
  // DOS times have a 2-second step.
  EXPECT_GE(lidas["notes.txt"].mtime, antes - 2);
  EXPECT_LE(lidas["notes.txt"].mtime, depois + 2);
}

TEST_F(PacotesTeste, NomeDoPacoteTrocaOsCaracteresProibidos) {
  const fs::path pasta = fora / R"(a:b*c?"d<e>f|g\h)";
  fs::create_directories(pasta);
  escreverArquivo(pasta / "x", "x");
  zipPasta(ctx, 9, pasta.string());
  const std::string nome = fs::path(resposta()["path"].get<std::string>()).filename().string();
  EXPECT_TRUE(std::regex_match(nome, std::regex(R"(\d{13}-a_b_c__d_e_f_g_h\.zip)"))) << nome;
}

TEST_F(PacotesTeste, NadaLegivelNaoDeixaPacote) {
  zipPasta(ctx, 4, prog.string());  // only config.json and policy.json, both protected
  EXPECT_EQ(resposta(), (json{{"t", "er"},
                              {"r", 4},
                              {"e", "nenhum arquivo da pasta pôde ser lido (proteção deste computador ou arquivos em uso)"}}));
  // On failure the outgoing folder keeps no partial package.
  EXPECT_TRUE(conteudo(area / "saida").empty());
}

TEST_F(PacotesTeste, SoCompactaPastas) {
  escreverArquivo(fora / "a.txt", "a");
  zipPasta(ctx, 5, (fora / "a.txt").string());
  EXPECT_EQ(resposta()["e"], "não é uma pasta");
}

TEST_F(PacotesTeste, PastaRecusadaRecebeARecusa) {
  definirPolitica(R"({"negar":[")" + fora.string() + R"("]})");
  zipPasta(ctx, 6, fora.string());
  EXPECT_EQ(resposta()["e"], "caminho bloqueado pela política deste computador");
  ASSERT_EQ(log.textos().size(), 1u);
  EXPECT_TRUE(log.textos()[0].starts_with("política: bloqueou zipdir de ")) << log.textos()[0];
}

TEST_F(PacotesTeste, PacotesDeSaidaVelhosSaoApagadosAoCompactar) {
  fs::create_directories(area / "saida");
  escreverArquivo(area / "saida" / "1-velho.zip", "x");
  // A package last modified 25 hours ago is expected to be removed by the next packing.
  teste::definirModificacao(area / "saida" / "1-velho.zip", std::chrono::system_clock::now() - std::chrono::hours(25));
  escreverArquivo(fora / "a.txt", "a");
  zipPasta(ctx, 8, fora.string());
  EXPECT_EQ(resposta()["t"], "zd");
  EXPECT_FALSE(fs::exists(area / "saida" / "1-velho.zip"));
}

// Unpacking ----------------------------------------------------------------------------------------

TEST_F(PacotesTeste, DescompactaPastasEArquivosEApagaOPacote) {
  // The .ZIP extension is accepted in any case.
  const fs::path pacote = area / "in.ZIP";
  criarPacote(pacote, {{"docs/", ""}, {"docs/a.txt", "alfa"}, {"b.bin", std::string(70000, 'b')}, {"c/d/e.txt", "e"}});
  json r = unzip(pacote);
  // The docs/ directory entry is not counted as a file, and bytes are 4 + 70,000 + 1 = 70,005.
  // erros is null when nothing went wrong.
  EXPECT_EQ(r, (json{{"t", "ud"}, {"r", 7}, {"files", 3}, {"skipped", 0}, {"bytes", 70005}, {"erros", nullptr}}));
  EXPECT_EQ(lerArquivo(dest / "docs" / "a.txt"), "alfa");
  EXPECT_EQ(lerArquivo(dest / "b.bin"), std::string(70000, 'b'));
  EXPECT_EQ(lerArquivo(dest / "c" / "d" / "e.txt"), "e");
  EXPECT_FALSE(fs::exists(pacote));
  EXPECT_EQ(log.textos(), std::vector<std::string>{"pasta recebida: 3 arquivo(s), 0 ignorado(s)"});
}

// A package placed either outside the area or inside it with the wrong extension.
struct CasoForaDoLugar {
  const char* nome;
  bool naArea;
};

class PacoteForaDoLugarTeste : public PacotesTeste, public ::testing::WithParamInterface<CasoForaDoLugar> {};

TEST_P(PacoteForaDoLugarTeste, FicaOndeEstaSemResposta) {
  const fs::path pacote = (GetParam().naArea ? area : fora) / GetParam().nome;
  criarPacote(pacote, {{"a.txt", "a"}});
  EXPECT_EQ(unzip(pacote), (json{{"t", "er"}, {"r", 7}, {"e", "pacote de pasta fora do lugar permitido"}}));
  EXPECT_TRUE(fs::exists(pacote));
  // dest is not created when the package is rejected.
  EXPECT_FALSE(fs::exists(dest));
}

INSTANTIATE_TEST_SUITE_P(Casos, PacoteForaDoLugarTeste,
                         ::testing::Values(CasoForaDoLugar{"x.zip", false}, CasoForaDoLugar{"x.zipx", true},
                                           CasoForaDoLugar{"x.txt", true}));

TEST_F(PacotesTeste, PacoteNumaPastaQueLevaParaForaDaAreaFicaOndeEsta) {
  criarPacote(fora / "x.zip", {{"a.txt", "a"}});
  fs::create_directory_symlink(fora, area / "atalho");
  // The link inside the area is resolved, so the package is judged by where it really lies.
  EXPECT_EQ(unzip(area / "atalho" / "x.zip")["e"], "pacote de pasta fora do lugar permitido");
  EXPECT_TRUE(fs::exists(fora / "x.zip"));
}

TEST_F(PacotesTeste, DestinoRecusadoApagaOPacoteMesmoAssim) {
  // A read-only policy refuses the destination, yet the package in the area is still removed.
  definirPolitica(R"({"somente_leitura":true})");
  const fs::path pacote = area / "x.zip";
  criarPacote(pacote, {{"a.txt", "a"}});
  EXPECT_EQ(unzip(pacote)["e"], "caminho bloqueado pela política deste computador");
  EXPECT_FALSE(fs::exists(pacote));
  EXPECT_FALSE(fs::exists(dest));
}

TEST_F(PacotesTeste, PacoteInvalidoEApagado) {
  const fs::path pacote = area / "x.zip";
  escreverArquivo(pacote, "isto não é um zip");
  const std::string e = unzip(pacote)["e"];
  EXPECT_TRUE(e.starts_with("o pacote da pasta chegou inválido: ")) << e;
  EXPECT_FALSE(fs::exists(pacote));
}

class NomeNoZipTeste : public PacotesTeste, public ::testing::WithParamInterface<const char*> {};

TEST_P(NomeNoZipTeste, NomeMaliciosoEIgnoradoENadaSaiDoDestino) {
  const fs::path pacote = area / "x.zip";
  criarPacote(pacote, {{GetParam(), "mau"}, {"ok.txt", "bom"}});
  json r = unzip(pacote);
  EXPECT_EQ(r["files"], 1);
  EXPECT_EQ(r["skipped"], 1);
  // Each skipped entry is reported by its name exactly as stored in the package.
  EXPECT_EQ(r["erros"], json::array({std::string("nome não permitido: ") + GetParam()}));
  EXPECT_EQ(conteudo(dest), std::vector<fs::path>{dest / "ok.txt"});
  // Nothing was written beside dest either, since only dest and ok.txt exist under destinos.
  EXPECT_EQ(conteudo(base.tmp / "destinos"), (std::vector<fs::path>{dest, dest / "ok.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Nomes, NomeNoZipTeste,
                         ::testing::Values("../x.txt", "/x.txt", "C:/x.txt", "a//b.txt", "x.txt:stream", "a/../../x",
                                           "..", "./", "a/..", R"(..\x.txt)", R"(\x.txt)", R"(C:\x.txt)",
                                           R"(a\\b.txt)", R"(a\..\..\x)", R"(\\srv\share\x.txt)"));

TEST(NomeSeguroNoZip, AceitaNomesRelativosLimpos) {
  EXPECT_EQ(nomeSeguroNoZip(EstiloCaminho::posix, "a/b.txt"), "a/b.txt");
  EXPECT_EQ(nomeSeguroNoZip(EstiloCaminho::posix, R"(a\b.txt)"), "a/b.txt");
  // Backslashes become "/" on POSIX, "." parts are dropped and a trailing separator is removed.
  EXPECT_EQ(nomeSeguroNoZip(EstiloCaminho::posix, "./a/./b/"), "a/b");
  EXPECT_EQ(nomeSeguroNoZip(EstiloCaminho::windows, "a/b/c.txt"), R"(a\b\c.txt)");
  // An empty part, as in "a//", makes the name unusable on Windows style too.
  EXPECT_EQ(nomeSeguroNoZip(EstiloCaminho::windows, "a//"), std::nullopt);
}

TEST_F(PacotesTeste, EntradaLinkNaoECriadaENadaPassaPorEla) {
  const fs::path pacote = area / "x.zip";
  // The link entry points at the outside folder, and the second entry tries to write through it.
  criarPacote(pacote, {{"lnk", fora.string(), true}, {"lnk/x.txt", "através"}});
  json r = unzip(pacote);
  EXPECT_EQ(r["erros"], json::array({"nome não permitido: lnk"}));
  EXPECT_EQ(r["files"], 1);
  // The second entry created a real directory named lnk, so its file stayed inside dest.
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(dest / "lnk")));
  EXPECT_EQ(lerArquivo(dest / "lnk" / "x.txt"), "através");
  EXPECT_TRUE(conteudo(fora).empty());
}

// Declares 10 bytes for an entry that holds 100.
void mentirTamanho(const fs::path& pacote) {
  // Overwrites, at every signature found, the uncompressed-size field: offset 22 of a local header
  // (PK\3\4) and offset 24 of a central directory header (PK\1\2).
  std::string bytes = lerArquivo(pacote);
  const std::uint32_t dez = 10;
  for (std::size_t i = 0; i + 4 <= bytes.size(); ++i) {
    if (bytes.compare(i, 4, "PK\3\4") == 0) std::memcpy(&bytes[i + 22], &dez, 4);
    if (bytes.compare(i, 4, "PK\1\2") == 0) std::memcpy(&bytes[i + 24], &dez, 4);
  }
  escreverArquivo(pacote, bytes);
}

class TamanhoMentidoTeste : public PacotesTeste, public ::testing::WithParamInterface<zip_int32_t> {};

TEST_P(TamanhoMentidoTeste, ConteudoMaiorQueODeclaradoNaoDeixaArquivo) {
  const fs::path pacote = area / "x.zip";
  criarPacote(pacote, {{"x.txt", std::string(100, 'm')}}, GetParam());
  mentirTamanho(pacote);
  json r = unzip(pacote);
  // The unpacker detects that the data outran the declared 10 bytes and keeps no file, with both
  // stored and deflated data.
  EXPECT_EQ(r["erros"], json::array({"x.txt: conteúdo maior que o declarado"}));
  EXPECT_EQ(r["files"], 0);
  EXPECT_FALSE(fs::exists(dest / "x.txt"));
}

INSTANTIATE_TEST_SUITE_P(Metodos, TamanhoMentidoTeste, ::testing::Values(ZIP_CM_STORE, ZIP_CM_DEFLATE));

TEST_F(PacotesTeste, BombaAcimaDoLimiteEIgnorada) {
  // Sets a per-file limit of 1 MB for received data.
  definirPolitica(R"({"put_max_mb":1})");
  // 200 MB of zeros (a sparse file) deflate to a package of a few hundred kilobytes.
  const fs::path zeros = base.tmp / "zeros";
  escreverArquivo(zeros, "");
  // 200 << 20 is 200 MiB, set by resizing instead of writing.
  fs::resize_file(zeros, 200u << 20);
  const fs::path pacote = area / "bomba.zip";
  int erro = 0;
  zip_t* z = zip_open(pacote.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
  ASSERT_NE(z, nullptr);
  ASSERT_GE(zip_file_add(z, "bomba.bin", zip_source_file(z, zeros.c_str(), 0, -1), 0), 0);
  ASSERT_GE(zip_file_add(z, "pequeno.txt", zip_source_buffer(z, "p", 1, 0), 0), 0);
  ASSERT_EQ(zip_close(z), 0);
  // The package itself stays under 1 MiB, so only the unpacked size can exceed the limit.
  ASSERT_LT(fs::file_size(pacote), 1u << 20);

  json r = unzip(pacote);
  // The oversized entry is skipped while the small one is still unpacked.
  EXPECT_EQ(r["erros"], json::array({"bomba.bin: acima do limite permitido neste computador"}));
  EXPECT_EQ(r["files"], 1);
  EXPECT_FALSE(fs::exists(dest / "bomba.bin"));
}

TEST_F(PacotesTeste, GuardaNoMaximoCincoErros) {
  const fs::path pacote = area / "x.zip";
  std::vector<EntradaZip> entradas;
  // Seven entries with "../" names, all refused.
  for (int i = 0; i < 7; ++i) entradas.push_back({"../" + std::to_string(i), "x"});
  criarPacote(pacote, entradas);
  json r = unzip(pacote);
  EXPECT_EQ(r["skipped"], 7);
  ASSERT_EQ(r["erros"].size(), 5u);
  // Only the first five errors are kept in order, so the fifth is ../4 and ../5 and ../6 are
  // dropped.
  EXPECT_EQ(r["erros"][4], "nome não permitido: ../4");
}

TEST_F(PacotesTeste, EntradaRecusadaPelaPoliticaDizOCaminhoRelativo) {
  fs::create_directories(dest / "negada");
  definirPolitica(R"({"negar":[")" + (dest / "negada").string() + R"("]})");
  const fs::path pacote = area / "x.zip";
  criarPacote(pacote, {{"negada/x.txt", "x"}, {"ok.txt", "ok"}});
  json r = unzip(pacote);
  // The error names the entry's path inside the package, not its absolute destination.
  EXPECT_EQ(r["erros"], json::array({"negada/x.txt: caminho bloqueado pela política deste computador"}));
  EXPECT_EQ(r["files"], 1);
  EXPECT_FALSE(fs::exists(dest / "negada" / "x.txt"));
}

TEST_F(PacotesTeste, LinkJaNoDestinoNaoLevaAEntradaParaFora) {
  fs::create_directories(dest);
  // dest/sub already exists as a link to the outside folder before unpacking.
  fs::create_directory_symlink(fora, dest / "sub");
  const fs::path pacote = area / "x.zip";
  criarPacote(pacote, {{"sub/x.txt", "x"}});
  EXPECT_EQ(unzip(pacote)["erros"], json::array({"fora da pasta de destino: sub/x.txt"}));
  EXPECT_TRUE(conteudo(fora).empty());
}

TEST_F(PacotesTeste, LinkTrocadoDepoisDoJulgamentoNaoDesviaAGravacao) {
  fs::create_directories(dest / "sub");
  const std::string sub = (dest / "sub").string();
  // When the policy asks for the final path of dest/sub while it is still a real directory, the
  // hook replaces it with a link to the outside folder. The is_symlink check makes the swap happen
  // only once.
  disco.aposCaminhoFinal = [&](const std::string& c) {
    if (c != sub || fs::is_symlink(sub)) return;
    fs::remove(sub);
    fs::create_directory_symlink(fora, sub);
  };
  const fs::path pacote = area / "x.zip";
  criarPacote(pacote, {{"sub/x.txt", "x"}});
  json r = unzip(pacote);
  // The swap really took place, so the write met the link after the path had passed judgement.
  ASSERT_TRUE(fs::is_symlink(sub));  // the swap happened after the entry was judged
  EXPECT_EQ(r["files"], 0);
  ASSERT_EQ(r["erros"].size(), 1u);
  // Only the prefix is checked, since the text after it comes from the system's failure.
  EXPECT_TRUE(r["erros"][0].get<std::string>().starts_with("sub/x.txt: ")) << r["erros"][0];
  EXPECT_TRUE(conteudo(fora).empty());
}

}  // namespace
}  // namespace quorva
