/*
 * Builds the process-wide Plataforma from one function-local static per facility. Each facility is
 * constructed on the first call, in declaration order, and destroyed in reverse order at exit.
 * Objects that receive others in their constructor are declared after them, so they are built
 * later and destroyed earlier. Every call returns the same instance.
 */
#include "platform/linux/x11/caixa_mensagem_linux.h"
#include "platform/linux/posix/carga_linux.h"
#include "platform/linux/posix/disco_linux.h"
#include "platform/linux/posix/elevacao_linux.h"
#include "platform/linux/posix/ferramentas_linux.h"
#include "platform/linux/x11/mesa_x11.h"
#include "platform/linux/posix/pasta_compartilhada_linux.h"
#include "platform/linux/posix/pedidos_parada_linux.h"
#include "platform/linux/posix/processos_linux.h"
#include "platform/linux/posix/protecao_linux.h"
#include "platform/linux/systemd/servico_linux.h"
#include "platform/linux/posix/sistema_linux.h"
#include "platform/linux/x11/telas_x11.h"
#include "platform/plataforma.h"

namespace quorva {

// C++ initialises each local static only once, even when several threads make the first call
// together.
Plataforma& plataformaDoSistema() {
  // First: it blocks the stop signals before anything here could start a thread.
  static PedidosParadaLinux parada;
  static SistemaLinux sistema;
  static ProcessosLinux processos;
  static ProtecaoLinux protecao;
  // processos is declared above, so it exists before servico and outlives it.
  static ServicoLinux servico{processos};
  static ElevacaoLinux elevacao{sistema, processos};
  static CaixaMensagemLinux caixa{sistema, processos};
  static PastaCompartilhadaLinux pastaCompartilhada;
  static CargaLinux carga;
  static TelasX11 telas;
  static MesaX11 mesa;
  static DiscoLinux disco{sistema, OrigemDisco::doSistema()};
  static FerramentasLinux ferramentas{sistema};
  // Declared last, it is built only after every facility it receives.
  static Plataforma plataforma{sistema,           processos, protecao, servico, elevacao,   caixa,
                               pastaCompartilhada, carga,     telas,    parada,   mesa,       disco,
                               ferramentas};
  return plataforma;
}

}  // namespace quorva
