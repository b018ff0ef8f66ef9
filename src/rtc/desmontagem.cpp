#include "rtc/desmontagem.h"

#include "rtc/fila_serial.h"

namespace quorva {
namespace {

struct Desmontador {
  FilaSerial fila;
  ~Desmontador() { fila.concluir(); }
};

}  // namespace

void desmontarDepois(std::function<void()> tarefa) {
  static Desmontador d;
  d.fila.postar(std::move(tarefa));
}

}  // namespace quorva
