// Screen frames from the screen channel: each JPEG arrives cut in chunks, every chunk with an 8-byte
// big-endian header (frame number uint32, chunk index uint16, chunk count uint16) and at most
// 16000 bytes of the picture.
import { juntar } from './bytes.js';

export const CABECALHO = 8;
export const PEDACO_MAX = 16000;

// Frame numbers wrap at 2^32: b is newer than a when it lies less than half the circle ahead.
export function maisNovo(b, a) {
  const d = (b - a) >>> 0;
  return d !== 0 && d < 0x80000000;
}

// Joins the chunks of one frame at a time. A chunk of a newer frame abandons the one being joined;
// chunks of older frames, repeated chunks and chunks that contradict their frame are dropped, so
// the pieces of two frames never mix.
export class Remontador {
  constructor() {
    this.numero = null; // newest frame number seen
    this.total = 0;
    this.partes = [];
    this.faltam = 0;
  }

  // Takes one chunk (ArrayBuffer); returns {numero, jpeg} when it completes its frame, else null.
  receber(buffer) {
    if (buffer.byteLength <= CABECALHO || buffer.byteLength > CABECALHO + PEDACO_MAX) return null;
    const v = new DataView(buffer);
    const numero = v.getUint32(0);
    const indice = v.getUint16(4);
    const total = v.getUint16(6);
    if (indice >= total) return null;
    if (this.numero === null || maisNovo(numero, this.numero)) {
      this.numero = numero;
      this.total = total;
      this.partes = new Array(total);
      this.faltam = total;
    } else if (numero !== this.numero || total !== this.total || this.faltam === 0 || this.partes[indice]) {
      return null;
    }
    // Every chunk but the last is full: a short one in the middle would shift the picture.
    const tamanho = buffer.byteLength - CABECALHO;
    if (indice < total - 1 && tamanho !== PEDACO_MAX) {
      this.faltam = 0;
      return null;
    }
    this.partes[indice] = new Uint8Array(buffer, CABECALHO);
    if (--this.faltam > 0) return null;
    const jpeg = juntar(this.partes);
    this.partes = [];
    return { numero, jpeg };
  }
}
