// Signalling envelope of the console side: topic, connection text, seal and open.
// JSON -> raw DEFLATE -> AES-256-GCM (12-byte random nonce, no AAD) -> base64 of nonce|ciphertext|tag.

import { juntar } from './bytes.js';

const enc = new TextEncoder();
const dec = new TextDecoder();

const LIMITE_INFLADO = 1048576;

export function hex(bytes) {
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

export function base64(bytes) {
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
}

export function deBase64(texto) {
  const s = atob(texto);
  const out = new Uint8Array(s.length);
  for (let i = 0; i < s.length; i++) out[i] = s.charCodeAt(i);
  return out;
}

export async function topicFor(id) {
  const d = new Uint8Array(await crypto.subtle.digest('SHA-256', enc.encode('quorva-topic:' + id)));
  return 'qrv' + hex(d).slice(0, 30);
}

export async function topicoMqtt(id) {
  return 'radiruzizo/v1/' + (await topicFor(id)) + '/s';
}

// "QRV1." + unpadded URL-safe base64 of {"id","key","n"}. White space anywhere in it is dropped: a
// text copied from a narrow terminal arrives broken over lines.
export function lerTextoConexao(texto) {
  const t = texto.replace(/\s+/g, '');
  if (!t) throw new Error('cole o texto de conexão do computador (começa com QRV1.)');
  if (!t.startsWith('QRV1.')) throw new Error('o texto de conexão deve começar com QRV1.');
  let b = t.slice(5).replace(/-/g, '+').replace(/_/g, '/');
  while (b.length % 4) b += '=';
  let obj;
  try {
    obj = JSON.parse(dec.decode(deBase64(b)));
  } catch (_) {
    throw new Error('texto de conexão incompleto ou alterado: copie-o de novo, inteiro');
  }
  if (typeof obj?.id !== 'string' || typeof obj?.key !== 'string') throw new Error('texto de conexão sem id ou key');
  let chave;
  try {
    chave = deBase64(obj.key);
  } catch (_) {
    chave = null;
  }
  if (chave?.length !== 32) throw new Error('a chave do texto de conexão não tem 32 bytes');
  return { id: obj.id, chave, nome: typeof obj.n === 'string' ? obj.n : '' };
}

export function importarChave(bytes) {
  return crypto.subtle.importKey('raw', bytes, 'AES-GCM', false, ['encrypt', 'decrypt']);
}

// Member order and the left-out empty members follow the agent's own serialisation.
export function jsonMsg(m) {
  const o = { t: m.t ?? '', from: m.from ?? '' };
  if (m.sid) o.sid = m.sid;
  o.ts = m.ts ?? 0;
  if (m.sdp) o.sdp = m.sdp;
  if (m.name) o.name = m.name;
  if (m.pw) o.pw = m.pw;
  return JSON.stringify(o);
}

async function passar(bytes, transformacao, limite = Infinity) {
  const leitor = new Blob([bytes]).stream().pipeThrough(transformacao).getReader();
  const partes = [];
  let total = 0;
  for (;;) {
    const { done, value } = await leitor.read();
    if (done) break;
    const resta = limite - total;
    if (value.length >= resta) {
      partes.push(value.subarray(0, resta));
      total += resta;
      leitor.cancel().catch(() => {});
      break;
    }
    partes.push(value);
    total += value.length;
  }
  return juntar(partes);
}

export async function seal(chave, msg) {
  const comprimido = await passar(enc.encode(jsonMsg(msg)), new CompressionStream('deflate-raw'));
  const nonce = crypto.getRandomValues(new Uint8Array(12));
  const cifrado = new Uint8Array(await crypto.subtle.encrypt({ name: 'AES-GCM', iv: nonce }, chave, comprimido));
  const tudo = new Uint8Array(12 + cifrado.length);
  tudo.set(nonce, 0);
  tudo.set(cifrado, 12);
  return base64(tudo);
}

// Throws when the text does not open under this key.
export async function open(chave, texto) {
  const bytes = deBase64(texto);
  if (bytes.length < 28) throw new Error('curta');
  const claro = new Uint8Array(
    await crypto.subtle.decrypt({ name: 'AES-GCM', iv: bytes.subarray(0, 12) }, chave, bytes.subarray(12)));
  const json = await passar(claro, new DecompressionStream('deflate-raw'), LIMITE_INFLADO);
  const o = JSON.parse(dec.decode(json));
  return {
    t: o.t ?? '', from: o.from ?? '', sid: o.sid ?? '', ts: o.ts ?? 0,
    sdp: o.sdp ?? '', name: o.name ?? '', pw: o.pw ?? '',
  };
}
