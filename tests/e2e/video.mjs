// What the video scenarios and figures share: the frame counter window on the display
// (tests/tools/relogio_teste) with the time each of its pictures reached the X server, a watch on
// the console's video element that reads every presented picture back, the receiver's statistics,
// and the agent's encoder processes.
import fs from 'node:fs';
import path from 'node:path';

import { Processo } from './processos.mjs';

const PRAZO_MS = 10000;

// The counter window, and for each counter value's latest picture the wall-clock times (ms since
// 1970) that bracket its drawing: {antes, depois}.
export class RelogioTeste {
  static async abrir(ambiente, { x = 0, y = 0, largura, altura = 48, porSegundo = 30 }) {
    const pasta = process.env.QUORVA_FERRAMENTAS_TESTE;
    if (!pasta) throw new Error('QUORVA_FERRAMENTAS_TESTE deve apontar para a pasta de tests/tools compilada');
    const r = new RelogioTeste();
    r.retangulo = { x, y, w: largura, h: altura };
    r.tempos = new Map();
    r.quadros = 0;
    let lido = 0;
    r.processo = new Processo('relogio_teste', path.join(pasta, 'relogio_teste'),
      [`${largura}x${altura}+${x}+${y}`, String(porSegundo)],
      { env: { ...process.env, DISPLAY: ambiente.xvfb.display }, arquivoLog: path.join(ambiente.pasta, 'relogio.saida') });
    r.processo.ouvintes.add(() => {
      const fim = r.processo.texto.lastIndexOf('\n') + 1;
      for (const l of r.processo.texto.slice(lido, fim).split('\n')) {
        const m = l.match(/^quadro (\d+) ([\d.]+) ([\d.]+)$/);
        if (!m) continue;
        r.tempos.set(Number(m[1]), { antes: Number(m[2]), depois: Number(m[3]) });
        r.quadros++;
      }
      // The text is kept whole for failures; only the new part is read again.
      lido = fim;
    });
    await r.processo.esperarSaida(/^quadro \d+ /m, PRAZO_MS, 'o primeiro quadro do relógio');
    return r;
  }

  parar() {
    return this.processo.parar();
  }
}

// Installed in the page: reads back every picture of the console's video track and keeps, in
// window.amostrasVideo[cfg.fonte], {em, largura, altura, contador, cores}: contador is the counter the
// strip of the frame counter window shows (null when unreadable or half-drawn), cores the colours
// at the points given as fractions of the picture, em the wall-clock time (ms since 1970) at which
// the picture was read:
//   "apresentados": from the video element, in its frame callback. A busy page runs the callback
//                   late, and the element may hold a newer picture by then, so the time is that of
//                   the reading itself, never the callback's own earlier one;
//   "decodificados": each frame of the track as a script first gets it out of the decoder.
// cfg: {fonte, faixa: {x, y, w, h} as fractions of the picture, or null; pontos: [[u, v], ...];
// maximo: samples kept}.
export function vigiarVideo(cfg) {
  const tela = new OffscreenCanvas(1, 1);
  const ctx = tela.getContext('2d', { willReadFrequently: true });
  const amostras = [];
  window.amostrasVideo ??= {};
  window.amostrasVideo[cfg.fonte] = amostras;
  const cor = (u, v) => [...ctx.getImageData(Math.min(tela.width - 1, Math.floor(u * tela.width)),
    Math.min(tela.height - 1, Math.floor(v * tela.height)), 1, 1).data].slice(0, 3);
  const escuro = (u, v) => cor(u, v).reduce((a, b) => a + b, 0) < 3 * 128;
  function contador() {
    const f = cfg.faixa;
    if (!f) return null;
    let bits = 0;
    for (let i = 0; i < 32; i++) bits = bits * 2 + (escuro(f.x + (i + 0.5) * f.w / 32, f.y + f.h / 2) ? 1 : 0);
    const n = Math.floor(bits / 65536);
    return (bits % 65536) === (~n & 0xffff) ? n : null;
  }
  function anotar(imagem, largura, altura, em) {
    tela.width = largura;
    tela.height = altura;
    ctx.drawImage(imagem, 0, 0, largura, altura);
    amostras.push({ em, largura, altura, contador: contador(), cores: cfg.pontos.map(([u, v]) => cor(u, v)) });
    if (amostras.length > cfg.maximo) amostras.splice(0, amostras.length - cfg.maximo);
  }
  const vigente = () => window.amostrasVideo[cfg.fonte] === amostras;
  if (cfg.fonte === 'apresentados') {
    const video = document.getElementById('tela-video');
    const aoQuadro = () => {
      if (!vigente()) return;
      anotar(video, video.videoWidth, video.videoHeight, performance.timeOrigin + performance.now());
      video.requestVideoFrameCallback(aoQuadro);
    };
    video.requestVideoFrameCallback(aoQuadro);
    return;
  }
  const trilha = window.consoleQuorva.sessao.trilha.getVideoTracks()[0];
  const leitor = new MediaStreamTrackProcessor({ track: trilha }).readable.getReader();
  (async () => {
    while (vigente()) {
      const { value: quadro, done } = await leitor.read();
      if (done) return;
      const em = performance.timeOrigin + performance.now();
      anotar(quadro, quadro.displayWidth, quadro.displayHeight, em);
      quadro.close();
    }
    leitor.cancel();
  })();
}

// The statistics of the page's video receiver (inbound-rtp) with its codec's MIME type.
export async function estatisticasVideo(page) {
  return page.evaluate(async () => {
    const relatorio = await window.consoleQuorva.sessao.pc.getStats();
    for (const s of relatorio.values()) {
      if (s.type !== 'inbound-rtp' || s.kind !== 'video') continue;
      return { ...s, codec: relatorio.get(s.codecId)?.mimeType };
    }
    return null;
  });
}

// The processes named ffmpeg below pid (children, grandchildren...), from /proc.
export function ffmpegsDe(pid) {
  const pais = new Map();
  const nomes = new Map();
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${d}/stat`, 'utf8');
    } catch {
      continue; // ended meanwhile
    }
    // pid (comm) state ppid ...: comm may hold spaces and parentheses, the last ")" ends it.
    const fim = stat.lastIndexOf(')');
    nomes.set(Number(d), stat.slice(stat.indexOf('(') + 1, fim));
    pais.set(Number(d), Number(stat.slice(fim + 2).split(' ')[1]));
  }
  const descende = (p) => {
    for (let q = pais.get(p); q; q = pais.get(q)) if (q === pid) return true;
    return false;
  };
  return [...nomes].filter(([p, nome]) => nome === 'ffmpeg' && descende(p)).map(([p]) => p);
}
