// Drawing over the computer's screen, part of the "Tela" card: while "Desenhar" is on, a drag over
// the picture draws a red stroke on a transparent layer above it at once and goes to the computer as
// "dr" requests, which paint it over the user's screen; the drag is not mouse input then. "Limpar"
// clears both sides; switching drawing off, changing the display or ending the session too.
import { habilitarNaSessao } from './comum.js';
import { areaDaImagem, posicaoNaImagem } from '../nucleo/superficie.js';
import { fracaoNaImagem, MAX_TRACOS, OCIOSO_MS, pontoNormalizado, Tracos } from '../nucleo/desenho.js';

// The computer's pen: 5 pixels of its screen.
const PENA_TELA = 5;
const PENA_MINIMA = 2;

// tela: superficie() gives the element that shows the picture (null while none does) and
// tamanho(s) the size of its picture.
export function montar(c, tela) {
  const $ = (id) => document.getElementById(id);
  const chave = $('desenhar');
  const botaoLimpar = $('desenho-limpar');
  const camada = $('tela-desenho');
  const moldura = $('moldura-tela');
  const aviso = $('desenho-aviso');
  const ctx = camada.getContext('2d');
  const tracos = new Tracos();

  let ponteiro = null; // the pointer that draws the stroke under way
  let superficie = null; // and the surface it draws on
  let envio = null; // the timer of the points waiting for their turn
  let ocioso = null;
  let registro = null; // what the stroke under way sent, for one line in the message list
  let pintura = 0;

  habilitarNaSessao(c, [chave]);

  const ativo = () => chave.checked && c.fase === 'aberta';

  function atualizar() {
    botaoLimpar.disabled = !ativo();
    moldura.classList.toggle('desenhando', ativo());
    aviso.hidden = !tracos.cheio;
    aviso.textContent = tracos.cheio
      ? `O computador mostra até ${MAX_TRACOS} traços de uma vez: clique em Limpar para continuar desenhando.` : '';
  }

  // --- Requests ---------------------------------------------------------------------------------
  // The points go without a line each in the message list: one line tells the whole stroke.
  function despachar(pedidos) {
    for (const p of pedidos) {
      try {
        c.sessao.enviar(p);
      } catch (e) {
        c.registrar(e.message, 'falha');
        return;
      }
      if (registro) {
        registro.ids.add(p.i);
        registro.pontos += p.pts.length;
        registro.pedidos++;
      }
    }
    if (pedidos.length) {
      clearTimeout(ocioso);
      // The computer closes its drawing by then: the page forgets its copy too.
      ocioso = setTimeout(() => apagar(), OCIOSO_MS);
    }
  }

  function agendar() {
    if (envio) return;
    const ms = tracos.esperaMs(performance.now());
    if (ms === null) return;
    envio = setTimeout(() => {
      envio = null;
      despachar(tracos.descarregar(performance.now()));
    }, ms);
  }

  function fecharRegistro() {
    if (registro?.pedidos) {
      c.registrar(`→ dr p traço ${[...registro.ids].join(', ')}: ${registro.pontos} ponto(s) em ` +
        `${registro.pedidos} pedido(s)`, 'sai');
    }
    registro = null;
  }

  function pararTraco() {
    clearTimeout(envio);
    envio = null;
    ponteiro = null;
    superficie = null;
  }

  // The strokes are gone on the computer: gone here too.
  function apagar() {
    pararTraco();
    fecharRegistro();
    clearTimeout(ocioso);
    tracos.limpar();
    atualizar();
    pintar();
  }

  chave.addEventListener('change', () => {
    if (!chave.checked && c.fase === 'aberta') c.enviar({ t: 'dr', a: 'off' });
    apagar();
  });
  botaoLimpar.addEventListener('click', () => {
    c.enviar({ t: 'dr', a: 'c' });
    apagar();
  });

  // --- The pointer ------------------------------------------------------------------------------
  function ponto(ev) {
    const [w, h] = tela.tamanho(superficie);
    const f = posicaoNaImagem(ev.clientX, ev.clientY, superficie.getBoundingClientRect(), w, h);
    return pontoNormalizado(f.x, f.y, w, h);
  }

  function aoApertar(ev) {
    if (!ativo() || ev.button !== 0 || ponteiro !== null) return;
    ponteiro = ev.pointerId;
    superficie = ev.currentTarget;
    registro = { ids: new Set(), pontos: 0, pedidos: 0 };
    despachar(tracos.comecar(ponto(ev), performance.now()));
    if (!tracos.desenhando) pararTraco();
    atualizar();
    pedirPintura();
  }

  function aoMover(ev) {
    if (ev.pointerId !== ponteiro) return;
    // Every position the browser saw since the last event, for a smooth line.
    for (const e of ev.getCoalescedEvents?.() ?? [ev]) despachar(tracos.mover(ponto(e), performance.now()));
    agendar();
    pedirPintura();
  }

  function aoSoltar(ev) {
    if (ev.pointerId !== ponteiro) return;
    const fim = ev.type === 'pointerup' ? ponto(ev) : null;
    pararTraco();
    despachar(tracos.terminar(fim, performance.now()));
    fecharRegistro();
    pedirPintura();
  }

  // --- The layer over the picture -----------------------------------------------------------------
  // Laid over the picture's area of the surface in view, in device pixels.
  function ajustar() {
    const s = tela.superficie();
    camada.hidden = !s;
    if (!s) return;
    const [w, h] = tela.tamanho(s);
    const m = moldura.getBoundingClientRect();
    const a = areaDaImagem(s.getBoundingClientRect(), w, h);
    Object.assign(camada.style, { left: `${a.left - m.left}px`, top: `${a.top - m.top}px`,
      width: `${a.width}px`, height: `${a.height}px` });
    const escala = window.devicePixelRatio || 1;
    const largura = Math.round(a.width * escala);
    const altura = Math.round(a.height * escala);
    if (camada.width !== largura || camada.height !== altura) {
      camada.width = largura;
      camada.height = altura;
    }
    pintar();
  }

  function pedirPintura() {
    if (!pintura) pintura = requestAnimationFrame(pintar);
  }

  function pintar() {
    cancelAnimationFrame(pintura);
    pintura = 0;
    ctx.clearRect(0, 0, camada.width, camada.height);
    const s = tela.superficie();
    if (!s || !tracos.linhas.length) return;
    const [w, h] = tela.tamanho(s);
    if (!w || !h) return;
    const W = camada.width;
    const H = camada.height;
    const pena = Math.max(PENA_MINIMA * (window.devicePixelRatio || 1), PENA_TELA * W / w);
    const xy = ([x, y]) => [fracaoNaImagem(x, w) * W, fracaoNaImagem(y, h) * H];
    ctx.strokeStyle = ctx.fillStyle = '#ff0000';
    ctx.lineWidth = pena;
    ctx.lineCap = ctx.lineJoin = 'round';
    for (const { pts } of tracos.linhas) {
      ctx.beginPath();
      if (pts.length === 1) {
        // One point: a dot, as the computer draws it.
        ctx.arc(...xy(pts[0]), pena, 0, 2 * Math.PI);
        ctx.fill();
        continue;
      }
      ctx.moveTo(...xy(pts[0]));
      for (const p of pts.slice(1)) ctx.lineTo(...xy(p));
      ctx.stroke();
    }
  }

  // --- Sessions -----------------------------------------------------------------------------------
  c.addEventListener('inicio', () => {
    tracos.reiniciar();
    atualizar();
  });
  c.addEventListener('fim', () => {
    chave.checked = false;
    apagar();
    tracos.reiniciar();
  });
  atualizar();

  return {
    ativo,
    ajustar,
    // A display change: the computer clears its strokes.
    aoTrocarMonitor: apagar,
    ligar(s) {
      s.addEventListener('pointerdown', aoApertar);
      s.addEventListener('pointermove', aoMover);
      s.addEventListener('pointerup', aoSoltar);
      s.addEventListener('pointercancel', aoSoltar);
    },
  };
}
