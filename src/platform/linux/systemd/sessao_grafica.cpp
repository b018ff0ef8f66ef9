#include "platform/linux/systemd/sessao_grafica.h"

#include <X11/Xauth.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "base/posse.h"
#include "platform/linux/posix/descritores_disco.h"
#include "platform/linux/posix/ler_texto.h"

namespace quorva {
namespace {

constexpr std::string_view kCookie = "MIT-MAGIC-COOKIE-1";

// The whole of an Xauthority file, when it is a regular file of at most kMaximoXauthority bytes.
// Opened through a bare reference first (descritores_disco.h): a FIFO or a device put in its place
// is never opened for reading, so it can neither block the caller nor be acted on as root; a link
// in the last element is refused, as the file may sit in a folder its user controls. Read at most
// one byte past the cap, so a file that grows meanwhile cannot keep the reader going.
std::optional<std::string> lerXauthority(const std::string& arquivo) {
  const auto fd = abrirRegular(AT_FDCWD, arquivo, O_RDONLY, false, arquivo);
  if (!fd) return std::nullopt;
  std::string dados(kMaximoXauthority + 1, '\0');
  std::size_t lidos = 0;
  while (lidos < dados.size()) {
    const ssize_t n = ::read(fd->get(), dados.data() + lidos, dados.size() - lidos);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    lidos += static_cast<std::size_t>(n);
  }
  if (lidos > kMaximoXauthority) return std::nullopt;
  dados.resize(lidos);
  return dados;
}

}  // namespace

std::string numeroDisplay(const std::string& display) {
  const auto doisPontos = display.rfind(':');
  if (doisPontos == std::string::npos) return {};
  std::string numero = display.substr(doisPontos + 1);
  numero = numero.substr(0, numero.find('.'));
  if (numero.empty() || numero.find_first_not_of("0123456789") != std::string::npos) return {};
  return numero;
}

namespace {

std::vector<std::string> argumentos(const std::string& cmdline) {
  std::vector<std::string> args;
  std::size_t inicio = 0;
  while (inicio < cmdline.size()) {
    auto fim = cmdline.find('\0', inicio);
    if (fim == std::string::npos) fim = cmdline.size();
    args.push_back(cmdline.substr(inicio, fim - inicio));
    inicio = fim + 1;
  }
  return args;
}

std::string campo(const char* dados, unsigned short tamanho) { return std::string(dados, tamanho); }

}  // namespace

std::string displayAlvo(const std::optional<SessaoGrafica>& sessao, const std::string& displayProcesso) {
  if (sessao && !sessao->display.empty()) return sessao->display;
  return displayProcesso;
}

std::optional<std::string> arquivoAuthDoServidor(const std::string& raizProc, const std::string& display,
                                                 uid_t usuarioSessao) {
  const std::string numero = numeroDisplay(display);
  if (numero.empty()) return std::nullopt;
  const std::string nome = ":" + numero;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(raizProc, ec), fim; !ec && it != fim; it.increment(ec)) {
    const std::string pid = it->path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    struct stat st {};
    if (::stat(it->path().c_str(), &st) != 0 || (st.st_uid != 0 && st.st_uid != usuarioSessao)) continue;
    const auto cmdline = lerTexto(it->path() / "cmdline");
    if (!cmdline) continue;
    const auto args = argumentos(*cmdline);
    bool doDisplay = false;
    std::optional<std::string> auth;
    for (std::size_t i = 1; i < args.size(); ++i) {
      if (args[i] == nome) doDisplay = true;
      if (args[i] == "-auth" && i + 1 < args.size()) auth = args[i + 1];
    }
    if (doDisplay && auth) return auth;
  }
  return std::nullopt;
}

std::optional<CredencialX11> lerCredencial(const std::string& arquivo, const std::string& display,
                                           const std::string& maquina) {
  const std::string numero = numeroDisplay(display);
  if (numero.empty()) return std::nullopt;
  auto dados = lerXauthority(arquivo);
  if (!dados || dados->empty()) return std::nullopt;
  const PosseC<FILE, std::fclose> f(::fmemopen(dados->data(), dados->size(), "rb"));
  if (!f) return std::nullopt;
  while (const PosseC<Xauth, XauDisposeAuth> e{XauReadAuth(f.get())}) {
    const bool hostCerto =
        e->family == FamilyWild || (e->family == FamilyLocal && campo(e->address, e->address_length) == maquina);
    const std::string numeroEntrada = campo(e->number, e->number_length);
    if (hostCerto && (numeroEntrada.empty() || numeroEntrada == numero) && campo(e->name, e->name_length) == kCookie) {
      return CredencialX11{std::string(kCookie), campo(e->data, e->data_length)};
    }
  }
  return std::nullopt;
}

std::optional<CredencialX11> credencialDaSessao(const SessaoGrafica& s, const std::string& raizProc,
                                                const std::string& maquina) {
  if (const auto auth = arquivoAuthDoServidor(raizProc, s.display, s.uid)) {
    if (auto c = lerCredencial(*auth, s.display, maquina)) return c;
  }
  if (s.casa.empty()) return std::nullopt;
  return lerCredencial(s.casa + "/.Xauthority", s.display, maquina);
}

OrigemSessaoX11 OrigemSessaoX11::soDisplay(std::string display) {
  OrigemSessaoX11 o;
  o.displayProcesso = std::move(display);
  return o;
}

AlvoX11 alvoPara(const std::optional<SessaoGrafica>& sessao, const OrigemSessaoX11& origem) {
  AlvoX11 alvo{displayAlvo(sessao, origem.displayProcesso), std::nullopt};
  if (sessao && !sessao->display.empty())
    alvo.credencial = credencialDaSessao(*sessao, origem.raizProc, origem.maquina);
  return alvo;
}

AlvoX11 resolverAlvo(const OrigemSessaoX11& origem) {
  return alvoPara(origem.sessao ? origem.sessao() : std::nullopt, origem);
}

}  // namespace quorva
