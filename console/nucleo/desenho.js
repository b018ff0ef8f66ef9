// The technician's strokes over the computer's picture: points normalised over the picture (0 and 1
// are its first and last pixel, as the computer maps them onto the screen it streams), and the "dr"
// requests that carry them, a few at a time: at most MAX_PONTOS_PEDIDO points per request and, while
// the pointer moves, one round of requests per INTERVALO_MS. The strokes are also kept here as the
// page draws them over the picture, the same that the computer keeps: MAX_TRACOS strokes of at most
// MAX_PONTOS_TRACO points each (a longer drag goes on as a new stroke from its last point).

export const MAX_PONTOS_PEDIDO = 400;
export const INTERVALO_MS = 50;
export const MAX_PONTOS_TRACO = 5000;
export const MAX_TRACOS = 200;
// The computer closes its drawing this long after the last points it received.
export const OCIOSO_MS = 600000;

// Five decimals place a point within a tenth of a pixel on a screen 8000 pixels wide.
const arredondar = (v) => Math.round(v * 1e5) / 1e5;
const limitar = (v) => Math.min(1, Math.max(0, v));

// The point at fractions (fx, fy) of the picture (posicaoNaImagem) as the computer takes it: the
// pixel under the pointer, with its centre at a whole number, over the last pixel's number, held to
// [0, 1]. A picture one pixel wide has only 0.
export function pontoNormalizado(fx, fy, largura, altura) {
  const eixo = (f, n) => (n > 1 ? arredondar(limitar((f * n - 0.5) / (n - 1))) : 0);
  return [eixo(fx, largura), eixo(fy, altura)];
}

// Back from a normalised coordinate to the fraction of the picture at that pixel's centre.
export function fracaoNaImagem(v, n) {
  return n > 1 ? (v * (n - 1) + 0.5) / n : 0.5;
}

export class Tracos {
  constructor() {
    this.reiniciar();
  }

  // A new session: stroke identifiers start again at 1.
  reiniciar() {
    this.proximoId = 1;
    this.ultimoEnvio = -Infinity;
    this.limpar();
  }

  // No strokes (the computer cleared or closed its drawing): a drag under way ends here too.
  limpar() {
    this.linhas = []; // {id, pts}, oldest first
    this.atual = null;
    this.fila = []; // requests being filled: {i, pts}
    this.cheio = false;
  }

  get desenhando() {
    return this.atual !== null;
  }

  // A drag starts at ponto: a new stroke whose first point goes at once. With MAX_TRACOS strokes
  // already, nothing starts and cheio says why.
  comecar(ponto, agora) {
    this.atual = null;
    if (!this.#novaLinha([ponto])) return [];
    return this.#enviar(agora);
  }

  // The drag reached ponto; the requests due now (none before INTERVALO_MS since the last ones).
  mover(ponto, agora) {
    this.#acrescentar(ponto);
    return agora - this.ultimoEnvio >= INTERVALO_MS ? this.#enviar(agora) : [];
  }

  // The drag ended (at ponto, when given): everything still waiting goes now.
  terminar(ponto, agora) {
    if (ponto) this.#acrescentar(ponto);
    this.atual = null;
    return this.#enviar(agora);
  }

  // Milliseconds until the waiting points are due; null when nothing waits.
  esperaMs(agora) {
    return this.fila.length ? Math.max(0, this.ultimoEnvio + INTERVALO_MS - agora) : null;
  }

  descarregar(agora) {
    return this.#enviar(agora);
  }

  #novaLinha(pts) {
    if (this.linhas.length >= MAX_TRACOS) {
      this.cheio = true;
      return false;
    }
    this.atual = { id: this.proximoId++, pts: [...pts] };
    this.linhas.push(this.atual);
    for (const p of pts) this.#naFila(p);
    return true;
  }

  #acrescentar([x, y]) {
    if (!this.atual) return;
    const ultimo = this.atual.pts.at(-1);
    if (ultimo[0] === x && ultimo[1] === y) return;
    if (this.atual.pts.length >= MAX_PONTOS_TRACO) {
      // The computer would drop the rest: the line goes on as a new stroke.
      if (!this.#novaLinha([ultimo, [x, y]])) this.atual = null;
      return;
    }
    this.atual.pts.push([x, y]);
    this.#naFila([x, y]);
  }

  #naFila(p) {
    const ultimo = this.fila.at(-1);
    if (ultimo && ultimo.i === this.atual.id && ultimo.pts.length < MAX_PONTOS_PEDIDO) ultimo.pts.push(p);
    else this.fila.push({ i: this.atual.id, pts: [p] });
  }

  #enviar(agora) {
    if (!this.fila.length) return [];
    const pedidos = this.fila.map(({ i, pts }) => ({ t: 'dr', a: 'p', i, pts }));
    this.fila = [];
    this.ultimoEnvio = agora;
    return pedidos;
  }
}
