// The test window (tests/tools/janela_teste.cpp) on the environment's display: the colour grid it
// draws, and the buttons, pointer moves and keys it reports, one line each; and clicks of the
// display's own mouse (tests/tools/mouse_xvfb.cpp).
import path from 'node:path';

import { executar, Processo } from './processos.mjs';

const PRAZO_MS = 10000;

// The grid of janela_teste.cpp (corDaCelula): cells of 160 px, 27 colours from three levels per
// channel, chosen by the cell's place on the screen.
export const CELULA = 160;
const NIVEIS = [0, 128, 255];

export function corNaTela(x, y) {
  const i = (Math.floor(x / CELULA) * 7 + Math.floor(y / CELULA) * 11) % 27;
  return [NIVEIS[i % 3], NIVEIS[Math.floor(i / 3) % 3], NIVEIS[Math.floor(i / 9)]];
}

// Centres of the cells that lie whole inside the rectangle {x, y, w, h}, in screen pixels.
export function centrosDasCelulas(r) {
  const pontos = [];
  for (let y = Math.ceil(r.y / CELULA) * CELULA; y + CELULA <= r.y + r.h; y += CELULA) {
    for (let x = Math.ceil(r.x / CELULA) * CELULA; x + CELULA <= r.x + r.w; x += CELULA) {
      pontos.push([x + CELULA / 2, y + CELULA / 2]);
    }
  }
  return pontos;
}

// "botao 1 x=10 y=20 raiz=10,20" -> {tipo, n, x, y} in root coordinates; null for other lines.
export function lerEvento(linha) {
  const m = linha.match(/^(botao|solto) (\d+) .* raiz=(-?\d+),(-?\d+)$/) ?? linha.match(/^(movimento) .* raiz=(-?\d+),(-?\d+)$/);
  if (!m) return null;
  return m[1] === 'movimento' ? { tipo: m[1], x: Number(m[2]), y: Number(m[3]) }
    : { tipo: m[1], n: Number(m[2]), x: Number(m[3]), y: Number(m[4]) };
}

export class JanelaTeste {
  // geometria: "WxH+X+Y" in root coordinates; the whole screen when absent.
  static async abrir(ambiente, geometria) {
    const pasta = process.env.QUORVA_FERRAMENTAS_TESTE;
    if (!pasta) throw new Error('QUORVA_FERRAMENTAS_TESTE deve apontar para a pasta de tests/tools compilada');
    const j = new JanelaTeste();
    j.pasta = pasta;
    j.env = { ...process.env, DISPLAY: ambiente.xvfb.display };
    j.processo = new Processo('janela_teste', path.join(pasta, 'janela_teste'), geometria ? [geometria] : [],
      { env: j.env, arquivoLog: path.join(ambiente.pasta, 'janela.saida') });
    await j.processo.esperarSaida(/^pronta /m, PRAZO_MS, 'a janela de teste pronta');
    return j;
  }

  // Where the output stands now: later waits look only past it.
  marca() {
    return this.processo.texto.length;
  }

  // The first line after marca for which condicao holds.
  esperar(desde, condicao, descricao, prazoMs = PRAZO_MS) {
    return this.processo.esperarLinha(condicao, prazoMs, descricao, desde);
  }

  // The first event of tipo (and button n) within tol pixels of (x, y), after marca.
  esperarEvento(desde, { tipo, n, x, y, tol = 3 }, prazoMs = PRAZO_MS) {
    return this.esperar(desde, (l) => {
      const e = lerEvento(l);
      return e && e.tipo === tipo && (n === undefined || e.n === n) && Math.abs(e.x - x) <= tol && Math.abs(e.y - y) <= tol;
    }, `${tipo}${n === undefined ? '' : ' ' + n} perto de (${x}, ${y})`, prazoMs);
  }

  // Lines since marca.
  linhas(desde) {
    return this.processo.texto.slice(desde).split('\n').filter(Boolean);
  }

  // A click at (x, y) from Xvfb's own mouse: the computer's physical input (tests/tools/mouse_xvfb).
  cliqueDoComputador(x, y) {
    return executar(path.join(this.pasta, 'mouse_xvfb'), [String(x), String(y)], { env: this.env });
  }

  parar() {
    return this.processo.parar();
  }
}
