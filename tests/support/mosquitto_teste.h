// A real mosquitto broker for the tests: a TLS listener and a plain WebSocket listener on free
// loopback ports, anonymous access, certificates of a test CA.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "support/pasta_temporaria.h"
#include "support/processo_teste.h"

namespace quorva::teste {

class MosquittoTeste {
 public:
  enum class Partida {
    agora,   // started and accepting connections when the constructor returns
    depois,  // only the ports are chosen, for a broker that comes up later
  };
  enum class Certificado {
    localhost,  // for "localhost" and 127.0.0.1
    outroNome,  // from the same CA, for another host name only
  };

  explicit MosquittoTeste(Partida partida = Partida::agora, Certificado certificado = Certificado::localhost);
  // Stops the broker.
  ~MosquittoTeste();
  MosquittoTeste(const MosquittoTeste&) = delete;
  MosquittoTeste& operator=(const MosquittoTeste&) = delete;

  // Starts the broker; after the first start, always on the same ports.
  void iniciar();
  // SIGTERM, and waits for it to end.
  void parar();

  // "ssl://localhost:<TLS port>"
  std::string url() const;
  int portaTls() const { return portaTls_; }
  // The broker's own output.
  std::string saida() const;
  // Waits until the output holds trecho at least vezes times (the output is a file: it is read
  // again every few milliseconds until the deadline).
  bool esperarSaida(std::string_view trecho, int vezes, std::chrono::milliseconds limite) const;
  int contarSaida(std::string_view trecho) const;

  // The test CA's certificate in PEM, made once per test program. Clients trust it through
  // SSL_CERT_FILE or an explicit trust store.
  static const std::filesystem::path& arquivoCA();

 private:
  bool tentarIniciar();
  void escolherPortas();

  Certificado certificado_;
  PastaTemporaria pasta_;
  int portaTls_ = 0;
  int portaWs_ = 0;
  bool portasFixas_ = false;
  std::unique_ptr<ProcessoTeste> processo_;
};

}  // namespace quorva::teste
