// Page wiring: form -> SessaoConsole, control messages -> panels.
import { SessaoConsole } from './sessao.js';

const $ = (id) => document.getElementById(id);
const estado = $('estado');
const botoesSessao = ['desconectar', 'trocar-senha', 'chamar', 'modo-jpeg', 'modo-video', 'qualidade'];

// The page keeps its current session here, so that a test driving the page can read it.
const app = { sessao: null, proximoR: 1 };
window.consoleQuorva = app;

// Closing the page closes its peer connection, which tells the computer at once. Without a handler
// the browser ends the page's process without a word, and the computer notices only when the link
// falls silent.
window.addEventListener('pagehide', () => app.sessao?.fechar());

const params = new URLSearchParams(location.search);
$('broker').value = params.get('broker') || `ws://${location.hostname || '127.0.0.1'}:9001`;

function mostrarEstado(texto, classe) {
  estado.textContent = texto;
  estado.className = 'estado ' + classe;
}

function registrar(texto, classe = '') {
  const li = document.createElement('li');
  li.textContent = new Date().toLocaleTimeString('pt-BR') + '  ' + texto;
  if (classe) li.className = classe;
  const log = $('log');
  log.append(li);
  while (log.children.length > 300) log.firstChild.remove();
  log.scrollTop = log.scrollHeight;
}

function preencher(dl, pares) {
  dl.replaceChildren();
  for (const [k, v] of pares) {
    const dt = document.createElement('dt');
    dt.textContent = k;
    const dd = document.createElement('dd');
    dd.textContent = v;
    dl.append(dt, dd);
  }
}

function habilitar(ligado) {
  for (const id of botoesSessao) $(id).disabled = !ligado;
  $('conectar').disabled = ligado;
}

function mostrarInfo(m) {
  const telas = (m.mons || []).map((t) => `#${t.i} ${t.w}×${t.h} em (${t.x}, ${t.y})`).join('\n');
  preencher($('info'), [
    ['sistema', m.os], ['versão', m.ver], ['nome', m.host], ['telas', telas || '—'],
    ['tela escolhida', m.cur < 0 ? 'todas' : String(m.cur)], ['entrada bloqueada', m.blk ? 'sim' : 'não'],
    ['vídeo', m.video ? 'sim' : 'não'], ['política de arquivos', m.pol ? 'restrita' : 'livre'],
  ]);
}

function mostrarSt(m) {
  preencher($('st'), [
    ['CPU', m.cpu + ' %'], ['memória', m.mem + ' %'], ['quadros/s', String(m.fps)], ['kbit/s', String(m.kbps)],
    ['nível', `${m.tier} (qualidade ${m.q}, largura ${m.w})`], ['vídeo', `${m.vfps} q/s, ${m.vk} kbit/s`],
    ['atraso', m.vrtt + ' ms'], ['perda', m.vperda + ' %'], ['idade do relatório', m.vrr < 0 ? '—' : m.vrr + ' ms'],
  ]);
  $('st-idade').textContent = 'às ' + new Date().toLocaleTimeString('pt-BR');
}

function aoControle(m) {
  if (m.t === 'st') return mostrarSt(m);
  registrar('← ' + JSON.stringify(m));
  if (m.t === 'info') mostrarInfo(m);
  else if (m.t === 'sp' && m.ok) definirResultadoSenha('senha alterada', 'ok');
  else if (m.t === 'er') definirResultadoSenha(m.e, 'erro');
  else if (m.t === 'ack') registrar('o usuário viu o aviso');
}

function definirResultadoSenha(texto, classe) {
  const r = $('resultado-senha');
  r.textContent = texto;
  r.className = classe;
}

function enviar(obj) {
  try {
    app.sessao.enviar(obj);
    registrar('→ ' + JSON.stringify(obj, (k, v) => (k === 'cur' || k === 'nova' ? '•••' : v)), 'sai');
  } catch (e) {
    registrar(e.message, 'falha');
  }
}

function encerrar() {
  if (app.sessao) app.sessao.encerrar();
}

$('form-conexao').addEventListener('submit', async (ev) => {
  ev.preventDefault();
  encerrar();
  const s = new SessaoConsole({
    broker: $('broker').value.trim(), textoConexao: $('texto-conexao').value, senha: $('senha').value,
    nome: $('nome').value.trim(), video: $('video').checked,
  });
  app.sessao = s;
  app.proximoR = 1;
  s.addEventListener('log', (e) => registrar(e.detail));
  s.addEventListener('controle', (e) => aoControle(e.detail));
  let abriu = false;
  s.addEventListener('canal', (e) => {
    if (e.detail.rotulo !== 'c') return;
    if (e.detail.estado === 'open') {
      abriu = true;
      habilitar(true);
      mostrarEstado('conectado', 'ligado');
    } else if (e.detail.estado === 'closed' && abriu && app.sessao === s) {
      habilitar(false);
      mostrarEstado('sessão encerrada', 'desligado');
    }
  });
  s.addEventListener('estado', (e) => {
    if (app.sessao !== s) return;
    if (e.detail === 'failed' || e.detail === 'closed') {
      habilitar(false);
      if (e.detail === 'failed') mostrarEstado('conexão falhou', 'erro');
    }
  });
  s.addEventListener('trilha', (e) => {
    const v = $('tela');
    v.srcObject = e.detail;
    v.hidden = false;
  });
  mostrarEstado('conectando…', 'ligando');
  $('conectar').disabled = true;
  try {
    const r = await s.conectar();
    if (r === 'denied') {
      mostrarEstado('senha recusada', 'erro');
      $('conectar').disabled = false;
    } else {
      mostrarEstado('abrindo canais…', 'ligando');
    }
  } catch (e) {
    registrar(e.message, 'falha');
    mostrarEstado('falhou', 'erro');
    $('conectar').disabled = false;
  }
});

$('desconectar').addEventListener('click', () => {
  encerrar();
  habilitar(false);
  mostrarEstado('desconectado', 'desligado');
});

$('form-senha').addEventListener('submit', (ev) => {
  ev.preventDefault();
  definirResultadoSenha('aguardando…', '');
  enviar({ t: 'setpw', r: app.proximoR++, cur: $('senha-atual').value, nova: $('senha-nova').value });
});

$('chamar').addEventListener('click', () => enviar({ t: 'callc' }));
$('modo-jpeg').addEventListener('click', () => enviar({ t: 'mode', a: 'jpeg' }));
$('modo-video').addEventListener('click', () => enviar({ t: 'mode', a: 'video' }));
$('qualidade').addEventListener('change', (ev) => enviar({ t: 'q', a: ev.target.value }));
