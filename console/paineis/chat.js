// The chat with the person at the computer: the technician's messages on the right, the person's
// ("Cliente") on the left, each with its time. The first message opens the chat window on the
// computer. The person's messages that arrive while the card is out of sight (scrolled away, or the
// page hidden) are counted on the card's title until it comes into sight. A closed session's
// conversation stays in view until the next session starts an empty one.
import { elemento, habilitarNaSessao } from './comum.js';
import { Conversa, LIMITE_CHAT } from '../nucleo/chat.js';

// Half the list in view counts as seen.
const FRACAO_VISIVEL = 0.5;
// Closer than this to the end, the list follows new messages.
const FOLGA_FIM = 40;

export function montar(c) {
  const $ = (id) => document.getElementById(id);
  const lista = $('chat-mensagens');
  const vazia = $('chat-vazio');
  const campo = $('chat-texto');
  const marca = $('chat-nao-lidas');
  const conversa = new Conversa();

  campo.maxLength = LIMITE_CHAT;
  habilitarNaSessao(c, [campo, $('chat-enviar')]);

  function mostrarNaoLidas() {
    const n = conversa.naoLidas;
    marca.hidden = n === 0;
    marca.textContent = String(n);
    marca.title = n === 1 ? '1 mensagem não lida' : `${n} mensagens não lidas`;
  }

  function acrescentar(m) {
    const noFim = lista.scrollHeight - lista.scrollTop - lista.clientHeight < FOLGA_FIM;
    const balao = elemento('li', { className: 'balao ' + (m.cliente ? 'cliente' : 'tecnico') },
      elemento('span', { className: 'quem', textContent: m.quem }),
      elemento('p', { className: 'texto', textContent: m.texto }),
      elemento('time', { textContent: m.hora }));
    lista.append(balao);
    vazia.hidden = true;
    if (noFim || !m.cliente) lista.scrollTop = lista.scrollHeight;
  }

  $('chat-form').addEventListener('submit', (ev) => {
    ev.preventDefault();
    if (c.fase !== 'aberta') return;
    const m = conversa.doTecnico(campo.value);
    if (!m) return;
    c.enviar({ t: 'chat', text: m.texto });
    acrescentar(m);
    campo.value = '';
  });

  c.addEventListener('controle', (e) => {
    if (e.detail.t !== 'chat') return;
    const m = conversa.doCliente(e.detail);
    if (!m) return;
    acrescentar(m);
    mostrarNaoLidas();
  });

  c.addEventListener('inicio', () => {
    conversa.reiniciar();
    lista.replaceChildren();
    vazia.hidden = false;
    campo.value = '';
    mostrarNaoLidas();
  });

  // --- In sight or not --------------------------------------------------------------------------
  let naTela = false;
  function definirVisivel() {
    conversa.definirVisivel(naTela && document.visibilityState === 'visible');
    mostrarNaoLidas();
  }
  new IntersectionObserver((entradas) => {
    for (const e of entradas) naTela = e.isIntersecting && e.intersectionRatio >= FRACAO_VISIVEL;
    definirVisivel();
  }, { threshold: [0, FRACAO_VISIVEL, 1] }).observe(lista);
  document.addEventListener('visibilitychange', definirVisivel);
  definirVisivel();
}
