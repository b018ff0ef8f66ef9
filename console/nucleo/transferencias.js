// File transfers on the control channel. Download data arrives as binary messages tagged 1 and
// upload data leaves tagged 2, each with the transfer's request number (big-endian) in bytes 1 to 4.
// A download is kept as Blob parts, never as one buffer, and acknowledged ("fc") as it is stored;
// an upload is read from its file a slice at a time and sent as fast as the channel's queue allows.
// Both sides keep their own SHA-256 to check the computer's digest.
import { Sha256 } from './sha256.js';

export const TAG_DOWNLOAD = 1;
export const TAG_UPLOAD = 2;
export const CABECALHO = 5;

// Download data is acknowledged once per this many bytes stored; the computer stops at 32 MiB
// unacknowledged.
export const PASSO_CONFIRMACAO = 1 << 20;
// Upload: payload per data message, bytes read from the file at a time, and the channel's queue:
// sending pauses above FILA_MAXIMA and goes on once it drains to FILA_BAIXA.
export const PEDACO_ENVIO = 16384;
export const LEITURA = 1 << 20;
export const FILA_MAXIMA = 4 << 20;
export const FILA_BAIXA = 1 << 20;

// {r, dados} of a download data message (ArrayBuffer), or null for anything else.
export function lerDados(buffer) {
  if (!(buffer instanceof ArrayBuffer) || buffer.byteLength <= CABECALHO) return null;
  const v = new DataView(buffer);
  if (v.getUint8(0) !== TAG_DOWNLOAD) return null;
  return { r: v.getUint32(1), dados: new Uint8Array(buffer, CABECALHO) };
}

// One upload data message carrying dados for transfer r.
export function mensagemEnvio(r, dados) {
  const m = new Uint8Array(CABECALHO + dados.length);
  const v = new DataView(m.buffer);
  v.setUint8(0, TAG_UPLOAD);
  v.setUint32(1, r);
  m.set(dados, CABECALHO);
  return m;
}

// Where an upload goes on: the size pq reported for what an earlier attempt left (-1: nothing), when
// it fits in the file; otherwise from the start.
export function offsetRetomada(tamanhoRemoto, tamanhoLocal) {
  return Number.isSafeInteger(tamanhoRemoto) && tamanhoRemoto > 0 && tamanhoRemoto <= tamanhoLocal ? tamanhoRemoto : 0;
}

// A transfer that stopped before its end: cancelled, or its channel closed.
export class Interrompida extends Error {}

// The computer keeps at most this many uploads of one connection open (from put until pe is
// answered) and refuses the next.
export const ENVIOS_ABERTOS = 8;

// Places for work that may run only so many at a time: entrar() resolves once a place is free (in
// the order asked), sair() frees it.
export class Vagas {
  constructor(n) {
    this.livres = n;
    this.esperando = [];
  }

  entrar() {
    if (this.livres > 0) {
      this.livres--;
      return Promise.resolve();
    }
    return new Promise((resolve) => this.esperando.push(resolve));
  }

  sair() {
    const proximo = this.esperando.shift();
    if (proximo) proximo();
    else this.livres++;
  }
}

// One download ("get" with "fc" true, from offset 0): gh, data messages, ge.
export class Recepcao {
  // confirmar(off): sends {"t":"fc","r","off"} for the bytes stored up to off.
  constructor(confirmar, passo = PASSO_CONFIRMACAO) {
    this.confirmar = confirmar;
    this.passo = passo;
    this.tamanho = null; // from gh
    this.recebidos = 0;
    this.guardados = 0;
    this.pendentes = [];
    this.nPendentes = 0;
    this.partes = [];
    this.hash = new Sha256();
  }

  // The "gh" reply; false when it announces a download this one did not ask for.
  inicio(m) {
    if (this.tamanho !== null || !Number.isSafeInteger(m.size) || m.size < 0 || m.off !== 0) return false;
    this.tamanho = m.size;
    return true;
  }

  // One message's data; false when it does not belong (before gh, or past the announced size).
  dados(bytes) {
    if (this.tamanho === null || this.recebidos + bytes.length > this.tamanho) return false;
    this.hash.atualizar(bytes);
    this.recebidos += bytes.length;
    this.pendentes.push(bytes);
    this.nPendentes += bytes.length;
    if (this.nPendentes >= this.passo) {
      this.guardar();
      this.confirmar(this.guardados);
    }
    return true;
  }

  // Moves what arrived into a Blob part: the browser keeps large blobs outside the page's memory.
  guardar() {
    if (!this.nPendentes) return;
    this.partes.push(new Blob(this.pendentes));
    this.guardados += this.nPendentes;
    this.pendentes = [];
    this.nPendentes = 0;
  }

  // The "ge" reply: {blob, sha} when the whole file arrived with the computer's digest, else {erro}.
  concluir(m) {
    this.guardar();
    if (this.tamanho === null) return { erro: 'o fim chegou antes do início da transferência' };
    if (this.recebidos !== this.tamanho) {
      return { erro: `chegaram ${this.recebidos} de ${this.tamanho} bytes` };
    }
    const sha = this.hash.hex();
    if (m.sha !== sha) return { erro: 'o resumo SHA-256 não confere com o do computador' };
    return { blob: new Blob(this.partes), sha };
  }
}

// Resolves once the channel's queue has room or the channel closed; parar() also ends the wait.
function esperarFila(canal, sinal) {
  if (canal.bufferedAmount <= FILA_MAXIMA || canal.readyState !== 'open' || sinal.parado) return Promise.resolve();
  return new Promise((resolve) => {
    const fim = () => {
      canal.removeEventListener('bufferedamountlow', fim);
      canal.removeEventListener('close', fim);
      sinal.acordar = null;
      resolve();
    };
    canal.addEventListener('bufferedamountlow', fim);
    canal.addEventListener('close', fim);
    sinal.acordar = fim;
  });
}

// The data of one upload ("put" answered by "pa"): the file from off to its end, as data messages
// of transfer r on canal (an RTCDataChannel).
export class Envio {
  constructor(r, arquivo, off, canal, aoProgresso = () => {}) {
    this.r = r;
    this.arquivo = arquivo;
    this.off = off;
    this.canal = canal;
    this.aoProgresso = aoProgresso;
    this.sinal = { parado: false, acordar: null };
    this.enviados = off;
  }

  parar() {
    this.sinal.parado = true;
    this.sinal.acordar?.();
  }

  #conferir() {
    if (this.sinal.parado) throw new Interrompida('transferência cancelada');
    if (this.canal.readyState !== 'open') throw new Interrompida('o canal com o computador fechou');
  }

  async #ler(inicio, fim) {
    const bytes = new Uint8Array(await this.arquivo.slice(inicio, fim).arrayBuffer());
    this.#conferir();
    return bytes;
  }

  // Sends the data; resolves with the SHA-256 of the whole file (the part before off included, as
  // the computer's digest covers it), or rejects with Interrompida.
  async enviar() {
    this.canal.bufferedAmountLowThreshold = FILA_BAIXA;
    const hash = new Sha256();
    for (let i = 0; i < this.off; i += LEITURA) hash.atualizar(await this.#ler(i, Math.min(this.off, i + LEITURA)));
    for (let i = this.off; i < this.arquivo.size; i += LEITURA) {
      const bloco = await this.#ler(i, Math.min(this.arquivo.size, i + LEITURA));
      hash.atualizar(bloco);
      for (let j = 0; j < bloco.length; j += PEDACO_ENVIO) {
        await esperarFila(this.canal, this.sinal);
        this.#conferir();
        const pedaco = bloco.subarray(j, j + PEDACO_ENVIO);
        this.canal.send(mensagemEnvio(this.r, pedaco));
        this.enviados += pedaco.length;
      }
      this.aoProgresso(this.enviados);
    }
    return hash.hex();
  }
}
