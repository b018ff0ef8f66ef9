// What several panels share: elements built from the computer's data as text only, a definition
// list filled from pairs, controls that only work during a session, the reply to one request, and
// the confirmation dialog of actions that cannot be undone.
import { Interrompida } from '../nucleo/transferencias.js';

// An element with its properties and children; names from the computer go in as textContent or as
// text children, never as markup.
export function elemento(tag, props = {}, ...filhos) {
  const e = Object.assign(document.createElement(tag), props);
  e.append(...filhos);
  return e;
}

export function preencher(dl, pares) {
  dl.replaceChildren();
  for (const [k, v] of pares) dl.append(elemento('dt', { textContent: k }), elemento('dd', { textContent: v }));
}

export function habilitarNaSessao(c, elementos) {
  const definir = (ligado) => {
    for (const e of elementos) e.disabled = !ligado;
  };
  c.addEventListener('inicio', () => definir(true));
  c.addEventListener('fim', () => definir(false));
  definir(false);
}

// The reply to request r of one of the types in tipos; an "er" reply rejects with its text, and the
// end of the session with Interrompida.
export function resposta(c, r, tipos) {
  return new Promise((resolve, reject) => {
    const ver = (e) => {
      const m = e.detail;
      if (m.r !== r) return;
      if (tipos.includes(m.t)) fim(resolve, m);
      else if (m.t === 'er') fim(reject, new Error(m.e));
    };
    const acabou = () => fim(reject, new Interrompida('a sessão terminou'));
    const fim = (f, v) => {
      c.removeEventListener('controle', ver);
      c.removeEventListener('fim', acabou);
      f(v);
    };
    c.addEventListener('controle', ver);
    c.addEventListener('fim', acabou);
  });
}

// Asks the technician in the page's dialog (#confirmacao); resolves with whether they confirmed.
export function confirmar(pergunta, rotuloSim) {
  const d = document.getElementById('confirmacao');
  d.querySelector('.pergunta').textContent = pergunta;
  d.querySelector('button[value="sim"]').textContent = rotuloSim;
  d.returnValue = '';
  d.showModal();
  return new Promise((resolve) => {
    d.addEventListener('close', () => resolve(d.returnValue === 'sim'), { once: true });
  });
}
