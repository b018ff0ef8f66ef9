/*
 * One teardown queue serves the whole process: the function-local static starts it on first call
 * and drains it at exit.
 */
#include "rtc/desmontagem.h"

#include "base/executor_serial.h"

namespace quorva {
namespace {

struct Desmontador {
  ExecutorSerial fila{"rtc"};
  ~Desmontador() { fila.concluir(); }
};

}  // namespace

void desmontarDepois(std::function<void()> tarefa) {
  static Desmontador d;
  d.fila.postar(std::move(tarefa));
}

}  // namespace quorva
