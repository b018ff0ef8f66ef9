// Measures operator new while a scope is open: the largest single request and the peak of bytes in
// use, counted from the start of the measurement.
// The replacement operators live in medidor_alocacao.cpp and count only while a Medidor is alive.
#pragma once

#include <cstddef>

namespace quorva::teste {

// False where a sanitizer runtime linked statically (clang's) owns operator new itself; the
// replacement is then not compiled and nothing is measured.
bool medidorAlocacaoDisponivel();

class MedidorAlocacao {
 public:
  MedidorAlocacao();
  ~MedidorAlocacao();
  MedidorAlocacao(const MedidorAlocacao&) = delete;
  MedidorAlocacao& operator=(const MedidorAlocacao&) = delete;

  std::size_t maior() const;
  std::size_t picoEmUso() const;
};

}  // namespace quorva::teste
