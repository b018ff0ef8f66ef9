// The screen and the technician's input through the console page, against the agent on an X
// display of two monitors (1280x720 each, side by side) covered by the test window: frames
// decoded by the browser match what the window draws, and the page's pointer and keyboard reach
// the window where and as the technician meant.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { Ambiente } from './ambiente.mjs';
import { centrosDasCelulas, corNaTela, JanelaTeste, lerEvento } from './janela.mjs';
import { Navegador } from './navegador.mjs';

const MONITORES = [{ x: 0, y: 0, w: 1280, h: 720 }, { x: 1280, y: 0, w: 1280, h: 720 }];
const TODOS = { x: 0, y: 0, w: 2560, h: 720 };
// JPEG at the qualities of mode "m" (65 and up) keeps the centre of a solid 160-pixel cell this close.
const TOLERANCIA_COR = 40;

let amb;
let nav;
let janela;
let p;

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

// Resolves once an "info" that arrived after the first `desde` control messages has campo = valor.
function esperarInfo(desde, campo, valor, prazoMs = 10000) {
  return p.page.waitForFunction(([d, c, v]) => window.consoleQuorva.sessao.controle.slice(d)
    .some((x) => x.msg.t === 'info' && x.msg[c] === v), [desde, campo, valor], { timeout: prazoMs, polling: 50 });
}

async function quantosControles() {
  return (await p.controle()).length;
}

// What the canvas holds now: frame number, size, and the colour at each point given as fractions
// of the picture.
function lerCanvas(pontos) {
  const cv = document.getElementById('tela-canvas');
  const ctx = cv.getContext('2d');
  return {
    quadro: cv.dataset.quadro,
    largura: cv.width,
    altura: cv.height,
    cores: pontos.map(([u, v]) => [...ctx.getImageData(Math.floor(u * cv.width), Math.floor(v * cv.height), 1, 1).data]
      .slice(0, 3)),
  };
}

// Waits, frame by frame, for a picture of the screen rectangle r whose size tamanhoOk accepts and
// whose cell centres have the test window's colours.
async function esperarImagem(r, tamanhoOk, prazoMs = 20000) {
  const centros = centrosDasCelulas(r);
  const fracoes = centros.map(([x, y]) => [(x - r.x) / r.w, (y - r.y) / r.h]);
  const esperadas = centros.map(([x, y]) => corNaTela(x, y));
  const limite = Date.now() + prazoMs;
  let visto;
  let ultimo = 'nenhum quadro';
  for (;;) {
    try {
      await p.page.waitForFunction((q) => {
        const n = document.getElementById('tela-canvas').dataset.quadro;
        return n !== undefined && n !== q;
      }, visto, { timeout: Math.max(1, limite - Date.now()), polling: 50 });
    } catch {
      throw new Error(`a imagem de ${JSON.stringify(r)} não chegou; último quadro: ${ultimo}`);
    }
    const foto = await p.page.evaluate(lerCanvas, fracoes);
    visto = foto.quadro;
    const erradas = esperadas.map((e, i) => ({ em: centros[i], esperada: e, vista: foto.cores[i] }))
      .filter(({ esperada, vista }) => esperada.some((c, k) => Math.abs(c - vista[k]) > TOLERANCIA_COR));
    if (tamanhoOk(foto.largura, foto.altura) && erradas.length === 0) return foto;
    ultimo = `#${foto.quadro} ${foto.largura}x${foto.altura}, ${erradas.length} de ${centros.length} pontos fora: ` +
      JSON.stringify(erradas.slice(0, 3));
  }
}

const exatamente = (w, h) => (largura, altura) => largura === w && altura === h;

// Chooses a display in the page's selector and waits for its picture.
async function escolherMonitor(valor, r, tamanhoOk) {
  const desde = await quantosControles();
  await p.page.selectOption('#monitor', String(valor));
  await esperarInfo(desde, 'cur', valor);
  return esperarImagem(r, tamanhoOk);
}

// The page point over fraction (u, v) of the picture, and the screen pixel it stands for.
async function pontoNaTela(r, u, v) {
  const canvas = p.page.locator('#tela-canvas');
  await canvas.scrollIntoViewIfNeeded();
  const caixa = await canvas.boundingBox();
  return {
    pagina: [caixa.x + u * caixa.width, caixa.y + v * caixa.height],
    tela: [Math.round(r.x + u * (r.w - 1)), Math.round(r.y + v * (r.h - 1))],
  };
}

describe('tela e entrada pelo console, dois monitores', { timeout: 400000 }, () => {
  before(async () => {
    amb = await Ambiente.iniciar({ tela: { largura: 2560, altura: 720, monitores: MONITORES } });
    janela = await JanelaTeste.abrir(amb);
    nav = await Navegador.abrir();
    p = await nav.console(amb);
    assert.equal(await p.conectar(), 'answer');
    await p.esperarCanais('open');
    await p.esperarControle('info');
  }, { timeout: 60000 });

  after(async () => {
    if (p) await p.fechar();
    if (nav) await nav.fechar();
    if (janela) await janela.parar();
    if (amb) await amb.parar();
  });

  cenario('os quadros conferem com a janela de teste; monitor 1, todos e 0 mudam a imagem', async () => {
    const info = (await p.controle()).find((x) => x.msg.t === 'info').msg;
    assert.deepEqual(info.mons, MONITORES.map((m, i) => ({ i, ...m })));
    assert.deepEqual(await p.page.$$eval('#monitor option', (os) => os.map((o) => [o.value, o.textContent])),
      [['0', '#0 1280×720'], ['1', '#1 1280×720'], ['-1', 'todas']]);

    // Mode "m": levels 2 and 3 (1600 and 1920 wide), and the sharp full-size still once the screen rests.
    await p.page.selectOption('#qualidade', 'm');
    await p.page.waitForFunction(() => /^nível [23] · [\d,]+ quadros\/s$/.test(document.getElementById('tela-nivel').textContent),
      null, { timeout: 10000, polling: 50 });

    await escolherMonitor(1, MONITORES[1], exatamente(1280, 720));
    await escolherMonitor(-1, TODOS, (w, h) => [1600, 1920, 2560].includes(w) && h === w * 720 / 2560);
    await escolherMonitor(0, MONITORES[0], exatamente(1280, 720));
  });

  cenario('o ponteiro e os botões chegam ao ponto apontado no monitor escolhido', async () => {
    const r = MONITORES[1];
    await escolherMonitor(1, r, exatamente(1280, 720));

    let marca = janela.marca();
    let alvo = await pontoNaTela(r, 0.25, 0.5);
    await p.page.mouse.move(...alvo.pagina, { steps: 4 });
    await janela.esperarEvento(marca, { tipo: 'movimento', x: alvo.tela[0], y: alvo.tela[1] });

    const cliques = [['left', 1, 0.75, 0.25], ['right', 3, 0.1, 0.9], ['middle', 2, 0.5, 0.5]];
    for (const [button, n, u, v] of cliques) {
      marca = janela.marca();
      alvo = await pontoNaTela(r, u, v);
      await p.page.mouse.click(...alvo.pagina, { button });
      const [x, y] = alvo.tela;
      await janela.esperarEvento(marca, { tipo: 'botao', n, x, y });
      await janela.esperarEvento(marca, { tipo: 'solto', n, x, y });
    }
    // The clicks gave the canvas the keyboard.
    assert.equal(await p.page.evaluate(() => document.activeElement.id), 'tela-canvas');

    // The wheel turns where the pointer is: 4 is up, 5 down.
    for (const [dy, n] of [[100, 5], [-100, 4]]) {
      marca = janela.marca();
      await p.page.mouse.wheel(0, dy);
      await janela.esperarEvento(marca, { tipo: 'botao', n, x: alvo.tela[0], y: alvo.tela[1] });
    }
  });

  cenario('o teclado digita letras, "é" por tecla morta e "€", que o teclado do computador não tem', async () => {
    const alvo = await pontoNaTela(MONITORES[0], 0.5, 0.5);
    await p.page.mouse.click(...alvo.pagina);
    const marca = janela.marca();
    await p.page.keyboard.type('ab');
    // As a Brazilian keyboard gives them: the dead acute, then e; AltGr+E for the euro sign.
    const cdp = await p.page.context().newCDPSession(p.page);
    const tecla = async (key, code, vk, text) => {
      await cdp.send('Input.dispatchKeyEvent', { type: text ? 'keyDown' : 'rawKeyDown', key, code, text,
        windowsVirtualKeyCode: vk });
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key, code, windowsVirtualKeyCode: vk });
    };
    await tecla('Dead', 'BracketLeft', 219);
    await tecla('é', 'KeyE', 69, 'é');
    await tecla('€', 'KeyE', 69, '€');
    await p.page.keyboard.press('Enter');
    await janela.esperar(marca, (l) => l.startsWith('tecla Return'), 'Enter na janela');
    const textos = janela.linhas(marca).filter((l) => l.startsWith('tecla ')).map((l) => l.match(/^tecla \S+ (.*)$/)[1]);
    assert.deepEqual(textos, ['a', 'b', 'é', '€', '']);
  });

  cenario('"block": o clique do mouse do computador não chega, o do técnico sim; desligado, volta a chegar', async () => {
    const r = MONITORES[0];
    await escolherMonitor(0, r, exatamente(1280, 720));
    let desde = await quantosControles();
    await p.page.check('#bloquear');
    await esperarInfo(desde, 'blk', true);
    try {
      assert.equal(await p.page.isChecked('#bloquear'), true);
      // The computer's own click goes first, the technician's after; the window sees events in the
      // server's order, so when the second has arrived the first would have too.
      const marca = janela.marca();
      await janela.cliqueDoComputador(100, 100);
      const alvo = await pontoNaTela(r, 0.5, 0.5);
      await p.page.mouse.click(...alvo.pagina);
      await janela.esperarEvento(marca, { tipo: 'solto', n: 1, x: alvo.tela[0], y: alvo.tela[1] });
      const botoes = janela.linhas(marca).map(lerEvento).filter((e) => e && e.tipo === 'botao');
      assert.deepEqual(botoes.map((e) => [e.x, e.y]).filter(([x, y]) => Math.abs(x - 100) <= 3 && Math.abs(y - 100) <= 3), [],
        'o clique do mouse do computador chegou com a entrada bloqueada');
    } finally {
      desde = await quantosControles();
      await p.page.uncheck('#bloquear');
      await esperarInfo(desde, 'blk', false);
    }
    const marca = janela.marca();
    await janela.cliqueDoComputador(200, 120);
    await janela.esperarEvento(marca, { tipo: 'botao', n: 1, x: 200, y: 120, tol: 0 });
  });
});
