// The conversation with the person at the computer, as the chat card shows it: the messages of both
// sides with their times, and how many of the person's messages arrived while the card was out of
// sight. The computer keeps one conversation per session and starts each one empty; so does this.

// The computer cuts longer messages to this many characters.
export const LIMITE_CHAT = 1000;

// Hour and minute on the 24-hour clock, two digits each, as the computer stamps its messages.
export function horaLocal(data = new Date()) {
  const dois = (n) => String(n).padStart(2, '0');
  return `${dois(data.getHours())}:${dois(data.getMinutes())}`;
}

// The message as the computer will keep it: line breaks as LF, no white space at either end, at most
// LIMITE_CHAT characters (code points). Empty when there is nothing to send.
export function textoDoChat(texto) {
  const limpo = String(texto).replace(/\r\n?/g, '\n').trim();
  const pontos = [...limpo];
  return pontos.length > LIMITE_CHAT ? pontos.slice(0, LIMITE_CHAT).join('') : limpo;
}

const HORA = /^\d{2}:\d{2}$/;

export class Conversa {
  constructor() {
    this.mensagens = [];
    this.naoLidas = 0;
    this.visivel = true;
  }

  // A new session: an empty conversation with nothing unread.
  reiniciar() {
    this.mensagens = [];
    this.naoLidas = 0;
  }

  // The technician's message, stamped now; null for a blank text, which is not sent.
  doTecnico(texto, agora = new Date()) {
    const t = textoDoChat(texto);
    if (!t) return null;
    const m = { cliente: false, quem: 'Você', texto: t, hora: horaLocal(agora) };
    this.mensagens.push(m);
    return m;
  }

  // A "chat" message from the computer: the person's words with the computer's time ("h"); null for
  // one without text. Counts as unread while the card is out of sight.
  doCliente(msg, agora = new Date()) {
    if (typeof msg?.text !== 'string' || !msg.text) return null;
    const m = {
      cliente: true,
      quem: typeof msg.q === 'string' && msg.q ? msg.q : 'Cliente',
      texto: msg.text,
      hora: typeof msg.h === 'string' && HORA.test(msg.h) ? msg.h : horaLocal(agora),
    };
    this.mensagens.push(m);
    if (!this.visivel) this.naoLidas++;
    return m;
  }

  // Whether the card is in sight; coming into sight reads everything.
  definirVisivel(visivel) {
    this.visivel = visivel;
    if (visivel) this.naoLidas = 0;
  }
}
