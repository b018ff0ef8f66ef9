// The computer's screen: JPEG frames from the screen channel drawn on a canvas, or the computer's
// video track in a video element, whichever the JPEG/Vídeo switch chooses, fitted to the window; the
// technician's mouse and keyboard over either sent back as input events. Also the choice of display,
// the JPEG quality, the blocking of the user's own keyboard and mouse, and the figures of the mode
// in force. While drawing is on (paineis/desenho.js) the pointer draws instead of acting.
import { habilitarNaSessao } from './comum.js';
import * as desenho from './desenho.js';
import { ChaveModo, figurasTela } from '../nucleo/modo_tela.js';
import { Remontador } from '../nucleo/quadros.js';
import { posicaoNaImagem, tamanhoNaMoldura } from '../nucleo/superficie.js';
import { teclaParaEnvio } from '../nucleo/teclas.js';

// Wheel: a mouse gives one event of 50 pixels or more per notch (53, 100 or 120 by system), a
// touchpad many small ones; the small ones add up to a notch every 100 pixels.
const PIXELS_ENTALHE_MOUSE = 50;
const PIXELS_POR_ENTALHE = 100;
// Room kept below the picture when it fits the window's height.
const MARGEM_INFERIOR = 24;

export function montar(c) {
  const $ = (id) => document.getElementById(id);
  const canvas = $('tela-canvas');
  const video = $('tela-video');
  const moldura = $('moldura-tela');
  const vazia = $('tela-vazia');
  const nivel = $('tela-nivel');
  const monitor = $('monitor');
  const bloquear = $('bloquear');
  const chave = $('modo-tela');
  const aviso = $('modo-aviso');
  const ctx = canvas.getContext('2d', { alpha: false });
  const modo = new ChaveModo();
  let ultimoSt = null;

  habilitarNaSessao(c, [monitor, $('qualidade'), bloquear]);

  // --- The two surfaces -----------------------------------------------------------------------
  const tamanhoImagem = (s) => (s === video ? [video.videoWidth, video.videoHeight] : [canvas.width, canvas.height]);
  const superficieDoModo = () => (modo.modo === 'video' ? video : canvas);

  const traco = desenho.montar(c, {
    superficie: () => {
      const s = superficieDoModo();
      return s.hidden ? null : s;
    },
    tamanho: tamanhoImagem,
  });

  function ajustar(s) {
    const [w, h] = tamanhoImagem(s);
    if (!w || !h) return;
    const t = tamanhoNaMoldura(w, h, moldura.clientWidth, Math.max(120, window.innerHeight - MARGEM_INFERIOR));
    s.style.width = t.largura + 'px';
    s.style.height = t.altura + 'px';
    if (s === superficieDoModo()) traco.ajustar();
  }
  const ajustarAmbas = () => {
    ajustar(canvas);
    ajustar(video);
  };
  new ResizeObserver(ajustarAmbas).observe(moldura);
  window.addEventListener('resize', ajustarAmbas);

  // The mode's surface once it has a picture; "sem imagem" until then. The keyboard follows the
  // picture from one surface to the other.
  function mostrar() {
    const focada = document.activeElement === canvas || document.activeElement === video;
    const atual = superficieDoModo();
    canvas.hidden = atual !== canvas || canvas.dataset.quadro === undefined;
    video.hidden = atual !== video || !video.videoWidth;
    vazia.hidden = !atual.hidden;
    if (focada && !atual.hidden) atual.focus({ preventScroll: true });
    traco.ajustar();
  }

  function mostrarFiguras() {
    nivel.textContent = ultimoSt ? figurasTela(ultimoSt, modo.modo) : '';
  }

  function atualizarChave() {
    $('modo-' + modo.modo).checked = true;
    chave.disabled = c.fase !== 'aberta' || !modo.disponivel;
    aviso.textContent = modo.aviso;
    aviso.hidden = !modo.aviso;
    mostrar();
    mostrarFiguras();
  }

  function pedirModo(pedido) {
    if (pedido) c.enviar(pedido);
    atualizarChave();
  }

  chave.addEventListener('change', (ev) => pedirModo(modo.escolher(ev.target.value)));
  video.addEventListener('resize', () => {
    ajustar(video);
    mostrar();
  });

  // --- Frames -------------------------------------------------------------------------------
  // Frame numbers start again with each capture run: every session joins its own frames.
  let remontador = null;
  let sessaoDosQuadros = null;
  // Counts the sessions' ends: a decode that ends after its session did is dropped.
  let geracao = 0;
  let pendente = null; // the newest complete frame not yet decoded; older ones are skipped
  let decodificando = false;

  function desenhar(imagem, numero) {
    if (canvas.width !== imagem.width || canvas.height !== imagem.height) {
      canvas.width = imagem.width;
      canvas.height = imagem.height;
      ajustar(canvas);
    }
    ctx.drawImage(imagem, 0, 0);
    canvas.dataset.quadro = String(numero);
    if (canvas.hidden) mostrar();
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
  // The same handlers serve the canvas and the video element; only the surface in view gets events.
  const enviar = (evento) => c.sessao?.enviarTela(evento);

  function posicao(ev) {
    const s = ev.currentTarget;
    return posicaoNaImagem(ev.clientX, ev.clientY, s.getBoundingClientRect(), ...tamanhoImagem(s));
  }

  // Pointer moves go at most once per animation frame, with the latest position.
  let movimento = null;
  let agendado = false;
  function aoMover(ev) {
    if (traco.ativo()) return;
    movimento = posicao(ev);
    if (agendado) return;
    agendado = true;
    requestAnimationFrame(() => {
      agendado = false;
      if (movimento) enviar({ t: 'm', ...movimento });
      movimento = null;
    });
  }

  // Mouse events, not pointer events, for buttons: a second button pressed while one is held gives
  // no pointerdown. Buttons 0, 1 and 2 of the browser are left, middle and right, as on the wire.
  const aoBotao = (t) => (ev) => {
    ev.preventDefault();
    if (ev.button > 2 || traco.ativo()) return;
    movimento = null; // the button event carries the position
    enviar({ t, ...posicao(ev), b: ev.button });
  };

  let roda = 0;
  function aoRodar(ev) {
    // While drawing, the wheel scrolls the page.
    if (traco.ativo()) return;
    ev.preventDefault();
    if (!ev.deltaY) return;
    // Line and page modes count each event as a notch.
    const pixels = ev.deltaMode === WheelEvent.DOM_DELTA_PIXEL ? ev.deltaY : Math.sign(ev.deltaY) * PIXELS_POR_ENTALHE;
    if (Math.abs(pixels) >= PIXELS_ENTALHE_MOUSE || Math.sign(pixels) !== Math.sign(roda)) roda = 0;
    roda += Math.abs(pixels) >= PIXELS_ENTALHE_MOUSE ? Math.sign(pixels) * PIXELS_POR_ENTALHE : pixels;
    if (Math.abs(roda) < PIXELS_POR_ENTALHE) return;
    roda = 0;
    enviar({ t: 'w', dy: Math.sign(pixels) });
  }

  // What each held key sent when pressed: its release sends the same, even when the browser names
  // it differently by then (Shift let go first, the key that finished a dead-key sequence).
  const presas = new Map();
  function aoPressionar(ev) {
    ev.preventDefault();
    const tecla = teclaParaEnvio({
      key: ev.key, code: ev.code, ctrlKey: ev.ctrlKey, altKey: ev.altKey, metaKey: ev.metaKey,
      isComposing: ev.isComposing || ev.keyCode === 229, altGraph: ev.getModifierState('AltGraph'),
    });
    if (!tecla) return;
    presas.set(ev.code, tecla);
    enviar({ t: 'kd', ...tecla });
  }
  function aoSoltar(ev) {
    ev.preventDefault();
    const tecla = presas.get(ev.code);
    if (!tecla) return;
    presas.delete(ev.code);
    enviar({ t: 'ku', ...tecla });
  }
  // Keys still held when the surface loses the keyboard (also when the switch hides it) would stay
  // down on the computer.
  function aoPerderTeclado() {
    for (const tecla of presas.values()) enviar({ t: 'ku', ...tecla });
    presas.clear();
  }

  for (const s of [canvas, video]) {
    traco.ligar(s);
    s.addEventListener('pointermove', aoMover);
    // A drag that leaves the surface keeps reporting to it until the button is released.
    s.addEventListener('pointerdown', (ev) => {
      s.focus({ preventScroll: true });
      s.setPointerCapture(ev.pointerId);
    });
    s.addEventListener('mousedown', aoBotao('d'));
    s.addEventListener('mouseup', aoBotao('u'));
    s.addEventListener('contextmenu', (ev) => ev.preventDefault());
    s.addEventListener('auxclick', (ev) => ev.preventDefault());
    s.addEventListener('wheel', aoRodar, { passive: false });
    s.addEventListener('keydown', aoPressionar);
    s.addEventListener('keyup', aoSoltar);
    s.addEventListener('blur', aoPerderTeclado);
  }

  // --- Display, quality, blocking, mode, figures -------------------------------------------------
  monitor.addEventListener('change', () => {
    c.enviar({ t: 'mon', i: Number(monitor.value) });
    traco.aoTrocarMonitor();
  });
  $('qualidade').addEventListener('change', (ev) => c.enviar({ t: 'q', a: ev.target.value }));
  bloquear.addEventListener('change', () => c.enviar({ t: 'block', on: bloquear.checked }));

  // The track, when the computer sent one, came with the answer, before the channels opened.
  c.addEventListener('inicio', (e) => {
    modo.reiniciar();
    if (e.detail.trilha) {
      modo.aoTrilha();
      video.srcObject = e.detail.trilha;
    }
    atualizarChave();
  });

  c.addEventListener('controle', (e) => {
    const m = e.detail;
    if (m.t === 'info') {
      const opcoes = (m.mons || []).map((t) => new Option(`#${t.i} ${t.w}×${t.h}`, String(t.i)));
      opcoes.push(new Option('todas', '-1'));
      monitor.replaceChildren(...opcoes);
      monitor.value = m.cur < 0 ? '-1' : String(m.cur);
      bloquear.checked = Boolean(m.blk);
      pedirModo(modo.aoInfo(m.video));
    } else if (m.t === 'st') {
      ultimoSt = m;
      mostrarFiguras();
    }
  });

  c.addEventListener('fim', () => {
    geracao++;
    pendente = null;
    sessaoDosQuadros = null;
    presas.clear();
    canvas.width = 0;
    canvas.height = 0;
    delete canvas.dataset.quadro;
    video.srcObject = null;
    modo.reiniciar();
    ultimoSt = null;
    atualizarChave();
    monitor.replaceChildren();
    bloquear.checked = false;
  });
}
