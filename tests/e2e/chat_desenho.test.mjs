// The chat card and the drawing switch of the console page against the agent on an X display covered
// by the test window: the technician's message opens the agent's "Chat" window, the person's answer
// typed there comes back as a "Cliente" bubble; a drag over the picture draws red over the computer's
// screen (on the X display and in the picture streamed back), "Limpar" and switching drawing off
// remove it, and no drag reaches the computer as mouse input. With QUORVA_CAPTURAS set, screenshots
// of the page and of the display go to /tmp/quorva-shots.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { Ambiente } from './ambiente.mjs';
import { JanelaTeste, lerEvento } from './janela.mjs';
import { Navegador } from './navegador.mjs';
import { executar } from './processos.mjs';

const LARGURA = 1280;
const ALTURA = 800;
const PRAZO_MS = 15000;
const CAPTURAS = '/tmp/quorva-shots';
// The drag, in fractions of the picture: left of the chat window, which opens at the bottom right, over
// cells of the test window that have no red.
const INICIO = [0.1, 0.7];
const FIM = [0.45, 0.7];
const AO_LONGO = [0.15, 0.3, 0.5, 0.7, 0.85].map((t) => [INICIO[0] + t * (FIM[0] - INICIO[0]), INICIO[1]]);
const CLIQUE = [0.3, 0.25];
// Pixels around a point searched for red: the line is 5 pixels wide, JPEG blurs its edges.
const RAIO = 3;

let amb;
let nav;
let janela;
let p;

const vermelho = ([r, g, b]) => r >= 170 && g <= 90 && b <= 90;

function cenario(nome, fn) {
  test(nome, { timeout: 120000 }, async (t) => {
    try {
      await fn(t);
    } catch (e) {
      e.message += '\n' + amb.diagnostico();
      throw e;
    }
  });
}

function x11(args, opcoes = {}) {
  return executar(args[0], args.slice(1), { env: { ...process.env, DISPLAY: amb.xvfb.display }, ...opcoes });
}

// The X display now, as rows of RGB bytes.
async function capturarTela(png) {
  const bruto = path.join(amb.pasta, 'tela.rgb');
  await x11(['ffmpeg', '-loglevel', 'error', '-y', '-f', 'x11grab', '-video_size', `${LARGURA}x${ALTURA}`, '-i',
    amb.xvfb.display, '-frames:v', '1', '-f', 'rawvideo', '-pix_fmt', 'rgb24', bruto]);
  if (png) {
    await x11(['ffmpeg', '-loglevel', 'error', '-y', '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-video_size',
      `${LARGURA}x${ALTURA}`, '-i', bruto, '-frames:v', '1', png]);
  }
  return fs.readFileSync(bruto);
}

// The screen pixel that the picture's fraction (u, v) stands for: the pixel under the pointer.
const naTela = ([u, v]) => [Math.min(LARGURA - 1, Math.floor(u * LARGURA)), Math.min(ALTURA - 1, Math.floor(v * ALTURA))];

function vermelhoNaTela(bruto, [x, y]) {
  for (let j = Math.max(0, y - RAIO); j <= Math.min(ALTURA - 1, y + RAIO); j++) {
    for (let i = Math.max(0, x - RAIO); i <= Math.min(LARGURA - 1, x + RAIO); i++) {
      const k = (j * LARGURA + i) * 3;
      if (vermelho([bruto[k], bruto[k + 1], bruto[k + 2]])) return true;
    }
  }
  return false;
}

// In the page: for each fraction of the picture, whether the canvas holds red within raio pixels.
function vermelhoNoCanvas([id, pontos, raio]) {
  const cv = document.getElementById(id);
  if (!cv.width || !cv.height) return pontos.map(() => false);
  const ctx = cv.getContext('2d');
  return pontos.map(([u, v]) => {
    const x = Math.min(cv.width - 1, Math.floor(u * cv.width));
    const y = Math.min(cv.height - 1, Math.floor(v * cv.height));
    const r = Math.round(raio * cv.width / 1280) || 1;
    const d = ctx.getImageData(Math.max(0, x - r), Math.max(0, y - r), 2 * r + 1, 2 * r + 1).data;
    for (let k = 0; k < d.length; k += 4) if (d[k] >= 170 && d[k + 1] <= 90 && d[k + 2] <= 90 && d[k + 3] > 0) return true;
    return false;
  });
}

// Waits, frame by frame, until the streamed picture has red at every point (or at none).
async function esperarPintura(pontos, comVermelho, descricao) {
  const args = ['tela-canvas', pontos, RAIO];
  try {
    await p.page.waitForFunction(([a, com]) => window.vermelhoNoCanvas(a).every((r) => r === com), [args, comVermelho],
      { timeout: PRAZO_MS, polling: 50 });
  } catch {
    const visto = await p.page.evaluate(vermelhoNoCanvas, args);
    throw new Error(`a imagem transmitida não mostrou ${descricao}: ${JSON.stringify(visto)}`);
  }
}

// The page point over fraction (u, v) of the picture.
async function naPagina([u, v]) {
  const caixa = await p.page.locator('#tela-canvas').boundingBox();
  return [caixa.x + u * caixa.width, caixa.y + v * caixa.height];
}

// The "dr" requests that the page sent since the wrapper went in.
function pedidosDr() {
  return p.page.evaluate(() => window.enviadosTeste.filter((m) => m.t === 'dr'));
}

async function capturarPagina(arquivo) {
  // The chat card down to the end of the screen card, in page coordinates.
  const clip = await p.page.evaluate(() => {
    const a = document.getElementById('painel-chat').getBoundingClientRect();
    const b = document.getElementById('painel-tela').getBoundingClientRect();
    const x = Math.min(a.left, b.left);
    const y = Math.min(a.top, b.top);
    return { x: x + scrollX, y: y + scrollY, width: Math.max(a.right, b.right) - x, height: Math.max(a.bottom, b.bottom) - y };
  });
  await p.page.screenshot({ path: arquivo, fullPage: true, clip });
}

describe('chat e desenho pelo console', { timeout: 300000 }, () => {
  before(async () => {
    if (process.env.QUORVA_CAPTURAS) fs.mkdirSync(CAPTURAS, { recursive: true });
    amb = await Ambiente.iniciar({ tela: { largura: LARGURA, altura: ALTURA } });
    janela = await JanelaTeste.abrir(amb);
    nav = await Navegador.abrir();
    p = await nav.console(amb);
    assert.equal(await p.conectar(), 'answer');
    await p.esperarCanais('open');
    await p.esperarControle('info');
    // Every message the page sends on the control channel, as sent.
    await p.page.evaluate(() => {
      const s = window.consoleQuorva.sessao;
      const enviar = s.enviar.bind(s);
      window.enviadosTeste = [];
      s.enviar = (o) => {
        window.enviadosTeste.push(o);
        enviar(o);
      };
    });
    await p.page.evaluate(`window.vermelhoNoCanvas = ${vermelhoNoCanvas}`);
    await p.page.waitForFunction(() => document.getElementById('tela-canvas').dataset.quadro !== undefined, null,
      { timeout: PRAZO_MS, polling: 50 });
  }, { timeout: 60000 });

  after(async () => {
    if (p) await p.fechar();
    if (nav) await nav.fechar();
    if (janela) await janela.parar();
    if (amb) await amb.parar();
  });

  cenario('a mensagem do técnico abre o chat no computador; a resposta do usuário volta como "Cliente"', async () => {
    const pg = p.page;
    // A blank text goes nowhere.
    await pg.fill('#chat-texto', '   ');
    await pg.press('#chat-texto', 'Enter');
    const pergunta = 'Olá! Consegue ver a seta vermelha?';
    await pg.fill('#chat-texto', pergunta);
    await pg.press('#chat-texto', 'Enter');
    const baloes = () => pg.$$eval('#chat-mensagens .balao', (ls) => ls.map((l) => ({
      classe: l.className, quem: l.querySelector('.quem').textContent, texto: l.querySelector('.texto').textContent,
      hora: l.querySelector('time').textContent })));
    const [meu, ...outros] = await baloes();
    assert.deepEqual(outros, []);
    assert.deepEqual({ ...meu, hora: undefined }, { classe: 'balao tecnico', quem: 'Você', texto: pergunta, hora: undefined });
    assert.match(meu.hora, /^\d{2}:\d{2}$/);
    assert.equal(await pg.inputValue('#chat-texto'), '');
    assert.deepEqual(await pg.evaluate(() => window.enviadosTeste.filter((m) => m.t === 'chat')), [{ t: 'chat', text: pergunta }]);

    // The agent's window, mapped on the display.
    let id;
    try {
      id = (await x11(['xdotool', 'search', '--sync', '--onlyvisible', '--name', '^Chat$'], { timeout: PRAZO_MS })).trim().split('\n')[0];
    } catch (e) {
      const arvore = await x11(['xwininfo', '-root', '-tree']).catch((x) => x.message);
      throw new Error(`a janela "Chat" não apareceu na tela: ${e.message}\n--- janelas ---\n${arvore}`);
    }
    assert.match(id, /^\d+$/);

    // The person answers: focus on the window, typing through XTest.
    await x11(['xdotool', 'windowfocus', '--sync', id]);
    const resposta = 'Sim, estou vendo';
    await x11(['xdotool', 'type', '--delay', '30', resposta]);
    await x11(['xdotool', 'key', 'Return']);
    const m = (await p.esperarControle('chat')).find((x) => x.msg.t === 'chat').msg;
    assert.deepEqual(Object.keys(m).sort(), ['h', 'q', 't', 'text']);
    assert.deepEqual({ q: m.q, text: m.text }, { q: 'Cliente', text: resposta });
    assert.match(m.h, /^\d{2}:\d{2}$/);
    await pg.waitForFunction(() => document.querySelectorAll('#chat-mensagens .balao').length === 2, null,
      { timeout: PRAZO_MS, polling: 50 });
    assert.deepEqual((await baloes())[1], { classe: 'balao cliente', quem: 'Cliente', texto: resposta, hora: m.h });
    // Seen as it arrived: nothing unread.
    assert.equal(await pg.isHidden('#chat-nao-lidas'), true);

    // Out of sight, the next answer is counted on the card's title until the card is back in view.
    await pg.evaluate(() => window.scrollTo(0, document.body.scrollHeight));
    await x11(['xdotool', 'type', '--delay', '30', 'mais uma']);
    await x11(['xdotool', 'key', 'Return']);
    await pg.waitForFunction(() => document.getElementById('chat-nao-lidas').textContent === '1' &&
      !document.getElementById('chat-nao-lidas').hidden, null, { timeout: PRAZO_MS, polling: 50 });
    await pg.locator('#painel-chat').scrollIntoViewIfNeeded();
    await pg.waitForFunction(() => document.getElementById('chat-nao-lidas').hidden, null, { timeout: PRAZO_MS, polling: 50 });
    assert.equal((await baloes()).length, 3);
  });

  cenario('desenhando, o arrasto pinta de vermelho a tela do computador e não vira mouse; Limpar e desligar apagam', async () => {
    const pg = p.page;
    await pg.locator('#tela-canvas').scrollIntoViewIfNeeded();
    // Nothing red there before drawing.
    await esperarPintura([...AO_LONGO, CLIQUE], false, 'o fundo sem vermelho');
    assert.equal(await pg.isDisabled('#desenho-limpar'), true);
    await pg.check('#desenhar');
    assert.equal(await pg.isEnabled('#desenho-limpar'), true);

    const marca = janela.marca();
    await pg.mouse.move(...(await naPagina(INICIO)));
    await pg.mouse.down();
    await pg.mouse.move(...(await naPagina(FIM)), { steps: 30 });
    await pg.mouse.up();
    // At once on the page's own layer, then on the computer and in the picture it streams.
    assert.deepEqual(await pg.evaluate(vermelhoNoCanvas, ['tela-desenho', AO_LONGO, RAIO]), AO_LONGO.map(() => true));
    await esperarPintura(AO_LONGO, true, 'o traço vermelho');
    let tela = await capturarTela(process.env.QUORVA_CAPTURAS && path.join(CAPTURAS, 'xvfb-chat-e-traco.png'));
    assert.deepEqual(AO_LONGO.map((u) => vermelhoNaTela(tela, naTela(u))), AO_LONGO.map(() => true), 'o traço na tela do X');
    if (process.env.QUORVA_CAPTURAS) await capturarPagina(path.join(CAPTURAS, 'console-chat-e-traco.png'));

    const traco = await pedidosDr();
    assert.ok(traco.length >= 1);
    for (const m of traco) {
      assert.deepEqual([m.a, m.i], ['p', 1]);
      assert.ok(m.pts.length >= 1 && m.pts.length <= 400, `${m.pts.length} pontos`);
      for (const pt of m.pts) assert.ok(pt.length === 2 && pt.every((v) => v >= 0 && v <= 1), JSON.stringify(pt));
    }
    const pts = traco.flatMap((m) => m.pts);
    const perto = (a, b) => Math.abs(a[0] - b[0]) < 0.005 && Math.abs(a[1] - b[1]) < 0.005;
    assert.ok(perto(pts[0], INICIO) && perto(pts.at(-1), FIM), `de ${pts[0]} a ${pts.at(-1)}`);

    await pg.click('#desenho-limpar');
    assert.deepEqual((await pedidosDr()).at(-1), { t: 'dr', a: 'c' });
    assert.deepEqual(await pg.evaluate(vermelhoNoCanvas, ['tela-desenho', AO_LONGO, RAIO]), AO_LONGO.map(() => false));
    await esperarPintura(AO_LONGO, false, 'o traço apagado por Limpar');
    tela = await capturarTela();
    assert.deepEqual(AO_LONGO.map((u) => vermelhoNaTela(tela, naTela(u))), AO_LONGO.map(() => false), 'Limpar na tela do X');

    // A click is a stroke of one point, under the next identifier; switching off removes it.
    await pg.mouse.click(...(await naPagina(CLIQUE)));
    await esperarPintura([CLIQUE], true, 'o ponto do clique');
    const clique = (await pedidosDr()).at(-1);
    assert.deepEqual([clique.a, clique.i, clique.pts.length], ['p', 2, 1]);
    assert.ok(perto(clique.pts[0], CLIQUE), JSON.stringify(clique.pts));
    await pg.uncheck('#desenhar');
    assert.deepEqual((await pedidosDr()).at(-1), { t: 'dr', a: 'off' });
    assert.equal(await pg.isDisabled('#desenho-limpar'), true);
    await esperarPintura([CLIQUE], false, 'o ponto apagado ao desligar o desenho');

    // Drawing off, a click reaches the computer again; the window saw nothing of the drags before it.
    const alvo = [0.6, 0.15];
    await pg.mouse.click(...(await naPagina(alvo)));
    const [x, y] = naTela(alvo);
    await janela.esperarEvento(marca, { tipo: 'solto', n: 1, x, y });
    const antes = [];
    for (const e of janela.linhas(marca).map(lerEvento).filter(Boolean)) {
      if (Math.abs(e.x - x) <= 3 && Math.abs(e.y - y) <= 3) break;
      antes.push(e);
    }
    assert.deepEqual(antes, [], 'o arrasto ou o clique de desenho chegou ao computador como mouse');
  });
});
