// One technician connection: signalling through the broker, then the peer connection with the
// control channel "c", the screen channel "s" and, when the computer sends one, its video track.
import { ClienteMqtt } from './mqtt.js';
import { hex, importarChave, lerTextoConexao, open, seal, topicoMqtt } from './envelope.js';
import { cortarTexto, Remontagem } from './mensagens_longas.js';

const PRAZO_COLETA_MS = 5000;
const PRAZO_RESPOSTA_MS = 15000;

function aleatorioHex(n) {
  return hex(crypto.getRandomValues(new Uint8Array(n)));
}

function esperarColeta(pc, prazoMs) {
  if (pc.iceGatheringState === 'complete') return Promise.resolve();
  return new Promise((resolve) => {
    const t = setTimeout(fim, prazoMs);
    function fim() {
      clearTimeout(t);
      pc.removeEventListener('icegatheringstatechange', ver);
      resolve();
    }
    function ver() {
      if (pc.iceGatheringState === 'complete') fim();
    }
    pc.addEventListener('icegatheringstatechange', ver);
  });
}

export class SessaoConsole extends EventTarget {
  constructor({ broker, textoConexao, senha, nome = 'técnico' }) {
    super();
    this.broker = broker;
    this.textoConexao = textoConexao;
    this.senha = senha;
    this.nome = nome;
    this.pc = null;
    this.c = null;
    this.s = null;
    this.sid = '';
    this.ofertaEm = 0;
    this.resultado = null; // {t, em} of the answer or refusal
    this.falha = null;
    this.controle = []; // every message received on "c", with its arrival time
    this.canais = {}; // label -> last readyState seen
    this.mudancas = []; // every channel state change: { rotulo, estado, em }
    this.trilha = null; // the computer's video stream, when its answer carries the track
    this.encerrando = false; // the technician is leaving: the end that follows is expected
  }

  emitir(tipo, detalhe) {
    this.dispatchEvent(new CustomEvent(tipo, { detail: detalhe }));
  }

  log(texto) {
    this.emitir('log', texto);
  }

  // Resolves with "answer" once the agent's answer is applied, or "denied"; rejects on failures.
  async conectar() {
    try {
      return await this.tentar();
    } catch (e) {
      this.falha = e.message;
      this.fechar();
      throw e;
    }
  }

  async tentar() {
    const { id, chave: bytesChave } = lerTextoConexao(this.textoConexao);
    const chave = await importarChave(bytesChave);
    const topico = await topicoMqtt(id);

    this.pc = new RTCPeerConnection({ iceServers: [] });
    this.pc.onconnectionstatechange = () => {
      this.log('conexão: ' + this.pc.connectionState);
      this.emitir('estado', this.pc.connectionState);
    };
    this.pc.ontrack = (ev) => {
      this.trilha = ev.streams[0] || new MediaStream([ev.track]);
    };
    this.c = this.prepararCanal(this.pc.createDataChannel('c'));
    this.s = this.prepararCanal(this.pc.createDataChannel('s'));
    this.s.binaryType = 'arraybuffer';
    // The computer answers with its shared video track when it can encode; the panel then offers
    // video beside JPEG.
    this.pc.addTransceiver('video', { direction: 'recvonly' });

    await this.pc.setLocalDescription(await this.pc.createOffer());
    await esperarColeta(this.pc, PRAZO_COLETA_MS);

    this.sid = aleatorioHex(16);
    let resolver;
    const resposta = new Promise((r) => { resolver = r; });
    const mqtt = new ClienteMqtt({
      url: this.broker,
      idCliente: 'qrvc-' + aleatorioHex(6),
      onMensagem: async (_, bytes) => {
        let m;
        try {
          m = await open(chave, new TextDecoder().decode(bytes));
        } catch (_) {
          return; // not sealed under this computer's key
        }
        // Our own offer comes back from the broker too.
        if (m.from !== 'a' || m.sid !== this.sid) return;
        if (m.t === 'answer' || m.t === 'denied') resolver(m);
      },
    });
    try {
      await mqtt.conectar();
      await mqtt.assinar(topico);
      const oferta = { t: 'offer', from: 'v', sid: this.sid, ts: Date.now(), sdp: this.pc.localDescription.sdp,
        name: this.nome, pw: this.senha };
      const selada = await seal(chave, oferta);
      this.ofertaEm = Date.now();
      mqtt.publicar(topico, selada);
      this.log('oferta enviada (' + this.sid + ')');
      let prazo;
      const semResposta = `o computador não respondeu em ${PRAZO_RESPOSTA_MS / 1000} s: confira se o agente está ` +
        'rodando, ligado a este mesmo broker, e se o texto de conexão é o dele';
      const limite = new Promise((_, rej) => {
        prazo = setTimeout(() => rej(new Error(semResposta)), PRAZO_RESPOSTA_MS);
      });
      let m;
      try {
        m = await Promise.race([resposta, limite]);
      } finally {
        clearTimeout(prazo);
      }
      const chegou = Date.now();
      if (m.t === 'denied') {
        this.resultado = { t: m.t, em: chegou };
        this.log('senha recusada pelo computador');
        this.fechar();
        return 'denied';
      }
      await this.pc.setRemoteDescription({ type: 'answer', sdp: m.sdp });
      this.resultado = { t: m.t, em: chegou };
      this.log('resposta aplicada');
      return 'answer';
    } finally {
      mqtt.fechar();
    }
  }

  prepararCanal(dc) {
    const rotulo = dc.label;
    this.canais[rotulo] = dc.readyState;
    const mudou = () => {
      this.canais[rotulo] = dc.readyState;
      this.mudancas.push({ rotulo, estado: dc.readyState, em: Date.now() });
      // A channel that never opened (refused password, failed attempt) closes without a word.
      if (this.mudancas.some((m) => m.rotulo === rotulo && m.estado === 'open')) {
        this.log('canal ' + rotulo + ': ' + dc.readyState);
      }
      this.emitir('canal', { rotulo, estado: dc.readyState });
    };
    dc.onopen = mudou;
    dc.onclose = mudou;
    if (rotulo === 'c') {
      // Binary messages on "c" are download data (nucleo/transferencias.js).
      dc.binaryType = 'arraybuffer';
      // A text longer than 64 KiB arrives in pieces (nucleo/mensagens_longas.js).
      const remontagem = new Remontagem({
        ilegivel: (motivo) => {
          console.error('canal c:', motivo);
          this.log(motivo + ' em c');
        },
      });
      dc.onmessage = (ev) => {
        if (typeof ev.data !== 'string') {
          if (ev.data instanceof ArrayBuffer) this.emitir('binario', ev.data);
          return;
        }
        const msg = remontagem.receber(ev.data);
        if (msg === undefined) return;
        this.controle.push({ msg, em: Date.now() });
        this.emitir('controle', msg);
      };
    } else {
      // Outward the screen channel carries nothing but frame chunks.
      dc.onmessage = (ev) => {
        if (ev.data instanceof ArrayBuffer) this.emitir('pedaco', ev.data);
      };
    }
    return dc;
  }

  enviar(obj) {
    this.enviarTexto(JSON.stringify(obj));
  }

  // A text longer than one message goes as its consecutive pieces, sent in one go so that nothing
  // else of the page lands between them.
  enviarTexto(texto) {
    if (!this.c || this.c.readyState !== 'open') throw new Error('canal de controle fechado');
    for (const pedaco of cortarTexto(texto)) this.c.send(pedaco);
  }

  // Closes both channels first, so the agent learns at once that the technician left, then the
  // peer connection. A vanished peer connection is only noticed when the agent's link times out.
  async encerrar(prazoMs = 2000) {
    this.encerrando = true;
    const abertos = [this.c, this.s].filter((dc) => dc && dc.readyState !== 'closed');
    const fechados = abertos.map((dc) => new Promise((r) => dc.addEventListener('close', r, { once: true })));
    for (const dc of abertos) dc.close();
    let t;
    await Promise.race([Promise.all(fechados), new Promise((r) => { t = setTimeout(r, prazoMs); })]);
    clearTimeout(t);
    this.fechar();
  }

  // One input event on the screen channel; false when the channel is not open.
  enviarTela(obj) {
    if (!this.s || this.s.readyState !== 'open') return false;
    this.s.send(JSON.stringify(obj));
    return true;
  }

  fecharTela() {
    if (this.s) this.s.close();
  }

  fechar() {
    if (this.pc) this.pc.close();
    // A closed peer connection fires no more events; report the end ourselves.
    for (const dc of [this.c, this.s]) if (dc) this.canais[dc.label] = 'closed';
    this.emitir('estado', 'closed');
  }
}
