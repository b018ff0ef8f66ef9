// The platform facilities the core uses, bundled for the process and for tests.
// Thread rules: the bundle is built once, before other threads start, and never changes; each
// facility states its own rules in its header.
#pragma once

#include <memory>

#include "platform/caixa_mensagem.h"
#include "platform/carga.h"
#include "platform/disco.h"
#include "platform/elevacao.h"
#include "platform/ferramentas_sistema.h"
#include "platform/mesa.h"
#include "platform/pasta_compartilhada.h"
#include "platform/pedidos_parada.h"
#include "platform/processos.h"
#include "platform/protecao.h"
#include "platform/servico.h"
#include "platform/sistema.h"
#include "platform/telas.h"
#include "platform/ui.h"

namespace quorva {

// References to one implementation of each facility. The process builds it once with
// plataformaDoSistema(); tests put their doubles in instead.
struct Plataforma {
  Sistema& sistema;
  Processos& processos;
  Protecao& protecao;
  ControleServico& servico;
  Elevacao& elevacao;
  CaixaMensagem& caixa;
  PastaCompartilhada& pastaCompartilhada;
  Carga& carga;
  Telas& telas;
  PedidosParada& parada;
  Mesa& mesa;
  Disco& disco;
  FerramentasSistema& ferramentas;
  Ui& ui;
};

// The real backend of this build (Linux/X11 or Windows). Lives until the process ends. main() makes
// it first, before any other thread starts (see PedidosParada).
Plataforma& plataformaDoSistema();

}  // namespace quorva
