// The computer's VP8 track in the console page, against the agent on one 1280x720 X display whose
// top strip a frame counter window redraws 30 times a second (tests/tools/relogio_teste): the
// browser decodes the track at the agent's frame rate and at the display's size, a window that
// appears on the display reaches the decoded picture within a second, pointer and keys over the
// video land where they would over the JPEG canvas, the agent's "st" carries the round trip and
// loss that the browser's receiver reports give, a picture loss the browser reports brings a key
// frame, and two consoles share one encoder.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { setTimeout as esperar } from 'node:timers/promises';

import { Ambiente } from './ambiente.mjs';
import { centrosDasCelulas, corNaTela, JanelaTeste } from './janela.mjs';
import { Navegador } from './navegador.mjs';
import { estatisticasVideo, ffmpegsDe, RelogioTeste, vigiarVideo } from './video.mjs';

const TELA = { largura: 1280, altura: 720 };
const FAIXA = { x: 0, y: 0, largura: 1280, altura: 48 };
// Below the strip, on whole cells of the test window's grid.
const JANELA = { x: 320, y: 160, w: 640, h: 480 };
// The sanitizer build of the agent captures and packs frames several times slower.
const LENTO = process.env.QUORVA_E2E_SANITIZADO ? 3 : 1;
// VP8 at this rate keeps the centre of a solid 160-pixel cell this close to its colour.
const TOLERANCIA_COR = 40;

let amb;
let nav;
let relogio;
let janela;
let p;

function cenario(nome, fn) {
  test(nome, { timeout: 60000 * LENTO }, async (t) => {
    try {
      await fn(t);
    } catch (e) {
      e.message += '\n' + amb.diagnostico();
      throw e;
    }
  });
}

const fracao = (r) => ({ x: r.x / TELA.largura, y: r.y / TELA.altura, w: r.largura / TELA.largura,
  h: r.altura / TELA.altura });

// A console page connected, its video track watched, in video mode when emVideo.
async function conectada({ emVideo = true, antes } = {}) {
  const q = await nav.console(amb);
  if (antes) await antes(q);
  assert.equal(await q.conectar(), 'answer');
  await q.esperarCanais('open');
  const info = (await q.esperarControle('info')).find((x) => x.msg.t === 'info').msg;
  assert.equal(info.video, true, 'o computador não ofereceu vídeo');
  if (emVideo) await modoVideo(q);
  return q;
}

async function modoVideo(q) {
  await q.page.check('#modo-video');
  await q.page.waitForFunction(() => !document.getElementById('tela-video').hidden, null,
    { timeout: 10000 * LENTO, polling: 50 });
}

// Resolves once the page's receiver statistics satisfy condicao; returns them.
async function esperarEstatisticas(q, condicao, descricao, prazoMs = 10000 * LENTO) {
  const limite = Date.now() + prazoMs;
  let s;
  for (;;) {
    s = await estatisticasVideo(q.page);
    if (s && condicao(s)) return s;
    if (Date.now() > limite) throw new Error(`prazo esgotado esperando ${descricao}; último: ${JSON.stringify(s)}`);
    await esperar(100);
  }
}

// Resolves once the agent has exactly n encoder processes.
async function esperarCodificadores(n, prazoMs = 5000 * LENTO) {
  const limite = Date.now() + prazoMs;
  for (;;) {
    const ffmpegs = ffmpegsDe(amb.agente.proc.pid);
    if (ffmpegs.length === n) return ffmpegs;
    if (Date.now() > limite) throw new Error(`${ffmpegs.length} processos ffmpeg do agente, ${n} esperados`);
    await esperar(100);
  }
}

describe('vídeo VP8 no console', { timeout: 300000 * LENTO }, () => {
  before(async () => {
    amb = await Ambiente.iniciar({ tela: TELA });
    relogio = await RelogioTeste.abrir(amb, FAIXA);
    // The agent tries its encoder once at start; sessions before that get no track.
    await amb.esperarLog(/vídeo VP8 disponível/, 20000 * LENTO, 'o vídeo disponível');
    nav = await Navegador.abrir();
    p = await conectada({ emVideo: false });
  }, { timeout: 90000 * LENTO });

  after(async () => {
    if (p) await p.fechar();
    if (nav) await nav.fechar();
    if (janela) await janela.parar();
    if (relogio) await relogio.parar();
    if (amb) await amb.parar();
  });

  cenario('modo vídeo: "mode", a trilha VP8 no tamanho da tela e na taxa do agente, sem quadros JPEG', async (t) => {
    assert.equal(await p.page.isEnabled('#modo-video'), true);
    assert.equal(await p.page.isHidden('#modo-aviso'), true);
    await modoVideo(p);
    await amb.esperarLog(/painel em modo video/, 5000 * LENTO, '"mode" com "video" no agente');
    assert.equal(await p.page.isHidden('#tela-canvas'), true);
    assert.equal(await p.page.getAttribute('#tela-video', 'playsinline'), '');
    assert.deepEqual(await p.page.$eval('#tela-video', (v) => [v.muted, v.autoplay, v.paused]), [true, true, false]);

    // Past the frames already under way, no JPEG frame arrives in video mode.
    await esperar(500);
    const quadroJpeg = await p.page.getAttribute('#tela-canvas', 'data-quadro');
    const desde = (await p.controle()).length;
    const antes = await estatisticasVideo(p.page);
    await esperar(3000);
    const depois = await estatisticasVideo(p.page);
    assert.equal(await p.page.getAttribute('#tela-canvas', 'data-quadro'), quadroJpeg, 'quadro JPEG em modo vídeo');

    assert.equal(depois.codec, 'video/VP8');
    assert.deepEqual([depois.frameWidth, depois.frameHeight], [TELA.largura, TELA.altura]);
    const fps = (depois.framesDecoded - antes.framesDecoded) * 1000 / (depois.timestamp - antes.timestamp);
    const vfps = (await p.controle()).slice(desde).filter((x) => x.msg.t === 'st').map((x) => x.msg.vfps);
    assert.ok(vfps.length >= 1, 'nenhum "st" em 3 s');
    t.diagnostic(`${fps.toFixed(1)} quadros/s decodificados; "vfps" ${vfps.join(', ')}`);
    assert.ok(fps <= Math.max(...vfps) * 1.15, `${fps.toFixed(1)} quadros/s acima de ${Math.max(...vfps)}`);
    assert.ok(fps >= Math.min(...vfps) * (LENTO > 1 ? 0.4 : 0.7), `${fps.toFixed(1)} quadros/s, abaixo de ${Math.min(...vfps)}`);

    // The panel's figures are the video's.
    await p.page.waitForFunction(() => document.getElementById('tela-nivel').textContent.startsWith('vídeo'), null,
      { timeout: 5000, polling: 50 });
    assert.match(await p.page.textContent('#tela-nivel'),
      /^vídeo · \d+ quadros\/s · \d+ kbit\/s · atraso \d+ ms · perda \d+ %$/);
    assert.deepEqual(p.erros, []);
  });

  cenario('uma janela que aparece na tela chega ao vídeo decodificado em menos de 1 s', async (t) => {
    const centros = centrosDasCelulas(JANELA);
    const esperadas = centros.map(([x, y]) => corNaTela(x, y));
    await p.page.evaluate(vigiarVideo, { fonte: 'apresentados', faixa: null,
      pontos: centros.map(([x, y]) => [x / TELA.largura, y / TELA.altura]), maximo: 600 });
    const inicio = Date.now();
    janela = await JanelaTeste.abrir(amb, `${JANELA.w}x${JANELA.h}+${JANELA.x}+${JANELA.y}`);
    let primeira;
    try {
      primeira = await (await p.page.waitForFunction(([es, tol]) => window.amostrasVideo.apresentados.find((a) => a.cores.every(
        (c, i) => c.every((v, k) => Math.abs(v - es[i][k]) <= tol))), [esperadas, TOLERANCIA_COR],
      { timeout: 5000 * LENTO, polling: 50 })).jsonValue();
    } catch {
      const ultima = await p.page.evaluate(() => window.amostrasVideo.apresentados.at(-1));
      throw new Error(`a janela não apareceu no vídeo; cores da última amostra: ${JSON.stringify(ultima?.cores)}`);
    }
    const ms = primeira.em - inicio;
    t.diagnostic(`janela no vídeo ${ms.toFixed(0)} ms depois de lançada`);
    assert.ok(ms < 1000 * LENTO, `${ms.toFixed(0)} ms da janela ao vídeo`);
  });

  cenario('ponteiro, botões, roda e teclas sobre o vídeo chegam ao ponto da tela como sobre o JPEG', async () => {
    const video = p.page.locator('#tela-video');
    await video.scrollIntoViewIfNeeded();
    const caixa = await video.boundingBox();
    // The element has the picture's proportions, give or take the rounding of its CSS size.
    assert.ok(Math.abs(caixa.width / caixa.height - TELA.largura / TELA.altura) < 0.01, JSON.stringify(caixa));
    const alvo = (u, v) => ({ pagina: [caixa.x + u * caixa.width, caixa.y + v * caixa.height],
      tela: [Math.round(u * (TELA.largura - 1)), Math.round(v * (TELA.altura - 1))] });
    const dentro = (x, y) => alvo((JANELA.x + x * JANELA.w) / TELA.largura, (JANELA.y + y * JANELA.h) / TELA.altura);

    let marca = janela.marca();
    let a = dentro(0.25, 0.5);
    await p.page.mouse.move(...a.pagina, { steps: 4 });
    await janela.esperarEvento(marca, { tipo: 'movimento', x: a.tela[0], y: a.tela[1] });
    for (const [button, n, u, v] of [['left', 1, 0.8, 0.2], ['right', 3, 0.1, 0.9], ['middle', 2, 0.5, 0.5]]) {
      marca = janela.marca();
      a = dentro(u, v);
      await p.page.mouse.click(...a.pagina, { button });
      await janela.esperarEvento(marca, { tipo: 'botao', n, x: a.tela[0], y: a.tela[1] });
      await janela.esperarEvento(marca, { tipo: 'solto', n, x: a.tela[0], y: a.tela[1] });
    }
    assert.equal(await p.page.evaluate(() => document.activeElement.id), 'tela-video');
    marca = janela.marca();
    await p.page.mouse.wheel(0, 100);
    await janela.esperarEvento(marca, { tipo: 'botao', n: 5, x: a.tela[0], y: a.tela[1] });
    marca = janela.marca();
    await p.page.keyboard.type('vp8');
    await p.page.keyboard.press('Enter');
    await janela.esperar(marca, (l) => l.startsWith('tecla Return'), 'Enter na janela');
    const textos = janela.linhas(marca).filter((l) => l.startsWith('tecla ')).map((l) => l.match(/^tecla \S+ (.*)$/)[1]);
    assert.deepEqual(textos, ['v', 'p', '8', '']);
  });

  cenario('"st" traz o atraso e a perda dos relatórios de recepção do Chromium', async (t) => {
    const controle = await p.page.waitForFunction(() => window.consoleQuorva.sessao.controle.some(
      (x) => x.msg.t === 'st' && x.msg.vrtt > 0), null, { timeout: 15000 * LENTO, polling: 100 })
      .then(() => p.controle());
    const st = controle.filter((x) => x.msg.t === 'st' && x.msg.vrtt > 0).at(-1).msg;
    t.diagnostic(`"st": vrtt ${st.vrtt} ms, vperda ${st.vperda} %, vrr ${st.vrr} ms`);
    assert.ok(Number.isInteger(st.vrtt) && st.vrtt < 1000, `vrtt ${st.vrtt}`);
    assert.ok(st.vrr >= 0 && st.vrr <= 5000, `relatório de ${st.vrr} ms atrás`);
    assert.ok(Number.isInteger(st.vperda) && st.vperda >= 0 && st.vperda <= 99, `vperda ${st.vperda}`);
    // On loopback nothing is lost: the reports say so.
    const s = await estatisticasVideo(p.page);
    if (s.packetsLost === 0) assert.equal(st.vperda, 0);
    // The panel shows the round trip of the latest "st".
    await p.page.waitForFunction(() => {
      const ultimo = window.consoleQuorva.sessao.controle.filter((x) => x.msg.t === 'st').at(-1).msg;
      return document.getElementById('tela-nivel').textContent.includes(`atraso ${ultimo.vrtt} ms · perda ${ultimo.vperda} %`);
    }, null, { timeout: 5000, polling: 50 });
  });

  cenario('dois consoles, um codificador; um quadro perdido no navegador reinicia o codificador: quadro-chave', async (t) => {
    // The second page breaks one frame on request: a receiver transform, installed as the page makes
    // its video transceiver (Chromium hands none set later a single frame), cuts the next delta
    // frame short; the decoder fails and Chromium sends picture loss indications.
    const q = await conectada({
      antes: (x) => x.page.evaluate(() => {
        const codigo = `let cortar = false;
          onmessage = () => { cortar = true; };
          onrtctransform = (e) => {
            const { readable, writable } = e.transformer;
            readable.pipeThrough(new TransformStream({ transform(f, c) {
              if (cortar && f.type === 'delta') { cortar = false; f.data = f.data.slice(0, 4); postMessage(Date.now()); }
              c.enqueue(f);
            } })).pipeTo(writable);
          };`;
        const trabalhador = new Worker(URL.createObjectURL(new Blob([codigo], { type: 'text/javascript' })));
        trabalhador.onmessage = (m) => { window.cortadoEm = m.data; };
        window.cortarQuadro = () => trabalhador.postMessage(1);
        window.RTCPeerConnection = class extends window.RTCPeerConnection {
          addTransceiver(...args) {
            const tr = super.addTransceiver(...args);
            tr.receiver.transform = new RTCRtpScriptTransform(trabalhador);
            return tr;
          }
        };
      }),
    });
    try {
      await esperarEstatisticas(q, (s) => s.framesDecoded > 0, 'quadros no segundo console');
      const [codificador] = await esperarCodificadores(1);
      const antesP = await estatisticasVideo(p.page);
      await esperarEstatisticas(p, (s) => s.framesDecoded > antesP.framesDecoded, 'o primeiro console ainda tocando');

      // The agent takes one key-frame request per 2 s; the second console's own start may have made one.
      await esperar(2000);
      const antes = await estatisticasVideo(q.page);
      await q.page.evaluate(() => window.cortarQuadro());
      const depois = await esperarEstatisticas(q, (s) => s.keyFramesDecoded > antes.keyFramesDecoded && s.pliCount > antes.pliCount,
        'o quadro-chave depois da perda');
      const ms = Date.now() - await q.page.evaluate(() => window.cortadoEm);
      // The key frame came from a new encoder: the request restarted it, rather than the encoder's
      // own periodic key frame arriving meanwhile.
      const [novo] = await esperarCodificadores(1);
      t.diagnostic(`quadro-chave em até ${ms} ms depois do quadro cortado; PLI ${antes.pliCount} -> ${depois.pliCount}; ` +
        `codificador ${codificador} -> ${novo}`);
      assert.notEqual(novo, codificador, 'o codificador não reiniciou');
      await esperarEstatisticas(q, (s) => s.framesDecoded > depois.framesDecoded, 'quadros depois do quadro-chave');
      const p0 = await estatisticasVideo(p.page);
      await esperarEstatisticas(p, (s) => s.framesDecoded > p0.framesDecoded, 'o primeiro console depois do reinício');
    } finally {
      await q.fechar();
    }
  });

  cenario('de volta ao JPEG: "mode" com "jpeg", o canvas volta com quadros novos', async () => {
    const quadro = await p.page.getAttribute('#tela-canvas', 'data-quadro');
    await p.page.check('#modo-jpeg');
    await amb.esperarLog(/painel em modo jpeg/, 5000 * LENTO, '"mode" com "jpeg" no agente');
    await p.page.waitForFunction((q) => {
      const cv = document.getElementById('tela-canvas');
      return !cv.hidden && cv.dataset.quadro !== q;
    }, quadro, { timeout: 10000 * LENTO, polling: 50 });
    assert.equal(await p.page.isHidden('#tela-video'), true);
    assert.match(await p.page.textContent('#tela-nivel'), /^(nível \d+ · [\d,]+ quadros\/s)?$/);
    assert.match(await p.page.textContent('#log'), /→ \{"t":"mode","a":"video"\}.*→ \{"t":"mode","a":"jpeg"\}/s);
    assert.deepEqual(p.erros, []);
  });
});
