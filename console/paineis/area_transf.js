// The computer's clipboard: text both ways, the files the user copied (each one a download of the
// file panel, a folder packed first), and files uploaded into the transfer area put on the user's
// clipboard for pasting. The computer announces nothing before this session used its clipboard, so
// the first action here is what starts the announcements.
import { elemento, habilitarNaSessao, resposta } from './comum.js';
import { pastaAcima, tamanhoLegivel } from '../nucleo/caminhos.js';
import { Interrompida } from '../nucleo/transferencias.js';

// The computer refuses larger texts, with this same message.
export const LIMITE_TEXTO = 1048576;
export const TEXTO_GRANDE = 'texto grande demais';

export function bytesUtf8(texto) {
  return new TextEncoder().encode(texto).length;
}

// arquivos: what the file panel's montar returned (baixar, baixarPasta, enviarParaArea).
export function montar(c, arquivos) {
  const $ = (id) => document.getElementById(id);
  const receber = $('at-receber');
  const estado = $('at-estado');
  const paraEnviar = $('at-enviar-texto');
  const recebido = $('at-recebido');
  const copiar = $('at-copiar');
  const corpo = $('at-arquivos').tBodies[0];
  const estadoArquivos = $('at-arquivos-estado');

  // Whether this session already used the computer's clipboard (and said hello with folders).
  let usou = false;

  habilitarNaSessao(c, [receber, $('at-listar'), $('at-enviar'), $('at-colar')]);
  copiar.disabled = true;

  function mostrar(texto, classe = '') {
    estado.textContent = texto;
    estado.className = 'estado-painel ' + classe;
  }

  // The first clipboard request of a session goes after a hello saying that this panel takes folders:
  // the hello starts the computer's watcher, the request lets it announce.
  function usar() {
    if (usou) return;
    usou = true;
    c.enviar({ t: 'hello', pasta: true });
    receber.textContent = 'Receber agora';
  }

  // A clipboard request; the message list gets its type and number only, never the clipboard's content.
  function pedir(tipo, campos = {}) {
    usar();
    const r = c.proximoR++;
    c.sessao.enviar({ t: tipo, r, ...campos });
    c.registrar(`→ ${tipo} r=${r}`, 'sai');
    return r;
  }

  async function executar(acao) {
    try {
      await acao();
    } catch (e) {
      if (!(e instanceof Interrompida)) mostrar(e.message, 'erro');
    }
  }

  // --- Text ---------------------------------------------------------------------------------
  $('at-enviar').addEventListener('click', () => executar(async () => {
    const texto = paraEnviar.value;
    if (bytesUtf8(texto) > LIMITE_TEXTO) {
      mostrar(TEXTO_GRANDE, 'erro');
      return;
    }
    mostrar('enviando o texto…');
    await resposta(c, pedir('clipt', { text: texto }), ['clipt']);
    mostrar('texto colocado na área de transferência do computador', 'ok');
  }));

  receber.addEventListener('click', () => executar(async () => {
    mostrar('consultando o computador…');
    const m = await resposta(c, pedir('cbget'), ['cbget']);
    // What there was came before the reply, as "cbt" or "cb".
    if (m.vazio) mostrar('nada novo na área de transferência do computador');
  }));

  copiar.addEventListener('click', () => executar(async () => {
    await navigator.clipboard.writeText(recebido.value);
    mostrar('texto copiado para a área de transferência deste navegador', 'ok');
  }));

  // --- Files ----------------------------------------------------------------------------------
  function mostrarArquivos(itens, resumo) {
    corpo.replaceChildren(...itens.map((i) => {
      const situacao = elemento('span', { className: 'situacao' });
      const botao = elemento('button', { type: 'button', textContent: i.d ? 'Compactar e baixar' : 'Baixar' });
      botao.addEventListener('click', () => {
        if (!i.d) {
          arquivos.baixar(i.p);
          situacao.textContent = 'baixando: veja Transferências em Arquivos';
          return;
        }
        situacao.textContent = 'compactando no computador…';
        arquivos.baixarPasta(i.p).then(
          (m) => { situacao.textContent = `pacote de ${m.files} arquivo(s): veja Transferências em Arquivos`; },
          (e) => { situacao.textContent = e.message; });
      });
      const tr = elemento('tr', {}, elemento('td', { textContent: (i.d ? '📁 ' : '') + i.n }),
        elemento('td', { textContent: tamanhoLegivel(i.s ?? 0) }), elemento('td', { textContent: pastaAcima(i.p) }),
        elemento('td', {}, botao, situacao));
      tr.dataset.nome = i.n;
      tr.dataset.pasta = i.d ? '1' : '0';
      return tr;
    }));
    estadoArquivos.textContent = resumo;
  }

  $('at-listar').addEventListener('click', () => executar(async () => {
    estadoArquivos.textContent = 'consultando o computador…';
    const m = await resposta(c, pedir('clipf'), ['clipf']);
    const itens = m.items || [];
    mostrarArquivos(itens, `${itens.length} item(ns)` + (m.ignorados ? `, ${m.ignorados} ignorado(s)` : ''));
  }));

  $('at-colar').addEventListener('click', () => executar(async () => {
    const escolhidos = [...$('at-colar-arquivos').files];
    if (!escolhidos.length) {
      mostrar('escolha os arquivos para o usuário colar', 'erro');
      return;
    }
    const sessao = c.sessao;
    mostrar(`enviando ${escolhidos.length} arquivo(s) à pasta de passagem (acompanhe em Transferências)…`);
    // One folder per batch keeps the names the user will paste.
    const pasta = `colar-${Date.now()}`;
    const caminhos = await Promise.all(escolhidos.map((a) => arquivos.enviarParaArea(a, pasta)));
    if (c.sessao !== sessao || c.fase !== 'aberta') return;
    await resposta(c, pedir('clipset', { paths: caminhos }), ['clipset']);
    mostrar(`${caminhos.length} arquivo(s) na área de transferência do computador: o usuário já pode colar`, 'ok');
  }));

  // --- What the computer announces ------------------------------------------------------------
  c.addEventListener('controle', (e) => {
    const m = e.detail;
    if (m.t === 'cbt' && typeof m.text === 'string') {
      recebido.value = m.text;
      copiar.disabled = false;
      mostrar(`texto recebido do computador (${[...m.text].length} caracteres)`, 'ok');
    } else if (m.t === 'cb' && Array.isArray(m.items)) {
      mostrarArquivos(m.items, `${m.items.length} item(ns) copiados no computador`);
      mostrar('o usuário copiou arquivos', 'ok');
    }
  });

  c.addEventListener('fim', () => {
    usou = false;
    receber.textContent = 'Sincronizar';
    recebido.value = '';
    copiar.disabled = true;
    corpo.replaceChildren();
    estadoArquivos.textContent = '';
    mostrar('');
  });
}
