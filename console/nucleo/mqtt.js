// A small MQTT 3.1.1 client over WebSocket: clean session, QoS 0 publish and subscribe, keep-alive.
// Enough for signalling; it never acknowledges QoS 1/2 deliveries because it never asks for them.

import { juntar } from './bytes.js';

const enc = new TextEncoder();

function texto(s) {
  const b = enc.encode(s);
  if (b.length > 0xffff) throw new Error('texto MQTT longo demais');
  const out = new Uint8Array(2 + b.length);
  out[0] = b.length >> 8;
  out[1] = b.length & 0xff;
  out.set(b, 2);
  return out;
}

function pacote(primeiro, ...corpo) {
  const resto = juntar(corpo);
  const tam = [];
  let n = resto.length;
  do {
    let b = n % 128;
    n = Math.floor(n / 128);
    if (n > 0) b |= 0x80;
    tam.push(b);
  } while (n > 0);
  return juntar([Uint8Array.of(primeiro, ...tam), resto]);
}

export class ClienteMqtt {
  // onMensagem(topico, bytes) is called for every PUBLISH received.
  constructor({ url, idCliente, keepAlive = 30, onMensagem = () => {}, onFechado = () => {} }) {
    this.url = url;
    this.idCliente = idCliente;
    this.keepAlive = keepAlive;
    this.onMensagem = onMensagem;
    this.onFechado = onFechado;
    this.buffer = new Uint8Array(0);
    this.proximoId = 1;
    this.pendentes = new Map(); // packet id -> resolve of SUBACK
    this.ws = null;
    this.ping = null;
  }

  conectar(prazoMs = 10000) {
    return new Promise((resolve, reject) => {
      // Checked here: the browser would take an address without a scheme as relative to the page and
      // then report a failure somewhere the technician never named.
      const invalido = new Error(`endereço de broker inválido: "${this.url}" (use ws://máquina:porta)`);
      if (!/^wss?:\/\/[^/]/i.test(this.url)) {
        reject(invalido);
        return;
      }
      let ws;
      try {
        ws = new WebSocket(this.url, ['mqtt']);
      } catch (_) {
        reject(invalido);
        return;
      }
      ws.binaryType = 'arraybuffer';
      this.ws = ws;
      let feito = false;
      const falhar = (e) => {
        if (feito) return;
        feito = true;
        clearTimeout(t);
        try { ws.close(); } catch (_) { /* already closed */ }
        reject(e);
      };
      const t = setTimeout(() => falhar(new Error('broker não respondeu a tempo')), prazoMs);
      this.onConnack = (rc) => {
        if (feito) return;
        if (rc !== 0) return falhar(new Error('broker recusou a conexão (código ' + rc + ')'));
        feito = true;
        clearTimeout(t);
        this.ping = setInterval(() => this.enviar(Uint8Array.of(0xc0, 0)), this.keepAlive * 1000 / 2);
        resolve();
      };
      ws.onopen = () => {
        const variavel = juntar([texto('MQTT'), Uint8Array.of(4, 0x02, this.keepAlive >> 8, this.keepAlive & 0xff)]);
        this.enviar(pacote(0x10, variavel, texto(this.idCliente)));
      };
      ws.onmessage = (ev) => this.receber(new Uint8Array(ev.data));
      ws.onerror = () => falhar(new Error(`não foi possível conectar ao broker em ${this.url}: confira se ele está ` +
        'rodando e se a porta é a do WebSocket'));
      ws.onclose = () => {
        clearInterval(this.ping);
        falhar(new Error('conexão com o broker fechada'));
        this.onFechado();
      };
    });
  }

  enviar(bytes) {
    if (this.ws && this.ws.readyState === WebSocket.OPEN) this.ws.send(bytes);
  }

  assinar(topico, prazoMs = 10000) {
    const id = this.proximoId++;
    return new Promise((resolve, reject) => {
      const t = setTimeout(() => {
        this.pendentes.delete(id);
        reject(new Error('broker não confirmou a assinatura'));
      }, prazoMs);
      this.pendentes.set(id, (codigo) => {
        clearTimeout(t);
        if (codigo === 0x80) reject(new Error('assinatura recusada pelo broker'));
        else resolve();
      });
      this.enviar(pacote(0x82, Uint8Array.of(id >> 8, id & 0xff), texto(topico), Uint8Array.of(0)));
    });
  }

  publicar(topico, conteudo) {
    const corpo = typeof conteudo === 'string' ? enc.encode(conteudo) : conteudo;
    this.enviar(pacote(0x30, texto(topico), corpo));
  }

  fechar() {
    clearInterval(this.ping);
    if (!this.ws) return;
    this.enviar(Uint8Array.of(0xe0, 0));
    this.ws.onclose = null;
    this.ws.close();
    this.ws = null;
  }

  // WebSocket frames need not match MQTT packets: keep the tail until a whole packet is there.
  receber(dados) {
    this.buffer = juntar([this.buffer, dados]);
    for (;;) {
      const b = this.buffer;
      if (b.length < 2) return;
      let tam = 0;
      let mult = 1;
      let i = 1;
      for (;; i++) {
        if (i >= b.length) return;
        if (i > 4) {
          this.fechar();
          return;
        }
        tam += (b[i] & 0x7f) * mult;
        mult *= 128;
        if ((b[i] & 0x80) === 0) break;
      }
      const inicio = i + 1;
      if (b.length < inicio + tam) return;
      this.tratar(b[0], b.subarray(inicio, inicio + tam));
      this.buffer = b.slice(inicio + tam);
    }
  }

  tratar(primeiro, corpo) {
    switch (primeiro >> 4) {
      case 2: // CONNACK
        if (this.onConnack) this.onConnack(corpo.length >= 2 ? corpo[1] : 255);
        break;
      case 3: { // PUBLISH
        const qos = (primeiro >> 1) & 3;
        const n = (corpo[0] << 8) | corpo[1];
        const topico = new TextDecoder().decode(corpo.subarray(2, 2 + n));
        const inicio = 2 + n + (qos > 0 ? 2 : 0);
        this.onMensagem(topico, corpo.slice(inicio));
        break;
      }
      case 9: { // SUBACK
        const id = (corpo[0] << 8) | corpo[1];
        const resolver = this.pendentes.get(id);
        if (resolver) {
          this.pendentes.delete(id);
          resolver(corpo[2]);
        }
        break;
      }
      default: // PINGRESP and anything else a QoS 0 client can ignore
        break;
    }
  }
}
