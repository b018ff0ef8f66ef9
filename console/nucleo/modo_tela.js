// The screen panel's JPEG/Vídeo switch: which picture the panel shows, what it tells the computer
// ("mode"), and the figures of "st" that go with each mode.

export const AVISO_SEM_VIDEO = 'Vídeo indisponível: o computador não oferece vídeo nesta sessão (ele não tem um ' +
  'codificador VP8 utilizável, ou desligou o vídeo depois de falhas). A tela segue em JPEG.';
export const AVISO_SEM_TRILHA = 'Vídeo indisponível: o computador ofereceu vídeo, mas a trilha não chegou a este ' +
  'navegador. A tela segue em JPEG.';

export function pedidoModo(modo) {
  return { t: 'mode', a: modo };
}

// One session's switch. Video needs both the computer's word ("info" with "video" true) and the
// track in this browser. The computer starts every session in JPEG mode. Each method that may
// change the mode returns the "mode" request to send, or null.
export class ChaveModo {
  constructor() {
    this.reiniciar();
  }

  // A new session, or none.
  reiniciar() {
    this.modo = 'jpeg';
    this.video = null; // "video" of the last "info"; null before the first
    this.trilha = false;
  }

  get disponivel() {
    return this.video === true && this.trilha;
  }

  // Why the switch is off; empty while it works or before the computer has spoken.
  get aviso() {
    if (this.video === null || this.disponivel) return '';
    return this.video ? AVISO_SEM_TRILHA : AVISO_SEM_VIDEO;
  }

  aoTrilha() {
    this.trilha = true;
  }

  // Each "info" says again whether the computer sends video; without it the panel goes back to JPEG.
  aoInfo(video) {
    this.video = video === true;
    return this.modo === 'video' && !this.disponivel ? this.trocar('jpeg') : null;
  }

  escolher(modo) {
    if (modo !== 'jpeg' && modo !== 'video') return null;
    if (modo === this.modo || (modo === 'video' && !this.disponivel)) return null;
    return this.trocar(modo);
  }

  trocar(modo) {
    this.modo = modo;
    return pedidoModo(modo);
  }
}

// A figure of "st" as text: a number as such, anything else as a dash.
function numero(v, opcoes = { useGrouping: false }) {
  return typeof v === 'number' && Number.isFinite(v) ? v.toLocaleString('pt-BR', opcoes) : '—';
}

// The screen panel's line of figures from one "st": the JPEG level and frame rate, or the video's
// frame rate, expected bit rate, round-trip time and loss.
export function figurasTela(st, modo) {
  if (modo === 'video') {
    return `vídeo · ${numero(st.vfps)} quadros/s · ${numero(st.vk)} kbit/s · atraso ${numero(st.vrtt)} ms · ` +
      `perda ${numero(st.vperda)} %`;
  }
  return `nível ${numero(st.tier)} · ${numero(st.fps, { maximumFractionDigits: 1 })} quadros/s`;
}
