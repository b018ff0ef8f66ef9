// The console's side of one computer: the current session, the request numbers, and the events
// that the panels follow:
//   "estado"   {texto, classe, aviso}: the connection state and, when there is one, the reason
//   "inicio"   the control channel opened: session requests may be sent
//   "fim"      the session ended (left, ended by the computer, or the connection dropped)
//   "controle" one message received on the control channel
//   "binario"  one binary message (ArrayBuffer) received on the control channel
//   "pedaco"   one frame chunk (ArrayBuffer) received on the screen channel
//   "log"      {texto, classe}: one line for the message list
import { SessaoConsole } from './sessao.js';

// Members that carry passwords are masked in the message list.
const SECRETOS = new Set(['cur', 'nova']);
// Clipboard texts (up to 1 MiB, and the user's own) show in the list by their size only.
const COM_AREA = new Set(['clipt', 'cbt']);

// The line of the message list for one message, with secrets and clipboard contents left out.
export function linhaDaLista(obj) {
  return JSON.stringify(obj, function (k, v) {
    if (SECRETOS.has(k)) return '•••';
    if (k === 'text' && COM_AREA.has(this.t) && typeof v === 'string') return `‹${v.length} caracteres›`;
    return v;
  });
}

export class Console extends EventTarget {
  constructor() {
    super();
    this.sessao = null;
    this.proximoR = 1;
    // "livre": no attempt under way; "conectando": offer sent, channels not yet open; "aberta".
    this.fase = 'livre';
  }

  emitir(tipo, detalhe) {
    this.dispatchEvent(new CustomEvent(tipo, { detail: detalhe }));
  }

  registrar(texto, classe = '') {
    this.emitir('log', { texto, classe });
  }

  definirEstado(texto, classe, aviso = '') {
    this.emitir('estado', { texto, classe, aviso });
  }

  async conectar(opcoes) {
    const anterior = this.sessao;
    if (anterior) {
      anterior.encerrar();
      this.terminar(anterior, '');
    }
    const s = new SessaoConsole(opcoes);
    this.sessao = s;
    this.proximoR = 1;
    this.fase = 'conectando';
    s.addEventListener('log', (e) => this.registrar(e.detail));
    s.addEventListener('controle', (e) => {
      if (this.sessao !== s) return;
      if (e.detail.t !== 'st') this.registrar('← ' + linhaDaLista(e.detail));
      this.emitir('controle', e.detail);
    });
    s.addEventListener('binario', (e) => {
      if (this.sessao === s) this.emitir('binario', e.detail);
    });
    s.addEventListener('pedaco', (e) => {
      if (this.sessao === s) this.emitir('pedaco', e.detail);
    });
    s.addEventListener('canal', (e) => this.aoCanal(s, e.detail));
    s.addEventListener('estado', (e) => this.aoEstadoConexao(s, e.detail));
    this.definirEstado('conectando…', 'ligando');

    let resultado;
    try {
      resultado = await s.conectar();
    } catch (e) {
      if (this.sessao !== s) return;
      this.fase = 'livre';
      this.registrar(e.message, 'falha');
      this.definirEstado('falhou', 'erro', e.message);
      return;
    }
    if (this.sessao !== s) return;
    if (resultado === 'denied') {
      this.fase = 'livre';
      this.definirEstado('senha recusada', 'erro', 'O computador recusou a senha de acesso.');
    } else if (this.fase === 'conectando') {
      this.definirEstado('abrindo canais…', 'ligando');
    }
  }

  // Leaves: channels first, then the peer connection (SessaoConsole.encerrar).
  async sair() {
    const s = this.sessao;
    if (!s) return;
    await s.encerrar();
    this.terminar(s, '');
  }

  aoCanal(s, { rotulo, estado }) {
    if (this.sessao !== s || rotulo !== 'c') return;
    if (estado === 'open' && this.fase === 'conectando') {
      this.fase = 'aberta';
      this.emitir('inicio', s);
      this.definirEstado('conectado', 'ligado');
    } else if (estado === 'closed') {
      this.terminar(s, 'O computador encerrou a sessão.');
    }
  }

  // Before the answer, the outcome of conectar() speaks for the attempt.
  aoEstadoConexao(s, estado) {
    if (this.sessao !== s || s.resultado?.t !== 'answer') return;
    if (estado === 'failed') return this.terminar(s, 'A conexão com o computador caiu.');
    if (estado === 'closed') return this.terminar(s, 'A conexão com o computador foi fechada.');
    if (this.fase !== 'aberta') return;
    // The browser waits some seconds on a silent peer before it calls the connection failed.
    if (estado === 'disconnected') this.definirEstado('sem resposta…', 'ligando', 'O computador parou de responder.');
    else if (estado === 'connected') this.definirEstado('conectado', 'ligado');
  }

  terminar(s, motivo) {
    if (this.sessao !== s || this.fase === 'livre') return;
    const estava = this.fase;
    this.fase = 'livre';
    if (estava === 'aberta') {
      this.emitir('fim', s);
      this.definirEstado('desconectado', 'desligado', s.encerrando ? '' : motivo);
    } else {
      this.definirEstado('conexão falhou', 'erro', 'A resposta chegou, mas os canais com o computador não abriram.');
    }
    if (!s.encerrando) s.fechar();
  }

  // Sends one control message; a failure goes to the message list.
  enviar(obj) {
    try {
      if (!this.sessao) throw new Error('sem sessão');
      this.sessao.enviar(obj);
    } catch (e) {
      this.registrar(e.message, 'falha');
      return;
    }
    this.registrar('→ ' + linhaDaLista(obj), 'sai');
  }

  // Sends a request under the next request number, which the replies echo as "r"; returns it.
  pedir(tipo, campos = {}) {
    const r = this.proximoR++;
    this.enviar({ t: tipo, r, ...campos });
    return r;
  }
}
