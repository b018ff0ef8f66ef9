// The computer's screen: JPEG frames from the screen channel drawn on a canvas that fits the window,
// and the technician's mouse and keyboard on that canvas sent back as input events. Also the
// choice of display, the JPEG quality, the blocking of the user's own keyboard and mouse, and the
// level and frame rate in force.
import { habilitarNaSessao } from './comum.js';
import { Remontador } from '../nucleo/quadros.js';
import { teclaParaEnvio } from '../nucleo/teclas.js';

// Wheel: a mouse gives one event of 50 pixels or more per notch (53, 100 or 120 by system), a
// touchpad many small ones; the small ones add up to a notch every 100 pixels.
const PIXELS_ENTALHE_MOUSE = 50;
const PIXELS_POR_ENTALHE = 100;
// Room kept below the canvas when it fits the window's height.
const MARGEM_INFERIOR = 24;

export function montar(c) {
  const $ = (id) => document.getElementById(id);
  const canvas = $('tela-canvas');
  const moldura = $('moldura-tela');
  const vazia = $('tela-vazia');
  const nivel = $('tela-nivel');
  const monitor = $('monitor');
  const bloquear = $('bloquear');
  const ctx = canvas.getContext('2d', { alpha: false });

  habilitarNaSessao(c, [monitor, $('qualidade'), bloquear]);

  // --- Frames -------------------------------------------------------------------------------
  // Frame numbers start again with each capture run: every session joins its own frames.
  let remontador = null;
  let sessaoDosQuadros = null;
  // Counts the sessions' ends: a decode that ends after its session did is dropped.
  let geracao = 0;
  let pendente = null; // the newest complete frame not yet decoded; older ones are skipped
  let decodificando = false;

  function ajustar() {
    if (!canvas.width || !canvas.height) return;
    const largura = moldura.clientWidth;
    const altura = Math.max(120, window.innerHeight - MARGEM_INFERIOR);
    const escala = Math.min(largura / canvas.width, altura / canvas.height);
    canvas.style.width = Math.floor(canvas.width * escala) + 'px';
    canvas.style.height = Math.floor(canvas.height * escala) + 'px';
  }
  new ResizeObserver(ajustar).observe(moldura);
  window.addEventListener('resize', ajustar);

  function desenhar(imagem, numero) {
    if (canvas.width !== imagem.width || canvas.height !== imagem.height) {
      canvas.width = imagem.width;
      canvas.height = imagem.height;
      ajustar();
    }
    ctx.drawImage(imagem, 0, 0);
    canvas.dataset.quadro = String(numero);
    canvas.hidden = false;
    vazia.hidden = true;
  }

  async function decodificar() {
    decodificando = true;
    const minha = geracao;
    while (pendente && minha === geracao) {
      const { numero, jpeg } = pendente;
      pendente = null;
      let imagem;
      try {
        imagem = await createImageBitmap(new Blob([jpeg], { type: 'image/jpeg' }));
      } catch (_) {
        c.registrar(`quadro ${numero} ilegível`, 'falha');
        continue;
      }
      if (minha === geracao) desenhar(imagem, numero);
      imagem.close();
    }
    decodificando = false;
    if (pendente) decodificar();
  }

  c.addEventListener('pedaco', (e) => {
    if (sessaoDosQuadros !== c.sessao) {
      sessaoDosQuadros = c.sessao;
      remontador = new Remontador();
    }
    const quadro = remontador.receber(e.detail);
    if (!quadro) return;
    pendente = quadro;
    if (!decodificando) decodificar();
  });

  // --- Input --------------------------------------------------------------------------------
  const enviar = (evento) => c.sessao?.enviarTela(evento);

  function posicao(ev) {
    const r = canvas.getBoundingClientRect();
    const limitar = (v) => Math.min(1, Math.max(0, v));
    return { x: limitar((ev.clientX - r.left) / r.width), y: limitar((ev.clientY - r.top) / r.height) };
  }

  // Pointer moves go at most once per animation frame, with the latest position.
  let movimento = null;
  let agendado = false;
  canvas.addEventListener('pointermove', (ev) => {
    movimento = posicao(ev);
    if (agendado) return;
    agendado = true;
    requestAnimationFrame(() => {
      agendado = false;
      if (movimento) enviar({ t: 'm', ...movimento });
      movimento = null;
    });
  });
  // A drag that leaves the canvas keeps reporting to it until the button is released.
  canvas.addEventListener('pointerdown', (ev) => {
    canvas.focus({ preventScroll: true });
    canvas.setPointerCapture(ev.pointerId);
  });
  // Mouse events, not pointer events, for buttons: a second button pressed while one is held gives
  // no pointerdown. Buttons 0, 1 and 2 of the browser are left, middle and right, as on the wire.
  for (const [tipo, t] of [['mousedown', 'd'], ['mouseup', 'u']]) {
    canvas.addEventListener(tipo, (ev) => {
      ev.preventDefault();
      if (ev.button > 2) return;
      movimento = null; // the button event carries the position
      enviar({ t, ...posicao(ev), b: ev.button });
    });
  }
  canvas.addEventListener('contextmenu', (ev) => ev.preventDefault());
  canvas.addEventListener('auxclick', (ev) => ev.preventDefault());

  let roda = 0;
  canvas.addEventListener('wheel', (ev) => {
    ev.preventDefault();
    if (!ev.deltaY) return;
    // Line and page modes count each event as a notch.
    const pixels = ev.deltaMode === WheelEvent.DOM_DELTA_PIXEL ? ev.deltaY : Math.sign(ev.deltaY) * PIXELS_POR_ENTALHE;
    if (Math.abs(pixels) >= PIXELS_ENTALHE_MOUSE || Math.sign(pixels) !== Math.sign(roda)) roda = 0;
    roda += Math.abs(pixels) >= PIXELS_ENTALHE_MOUSE ? Math.sign(pixels) * PIXELS_POR_ENTALHE : pixels;
    if (Math.abs(roda) < PIXELS_POR_ENTALHE) return;
    roda = 0;
    enviar({ t: 'w', dy: Math.sign(pixels) });
  }, { passive: false });

  // What each held key sent when pressed: its release sends the same, even when the browser names
  // it differently by then (Shift let go first, the key that finished a dead-key sequence).
  const presas = new Map();
  canvas.addEventListener('keydown', (ev) => {
    ev.preventDefault();
    const tecla = teclaParaEnvio({
      key: ev.key, code: ev.code, ctrlKey: ev.ctrlKey, altKey: ev.altKey, metaKey: ev.metaKey,
      isComposing: ev.isComposing || ev.keyCode === 229, altGraph: ev.getModifierState('AltGraph'),
    });
    if (!tecla) return;
    presas.set(ev.code, tecla);
    enviar({ t: 'kd', ...tecla });
  });
  canvas.addEventListener('keyup', (ev) => {
    ev.preventDefault();
    const tecla = presas.get(ev.code);
    if (!tecla) return;
    presas.delete(ev.code);
    enviar({ t: 'ku', ...tecla });
  });
  // Keys still held when the canvas loses the keyboard would stay down on the computer.
  canvas.addEventListener('blur', () => {
    for (const tecla of presas.values()) enviar({ t: 'ku', ...tecla });
    presas.clear();
  });

  // --- Display, quality, blocking, level ------------------------------------------------------
  monitor.addEventListener('change', () => c.enviar({ t: 'mon', i: Number(monitor.value) }));
  $('qualidade').addEventListener('change', (ev) => c.enviar({ t: 'q', a: ev.target.value }));
  bloquear.addEventListener('change', () => c.enviar({ t: 'block', on: bloquear.checked }));

  c.addEventListener('controle', (e) => {
    const m = e.detail;
    if (m.t === 'info') {
      const opcoes = (m.mons || []).map((t) => new Option(`#${t.i} ${t.w}×${t.h}`, String(t.i)));
      opcoes.push(new Option('todas', '-1'));
      monitor.replaceChildren(...opcoes);
      monitor.value = m.cur < 0 ? '-1' : String(m.cur);
      bloquear.checked = Boolean(m.blk);
    } else if (m.t === 'st') {
      const fps = Number(m.fps).toLocaleString('pt-BR', { maximumFractionDigits: 1 });
      nivel.textContent = `nível ${m.tier} · ${fps} quadros/s`;
    }
  });

  c.addEventListener('fim', () => {
    geracao++;
    pendente = null;
    sessaoDosQuadros = null;
    presas.clear();
    canvas.hidden = true;
    canvas.width = 0;
    canvas.height = 0;
    delete canvas.dataset.quadro;
    vazia.hidden = false;
    nivel.textContent = '';
    monitor.replaceChildren();
    bloquear.checked = false;
  });
}
