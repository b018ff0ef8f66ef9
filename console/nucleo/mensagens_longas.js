// Control texts longer than one data channel message. The computer's WebRTC stack takes messages of
// at most 64 KiB, so a longer text travels as consecutive messages of at most PEDACO_MAXIMO bytes
// of UTF-8, cut between code points, with nothing else between them on the channel. The receiver
// joins them back: a JSON text is complete once it parses, which no proper prefix of an object does.

export const PEDACO_MAXIMO = 65536;
// Every piece but the last fills the message up to the last code point that fits.
export const PEDACO_MINIMO = PEDACO_MAXIMO - 3;
// The longest text joined back; beyond it the text is dropped.
export const PENDENTE_MAXIMO = 8 * 1024 * 1024;

const codificador = new TextEncoder();
const decodificador = new TextDecoder();

function bytesUtf8(texto) {
  // Up to 3 bytes per UTF-16 unit: a shorter text cannot reach PEDACO_MINIMO bytes.
  return texto.length * 3 < PEDACO_MINIMO ? texto.length : codificador.encode(texto).length;
}

// The messages that carry `texto`: itself when it fits in one, else its consecutive pieces.
export function cortarTexto(texto) {
  if (texto.length * 3 <= PEDACO_MAXIMO) return [texto];
  const bytes = codificador.encode(texto);
  if (bytes.length <= PEDACO_MAXIMO) return [texto];
  const pedacos = [];
  for (let inicio = 0; inicio < bytes.length;) {
    let fim = Math.min(inicio + PEDACO_MAXIMO, bytes.length);
    // Back off continuation bytes (10xxxxxx) so the cut falls between code points.
    while (fim < bytes.length && fim > inicio && (bytes[fim] & 0xc0) === 0x80) fim--;
    pedacos.push(decodificador.decode(bytes.subarray(inicio, fim)));
    inicio = fim;
  }
  return pedacos;
}

// Joins the pieces of the control channel's texts. receber() takes each text message in arrival
// order and returns the parsed JSON value when the message completes one, else undefined. A
// message that does not parse is held only when it is a full-size piece; a short one that still
// leaves no parseable text ends it, and the text is reported through `ilegivel` and dropped.
export class Remontagem {
  constructor({ ilegivel = () => {}, maximo = PENDENTE_MAXIMO } = {}) {
    this.ilegivel = ilegivel;
    this.maximo = maximo;
    this.pendente = '';
    this.descartando = false;
  }

  receber(mensagem) {
    const inteiro = bytesUtf8(mensagem) < PEDACO_MINIMO;
    if (this.descartando) {
      // The rest of a text that was too long: its last piece is the first short one.
      if (inteiro) this.descartando = false;
      return undefined;
    }
    if (this.pendente.length + mensagem.length > this.maximo) {
      this.pendente = '';
      this.descartando = !inteiro;
      this.ilegivel(`texto de mais de ${this.maximo} caracteres descartado`);
      return undefined;
    }
    const texto = this.pendente + mensagem;
    try {
      const valor = JSON.parse(texto);
      this.pendente = '';
      return valor;
    } catch (_) {
      if (inteiro) {
        this.pendente = '';
        this.ilegivel('mensagem ilegível');
      } else {
        this.pendente = texto;
      }
      return undefined;
    }
  }
}
