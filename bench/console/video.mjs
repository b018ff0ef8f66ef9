// Glass-to-glass delay of the video track as Chromium sees it. A window on the agent's X display
// (tests/tools/relogio_teste) draws a frame counter 60 times a second and notes the wall-clock times
// that bracket each drawing; the console page, in video mode, reads the counter back from every
// frame of the track as it leaves the decoder, and from every picture its video element shows.
// Reported: median and 95th percentile of (decoded − drawn) and (shown − drawn), the decoded frame
// rate and size, the agent's "vfps"/"vrtt", and the processor time of the agent and of its encoder
// over the run. "Drawn" is the time just before drawing; pictures whose drawing took more than 2 ms
// (the window's program waited for a processor) are left out, so each figure is at most 2 ms above
// the true delay. "Shown" is when the picture was read from the video element in its frame
// callback, which runs on the page's 60 Hz frame clock (and late on a busy machine).
//
//   QUORVA_AGENT_EXE=build/normal/quorva-agent QUORVA_FERRAMENTAS_TESTE=build/normal/tests/tools \
//     node bench/console/video.mjs [segundos] [LARGURAxALTURA]
//
// Needs what the end-to-end run needs (scripts/install-deps). Each picture is timed from when its
// counter was drawn: up to one drawing period (17 ms) on screen before the capture is included, as
// it would be for any change on the screen.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { setTimeout as esperar } from 'node:timers/promises';

import { estatisticasVideo, ffmpegsDe, RelogioTeste, vigiarVideo } from '../../tests/e2e/video.mjs';
import { mediana, medirAgente } from './figuras.mjs';

const SEGUNDOS = Number(process.argv[2] ?? 20);
const [LARGURA, ALTURA] = (process.argv[3] ?? '1280x720').split('x').map(Number);
const FAIXA = { x: 0, y: 0, largura: LARGURA, altura: 48 };
const TICKS = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));
const DESENHO_MAX_MS = 2;

function percentil(v, p) {
  const o = [...v].sort((a, b) => a - b);
  return o[Math.min(o.length - 1, Math.ceil(p / 100 * o.length) - 1)];
}

// utime + stime of a process, in seconds; 0 once it has ended.
function cpu(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    const campos = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return (Number(campos[11]) + Number(campos[12])) / TICKS;
  } catch {
    return 0;
  }
}

const resumo = (v) => `mediana ${mediana(v).toFixed(1)} ms, p95 ${percentil(v, 95).toFixed(1)} ms ` +
  `(mín ${Math.min(...v).toFixed(1)}, máx ${Math.max(...v).toFixed(1)}, ${v.length} quadros)`;

await medirAgente(async ({ amb, pid, navegador }) => {
  const relogio = await RelogioTeste.abrir(amb, { ...FAIXA, porSegundo: 60 });
  try {
    await amb.esperarLog(/vídeo VP8 disponível/, 30000, 'o vídeo disponível');
    const nav = await navegador();
    const p = await nav.console(amb);
    if (await p.conectar() !== 'answer') throw new Error('sessão recusada');
    await p.esperarCanais('open');
    await p.esperarControle('info');
    await p.page.check('#modo-video');
    await p.page.waitForFunction(() => !document.getElementById('tela-video').hidden, null, { timeout: 15000 });
    // The first seconds hold the start-up: connection, first key frame, jitter buffer settling.
    await esperar(3000);

    const faixa = { x: FAIXA.x / LARGURA, y: FAIXA.y / ALTURA, w: FAIXA.largura / LARGURA, h: FAIXA.altura / ALTURA };
    for (const fonte of ['decodificados', 'apresentados']) {
      await p.page.evaluate(vigiarVideo, { fonte, faixa, pontos: [], maximo: 100000 });
    }
    const ffmpeg = ffmpegsDe(pid);
    const cpu0 = { agente: cpu(pid), ffmpeg: ffmpeg.reduce((s, f) => s + cpu(f), 0) };
    const antes = await estatisticasVideo(p.page);
    const desde = (await p.controle()).length;
    await esperar(SEGUNDOS * 1000);
    const depois = await estatisticasVideo(p.page);
    const cpu1 = { agente: cpu(pid), ffmpeg: ffmpeg.reduce((s, f) => s + cpu(f), 0) };
    const amostras = await p.page.evaluate(() => window.amostrasVideo);
    // The page's wall clock (timeOrigin + now) against Date.now(), which the counter's times share.
    const desvio = await p.page.evaluate(() => Date.now() - (performance.timeOrigin + performance.now()));
    const sts = (await p.controle()).slice(desde).filter((x) => x.msg.t === 'st').map((x) => x.msg);

    // Delays of the samples whose counter was read and whose drawing was timed closely enough.
    const atrasos = (lista) => lista.filter((a) => {
      const t = a.contador !== null && relogio.tempos.get(a.contador);
      return t && t.depois - t.antes <= DESENHO_MAX_MS;
    }).map((a) => a.em - relogio.tempos.get(a.contador).antes);
    const decodificados = atrasos(amostras.decodificados);
    const apresentados = atrasos(amostras.apresentados);
    const segundos = (depois.timestamp - antes.timestamp) / 1000;

    console.log(`tela ${LARGURA}×${ALTURA}, ${SEGUNDOS} s medidos, relógio a 60 quadros/s (${relogio.quadros} desenhados)`);
    console.log(`quadros decodificados: ${((depois.framesDecoded - antes.framesDecoded) / segundos).toFixed(2)}/s, ` +
      `${depois.frameWidth}×${depois.frameHeight}, ${depois.codec}; quadros-chave ${antes.keyFramesDecoded} -> ` +
      `${depois.keyFramesDecoded}; perdidos ${depois.packetsLost}; vfps ${[...new Set(sts.map((s) => s.vfps))].join('/')}, ` +
      `vrtt ${sts.map((s) => s.vrtt).join(' ')} ms`);
    console.log(`lidos e bem medidos: ${decodificados.length} de ${amostras.decodificados.length} decodificados, ` +
      `${apresentados.length} de ${amostras.apresentados.length} mostrados; desvio do relógio da página ${desvio.toFixed(1)} ms`);
    if (decodificados.length === 0 || apresentados.length === 0) throw new Error('nenhum contador lido no vídeo');
    console.log(`desenhado → saído do decodificador: ${resumo(decodificados)}`);
    console.log(`desenhado → mostrado no <video>: ${resumo(apresentados)}`);
    console.log(`processador: agente ${((cpu1.agente - cpu0.agente) / segundos * 100).toFixed(0)} %, ffmpeg ` +
      `${((cpu1.ffmpeg - cpu0.ffmpeg) / segundos * 100).toFixed(0)} % de um núcleo (${ffmpeg.length} processo)`);
    await p.fechar();
  } finally {
    await relogio.parar();
  }
}, { tela: { largura: LARGURA, altura: ALTURA } });
