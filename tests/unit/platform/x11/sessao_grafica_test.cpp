#include "platform/linux/systemd/sessao_grafica.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/linux/x11/estado_mesa_x11.h"
#include "platform/linux/posix/processos_linux.h"
#include "platform/linux/x11/telas_x11.h"
#include "support/arquivos.h"
#include "support/pasta_temporaria.h"
#include "support/xvfb.h"

namespace quorva {
namespace {

using namespace std::chrono_literals;

constexpr char kCookieServidor[] = "00112233445566778899aabbccddeeff";
constexpr char kCookieUsuario[] = "ffeeddccbbaa99887766554433221100";

std::string maquina() {
  struct utsname u {};
  ::uname(&u);
  return u.nodename;
}

void xauth(const std::filesystem::path& arquivo, const std::vector<std::string>& comando,
           const std::string& entrada = {}) {
  ProcessosLinux processos;
  PedidoProcesso p;
  p.argv = {"xauth", "-q", "-f", arquivo.string()};
  p.argv.insert(p.argv.end(), comando.begin(), comando.end());
  if (!entrada.empty()) p.entrada = entrada;
  p.limite = 30s;
  const auto r = processos.executar(p);
  ASSERT_TRUE(r) << r.falha().texto;
  ASSERT_EQ(r->codigo, 0) << r->saida;
}

std::string bytes(const std::string& hex) {
  std::string b;
  for (std::size_t i = 0; i < hex.size(); i += 2)
    b.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return b;
}

// An X server that admits only holders of its cookie, as a display manager starts it, with a fake
// /proc listing it (and other processes) and the session user's home.
class SessaoGraficaTeste : public ::testing::Test {
 protected:
  void SetUp() override {
    // Any display, any host: the entry a display manager writes before it knows the number.
    xauth(auth_, {"nmerge", "-"},
          "ffff 0000  0000  0012 4d49542d4d414749432d434f4f4b49452d31 0010 " + std::string(kCookieServidor) + "\n");
    teste::OpcoesXvfb opcoes;
    opcoes.auth = auth_.string();
    x_ = std::make_unique<teste::Xvfb>("640x480x24", opcoes);
    std::filesystem::create_directories(pasta_ / "casa");
    std::filesystem::create_directories(pasta_ / "proc" / "self");
    processo("1", {"/sbin/init"});
    processo("77", {"/usr/bin/Xvfb", ":" + std::to_string(numero() + 1), "-auth", "/nao/este"});
  }

  int numero() const { return std::stoi(x_->display().substr(1)); }

  void processo(const std::string& pid, const std::vector<std::string>& args) {
    std::string cmdline;
    for (const auto& a : args) cmdline += a + '\0';
    std::filesystem::create_directories(pasta_ / "proc" / pid);
    teste::escreverArquivo(pasta_ / "proc" / pid / "cmdline", cmdline);
  }
  void servidorNoProc(const std::string& pid, const std::filesystem::path& auth = {}) {
    processo(pid, {"/usr/lib/xorg/Xorg", "-core", x_->display(), "-seat", "seat0", "-auth",
                   (auth.empty() ? auth_ : auth).string(), "-nolisten", "tcp", "vt7"});
  }

  SessaoGrafica sessao() const { return {x_->display(), ::getuid(), (pasta_ / "casa").string()}; }
  OrigemSessaoX11 origem() const {
    OrigemSessaoX11 o;
    o.sessao = [s = sessao()] { return s; };
    o.raizProc = (pasta_ / "proc").string();
    o.displayProcesso = ":98765";  // never used while there is a session
    o.maquina = maquina();
    return o;
  }

  teste::PastaTemporaria pasta_;
  const std::filesystem::path auth_ = pasta_ / "servidor.auth";
  std::unique_ptr<teste::Xvfb> x_;
};

TEST_F(SessaoGraficaTeste, CookieDoArquivoDoServidorAbreAPorta) {
  servidorNoProc("4242");
  xauth(pasta_ / "casa" / ".Xauthority", {"add", x_->display(), ".", kCookieUsuario});

  const AlvoX11 alvo = resolverAlvo(origem());
  EXPECT_EQ(alvo.display, x_->display());
  ASSERT_TRUE(alvo.credencial);
  EXPECT_EQ(*alvo.credencial, (CredencialX11{"MIT-MAGIC-COOKIE-1", bytes(kCookieServidor)}));

  EXPECT_TRUE(ConexaoX11::abrir(alvo.display, alvo.credencial));
  EXPECT_FALSE(ConexaoX11::abrir(alvo.display));
  EXPECT_FALSE(ConexaoX11::abrir(alvo.display, CredencialX11{"MIT-MAGIC-COOKIE-1", bytes(kCookieUsuario)}));
  EXPECT_FALSE(ConexaoX11::abrir(alvo.display, CredencialX11{"MIT-MAGIC-COOKIE-1", std::string(16, 'x')}));

  // Attachment and the display list go through the same resolution.
  EstadoMesaX11 estado(origem());
  estado.attach();
  ASSERT_NE(estado.conexao(), nullptr);
  EXPECT_EQ(estado.alvo(), alvo);
  EXPECT_EQ(TelasX11(origem()).monitores(), (std::vector<Retangulo>{{0, 0, 640, 480}}));
}

TEST_F(SessaoGraficaTeste, SemServidorConhecidoUsaOXauthorityDoUsuario) {
  xauth(pasta_ / "casa" / ".Xauthority", {"add", x_->display(), ".", kCookieServidor});
  const AlvoX11 alvo = resolverAlvo(origem());
  ASSERT_TRUE(alvo.credencial);
  EXPECT_EQ(alvo.credencial->dados, bytes(kCookieServidor));
  EXPECT_TRUE(ConexaoX11::abrir(alvo.display, alvo.credencial));
}

TEST_F(SessaoGraficaTeste, ProcessoDeOutroUsuarioNaoContaComoServidor) {
  servidorNoProc("4242");
  xauth(pasta_ / "casa" / ".Xauthority", {"add", x_->display(), ".", kCookieUsuario});
  // Neither root nor the session's user.
  if (::getuid() == 0) {
    ASSERT_EQ(::chown((pasta_ / "proc" / "4242").c_str(), 4343, 4343), 0);
  }
  OrigemSessaoX11 o = origem();
  o.sessao = [s = sessao()]() mutable {
    s.uid = ::getuid() + 4242;
    return std::optional<SessaoGrafica>(s);
  };
  const AlvoX11 alvo = resolverAlvo(o);
  ASSERT_TRUE(alvo.credencial);
  EXPECT_EQ(alvo.credencial->dados, bytes(kCookieUsuario));
}

TEST_F(SessaoGraficaTeste, XauthorityQueELinkNaoELido) {
  xauth(pasta_ / "outro.auth", {"add", x_->display(), ".", kCookieServidor});
  std::filesystem::create_symlink(pasta_ / "outro.auth", pasta_ / "casa" / ".Xauthority");
  EXPECT_EQ(resolverAlvo(origem()).credencial, std::nullopt);
  EXPECT_TRUE(lerCredencial((pasta_ / "outro.auth").string(), x_->display(), maquina()));
}

// resolverAlvo on a thread of its own, given 10 s: what it found, or nothing when it was still
// blocked. A resolution blocked opening one of `fifos` is then let go (a writer comes and leaves)
// and joined; one spinning on a device is left behind.
std::optional<AlvoX11> resolverAteDezSegundos(const OrigemSessaoX11& o, const std::vector<std::filesystem::path>& fifos) {
  struct Estado {
    std::mutex mu;
    std::condition_variable cv;
    std::optional<AlvoX11> alvo;
  };
  auto estado = std::make_shared<Estado>();
  std::thread t([o, estado] {
    AlvoX11 alvo = resolverAlvo(o);
    std::lock_guard lk(estado->mu);
    estado->alvo = std::move(alvo);
    estado->cv.notify_all();
  });
  std::unique_lock lk(estado->mu);
  if (estado->cv.wait_for(lk, 10s, [&] { return estado->alvo.has_value(); })) {
    lk.unlock();
    t.join();
    return estado->alvo;
  }
  lk.unlock();
  bool solto = false;
  for (const auto& fifo : fifos) {
    if (const int w = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); w >= 0) {
      ::close(w);
      solto = true;
    }
  }
  if (solto) {
    t.join();
  } else {
    t.detach();
  }
  return std::nullopt;
}

// What may lie where a credential file is named instead of an Xauthority file: each is passed over
// without waiting and without reading it, and the next source answers.
TEST_F(SessaoGraficaTeste, CredencialQueNaoEArquivoComumEPulada) {
  const auto fifo = pasta_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto casa = pasta_ / "casa" / ".Xauthority";
  // A valid entry for the display, then more bytes than an Xauthority file may hold.
  const auto grande = pasta_ / "grande.auth";
  xauth(grande, {"add", x_->display(), ".", kCookieServidor});
  std::filesystem::resize_file(grande, (1024 * 1024) + 1);
  const auto noLimite = pasta_ / "no-limite.auth";
  xauth(noLimite, {"add", x_->display(), ".", kCookieServidor});
  std::filesystem::resize_file(noLimite, (1024 * 1024));

  struct Caso {
    const char* nome;
    std::filesystem::path servidor;  // the X server's -auth file; empty: no server found
    std::function<void()> casaDoUsuario;  // puts something at ~/.Xauthority
    std::optional<std::string> cookie;    // what the resolution should give
  };
  const auto cookieDoUsuario = [&] { xauth(casa, {"add", x_->display(), ".", kCookieUsuario}); };
  const auto fifoNaCasa = [&] { std::filesystem::create_symlink(fifo, casa); };
  const Caso casos[] = {
      {"-auth é um FIFO", fifo, cookieDoUsuario, bytes(kCookieUsuario)},
      {"-auth é um dispositivo", "/dev/zero", cookieDoUsuario, bytes(kCookieUsuario)},
      {"-auth passa do limite", grande, cookieDoUsuario, bytes(kCookieUsuario)},
      {"-auth no limite", noLimite, cookieDoUsuario, bytes(kCookieServidor)},
      {"~/.Xauthority é um FIFO", {}, [&] { ASSERT_EQ(::mkfifo(casa.c_str(), 0600), 0); }, std::nullopt},
      {"~/.Xauthority é um link para um FIFO", {}, fifoNaCasa, std::nullopt},
      {"~/.Xauthority é um link para um dispositivo", {}, [&] { std::filesystem::create_symlink("/dev/zero", casa); },
       std::nullopt},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    std::filesystem::remove(casa);
    std::filesystem::remove_all(pasta_ / "proc" / "5000");
    if (!c.servidor.empty()) servidorNoProc("5000", c.servidor);
    c.casaDoUsuario();
    const auto alvo = resolverAteDezSegundos(origem(), {fifo, casa});
    ASSERT_TRUE(alvo) << "a resolução ficou presa";
    EXPECT_EQ(alvo->credencial ? std::optional<std::string>(alvo->credencial->dados) : std::nullopt, c.cookie);
  }
}

TEST_F(SessaoGraficaTeste, SemSessaoODisplayDoProcessoSemCredencial) {
  OrigemSessaoX11 o = origem();
  o.sessao = [] { return std::optional<SessaoGrafica>(); };
  EXPECT_EQ(resolverAlvo(o), (AlvoX11{":98765", std::nullopt}));
  EXPECT_EQ(resolverAlvo(OrigemSessaoX11::soDisplay(":3")), (AlvoX11{":3", std::nullopt}));
}

}  // namespace
}  // namespace quorva
