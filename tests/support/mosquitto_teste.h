// A real mosquitto broker for the tests: a TLS listener and a plain WebSocket listener on free
// loopback ports, anonymous access, certificates of a test CA.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "support/pasta_temporaria.h"
#include "support/processo_teste.h"

namespace quorva::teste {

class MosquittoTeste {
 public:
  // Starts the broker and waits until both listeners accept connections.
  MosquittoTeste();
  // With iniciar false, only chooses the ports (for a broker that comes up later).
  explicit MosquittoTeste(bool iniciar);
  // Stops the broker.
  ~MosquittoTeste();
  MosquittoTeste(const MosquittoTeste&) = delete;
  MosquittoTeste& operator=(const MosquittoTeste&) = delete;

  // Starts the broker; after the first start, always on the same ports.
  void iniciar();
  // SIGTERM, and waits for it to end.
  void parar();
  bool rodando() const { return processo_ != nullptr; }

  // "ssl://localhost:<TLS port>"
  std::string url() const;
  int portaTls() const { return portaTls_; }
  int portaWs() const { return portaWs_; }
  // The broker's own output, for a failing test.
  std::string saida() const;

  // The test CA's certificate in PEM, made once per test program. Clients trust it through
  // SSL_CERT_FILE or an explicit trust store.
  static const std::filesystem::path& arquivoCA();

 private:
  bool tentarIniciar();
  void escolherPortas();

  PastaTemporaria pasta_;
  int portaTls_ = 0;
  int portaWs_ = 0;
  bool portasFixas_ = false;
  std::unique_ptr<ProcessoTeste> processo_;
};

}  // namespace quorva::teste
