#include "platform/linux/caixa_mensagem_linux.h"
#include "platform/linux/carga_linux.h"
#include "platform/linux/disco_linux.h"
#include "platform/linux/elevacao_linux.h"
#include "platform/linux/ferramentas_linux.h"
#include "platform/linux/mesa_x11.h"
#include "platform/linux/pasta_compartilhada_linux.h"
#include "platform/linux/pedidos_parada_linux.h"
#include "platform/linux/processos_linux.h"
#include "platform/linux/protecao_linux.h"
#include "platform/linux/servico_linux.h"
#include "platform/linux/sistema_linux.h"
#include "platform/linux/telas_x11.h"
#include "platform/plataforma.h"

namespace quorva {

Plataforma& plataformaDoSistema() {
  // First: it blocks the stop signals before anything here could start a thread.
  static PedidosParadaLinux parada;
  static SistemaLinux sistema;
  static ProcessosLinux processos;
  static ProtecaoLinux protecao;
  static ServicoLinux servico{processos};
  static ElevacaoLinux elevacao{sistema, processos};
  static CaixaMensagemLinux caixa{sistema, processos};
  static PastaCompartilhadaLinux pastaCompartilhada;
  static CargaLinux carga;
  static TelasX11 telas;
  static MesaX11 mesa;
  static DiscoLinux disco{sistema, OrigemDisco::doSistema()};
  static FerramentasLinux ferramentas{sistema};
  static Plataforma plataforma{sistema,           processos, protecao, servico, elevacao,   caixa,
                               pastaCompartilhada, carga,     telas,    parada,   mesa,       disco,
                               ferramentas};
  return plataforma;
}

}  // namespace quorva
