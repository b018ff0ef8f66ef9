// The computer's system: processes (sortable, each one can be ended), services started, stopped or
// restarted, devices with problems first, restart and shut down after a confirmation, and a root
// terminal or the system's own tools opened on the user's screen. Every name from the computer is
// shown as text.
import { confirmar, elemento, habilitarNaSessao, resposta } from './comum.js';
import { Interrompida } from '../nucleo/transferencias.js';

const ACOES_SERVICO = [['start', 'Iniciar', 'iniciado'], ['stop', 'Parar', 'parado'], ['restart', 'Reiniciar', 'reiniciado']];
const FERRAMENTAS = [['sis-terminal', 'cmd', 'o terminal (root)'], ['sis-taskmgr', 'taskmgr', 'o gerenciador de tarefas'],
  ['sis-services', 'services', 'os serviços do sistema'], ['sis-devmgmt', 'devmgmt', 'o gerenciador de dispositivos']];
const ENERGIA = {
  restart: { botao: 'sis-reiniciar', verbo: 'Reiniciar', pergunta: 'Reiniciar o computador?', feito: 'reinicia' },
  shutdown: { botao: 'sis-desligar', verbo: 'Desligar', pergunta: 'Desligar o computador?', feito: 'desliga' },
};

const numero = (v, casas = 0) => Number(v ?? 0).toLocaleString('pt-BR', { maximumFractionDigits: casas });

// The items ordered by one column: numbers by value, texts as people read them, false before true;
// ties keep the computer's order.
export function ordenar(itens, coluna, crescente = true) {
  const sinal = crescente ? 1 : -1;
  return [...itens].sort((a, b) => {
    const x = a[coluna];
    const y = b[coluna];
    const d = typeof x === 'string' || typeof y === 'string'
      ? String(x ?? '').localeCompare(String(y ?? ''), 'pt-BR', { numeric: true, sensitivity: 'base' })
      : Number(x ?? 0) - Number(y ?? 0);
    return sinal * d;
  });
}

export function montar(c) {
  const $ = (id) => document.getElementById(id);
  const aviso = $('sis-aviso');
  const tabelaProcessos = $('sis-processos');

  const botoes = ['sis-ps', 'sis-svc', 'sis-dev', ...FERRAMENTAS.map(([id]) => id),
    ...Object.values(ENERGIA).map((e) => e.botao)].map($);
  habilitarNaSessao(c, botoes);

  function avisar(texto, classe = 'erro') {
    aviso.textContent = texto;
    aviso.className = 'aviso ' + classe;
    aviso.hidden = !texto;
  }

  // Runs one action of the panel; an error reply or failure goes to the notice.
  async function executar(acao) {
    try {
      await acao();
    } catch (e) {
      if (!(e instanceof Interrompida)) avisar(e.message);
    }
  }

  const acaoBotao = (rotulo, acao) => {
    const b = elemento('button', { type: 'button', textContent: rotulo });
    b.dataset.acao = rotulo;
    b.addEventListener('click', () => executar(acao));
    return b;
  };

  // One list request ("ps", "svc", "dev"): its state line, then the rows drawn by desenhar.
  function lista(tipo, rotulo, desenhar) {
    const estado = $(`sis-${tipo}-estado`);
    let pedido = 0;
    const atualizar = () => executar(async () => {
      const r = c.pedir(tipo);
      pedido = r;
      estado.textContent = 'consultando o computador…';
      estado.className = '';
      try {
        const m = await resposta(c, r, [tipo]);
        if (r !== pedido) return;
        const itens = m.items || [];
        desenhar(itens);
        estado.textContent = `${itens.length} ${rotulo}`;
      } catch (e) {
        if (r !== pedido || e instanceof Interrompida) return;
        estado.textContent = e.message;
        estado.className = 'erro';
      }
    });
    $(`sis-${tipo}`).addEventListener('click', atualizar);
    c.addEventListener('fim', () => {
      pedido = 0;
      estado.textContent = '';
      desenhar([]);
    });
    return atualizar;
  }

  // --- Processes --------------------------------------------------------------------------------
  let processos = [];
  let ordem = { coluna: 'pid', crescente: true };

  function desenharProcessos() {
    for (const th of tabelaProcessos.tHead.rows[0].cells) {
      if (!th.dataset.coluna) continue;
      th.dataset.ordem = th.dataset.coluna === ordem.coluna ? (ordem.crescente ? 'crescente' : 'decrescente') : '';
    }
    tabelaProcessos.tBodies[0].replaceChildren(...ordenar(processos, ordem.coluna, ordem.crescente).map((p) => {
      const tr = elemento('tr', {}, elemento('td', { textContent: String(p.pid) }), elemento('td', { textContent: p.n }),
        elemento('td', { textContent: numero(p.cpu, 1) }), elemento('td', { textContent: numero(p.mem) }),
        elemento('td', { textContent: p.ok ? 'sim' : 'não' }),
        elemento('td', {}, acaoBotao('Encerrar', () => encerrar(p))));
      tr.dataset.pid = String(p.pid);
      tr.dataset.nome = p.n;
      return tr;
    }));
  }

  const listarProcessos = lista('ps', 'processo(s)', (itens) => {
    processos = itens;
    desenharProcessos();
  });

  tabelaProcessos.tHead.addEventListener('click', (ev) => {
    const coluna = ev.target.closest('th')?.dataset.coluna;
    if (!coluna) return;
    ordem = { coluna, crescente: ordem.coluna === coluna ? !ordem.crescente : true };
    desenharProcessos();
  });

  async function encerrar(p) {
    if (!await confirmar(`Encerrar o processo "${p.n}" (PID ${p.pid})? O que não foi salvo nele se perde.`, 'Encerrar')) return;
    const m = await resposta(c, c.pedir('kill', { pid: p.pid }), ['ka']);
    if (!m.ok) {
      avisar(m.msg || `o processo ${p.pid} não foi encerrado`);
      return;
    }
    avisar(`processo ${p.pid} encerrado` + (m.msg ? `: ${m.msg}` : ''), 'ok');
    listarProcessos();
  }

  // --- Services ---------------------------------------------------------------------------------
  const listarServicos = lista('svc', 'serviço(s)', (itens) => {
    $('sis-servicos').tBodies[0].replaceChildren(...itens.map((s) => {
      const tr = elemento('tr', {}, ...[s.n, s.d, s.st, s.sm, s.ec].map((v) => elemento('td', { textContent: v ?? '' })),
        elemento('td', {}, ...ACOES_SERVICO.map(([a, rotulo, feito]) => acaoBotao(rotulo, async () => {
          const m = await resposta(c, c.pedir('svcact', { n: s.n, a }), ['sa']);
          const detalhe = m.msg ? `: ${m.msg}` : '';
          if (!m.ok) {
            avisar(m.msg ? `serviço ${s.n}${detalhe}` : `serviço ${s.n} não foi ${feito}`);
            return;
          }
          avisar(`serviço ${s.n} ${feito}${detalhe}`, 'ok');
          listarServicos();
        }))));
      tr.dataset.nome = s.n;
      return tr;
    }));
  });

  // --- Devices ----------------------------------------------------------------------------------
  lista('dev', 'dispositivo(s)', (itens) => {
    $('sis-dispositivos').tBodies[0].replaceChildren(...itens.map((d) => {
      const tr = elemento('tr', {}, ...[d.n, d.c, d.f, d.s, d.e ? String(d.e) : ''].map((v) => elemento('td', { textContent: v ?? '' })));
      if (d.e) tr.className = 'problema';
      tr.dataset.nome = d.n;
      return tr;
    }));
  });

  // --- Tools and power --------------------------------------------------------------------------
  for (const [id, a, nome] of FERRAMENTAS) {
    $(id).addEventListener('click', () => executar(async () => {
      await resposta(c, c.pedir('run', { a }), ['ra']);
      avisar(`pedido enviado: ${nome} abre na tela do usuário`, 'ok');
    }));
  }

  for (const [a, e] of Object.entries(ENERGIA)) {
    $(e.botao).addEventListener('click', () => executar(async () => {
      const pergunta = `${e.pergunta} O usuário vê um aviso e o computador ${e.feito} em 8 segundos; esta sessão cai.`;
      if (!await confirmar(pergunta, e.verbo)) return;
      const m = await resposta(c, c.pedir('power', { a }), ['pw']);
      if (m.ok) avisar(`o computador ${e.feito} em 8 segundos`, 'ok');
      else avisar(`o pedido para ${e.verbo.toLowerCase()} falhou no computador`);
    }));
  }

  c.addEventListener('fim', () => avisar(''));
}
